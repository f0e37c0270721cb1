// A block freed while the heap is kept stays with the process: the next frame's scratch
// memory costs no trip to the kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Heap.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RV_HEAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RV_HEAP_SANITIZED 1
#endif

TEST(HeapTest, FreedScratchBlocksStayInTheHeap) {
#if defined(RV_HEAP_SANITIZED) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap here is not the C library's own";
#else
  ASSERT_TRUE(platform::keepFreedHeap());
  // Larger than glibc's own first limit for maps (128 KB), well under the kept one.
  constexpr std::size_t kBlock = 8u * 1024u * 1024u;
  const struct mallinfo2 before = mallinfo2();
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kBlock);
  const struct mallinfo2 taken = mallinfo2();
  // Served from the heap, not from a map of its own.
  EXPECT_EQ(taken.hblkhd, before.hblkhd);
  std::free(block);
  const struct mallinfo2 freed = mallinfo2();
  // Freed, the heap keeps its size: nothing was unmapped.
  EXPECT_EQ(freed.arena, taken.arena);
  EXPECT_GE(freed.fordblks, kBlock);
#endif
}

}  // namespace
