#pragma once
// What no single connection or client address may hold: a connection gets a whole-request
// deadline, counted from its opening or its previous reply to the end of the next reply (a
// client trickling a byte at a time does not renew it, as an idle time-out would be), and
// each client address a bound on its open connections. A connection past its deadline is
// shut down under the HTTP library, which then closes it as any broken connection; the
// time an upload waits for the server's own level check does not count.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

namespace levelserver {

class ConnectionGuard {
 public:
  using Clock = std::chrono::steady_clock;
  struct Settings {
    std::chrono::seconds deadline{60};
    int perAddress = 64;                 // 0: no bound
    std::set<std::string> trustedPeers;  // proxies: many clients behind one address
  };
  // Its times are atomics: every reply marks one, and a lock over them all made the threads
  // that serve connections wait on each other. The descriptor is the lock's.
  struct Connection {
    Connection(int fd_, std::string peer_) : fd(fd_), peer(std::move(peer_)) {}
    int fd = -1;
    std::string peer;
    std::atomic<Clock::rep> since{Clock::now().time_since_epoch().count()};  // the deadline runs from here
    std::atomic<bool> paused{false};  // waiting for the server, not for the client
  };

  explicit ConnectionGuard(Settings settings);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // Whether a new connection from `peer` may be taken.
  bool admit(const std::string& peer);
  Connection* opened(int fd, const std::string& peer);
  void closed(Connection* c);
  // A reply went out: the next request's deadline starts now.
  void replied(Connection* c);
  // The server works on the request (true) or has answered it (false).
  void pause(Connection* c, bool paused);
  // Connections shut down at their deadline so far.
  std::size_t expired() const;

 private:
  void watch();

  Settings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::unordered_set<Connection*> open_;
  std::map<std::string, int> perPeer_;
  std::size_t expired_ = 0;
  std::thread watcher_;
};

}  // namespace levelserver
