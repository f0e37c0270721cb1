/*
 * Reads CLOCK_MONOTONIC as seconds in a double and sleeps for a fractional number of seconds.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace platform {

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double MonotonicClock::now() { return monotonicSeconds(); }

void sleepSeconds(double seconds) {
  // The negated test also turns away NaN.
  if (!(seconds > 0.0)) return;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(std::floor(seconds));
  // 1.25 splits into 1 s and 250000000 ns.
  ts.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  // A signal cuts the sleep short; sleep the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
