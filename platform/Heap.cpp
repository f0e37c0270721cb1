#include "platform/Heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool tuneHeapForTheGame() {
#if defined(__GLIBC__)
  constexpr int kMapThreshold = 128 * 1024;
  constexpr int kTrimThreshold = 64 * 1024 * 1024;
  const bool mapSet = mallopt(M_MMAP_THRESHOLD, kMapThreshold) == 1;
  const bool trimSet = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
  return mapSet && trimSet;
#else
  return false;
#endif
}

}  // namespace platform
