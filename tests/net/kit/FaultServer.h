#pragma once
// A scriptable HTTP server on 127.0.0.1 for what no real server does on demand: stall, drip
// one byte at a time, close early, send garbage, announce a length and send less, hold
// connections open. Each accepted connection runs the script on a thread of its own; the
// server counts connections and requests. Stopping it closes every connection.
#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string version;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool chunked = false;

  std::string header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

class FaultServer;

// One accepted connection as the script sees it.
class FaultConnection {
 public:
  FaultConnection(FaultServer& server, int fd) : server_(server), fd_(fd) {}
  // The next request (head and body, by length or chunked); nullopt when the client closed
  // or the server is stopping.
  std::optional<ReceivedRequest> readRequest();
  // Only the head; the body is left unread.
  std::optional<ReceivedRequest> readHead();
  bool send(const std::string& bytes);
  // One byte per write, with a short pause between them.
  bool drip(const std::string& bytes);
  // One byte per write, `pauseSeconds` apart.
  bool drip(const std::string& bytes, double pauseSeconds);
  // Waits until the server stops (a stalled or held connection).
  void hold();
  void close();
  int fd() const { return fd_; }

 private:
  bool fill();
  std::optional<std::string> line();
  FaultServer& server_;
  int fd_;
  std::string buffer_;
};

class FaultServer {
 public:
  using Script = std::function<void(FaultConnection&)>;

  explicit FaultServer(Script script);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  int connections() const { return connections_; }
  int requests() const { return requests_; }
  // Waits (generously) until at least `n` connections were accepted.
  bool waitForConnections(int n, double seconds = 30.0);
  void stop();
  bool stopping() const { return stopping_; }

  // A response with a body and its length.
  static std::string response(int status, const std::string& body, const std::string& extraHeaders = "");

 private:
  friend class FaultConnection;
  void acceptLoop();
  void countRequest();

  Script script_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;
};

// The address 127.0.0.1:`port` (0: any free port, when binding).
sockaddr_in loopbackAddress(std::uint16_t port);
// A port on 127.0.0.1 on which nothing listens (bound, read back, closed again).
std::uint16_t refusedPort();
// Whether something accepts connections on 127.0.0.1:`port` (a server started by a fixture
// being up yet).
bool acceptsOnLoopback(std::uint16_t port);
// Whether process `pid` itself listens on 127.0.0.1:`port` (or on every address at that
// port). A free port read back and closed may be handed to two fixtures at once; the one
// that binds second keeps retrying while the other answers there, so a connection alone
// does not tell that a server is up. Needs the right to read the process's descriptors.
bool listensOn(pid_t pid, std::uint16_t port);

}  // namespace nettest
