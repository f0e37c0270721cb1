#include "app/FrameLoop.h"

#include <cerrno>
#include <cstdlib>

void FrameLoop::frame() {
  const double now = clock_.now();
  if (!started_) {
    started_ = true;
    prev_frame_time_ = now;
  }
  const double elapsed = now - prev_frame_time_;
  prev_frame_time_ = now;

  double acc = elapsed + time_left_over_;
  if (acc > kMaxBacklogSeconds) {
    acc = kMaxBacklogSeconds;
  } else if (acc <= kTickSeconds) {
    time_left_over_ = acc;
    draw();
    return;
  }
  do {
    acc -= kTickSeconds;
    ++ticks_;
    if (!target_.update()) draw();
  } while (acc > kTickSeconds);
  time_left_over_ = acc;
  draw();
}

void FrameLoop::draw() {
  ++draws_;
  target_.draw();
}

void FramePacer::wait() {
  const double now = clock_.now();
  if (started_ && now < due_) {
    const double rest = due_ - now;
    slept_ += rest;
    sleep_(rest);
    // From when the frame was due, not from when the sleep ended: the rate stays steady
    // however late the thread wakes, as long as it is not a whole frame late.
    due_ += frame_seconds_;
    return;
  }
  started_ = true;
  due_ = now + frame_seconds_;
}

int maxFramesPerSecondFromEnvironment(const char* value) {
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long fps = std::strtol(value, &end, 10);
  if (errno != 0 || *end != '\0' || fps < 1 || fps > 1000) return 0;
  return static_cast<int>(fps);
}
