#pragma once
// The engine's clock: seconds since the clock was first read, on the monotonic clock, so
// wall-clock changes never make time run backwards.
#include <cstdint>

namespace xt {

class Timer {
 public:
  // Seconds since the first call (the first call answers about 0); never decreases.
  static double seconds();
  // seconds() in whole microseconds, truncated.
  static std::uint64_t microseconds();
};

// Remembers when it was started; readers take Timer::seconds() - startSeconds.
struct Stopwatch {
  bool running = false;
  double startSeconds = 0.0;

  void start();
};

}  // namespace xt
