#include "platform/Heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool keepFreedHeap() {
#if defined(__GLIBC__)
  // The largest block glibc serves from the heap; larger ones (whole textures) still get
  // maps of their own and go back to the kernel when freed.
  constexpr int kHeapBlockLimit = 32 * 1024 * 1024;
  // Free space at the heap's top is given back only past this much: more than a frame's
  // churn, far less than the game holds.
  constexpr int kTrimThreshold = 256 * 1024 * 1024;
  const bool mmapSet = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit) == 1;
  const bool trimSet = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
  return mmapSet && trimSet;
#else
  return false;
#endif
}

}  // namespace platform
