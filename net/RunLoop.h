#pragma once
// A poll()-based run loop: file descriptors with callbacks, one-shot timers, and closures
// posted from any thread. The network thread runs one for every asynchronous request; a
// synchronous request runs a private one on its caller's thread. Callbacks may add and
// remove watches and timers while the loop dispatches.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

class RunLoop {
 public:
  using Id = std::uint64_t;
  using Clock = std::chrono::steady_clock;

  // Where other threads post closures for a loop. It outlives the loop when someone still
  // holds it; posts to a loop that is gone are dropped.
  class Inbox {
   public:
    Inbox();
    ~Inbox();
    void post(std::function<void()> task);
    int fd() const { return event_fd_; }
    std::vector<std::function<void()>> take();
    void close();

   private:
    std::mutex mutex_;
    bool closed_ = false;
    int event_fd_ = -1;
    std::vector<std::function<void()>> tasks_;
  };

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  Id watch(int fd, short events, std::function<void(short revents)> callback);
  void setEvents(Id id, short events);
  void unwatch(Id id);

  Id after(double seconds, std::function<void()> callback);
  void cancelTimer(Id id);

  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
  void post(std::function<void()> task) { inbox_->post(std::move(task)); }

  // One turn: waits (at most `maxWaitMs`, -1 for no limit) for an event, a due timer or a
  // post, and dispatches what is ready.
  void runOnce(int maxWaitMs = -1);
  // Turns until `done` answers true (checked after every turn).
  void runUntil(const std::function<bool()>& done);

 private:
  struct Watch {
    int fd;
    short events;
    std::function<void(short)> callback;
  };
  struct Timer {
    Clock::time_point due;
    std::function<void()> callback;
  };

  std::shared_ptr<Inbox> inbox_;
  Id next_id_ = 1;
  std::map<Id, Watch> watches_;
  std::map<Id, Timer> timers_;
  std::vector<pollfd> fds_;
  std::vector<Id> fd_ids_;
};

}  // namespace net
