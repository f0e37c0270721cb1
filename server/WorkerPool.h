#pragma once
// A fixed set of threads taking jobs from a bounded queue: the level checks (unpacking and
// reading an upload) and the store's slow calls run here, never on the threads that read
// and write connections. A full queue refuses the job at once, so a flood of uploads gets
// "busy" answers instead of an ever longer wait. Small jobs go first, and one worker is kept
// for them: a flood of heavy jobs never holds up a light one for longer than another light
// one takes.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace levelserver {

class WorkerPool {
 public:
  // A job is told which worker runs it (0 .. workers-1), for state kept per worker, or
  // nothing when the pool stops before it ran (it must still answer its client).
  using Job = std::function<void(std::optional<std::size_t> worker)>;

  WorkerPool(std::size_t workers, std::size_t queueLimit);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the job; false (and the job dropped) when its queue (of small or of large jobs)
  // holds `queueLimit` already or the pool is stopping.
  bool trySubmit(Job job, bool small = true);
  // Cancels what is queued, lets the running jobs end and ends the threads.
  void stop();
  std::size_t workers() const { return threads_.size(); }

 private:
  void work(std::size_t worker);

  std::size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> small_;
  std::deque<Job> large_;
  std::size_t largeRunning_ = 0;
  std::size_t largeAtMost_ = 1;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace levelserver
