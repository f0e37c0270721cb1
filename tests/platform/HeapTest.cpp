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
  ASSERT_TRUE(platform::tuneHeapForTheGame());
  // Blocks under glibc's map threshold (128 KB), as a frame's scratch memory comes: the
  // last one lies at the heap's top, where freeing used to give the pages straight back.
  constexpr std::size_t kBlock = 64u * 1024u;
  constexpr int kBlocks = 64;  // 4 MB in all
  void* blocks[kBlocks];
  for (void*& block : blocks) {
    block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
  }
  const struct mallinfo2 taken = mallinfo2();
  for (int i = kBlocks - 1; i >= 0; --i) std::free(blocks[i]);
  const struct mallinfo2 freed = mallinfo2();
  // Freed, the heap keeps its size: nothing was unmapped.
  EXPECT_EQ(freed.arena, taken.arena);
  EXPECT_GE(freed.fordblks, kBlock * kBlocks);
#endif
}

}  // namespace
