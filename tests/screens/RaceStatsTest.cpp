// The race statistics line over the recording canvas: which statistic the interface clock
// shows, its fade, the texts and number formats of every line, and how it is drawn.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/RaceStats.h"
#include "screens/UiMetrics.h"

namespace {

// Fixture for the race statistics line. Its members are public so the lambdas in the best-time
// cases can call setBestTime and reach gd directly.
class RaceStatsTest : public ::testing::Test {
 public:  // the table of cases below sets up through these
  // Builds a 1024x768 screen with both a race clock (animator) and an interface clock (ianimator),
  // and makes level 5 the current level. The best-time test calls it again before each case so
  // every case starts from a new GameData.
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(1024);
    gd->setScreen_max_y(768);
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    gd->setAnimator(std::make_shared<Animations>());
    gd->setIanimator(std::make_shared<Animations>());
    gd->setActual_luid(5);
  }
  // Fills the output with stale text first, so the expected strings also prove that
  // composeRaceStat replaces the text rather than appending to it.
  std::string text(RaceStat stat) {
    OverlayText out;
    setOverlayText(out, "left over from before");
    composeRaceStat(*gd, stat, out);
    return out.text;
  }
  // Writes a time in milliseconds into column 0 of one record row of level 5, then stores the
  // record back.
  void setBestTime(std::int32_t row, std::int32_t ms) {
    level_info info = gd->getActualLevelInfo();  // the record of level 5, made when missing
    info.best_time[row][0] = ms;
    gd->setLevelInfo(5, info);
  }
  std::unique_ptr<GameData> gd;
  RecordingCanvas canvas;
};

// Each statistic owns 50 frames of the interface clock. The order is time, best time, tries,
// backflips, frontflips, then coins and pumpkins only when the level has them, and the order then
// wraps to time. Once the race is finished, only time and best time alternate.
TEST_F(RaceStatsTest, StatisticsTakeTurnsEveryFiftyFramesByWhatTheLevelHolds) {
  using S = RaceStat;
  struct Case {
    const char* what;
    int coins, pumpkins;
    bool finished;
    std::vector<S> slots;  // the statistic of slot 0, 1, 2, ...
  };
  const Case cases[] = {
      {"neither", 0, 0, false, {S::kTime, S::kBestTime, S::kTries, S::kBackflips, S::kFrontflips, S::kTime}},
      {"coins only",
       12,
       0,
       false,
       {S::kTime, S::kBestTime, S::kTries, S::kBackflips, S::kFrontflips, S::kCoins, S::kTime}},
      {"pumpkins only",
       0,
       4,
       false,
       {S::kTime, S::kBestTime, S::kTries, S::kBackflips, S::kFrontflips, S::kPumpkins, S::kTime}},
      {"both",
       12,
       4,
       false,
       {S::kTime, S::kBestTime, S::kTries, S::kBackflips, S::kFrontflips, S::kCoins, S::kPumpkins, S::kTime}},
      {"finished", 12, 4, true, {S::kTime, S::kBestTime, S::kTime, S::kBestTime, S::kTime}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gd->setRace_all_coins_count(c.coins);
    gd->setRace_all_pumpkins_count(c.pumpkins);
    gd->setIsFinished(c.finished);
    // Checks both ends of every slot; for example, slot 2 runs from frame 100 to frame 149.
    for (std::size_t k = 0; k < c.slots.size(); ++k) {
      const int first = 50 * static_cast<int>(k);
      EXPECT_EQ(raceStatAt(*gd, first), c.slots[k]) << "slot " << k;
      EXPECT_EQ(raceStatAt(*gd, first + 49), c.slots[k]) << "end of slot " << k;
    }
  }
}

// With coins only, the level has six lines, so frame -1 falls in slot -1, the coins line, and
// frame -51 falls in slot -2, the frontflips line.
TEST_F(RaceStatsTest, AClockOutsideTheUsualRangeStillPicksALineOfTheLevel) {
  gd->setRace_all_coins_count(3);
  // Floor division: frame -1 belongs to the slot before 0, the level's last line.
  EXPECT_EQ(raceStatAt(*gd, -1), RaceStat::kCoins);
  EXPECT_EQ(raceStatAt(*gd, -50), RaceStat::kCoins);
  EXPECT_EQ(raceStatAt(*gd, -51), RaceStat::kFrontflips);
  // Even at the integer limits, the chosen line must belong to the level, the fade must stay
  // within 0 to 1, and the line must compose to some text.
  for (int frame : {INT_MIN, INT_MIN + 1, -7, INT_MAX}) {
    const RaceStat s = raceStatAt(*gd, frame);
    EXPECT_NE(s, RaceStat::kPumpkins) << frame;  // the level has none
    const float fade = raceStatFade(frame);
    EXPECT_GE(fade, 0.0f) << frame;
    EXPECT_LE(fade, 1.0f) << frame;
    EXPECT_FALSE(text(s).empty()) << frame;
  }
  // A finished race has two lines, so slot -1 wraps to best time.
  gd->setIsFinished(true);
  EXPECT_EQ(raceStatAt(*gd, -1), RaceStat::kBestTime);
}

TEST_F(RaceStatsTest, EachSlotFadesInOverFiveFramesAndOutOverTheLastFour) {
  const float expected[50] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1, 1, 1, 1, 1, 1,    1,    1,    1,   1,
                              1,    1,    1,    1,    1,    1, 1, 1, 1, 1, 1, 1, 1,    1,    1,    1,   1,
                              1,    1,    1,    1,    1,    1, 1, 1, 1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f};
  // The same 50 values are expected in slot 7 and in slot -2. The fade therefore depends only on
  // the frame's position within its slot, and negative frames included.
  for (int r = 0; r < 50; ++r) {
    EXPECT_NEAR(raceStatFade(r), expected[r], 1e-6) << r;
    EXPECT_NEAR(raceStatFade(350 + r), expected[r], 1e-6) << r;
    EXPECT_NEAR(raceStatFade(r - 100), expected[r], 1e-6) << r;
  }
  EXPECT_EQ(raceStatFade(0), 0.0f);  // the first frame of a slot is fully transparent
  EXPECT_EQ(raceStatFade(45), 1.0f);
}

// Frame 95 at 30 frames a second is about 3.1667 s, shown rounded to the millisecond as 00:03.167,
// even though a stored time exists.
TEST_F(RaceStatsTest, TimeLineShowsTheRunningClockUntilACrashOrTheFinish) {
  gd->animator()->setFrame(95);  // 95 / 30 s
  gd->setRace_finished_time(65432.0f);
  EXPECT_EQ(text(RaceStat::kTime), "CURRENT TIME: 00:03.167");

  gd->setIsCrashed(true);  // crashed, not finished: the stored time, still "current"
  EXPECT_EQ(text(RaceStat::kTime), "CURRENT TIME: 01:05.432");

  gd->setIsCrashed(false);
  gd->setIsFinished(true);
  // The clock is moved on to show that a finished race reads only the stored time, 65432 ms, shown
  // as 01:05.432.
  gd->animator()->setFrame(4000);
  EXPECT_EQ(text(RaceStat::kTime), "FINISH TIME: 01:05.432");

  // No race clock at all reads as frame 0.
  gd->setIsFinished(false);
  gd->setAnimator(nullptr);
  EXPECT_EQ(text(RaceStat::kTime), "CURRENT TIME: 00:00.000");
}

TEST_F(RaceStatsTest, BestTimeComesFromTheRecordRowOfTheCheckpointSettingOrTheEditorSlot) {
  struct Case {
    const char* what;
    std::function<void(RaceStatsTest&)> setUp;
    const char* expected;
  };
  const Case cases[] = {
      {"a level without a record", [](RaceStatsTest&) {}, "BEST TIME: NONE YET"},
      {"the record's empty time", [](RaceStatsTest& t) { t.setBestTime(0, INT_MAX); }, "BEST TIME: NONE YET"},
      {"row 0", [](RaceStatsTest& t) { t.setBestTime(0, 65432); }, "BEST TIME: 01:05.432"},
      {"another setting's row",
       [](RaceStatsTest& t) {
         // Checkpoint setting 2 selects row 2, so its 9001 ms wins over row 0.
         t.setBestTime(0, 65432);
         t.setBestTime(2, 9001);
         t.gd->setPlayer_checkpoints(2);
       },
       "BEST TIME: 00:09.001"},
      {"a row not in the record",
       [](RaceStatsTest& t) {
         // Row 0 holds a time, but setting 3 selects a row that has none.
         t.setBestTime(0, 65432);
         t.gd->setPlayer_checkpoints(3);
       },
       "BEST TIME: NONE YET"},
      {"a negative row", [](RaceStatsTest& t) { t.gd->setPlayer_checkpoints(-1); }, "BEST TIME: NONE YET"},
      {"the editor slot's creator time",
       [](RaceStatsTest& t) {
         // The editor slot at index 1 wins over the level's row-0 record.
         t.setBestTime(0, 65432);
         save_slot_info slot;
         slot.creator_best_time = 1234;
         // An empty slot at index 0, so that index 1 is the slot with the time.
         t.gd->save_slots_append(save_slot_info{});
         t.gd->save_slots_append(slot);
         t.gd->setLe_can_edit(true);
         t.gd->setActual_les(1);
       },
       "BEST TIME: 00:01.234"},
      {"an editor slot with no time yet",
       [](RaceStatsTest& t) {
         save_slot_info slot;
         // A creator time of 0 counts as no time.
         slot.creator_best_time = 0;
         t.gd->save_slots_append(slot);
         t.gd->setLe_can_edit(true);
       },
       "BEST TIME: NONE YET"},
      {"an editor slot that does not exist",
       [](RaceStatsTest& t) {
         t.gd->save_slots_append(save_slot_info{});
         t.gd->setLe_can_edit(true);
         // Index 7 is past the only slot appended, so the text falls back to none.
         t.gd->setActual_les(7);
       },
       "BEST TIME: NONE YET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setUp(*this);
    // Reading the record must not create one, unlike getActualLevelInfo in setBestTime.
    const int records = gd->levels_size();
    EXPECT_EQ(text(RaceStat::kBestTime), c.expected);
    EXPECT_EQ(gd->levels_size(), records) << "drawing added a level record";
  }
}

// Each count shown is the stored count plus its queued part: backflips 2+1=3, coins 5+2 of 20,
// pumpkins 1+1 of 3.
TEST_F(RaceStatsTest, CountsAddTheirQueuedPartAndNeverWrap) {
  gd->setRace_retry_count(4);
  gd->setRace_backflip_count(2);
  gd->setRace_backflip_queued_count(1);
  gd->setRace_frontflip_count(0);
  gd->setRace_frontflip_queued_count(0);
  gd->setRace_coins_count(5);
  gd->setRace_coins_queued_count(2);
  gd->setRace_all_coins_count(20);
  gd->setRace_pumpkins_count(1);
  gd->setRace_pumpkins_queued_count(1);
  gd->setRace_all_pumpkins_count(3);
  EXPECT_EQ(text(RaceStat::kTries), "TRIES: 4");
  EXPECT_EQ(text(RaceStat::kBackflips), "BACKFLIPS: 3");
  EXPECT_EQ(text(RaceStat::kFrontflips), "FRONTFLIPS: 0");
  EXPECT_EQ(text(RaceStat::kCoins), "COINS: 7/20");
  EXPECT_EQ(text(RaceStat::kPumpkins), "PUMPKINS: 2/3");

  // INT_MAX+5 and INT_MIN-1 must clamp to the limits instead of wrapping.
  gd->setRace_backflip_count(INT_MAX);
  gd->setRace_backflip_queued_count(5);
  gd->setRace_frontflip_count(INT_MIN);
  gd->setRace_frontflip_queued_count(-1);
  EXPECT_EQ(text(RaceStat::kBackflips), "BACKFLIPS: 2147483647");
  EXPECT_EQ(text(RaceStat::kFrontflips), "FRONTFLIPS: -2147483648");
}

TEST_F(RaceStatsTest, LineIsCentredInTheOutlinedFontAboveTheButtonRow) {
  gd->setRace_retry_count(3);
  // Frame 102 is slot 2, the tries line, at offset 2, where the fade is 0.4.
  gd->ianimator()->setFrame(100 + 2);  // the tries slot, fading in at 0.4
  // A stray font is set beforehand, to show that the line picks font 1 itself and restores font 0
  // afterwards.
  canvas.font = 7;
  drawRaceStats(*gd, canvas, 0.5f);

  ASSERT_EQ(canvas.texts.size(), 1u);
  const RecordedText& t = canvas.texts[0];
  EXPECT_EQ(t.text, "TRIES: 3");
  EXPECT_EQ(t.font, 1);
  // A scale of 768 x 0.06 x 1.15 = 52.992. With the recording canvas's 0.5 x scale per byte,
  // "TRIES: 3" is 211.968 wide, so x = 512 - 105.984.
  const float scale = 768 * 0.06f * 1.15f;
  EXPECT_FLOAT_EQ(t.scale, scale);
  EXPECT_FLOAT_EQ(t.x, 512.0f - 0.5f * RecordingCanvas::width("TRIES: 3", scale));
  EXPECT_FLOAT_EQ(t.y, 768 * 0.29f);
  EXPECT_FLOAT_EQ(t.colour[0], 1.0f);
  EXPECT_FLOAT_EQ(t.colour[1], 1.0f);
  EXPECT_FLOAT_EQ(t.colour[2], 1.0f);
  // The alpha is the fade times the opacity: 0.4 x 0.5.
  EXPECT_NEAR(t.colour[3], 0.4f * 0.5f, 1e-6);
  EXPECT_EQ(canvas.font, 0);  // plain font again afterwards
  EXPECT_STREQ(canvas.metrics().scratchText.text, "TRIES: 3");
}

TEST_F(RaceStatsTest, OpacityScalesTheFadeAndIsKeptWithinZeroToOne) {
  // Frame 20 is inside slot 0, where the fade is 1, so the alpha equals the clamped opacity: 3
  // becomes 1, -2 becomes 0, and NaN becomes 0.
  gd->ianimator()->setFrame(20);  // fully faded in
  const struct {
    float opacity, alpha;
  } cases[] = {{1, 1}, {0, 0}, {0.25f, 0.25f}, {3, 1}, {-2, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    canvas.clear();
    drawRaceStats(*gd, canvas, c.opacity);
    ASSERT_EQ(canvas.texts.size(), 1u) << c.opacity;  // queued even when invisible
    EXPECT_FLOAT_EQ(canvas.texts[0].colour[3], c.alpha) << c.opacity;
  }
}

}  // namespace
