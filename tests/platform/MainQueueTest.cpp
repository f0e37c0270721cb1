#include "platform/MainQueue.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MainQueueTest, PostsFromManyThreadsRunOnceEachInPostingOrder) {
  constexpr int kThreads = 4;
  constexpr int kPosts = 1000;
  platform::MainQueue queue;
  std::vector<int> runs(kThreads * kPosts, 0);
  std::vector<int> last_seen(kThreads, -1);
  bool in_order = true;

  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPosts; ++i) {
        // Only the draining thread touches runs and last_seen, so no lock is needed.
        queue.post([&, t, i] {
          ++runs[t * kPosts + i];
          if (i != last_seen[t] + 1) in_order = false;
          last_seen[t] = i;
        });
      }
    });
  }
  go = true;
  // Drain while the posters are still busy, as the game loop would.
  std::size_t ran = 0;
  while (ran < kThreads * kPosts) ran += queue.drain();
  for (std::thread& th : threads) th.join();
  ran += queue.drain();

  EXPECT_EQ(ran, static_cast<std::size_t>(kThreads * kPosts));
  for (int count : runs) ASSERT_EQ(count, 1);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueueTest, PostDuringDrainWaitsForNextDrain) {
  platform::MainQueue queue;
  int first = 0;
  int second = 0;
  queue.post([&] {
    ++first;
    queue.post([&] { ++second; });
  });
  queue.post({});  // an empty closure is not queued

  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(queue.pending(), 1u);

  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(queue.drain(), 0u);
}

}  // namespace
