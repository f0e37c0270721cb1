#include "app/FrameLoop.h"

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
