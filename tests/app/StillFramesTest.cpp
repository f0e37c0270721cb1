// A player's game draws a frame only when it shows something the last drawing did not:
// what the ticks change in GameData, what the drawing itself moves, the screens' clock-driven
// movement, and what the shell reports (input, the window, work from other threads); and a
// few times a second whatever they say.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/StillFrames.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"

namespace {

class StillFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setIanimator(std::make_shared<Animations>());
    gd->setAnimator(std::make_shared<Animations>());
    gd->setGame_state(kStateUserLevels);
  }
  // The frame at `now` drawn if it must be; whether it was.
  bool frame(double now) {
    if (!still.mustDraw(*gd, now)) return false;
    still.drawing(*gd, now);
    return true;
  }

  std::unique_ptr<GameData> gd;
  StillFrames still;
  double now = 10.0;
};

TEST_F(StillFramesTest, AFrameIsDrawnWhenWhatItShowsChangedAndOnlyThen) {
  struct Case {
    const char* what;
    std::function<void(GameData&, StillFrames&)> change;
    bool drawn;
  };
  const Case cases[] = {
      {"nothing", [](GameData&, StillFrames&) {}, false},
      {"a tick moved the row", [](GameData& g, StillFrames&) { g.setLe_slots_offset(g.le_slots_offset() - 3.0f); },
       true},
      {"a text typed", [](GameData& g, StillFrames&) { g.setLevelCodeDownload("ab"); }, true},
      {"a panel opened", [](GameData& g, StillFrames&) { g.setLe_download_menu_on(true); }, true},
      {"a transfer's progress", [](GameData& g, StillFrames&) { g.setUi_alert_progress(0.5f); }, true},
      {"the pointer pressed",
       [](GameData& g, StillFrames&) {
         g.mouse_clicks[0] = {100.0f, 200.0f};
       },
       true},
      {"a figure's swing, moved by the drawing",
       [](GameData& g, StillFrames&) { g.main_menu_figure_swing[1].phase += 0.1f; }, true},
      {"input, the window or other threads (the shell's word)",
       [](GameData&, StillFrames& s) { s.somethingHappened(); }, true},
      {"the frame rate's own count and clock",
       [](GameData& g, StillFrames&) {
         g.setFrames(g.frames() + 1);
         g.setTime_now(g.time_now() + 0.02);
         g.setLast_time(g.time_now());
         g.setFpsc("fps: 12.00");
         g.setDrawn_particle_count(g.drawn_particle_count() + 4);
       },
       false},
      {"the interface clock a tick on, the user levels still",
       [](GameData& g, StillFrames&) { g.ianimator()->incrementBy(1); }, false},
      {"the level list, whose star swings with that clock",
       [](GameData& g, StillFrames&) { g.setGame_state(kStateLevelSelect); }, true},
      {"the level list a tick on", [](GameData& g, StillFrames&) { g.ianimator()->incrementBy(1); }, true},
  };
  ASSERT_TRUE(frame(now)) << "the first frame";
  for (const Case& c : cases) {
    now += 0.016;
    c.change(*gd, still);
    EXPECT_EQ(frame(now), c.drawn) << c.what;
    // Once drawn, the same picture is not drawn again.
    if (c.drawn) {
      now += 0.016;
      EXPECT_FALSE(frame(now)) << c.what << ", the frame after";
    }
  }
}

TEST_F(StillFramesTest, AStillScreenIsDrawnAFewTimesASecond) {
  ASSERT_TRUE(frame(now));
  int drawn = 0;
  for (int i = 1; i <= 60; ++i) drawn += frame(now + i / 60.0);
  EXPECT_EQ(drawn, static_cast<int>(1.0 / StillFrames::kMaxStillSeconds));
  // A clock that went back draws at once rather than waiting for it to catch up.
  EXPECT_TRUE(frame(now - 5.0));
}

}  // namespace
