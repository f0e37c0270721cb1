#pragma once
// Worker threads taking reference-counted jobs from one queue. Idle workers spin with a
// yield rather than sleep, so a pool suits short bursts of work, not a long-lived idle pool.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "xt/Array.h"
#include "xt/SharedPtr.h"
#include "xt/Thread.h"

namespace xt {

// One unit of work. Jobs run concurrently on different workers and guard their own data.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run() = 0;
};

class ThreadPool {
 public:
  // Starts threadCount workers (none for 0 or less: jobs are then queued and never run).
  explicit ThreadPool(int threadCount);
  // Stops the workers and waits for each to finish the job in hand; jobs not yet taken
  // are dropped without running.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues a handle to the job (safe from any thread).
  void submit(const SharedPtr<Job>& job);

  // Ring buffer of job handles. A taken job's handle stays in its slot until the slot is
  // reused or the pool goes, so the job object lives at least that long.
  struct JobQueue {
    int32_t head = 0;
    int32_t tail = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    SharedPtr<Job>* slots = nullptr;
  };

  // Read by the workers without the lock, hence atomic.
  std::atomic<uint32_t> running;
  Array<Thread*> threads;
  std::mutex mutex;  // guards jobs
  JobQueue jobs;

 private:
  static void workerLoop(void* pool);
  void runPendingJobs();
  void stopAndJoin();
};

}  // namespace xt
