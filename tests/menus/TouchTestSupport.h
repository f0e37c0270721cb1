#pragma once
// A screen to press on: a store of its own on a W x H screen, a tick whose pointer
// handlers are the game's, a sound that writes down every call, a shell that knows the
// sizes of the pictures the layouts use, and a log that is kept. Positions are screen pixels
// as the button rectangles give them: x from the left edge, y up from the bottom edge.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/WorldServices.h"
#include "menus/TouchBlocks.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "xt/base/Log.h"

namespace touchtest {

// Every sound call as a line: "press 0.5" (the press click at that volume), "release 0.5"
// (the release click asked for at that volume), "sfx 57 0.5", "stop 3", "music-volume 0.5".
class RecordingSound : public SoundSink {
 public:
  int playSfx(int id, float volume, bool) override { return add("sfx " + std::to_string(id) + " " + fmt(volume)); }
  void stopSound(int channel) override { add("stop " + std::to_string(channel)); }
  // The sink's flag picks the sample: set, the sharp click at the volume (the press).
  int playMenuClick(float volume, bool sharp) override { return add((sharp ? "press " : "release ") + fmt(volume)); }
  void setMusicVolume(float volume) override { add("music-volume " + fmt(volume)); }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;

  static std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

 private:
  int add(const std::string& line) {
    calls.push_back(line);
    return 0;
  }
};

// No press, move or release of the pointer under way: where a new screen starts.
inline void forgetTouch(GameData& gd) {
  gd.setMenu_touch_start_x(INT_MIN);
  gd.setMenu_touch_start_y(INT_MIN);
  gd.setMenu_touch_prev_x(INT_MIN);
  gd.setMenu_touch_prev_y(INT_MIN);
  gd.setMenu_touch_end_x(INT_MIN);
  gd.setMenu_touch_end_y(INT_MIN);
}

// The sizes of the interface pictures, by name, as a loaded atlas would answer them.
class SizedShell : public TickShell {
 public:
  bool spriteSize(const std::string& name, float& width, float& height) override {
    const auto it = sizes.find(name);
    if (it == sizes.end()) {
      width = height = 0.0f;
      return false;
    }
    width = it->second.first;
    height = it->second.second;
    return true;
  }
  std::map<std::string, std::pair<float, float>> sizes;
};

struct TouchScreen {
  explicit TouchScreen(std::int32_t W = 1024, std::int32_t H = 768) {
    // The preferences a block saves go to a folder of the test's own.
    platform::setApplicationSupportDirOverride(folder.path() + "/support");
    platform::setDocumentsDirOverride(folder.path() + "/Documents");
    tick.services.world.soundSink = &sound;
    setGameLogSink([this](const std::string& line) { log.push_back(line); });
    setScreen(W, H);
    gd->setSfx_volume(0.5f);
    tick.services.shell = &shell;
    tick.services.touch = &handlers;
    forgetTouch(*gd);
  }
  ~TouchScreen() {
    platform::setApplicationSupportDirOverride("");
    platform::setDocumentsDirOverride("");
    setGameLogSink({});
  }
  TouchScreen(const TouchScreen&) = delete;
  TouchScreen& operator=(const TouchScreen&) = delete;

  void setScreen(std::int32_t W, std::int32_t H) {
    gd->setScreen_max_x(W);
    gd->setScreen_max_y(H);
    // Touch space is the screen turned a quarter: its x runs along the height.
    gd->setTouch_max_x(H);
    gd->setTouch_max_y(W);
  }

  // The touch fields of a pixel position (whole pixels, as the touch keeps them).
  std::int32_t fromTop(float y) const { return static_cast<std::int32_t>(std::lround(gd->screen_max_y() - y)); }
  std::int32_t fromRight(float x) const { return static_cast<std::int32_t>(std::lround(gd->touch_max_y() - x)); }

  // A press beginning at (x, y), as the touch emulation hands it to the tick's handler.
  void press(float x, float y) {
    beginGameTick(*gd, tick);
    gd->setMenu_touch_start_x(fromTop(y));
    gd->setMenu_touch_start_y(fromRight(x));
    gd->setMenu_touch_prev_x(fromTop(y));
    gd->setMenu_touch_prev_y(fromRight(x));
    handleTouchBegan(*gd, tick);
  }
  // The held pointer now at (x, y); the moved handler runs as the tick runs it, whatever
  // drag flags are set (the tests say which drag they mean).
  void move(float x, float y) {
    beginGameTick(*gd, tick);
    gd->setMenu_touch_prev_x(fromTop(y));
    gd->setMenu_touch_prev_y(fromRight(x));
    handleTouchMoved(*gd, tick);
  }
  // The release at (x, y).
  void release(float x, float y) {
    beginGameTick(*gd, tick);
    gd->setMenu_touch_end_x(fromTop(y));
    gd->setMenu_touch_end_y(fromRight(x));
    gd->setMenu_touch_prev_x(INT_MIN);
    gd->setMenu_touch_prev_y(INT_MIN);
    gd->setMenu_touch_start_x(INT_MIN);
    gd->setMenu_touch_start_y(INT_MIN);
    handleTouchEnded(*gd, tick);
  }
  void tap(float x, float y) {
    press(x, y);
    release(x, y);
  }

  // An alert as a block opens it.
  void openAlert(const std::string& ok, const std::string& cancel, std::int32_t action) {
    gd->setUi_alert_title("CONFIRM");
    gd->setUi_alert_message("DO YOU REALLY WANT TO?");
    gd->setUi_alert_ok_button_title(ok);
    gd->setUi_alert_cancel_button_title(cancel);
    gd->setUi_alert_action(action);
    gd->setUi_alert_on(true);
  }

  // The menus' pictures at the sizes the game's interface atlas gives them.
  void menuPictures() {
    for (const char* card :
         {"Menu-Item-Easy.tga", "Menu-Item-Medium.tga", "Menu-Item-Hard.tga", "Menu-Item-Extreme.tga"})
      shell.sizes[card] = {200.0f, 150.0f};
    shell.sizes["Menu-Item-Editor.tga"] = {110.0f, 140.0f};
    shell.sizes["Menu-Item-Bottom-Bar.tga"] = {915.0f, 34.0f};
    shell.sizes["Menu-Item-Back.tga"] = {170.0f, 84.0f};
    shell.sizes["Menu-Item-Options.tga"] = {190.0f, 84.0f};
    shell.sizes["Menu-Item-Exit-Mac.tga"] = {160.0f, 100.0f};
    shell.sizes["Menu-Item-Achievements.tga"] = {150.0f, 100.0f};
    shell.sizes["Menu-Item-Leaderboards.tga"] = {150.0f, 100.0f};
    shell.sizes["Menu-Item-Checkpoints-01-Extra.tga"] = {300.0f, 72.0f};
    shell.sizes["Menu-Item-Checkpoints-02-Some.tga"] = {300.0f, 72.0f};
    shell.sizes["Menu-Item-Checkpoints-03-None.tga"] = {300.0f, 72.0f};
  }

  bool logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  int errorLines() const {
    int n = 0;
    for (const auto& line : log) n += line.find("[ERROR]") != std::string::npos ? 1 : 0;
    return n;
  }

  TempFolder folder{"touch"};
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  RecordingSound sound;
  SizedShell shell;
  GameTouchHandlers handlers;
  GameTick tick;
  std::vector<std::string> log;
};

}  // namespace touchtest
