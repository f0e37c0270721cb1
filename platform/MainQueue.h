#pragma once
// The queue through which other threads (the network thread, the game service) hand work
// back to the game thread. Any thread may post; the game loop drains the queue once per
// iteration, before the tick, so every closure runs on the game thread and may touch the
// game state without a lock.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class MainQueue {
 public:
  using Task = std::function<void()>;

  MainQueue() = default;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // Queues a closure; safe from any thread. An empty closure is ignored.
  void post(Task task);

  // Runs, on the calling thread and in the order they were posted, the closures that were
  // queued when the drain began; answers how many ran. A closure posted while the drain
  // runs (also by one of the closures) waits for the next drain, so one drain always ends.
  // Closures must not throw: the game reports its failures, it does not unwind through
  // the loop.
  std::size_t drain();

  // Closures waiting for the next drain.
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
};

}  // namespace platform
