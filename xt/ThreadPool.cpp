/*
 * Workers pop job handles from a ring buffer under the mutex and run each job outside it, while
 * submit appends under the same mutex. Clearing running ends every worker after its current job,
 * and stopAndJoin does this before the pool's storage goes.
 */
#include "xt/ThreadPool.h"

#include <new>

namespace xt {

ThreadPool::ThreadPool(int threadCount) : running(1) {
  try {
    for (int i = 0; i < threadCount; ++i) {
      Thread* thread = new Thread(&ThreadPool::workerLoop, this);
      if (!threads.append(thread)) {
        // Cleared first, so the new worker's loop ends and the join inside delete returns.
        running.store(0);
        delete thread;  // joins it
        throw std::bad_alloc();
      }
    }
  } catch (...) {
    // The workers already started read this pool: stop them before it goes away.
    stopAndJoin();
    throw;
  }
}

ThreadPool::~ThreadPool() {
  stopAndJoin();
  delete[] jobs.slots;
}

void ThreadPool::stopAndJoin() {
  running.store(0);
  for (Thread* thread : threads) {
    thread->join();
  }
  for (Thread* thread : threads) {
    delete thread;
  }
  threads.clear();
}

void ThreadPool::submit(const SharedPtr<Job>& job) {
  std::lock_guard<std::mutex> lock(mutex);
  // Grows to double the capacity, and to at least one slot: from capacity 4 with head 2, slots 2,
  // 3, 0, 1 move to slots 0 to 3 of eight, with head 0 and tail 4.
  if (jobs.count + 1 > jobs.capacity) {
    int32_t grown = jobs.capacity * 2;
    if (grown < jobs.count + 1) {
      grown = jobs.count + 1;
    }
    SharedPtr<Job>* slots = new SharedPtr<Job>[grown];
    for (int32_t i = 0; i < jobs.count; ++i) {
      slots[i] = jobs.slots[(jobs.head + i) % jobs.capacity];
    }
    delete[] jobs.slots;
    jobs.slots = slots;
    jobs.capacity = grown;
    jobs.head = 0;
    jobs.tail = jobs.count;
  }
  jobs.slots[jobs.tail] = job;
  jobs.tail = jobs.tail + 1 == jobs.capacity ? 0 : jobs.tail + 1;
  ++jobs.count;
}

void ThreadPool::workerLoop(void* argument) {
  ThreadPool* pool = static_cast<ThreadPool*>(argument);
  while (pool->running.load()) {
    pool->runPendingJobs();
    yieldThread();
  }
}

void ThreadPool::runPendingJobs() {
  while (running.load()) {
    SharedPtr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (jobs.count > 0) {
        job = jobs.slots[jobs.head];
        jobs.head = jobs.head + 1 == jobs.capacity ? 0 : jobs.head + 1;
        --jobs.count;
      }
    }
    if (!job) {
      return;
    }
    // Runs without the lock, so submit and the other workers go on meanwhile.
    job->run();
  }
}

}  // namespace xt
