/*
 * Runs jobs on a fixed set of threads that take them from two bounded queues, small and large,
 * under one mutex. Workers always take a small job first. At most largeAtMost_ large jobs run at
 * once, so with two or more workers one stays free for small jobs. stop cancels the queued jobs by
 * calling each with nullopt, then joins the threads.
 */
#include "server/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace levelserver {

WorkerPool::WorkerPool(std::size_t workers, std::size_t queueLimit) : queueLimit_(queueLimit) {
  workers = std::max<std::size_t>(1, workers);
  // For example, 4 workers allow 3 large jobs at once. A single worker allows 1, so no worker is
  // reserved.
  largeAtMost_ = workers > 1 ? workers - 1 : 1;
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { work(i); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::trySubmit(Job job, bool small) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<Job>& queue = small ? small_ : large_;
    // Each queue is bounded on its own by queueLimit_.
    if (stopping_ || queue.size() >= queueLimit_) return false;
    queue.push_back(std::move(job));
  }
  wake_.notify_all();
  return true;
}

void WorkerPool::stop() {
  std::deque<Job> cancelled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cancelled.swap(small_);
    for (Job& job : large_) cancelled.push_back(std::move(job));
    large_.clear();
  }
  wake_.notify_all();
  // Cancelled jobs run outside the lock, on the thread that called stop.
  for (Job& job : cancelled) job(std::nullopt);
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void WorkerPool::work(std::size_t worker) {
  for (;;) {
    Job job;
    bool large = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto mayTakeLarge = [this] { return !large_.empty() && largeRunning_ < largeAtMost_; };
      // A worker leaves only when stopping and no large job remains. stop empties both queues, so
      // any worker that is waiting leaves.
      wake_.wait(lock, [&] { return !small_.empty() || mayTakeLarge() || (stopping_ && large_.empty()); });
      if (!small_.empty()) {
        job = std::move(small_.front());
        small_.pop_front();
      } else if (mayTakeLarge()) {
        job = std::move(large_.front());
        large_.pop_front();
        large = true;
        ++largeRunning_;
      } else {
        return;
      }
    }
    job(worker);
    if (large) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --largeRunning_;
      }
      // Notifying after the decrement lets a waiting worker take the next large job.
      wake_.notify_all();
    }
  }
}

}  // namespace levelserver
