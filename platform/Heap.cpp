#include "platform/Heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool keepFreedHeap() {
#if defined(__GLIBC__)
  // Free space at the heap's top is given back only past this much: more than a frame's
  // churn, far less than the game holds. Blocks past the map threshold the shell sets
  // (whole decoded pictures) keep maps of their own and still go back when freed: keeping
  // those too measured no faster and held more memory while riding.
  constexpr int kTrimThreshold = 64 * 1024 * 1024;
  return mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
#else
  return false;
#endif
}

}  // namespace platform
