#include "xt/Timer.h"

#include <ctime>

namespace xt {

namespace {

struct ClockState {
  double secondsPerTick;
  std::uint64_t startTicks;
};

std::uint64_t readTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

// Made on first use; a function-local static so two threads asking at once agree on the start.
const ClockState& clockState() {
  static const ClockState state{1e-9, readTicks()};
  return state;
}

}  // namespace

double Timer::seconds() {
  const ClockState& state = clockState();
  return static_cast<double>(readTicks() - state.startTicks) * state.secondsPerTick;
}

std::uint64_t Timer::microseconds() { return static_cast<std::uint64_t>(seconds() * 1000000.0); }

void Stopwatch::start() {
  running = true;
  startSeconds = Timer::seconds();
}

}  // namespace xt
