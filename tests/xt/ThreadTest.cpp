/*
 * Tests xt::Timer, sleepMillis, Stopwatch, xt::Thread and xt::ThreadPool. Pool tests submit
 * SharedPtr-held Job objects, often from several threads. They check results only through atomics
 * or a mutex-guarded vector, and waitFor polls with a deadline. The checks cover a pool with zero
 * workers, exactly-once execution under concurrent submission, FIFO order with a single worker
 * while the queue grows, and a destructor that waits for a running job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "xt/Thread.h"
#include "xt/ThreadPool.h"
#include "xt/Timer.h"

namespace {

// Polls until done() holds or a generous deadline passes.
template <class F>
bool waitFor(F done, double seconds = 20.0) {
  // Polls every millisecond against a deadline on Timer::seconds and returns false once the
  // deadline has passed.
  double deadline = xt::Timer::seconds() + seconds;
  while (!done()) {
    if (xt::Timer::seconds() > deadline) {
      return false;
    }
    xt::sleepMillis(1);
  }
  return true;
}

TEST(TimerTest, StartsNearZeroAndNeverDecreases) {
  // In a fresh process, so that this really is the clock's first reading.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        double first = xt::Timer::seconds();
        std::exit(first >= 0.0 && first < 0.05 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");

  double previous = xt::Timer::seconds();
  std::uint64_t previousMicros = xt::Timer::microseconds();
  // Each of 100000 paired readings must be no smaller than the one before, in both seconds and
  // microseconds.
  for (int i = 0; i < 100000; ++i) {
    double now = xt::Timer::seconds();
    std::uint64_t micros = xt::Timer::microseconds();
    ASSERT_GE(now, previous);
    ASSERT_GE(micros, previousMicros);
    previous = now;
    previousMicros = micros;
  }
}

TEST(TimerTest, SleepMillisSleepsAtLeastTheTimeAsked) {
  // 1500 ms is past the one-second limit of a single nanosleep field.
  for (int millis : {50, 1500}) {
    double start = xt::Timer::seconds();
    xt::sleepMillis(millis);
    // The elapsed time must be at least millis / 1000 seconds.
    EXPECT_GE(xt::Timer::seconds() - start, millis / 1000.0) << millis;
  }
}

TEST(TimerTest, StopwatchRecordsItsStart) {
  xt::Stopwatch watch;
  EXPECT_FALSE(watch.running);
  double before = xt::Timer::seconds();
  watch.start();
  EXPECT_TRUE(watch.running);
  EXPECT_GE(watch.startSeconds, before);
  EXPECT_LE(watch.startSeconds, xt::Timer::seconds());
}

TEST(ThreadTest, RunsEntryWithItsArgumentAndJoins) {
  std::atomic<int> value{0};
  xt::Thread thread(
      [](void* argument) {
        xt::sleepMillis(20);
        static_cast<std::atomic<int>*>(argument)->store(42);
      },
      &value);
  thread.join();
  EXPECT_EQ(value.load(), 42);
  thread.join();  // a second join is harmless
}

class CountingJob : public xt::Job {
 public:
  explicit CountingJob(std::atomic<int>* counter_) : counter(counter_) {}
  void run() override { counter->fetch_add(1); }
  // Points to the caller's atomic counter and does not own it.
  std::atomic<int>* counter;
};

TEST(ThreadPoolTest, PoolWithoutThreadsQueuesButNeverRuns) {
  std::atomic<int> runs{0};
  {
    xt::ThreadPool pool(0);
    for (int i = 0; i < 10; ++i) {
      pool.submit(xt::SharedPtr<xt::Job>(new CountingJob(&runs)));
    }
    // With no workers, all 10 submitted jobs stay queued, and the pool is destroyed without
    // running any of them.
    EXPECT_EQ(pool.jobs.count, 10);
    xt::sleepMillis(20);
  }
  EXPECT_EQ(runs.load(), 0);
}

TEST(ThreadPoolTest, JobsFromSeveralThreadsRunExactlyOnce) {
  const int kSubmitters = 3;
  const int kJobsEach = 1000;
  // Each job has its own counter, so a job that is skipped or run twice leaves a value other than
  // 1.
  std::vector<std::atomic<int>> runs(kSubmitters * kJobsEach);
  std::atomic<int> total{0};

  class MarkJob : public xt::Job {
   public:
    MarkJob(std::atomic<int>* slot_, std::atomic<int>* total_) : slot(slot_), total(total_) {}
    void run() override {
      slot->fetch_add(1);
      total->fetch_add(1);
    }
    std::atomic<int>* slot;
    std::atomic<int>* total;
  };

  xt::ThreadPool pool(4);
  struct Submitter {
    xt::ThreadPool* pool;
    std::atomic<int>* runs;
    std::atomic<int>* total;
    int first;
    int count;
  };
  std::vector<Submitter> submitters;
  for (int s = 0; s < kSubmitters; ++s) {
    // Submitter s owns slots s * 1000 through s * 1000 + 999. The vector is not resized after
    // this, so each &submitter stays valid.
    submitters.push_back({&pool, runs.data(), &total, s * kJobsEach, kJobsEach});
  }
  std::vector<std::unique_ptr<xt::Thread>> threads;
  for (Submitter& submitter : submitters) {
    threads.push_back(std::make_unique<xt::Thread>(
        [](void* argument) {
          Submitter* s = static_cast<Submitter*>(argument);
          for (int i = 0; i < s->count; ++i) {
            s->pool->submit(xt::SharedPtr<xt::Job>(new MarkJob(&s->runs[s->first + i], s->total)));
          }
        },
        &submitter));
  }
  for (auto& thread : threads) {
    thread->join();
  }
  // Waits until the total reaches 3000 runs.
  ASSERT_TRUE(waitFor([&] { return total.load() == kSubmitters * kJobsEach; }));
  xt::sleepMillis(10);  // a job run twice would show up now
  for (size_t i = 0; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].load(), 1) << "job " << i;
  }
}

TEST(ThreadPoolTest, OneWorkerRunsJobsInQueueOrderAcrossGrowth) {
  std::mutex orderMutex;
  std::vector<int> order;

  class OrderJob : public xt::Job {
   public:
    OrderJob(int index_, std::mutex* mutex_, std::vector<int>* order_) : index(index_), mutex(mutex_), order(order_) {}
    void run() override {
      std::lock_guard<std::mutex> lock(*mutex);
      order->push_back(index);
    }
    int index;
    std::mutex* mutex;
    std::vector<int>* order;
  };

  // A single worker must run the jobs in the order they were submitted.
  xt::ThreadPool pool(1);
  // Bursts with pauses let the worker move the head while the queue grows and wraps.
  for (int i = 0; i < 300; ++i) {
    pool.submit(xt::SharedPtr<xt::Job>(new OrderJob(i, &orderMutex, &order)));
    // Pauses after i = 0, 37, 74 and so on, so the worker drains part of the queue between bursts.
    if (i % 37 == 0) {
      xt::sleepMillis(1);
    }
  }
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard<std::mutex> lock(orderMutex);
    return order.size() == 300;
  }));
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(order[i], i);
  }
}

TEST(ThreadPoolTest, DestructionWaitsForTheJobInHand) {
  struct State {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
  } state;

  class SlowJob : public xt::Job {
   public:
    explicit SlowJob(State* state_) : state(state_) {}
    void run() override {
      state->started.store(true);
      xt::sleepMillis(100);
      state->finished.store(true);
    }
    State* state;
  };

  {
    xt::ThreadPool pool(2);
    pool.submit(xt::SharedPtr<xt::Job>(new SlowJob(&state)));
    // Waiting for the start means the pool is destroyed while the job is still running.
    ASSERT_TRUE(waitFor([&] { return state.started.load(); }));
  }
  // The destructor returned only after the job's 100 ms sleep ended and finished was set.
  EXPECT_TRUE(state.finished.load());
}

}  // namespace
