#pragma once
// Frame timing. The frame loop reads time only through a Clock, so tests drive it with a
// virtual one; the game uses the machine's monotonic clock, which never jumps when the
// wall clock is set.
namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds from an arbitrary origin; never decreases.
  virtual double now() = 0;
};

class MonotonicClock final : public Clock {
 public:
  double now() override;
};

// Seconds on CLOCK_MONOTONIC.
double monotonicSeconds();
// Sleeps the calling thread; nothing for zero or negative durations.
void sleepSeconds(double seconds);

}  // namespace platform
