#pragma once
// The rider's position and heading between physics steps, as the camera, the lean and the
// drawing read them. Plain data.
#include "game/state/GameRecords.h"

class Player {
 public:
  float pos_x = 0.0f;  // physics frame, metres
  float pos_y = 0.0f;
  float prev_pos_x = 0.0f;  // the position at the previous tick
  float prev_pos_y = 0.0f;
  float angle = 0.0f;  // heading, radians
  float speed = 0.0f;
  GamePoint prev_pos;  // a previous position as one point
  bool draw = false;
};
