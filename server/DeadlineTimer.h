#pragma once
// Calls given at a time, on a thread of their own: the requests that wait on the server's
// workers are answered at their deadline by it when their worker has not answered them
// first. A call is dropped when it is cancelled before its time or the timer stops.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace levelserver {

class DeadlineTimer {
 public:
  using Clock = std::chrono::steady_clock;
  using Key = std::pair<Clock::time_point, std::uint64_t>;

  DeadlineTimer();
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  // `call` runs at `when` (at once when it has passed); the key cancels it.
  Key at(Clock::time_point when, std::function<void()> call);
  void cancel(const Key& key);
  // Drops what is still to come and ends the thread; a call under way ends first.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, std::function<void()>> due_;
  std::uint64_t next_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace levelserver
