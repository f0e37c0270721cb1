#pragma once
// The race and settings screens' pointer blocks under test: a riding world with a bike (the
// menu flow's fixture: recording sound, resources and editor store, scratch folders), a
// 1024 x 768 screen (layout scale 1), pictures of known sizes, and presses, drags and
// releases at screen pixels handed straight to a block.
#include <map>
#include <string>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "menus/TouchBlocks.h"
#include "tests/game/update/MenuFlowTestSupport.h"

namespace ridingtest {

// Every picture the blocks size their buttons by, at a size of its own.
class FixedSizeShell final : public TickShell {
 public:
  bool spriteSize(const std::string& name, float& width, float& height) override {
    const auto it = sizes.find(name);
    if (it == sizes.end()) return TickShell::spriteSize(name, width, height);
    width = it->second.first;
    height = it->second.second;
    return true;
  }
  std::map<std::string, std::pair<float, float>> sizes = {
      {"button_restart.tga", {60.0f, 60.0f}},
      {"button_pause.tga", {60.0f, 60.0f}},
      {"button_retry.tga", {120.0f, 50.0f}},
      {"button_meter.tga", {300.0f, 30.0f}},
      {"Level-Editor-Item-EditLevel.tga", {80.0f, 60.0f}},
      {"Menu-Item-NextLevel.tga", {150.0f, 100.0f}},
      {"Menu-Item-PlayAgain.tga", {150.0f, 100.0f}},
      {"Menu-Item-LevelList.tga", {150.0f, 100.0f}},
      {"Menu-Item-Resume.tga", {150.0f, 100.0f}},
      {"Menu-Item-EditLevel.tga", {150.0f, 100.0f}},
      {"button_resume.tga", {60.0f, 60.0f}},
      {"Settings-Slider.tga", {400.0f, 20.0f}},
      {"Settings-Slider-Button.tga", {20.0f, 40.0f}},
      {"Button-Blue-Thick.png", {200.0f, 60.0f}},
      {"Settings-Twitter.tga", {40.0f, 40.0f}},
      {"Settings-Blogspot.tga", {40.0f, 40.0f}},
      {"Settings-Facebook.tga", {40.0f, 40.0f}},
  };
};

class RaceTouchFixture : public MenuFlowFixture {
 protected:
  static constexpr float kW = 1024.0f, kH = 768.0f;

  void SetUp() override {
    MenuFlowFixture::SetUp();
    prepareScreen();
  }
  // The screen and the pictures of the GameData in use (again after reset()).
  void prepareScreen() {
    gd->setScreen_max_x(1024);
    gd->setScreen_max_y(768);
    gd->setTouch_max_x(768);
    gd->setTouch_max_y(1024);
    t.services.shell = &shell;
    t.screenMaxX = kW;
    t.screenMaxY = kH;
    t.uiScale = 1.0f;
  }

  // The pointer at (x from the left, y up from the bottom), in screen pixels.
  static TouchAt at(float x, float y) { return TouchAt{kH - y, x, kW, kH, 1.0f}; }
  // The tick's first mouse click at the same place (window points, origin bottom left).
  void click(float x, float y) {
    gd->mouse_clicks[0] = GamePoint{x, y};
    gd->setMouse_click_count(1);
  }
  void noClick() { gd->setMouse_click_count(0); }

  // A press (with its mouse click) and its release at one place.
  void tapRiding(float x, float y) {
    click(x, y);
    ridingTouchBegan(*gd, t, at(x, y));
    noClick();
    ridingTouchEnded(*gd, t, at(x, y));
  }
  void tapPause(float x, float y) {
    click(x, y);
    pauseTouchBegan(*gd, t, at(x, y));
    noClick();
    pauseTouchEnded(*gd, t, at(x, y));
  }

  bool heard(const std::string& call) const {
    for (const auto& c : snd.calls)
      if (c == call) return true;
    return false;
  }

  FixedSizeShell shell;
};

}  // namespace ridingtest
