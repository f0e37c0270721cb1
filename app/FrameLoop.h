#pragma once
// Turns the loop's frames into fixed game ticks of 1/30 s. Each frame adds the time since
// the previous one to the carried remainder (at most one second of it: time lost beyond
// that is dropped), runs one tick per whole 1/30 s while more than 1/30 s is left, and
// draws once at the end. A tick that answers it did not run (the renderer's first,
// start-up tick) is drawn at once, so the splash shows without waiting.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/Clock.h"

class FrameLoop {
 public:
  static constexpr double kTickSeconds = 1.0 / 30.0;
  static constexpr double kMaxBacklogSeconds = 1.0;

  // What the loop drives.
  class Target {
   public:
    virtual ~Target() = default;
    // One tick; false when it did not run as a game tick (then it is drawn at once).
    virtual bool update() = 0;
    virtual void draw() = 0;
  };

  FrameLoop(platform::Clock& clock, Target& target) : clock_(clock), target_(target) {}

  // One frame: the ticks that are due, then one draw.
  void frame();

  // The remainder carried to the next frame, in seconds (at most 1/30 s after a frame).
  double timeLeftOverForUpdate() const { return time_left_over_; }
  // Whether a frame has run: the first frame sees no elapsed time. Kept apart from the
  // time itself, which may well be 0 on a virtual clock.
  bool started() const { return started_; }
  std::int64_t ticks() const { return ticks_; }
  std::int64_t draws() const { return draws_; }

 private:
  void draw();

  platform::Clock& clock_;
  Target& target_;
  double prev_frame_time_ = 0.0;
  double time_left_over_ = 0.0;
  bool started_ = false;
  std::int64_t ticks_ = 0;
  std::int64_t draws_ = 0;
};

// Holds the loop to a frame rate when the display does not. Without a swap interval (a
// driver that refuses it, a virtual display) the buffer swap returns at once and the loop
// would draw back to back: every core busy, the fan at full speed, for pictures that change
// only 30 times a second. Called once per loop iteration, wait() returns when a frame's
// time has passed since the previous one; a frame that ran late is not made up by a burst
// of short ones, the schedule starts again from then.
class FramePacer {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  using Sleeper = std::function<void(double seconds)>;

  FramePacer(platform::Clock& clock, Sleeper sleep, double frameSeconds = kFrameSeconds)
      : clock_(clock), sleep_(std::move(sleep)), frame_seconds_(frameSeconds) {}

  void wait();

  // What the pacer has slept so far, in seconds.
  double sleptSeconds() const { return slept_; }

 private:
  platform::Clock& clock_;
  Sleeper sleep_;
  double frame_seconds_;
  double due_ = 0.0;
  bool started_ = false;
  double slept_ = 0.0;
};

// The frame rate limit a RALLYVANE_MAX_FPS value asks for: a whole number from 1 to 1000;
// anything else (unset, empty, not a number, out of range) is no limit, 0.
int maxFramesPerSecondFromEnvironment(const char* value);
