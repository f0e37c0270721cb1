#pragma once
// A TCP relay of the test's own between a level server and its database or object store,
// on a free port of 127.0.0.1: what a network between them can do to them. It passes
// everything through until told to be down (every connection closed, new ones closed at
// once, as a stopped server's port would), or, in front of PostgreSQL, to lose the answer
// to the next commit: the database commits and answers, the answer never arrives, the
// connection is cut. A side that closes is passed on as a half-close, so a request sent in
// full is still answered (and done) by the server behind. In front of an HTTP server, it can
// hold a request: a PUT of a level file taken whole and left unanswered, as a store that hung
// after reading it would, and passed on when the test says, however long its client has
// given up by then: the store that writes it late. Or it turns such a PUT away itself.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace servertest {

class Relay {
 public:
  // In front of 127.0.0.1:`target`; `postgres` reads PostgreSQL's messages (its client
  // must connect with sslmode=disable and gssencmode=disable).
  Relay(std::uint16_t target, bool postgres);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  std::uint16_t port() const { return port_; }
  void setDown(bool down) { down_ = down; }
  // With `thenDown`, the relay goes down in the same instant, so the server cannot ask
  // the database how its commit ended.
  void loseNextCommitAnswer(bool thenDown = false) {
    downAfterCommit_ = thenDown;
    loseCommit_ = true;
  }
  int commitAnswersLost() const { return lost_; }
  // In front of an HTTP server: the next PUT whose request line holds `pathPart` is taken
  // whole and held (the server behind hears nothing of it, its client no answer).
  void holdNextPut(const std::string& pathPart);
  // In front of an HTTP server: the next PUT whose request line holds `pathPart` is taken
  // whole and answered 503 by the relay, as a store that turned it away would; the server
  // behind never hears of it.
  void refuseNextPut(const std::string& pathPart);
  // PUTs refused so.
  int putsRefused() const { return putsRefused_; }
  // Whether a request is held, its body whole.
  bool holding() const { return held_; }
  // Passes the held request on, on its connection, as if the store had only now read it.
  void releaseHeld() { release_ = true; }
  // The status the server behind gave the released request; 0 until it answered.
  int releasedStatus() const { return releasedStatus_; }
  // Connections turned away while down.
  int refused() const { return refused_; }
  // Connections passed on to the server behind.
  int accepted() const { return accepted_; }
  // Connections whose client has gone while the server behind still has them: requests
  // the server has yet to finish.
  int draining() const { return draining_; }
  // Waits (generously) until nothing is draining; false if it never came to that.
  bool waitUntilDrained() const;

 private:
  void accept();
  void pump(int client);
  // Whether the connection's request about to start with `head` is the one to hold.
  // `refuse`: whether it is to be turned away rather than held.
  bool takeHold(const std::string& head, bool& refuse);

  std::uint16_t target_;
  bool postgres_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> down_{false};
  std::atomic<bool> loseCommit_{false};
  std::atomic<bool> downAfterCommit_{false};
  std::atomic<int> lost_{0};
  std::atomic<int> refused_{0};
  std::atomic<int> accepted_{0};
  std::atomic<int> draining_{0};
  std::mutex holdMutex_;
  std::string holdPath_;     // guarded by holdMutex_; "" when nothing is to be held
  bool refuseHeld_ = false;  // guarded by holdMutex_: the request held is answered 503, not released
  std::atomic<int> putsRefused_{0};
  std::atomic<bool> held_{false};
  std::atomic<bool> release_{false};
  std::atomic<int> releasedStatus_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> pumps_;
};

}  // namespace servertest
