#pragma once
// A tick counter: the race clock (GameData::animator) and the clock of the menu and editor
// animations (GameData::ianimator).
#include <cstdint>

class Animations {
 public:
  std::int32_t main_anim_frame = 0;

  void initAnimations() { main_anim_frame = 0; }
  void incrementBy(std::int32_t n) { main_anim_frame += n; }
  std::int32_t getFrame() const { return main_anim_frame; }
  // The suspended-race restore sets the race clock this way.
  void setFrame(std::int32_t n) { main_anim_frame = n; }
};
