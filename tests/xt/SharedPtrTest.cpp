/*
 * Checks that xt::SharedPtr raises its strong count on copy and lowers it on scope exit or reset,
 * with no weak references. It checks that the pointee is destroyed once, through a virtual base
 * destructor, and only after the last strong reference goes, also while four threads copy and
 * release at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "xt/SharedPtr.h"

namespace {

std::atomic<int> destroyed{0};

struct Base {
  virtual ~Base() = default;
};
struct Counted : Base {
  ~Counted() override { destroyed.fetch_add(1); }
};

}  // namespace

TEST(SharedPtr, CountsAndDestroysOnce) {
  destroyed = 0;
  xt::SharedPtr<Base> a(new Counted);
  EXPECT_EQ(a.strongCount(), 1);
  EXPECT_EQ(a.weakCount(), 0);
  {
    xt::SharedPtr<Base> b = a;
    EXPECT_EQ(a.strongCount(), 2);
  }
  EXPECT_EQ(a.strongCount(), 1);
  a.reset();
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_FALSE(a);
}

TEST(SharedPtr, ConcurrentCopiesEndWithOneFinalRelease) {
  destroyed = 0;
  xt::SharedPtr<Counted> shared(new Counted);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 100000; ++i) {
        xt::SharedPtr<Counted> copy = shared;
        copy.reset();
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads each make and drop 100000 copies, and the count must end exactly where it began.
  EXPECT_EQ(shared.strongCount(), 1);
  EXPECT_EQ(destroyed.load(), 0);
  shared.reset();
  EXPECT_EQ(destroyed.load(), 1);
}
