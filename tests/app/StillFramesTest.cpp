// A player's game draws a frame only when it shows something the last drawing did not:
// what the ticks change in GameData, what the drawing itself moves, the screens' clock-driven
// movement, and what the shell reports (input, the window, work from other threads); and a
// few times a second whatever they say.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/StillFrames.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "screens/OverlayMotion.h"

namespace {

class StillFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setIanimator(std::make_shared<Animations>());
    gd->setAnimator(std::make_shared<Animations>());
    gd->setGame_state(kStateUserLevels);
    gd->setScreen_max_y(800);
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
      {"the level list's star and cards a step on",
       [](GameData& g, StillFrames&) {
         const std::int64_t before = overlayMotion(g);
         while (overlayMotion(g) == before) g.ianimator()->incrementBy(1);
       },
       true},
      // Where the star turns back it stands a few ticks: sin(F / 10) peaks between 15 and 16.
      {"the level list a tick on, its star at the end of its swing",
       [](GameData& g, StillFrames&) {
         g.ianimator()->setFrame(14);
         g.setFrames(g.frames() + 1);
       },
       true},
      {"and a tick further", [](GameData& g, StillFrames&) { g.ianimator()->incrementBy(1); }, false},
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

// Every field counts, not only the plain ones: texts, property lists, references, records
// holding texts, and the entries in use of the tables tied to a count, changed in place
// (their counts the same).
TEST_F(StillFramesTest, AChangeToAnyFieldIsDrawn) {
  GameData& g = *gd;
  ASSERT_TRUE(g.hud_messages_append("CHECKPOINT"));
  ASSERT_TRUE(g.levels_append(level_info{}));
  ASSERT_TRUE(g.checkpoints_append(checkpoint{}));
  save_slot_info slot;
  slot.used = true;
  slot.level_name = "Hill";
  ASSERT_TRUE(g.save_slots_append(slot));
  achievement first;
  first.identifier = "first";
  ASSERT_TRUE(g.achievements_append(first));
  ASSERT_TRUE(g.downloaded_levels_append(platform::PlistValue::dictionary()));
  ASSERT_TRUE(g.removed_coins_append(7));
  struct Case {
    const char* what;
    void (*change)(GameData&);
  };
  const Case cases[] = {
      {"a HUD message's text (a table of texts)", [](GameData& g) { *g.hud_messages_at(0) = "FINISH"; }},
      {"a level's record (a table of plain records)", [](GameData& g) { g.levels_at(0)->played = true; }},
      {"a checkpoint checked", [](GameData& g) { g.checkpoints_at(0)->checked = true; }},
      {"a coin taken (a table of numbers)", [](GameData& g) { *g.removed_coins_at(0) = 8; }},
      {"a save slot's name (records holding texts)", [](GameData& g) { g.save_slots_at(0)->level_name = "Dunes"; }},
      {"an achievement unlocked", [](GameData& g) { g.achievements_at(0)->unlocked = true; }},
      {"a downloaded level named (property lists)",
       [](GameData& g) { g.downloaded_levels_at(0)->setObject("name", platform::PlistValue::string("Loop")); }},
      {"an online level listed", [](GameData& g) { g.online_levels[1][0] = platform::PlistValue::integer(3); }},
      {"a leaderboard's score", [](GameData& g) { g.leaderboard[0][0].score = "1:02.5"; }},
      {"a bubble's line", [](GameData& g) { g.bubbles[0].line1 = "WOW"; }},
      {"a name in the top ten", [](GameData& g) { g.topTenGlobal[0] = "Ann"; }},
      {"a reference to another object", [](GameData& g) { g.setTemp_sender(std::make_shared<int>(1)); }},
  };
  ASSERT_TRUE(frame(now));
  for (const Case& c : cases) {
    now += 0.016;
    ASSERT_FALSE(frame(now)) << c.what << ": the frame before";
    c.change(g);
    now += 0.016;
    EXPECT_TRUE(frame(now)) << c.what;
  }
}

// A paused race stands but for what the screens count as their motion (the statistics
// fading in turn, the camera's sway in half-pixel steps): the ticks that swell the music and
// move the screen's ground corners with the sway draw nothing more.
TEST_F(StillFramesTest, APausedRaceIsDrawnOnlyAsItsMotionMoves) {
  GameData& g = *gd;
  g.setGame_state(kStatePaused);
  g.ianimator()->setFrame(1000);
  ASSERT_TRUE(frame(now));
  std::int64_t motion = overlayMotion(g);
  double lastDrawn = now;
  int drawn = 0;
  for (int tick = 1; tick <= 600; ++tick) {
    now += 1.0 / 30.0;
    g.ianimator()->incrementBy(1);
    const float f = static_cast<float>(g.ianimator()->getFrame());
    g.setMusicVolume(std::fabs(std::sin(f / 40.0f)));
    g.setScreen_tl({-2.87f + 0.01f * std::sin(f / 50.0f), 6.8f});
    g.setScreen_br({43.0f + 0.8f * std::sin(f / 50.0f), -30.5f});
    const std::int64_t m = overlayMotion(g);
    const bool expected = m != motion || now - lastDrawn >= StillFrames::kMaxStillSeconds;
    const bool was = frame(now);
    EXPECT_EQ(was, expected) << "tick " << tick;
    if (was) {
      motion = m;
      lastDrawn = now;
      ++drawn;
    }
  }
  // A good part of the ticks stand (the sway steps come most ticks where it swings fastest).
  EXPECT_LT(drawn, 480);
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
