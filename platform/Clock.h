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

// Time that moves only when told: tests and the tools that photograph or time the game
// step it themselves, so a run does not depend on how fast the machine is.
class ManualClock final : public Clock {
 public:
  double t = 0.0;
  double now() override { return t; }
};

// Seconds on CLOCK_MONOTONIC.
double monotonicSeconds();
// Sleeps the calling thread; nothing for zero or negative durations.
void sleepSeconds(double seconds);

}  // namespace platform
