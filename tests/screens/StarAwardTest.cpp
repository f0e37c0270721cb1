// The star award over the recording canvas: which look each award has at each tick, the
// award run frame by frame (star model, width and the one sound per star), the goals won in
// an earlier race, frames that skip a sound tick or repeat one, damaged new-star data; the
// star counter and the unlock flight at their ends.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "LevelFinishedSupport.h"
#include "game/world/Animations.h"
#include "screens/OverlayToolkit.h"

namespace {

class StarAwardTest : public FinishedScreenFixture {
 protected:
  void drawAt(std::int32_t t) {
    gd->setGame_finished_timer(t);
    canvas.clear();
    models.stars.clear();
    drawStarAward(*gd, canvas, models, info, 1.0f, sound, latch);
  }
};

void expectMatrix(const xt::Mat4& got, const xt::Mat4& want) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-3f) << "element " << i;
}

TEST(StarAwardTiming, LookOfEachAwardAtEachTick) {
  const struct {
    int award, newStars, t;
    bool animating, won;
    float width;
  } cases[] = {
      // The first star: open to 15, narrowing 16 to 19, won from 20, over at 25 (one star).
      {0, 1, 0, true, false, 1.0f},
      {0, 1, 15, true, false, 1.0f},
      {0, 1, 16, true, false, 0.8f},
      {0, 1, 19, true, false, 0.2f},
      {0, 1, 20, true, true, 0.0f},
      {0, 1, 24, true, true, 0.8f},
      {0, 1, 25, false, false, 1.0f},
      {0, 2, 25, true, true, 1.0f},  // still inside a longer award, at full width
      // The second: open to 25, narrowing to 0 at 30, won from 31 at 0.2.
      {1, 2, 25, true, false, 1.0f},
      {1, 2, 26, true, false, 0.8f},
      {1, 2, 30, true, false, 0.0f},
      {1, 2, 31, true, true, 0.2f},
      {1, 2, 34, true, true, 0.8f},
      {1, 2, 35, false, false, 1.0f},
      // The third, complete at 45.
      {2, 3, 35, true, false, 1.0f},
      {2, 3, 40, true, false, 0.0f},
      {2, 3, 41, true, true, 0.2f},
      {2, 3, 44, true, true, 0.8f},
      {2, 3, 45, false, false, 1.0f},
      // Awards that do not exist, and timers at the ends of their range.
      {1, 1, 26, false, false, 1.0f},
      {3, 3, 46, false, false, 1.0f},
      {-1, 3, 16, false, false, 1.0f},
      {0, 7, 16, true, false, 0.8f},  // a count past 3 is 3
      {0, 1, INT_MAX, false, false, 1.0f},
      {0, 1, INT_MIN, true, false, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "award " << c.award << " of " << c.newStars << " at " << c.t);
    const StarAwardLook look = starAwardLook(c.award, c.newStars, c.t);
    EXPECT_EQ(look.animating, c.animating);
    if (c.animating) {
      EXPECT_EQ(look.won, c.won);
    }
    EXPECT_NEAR(look.width, c.width, 1e-6f);
  }
  EXPECT_EQ(starAwardSoundTick(0), 16);
  EXPECT_EQ(starAwardSoundTick(2), 36);
}

TEST_F(StarAwardTest, ThreeStarsAwardedOneAfterAnotherWithOneSoundEach) {
  winNow({1, 0, 2});
  // Every tick drawn twice, as a display faster than the game's ticks draws it.
  std::vector<std::vector<DrawnStar>> byTick;
  std::vector<std::pair<int, int>> sounds;  // tick, id
  for (int t = 0; t <= 50; ++t) {
    for (int frame = 0; frame < 2; ++frame) {
      const std::size_t before = sound.played.size();
      drawAt(t);
      for (std::size_t i = before; i < sound.played.size(); ++i) sounds.push_back({t, sound.played[i].id});
    }
    byTick.push_back(models.stars);
  }
  EXPECT_EQ(sounds, (std::vector<std::pair<int, int>>{{16, 59}, {26, 60}, {36, 61}}));
  for (const PlayedSound& s : sound.played) {
    EXPECT_FLOAT_EQ(s.volume, 0.7f);
    EXPECT_FALSE(s.loop);
  }

  // All three won now: columns by goal index 2, 1, 0, awarded left to right.
  const struct {
    int t, column;
    bool won;
    float width;
  } looks[] = {
      {15, 0, false, 1.0f}, {17, 0, false, 0.6f}, {20, 0, true, 0.0f}, {25, 0, true, 1.0f},
      {25, 1, false, 1.0f}, {30, 1, false, 0.0f}, {31, 1, true, 0.2f}, {34, 2, false, 1.0f},
      {41, 2, true, 0.2f},  {45, 2, true, 1.0f},  {50, 0, true, 1.0f},
  };
  for (const auto& l : looks) {
    SCOPED_TRACE(testing::Message() << "tick " << l.t << " column " << l.column);
    const std::vector<DrawnStar>& stars = byTick[static_cast<std::size_t>(l.t)];
    ASSERT_EQ(stars.size(), 3u);
    const DrawnStar& star = stars[static_cast<std::size_t>(l.column)];
    EXPECT_EQ(star.model, l.won ? kGoalWonStarModel : kGoalOpenStarModel);
    expectMatrix(star.matrix, goalStarTransform(canvas.metrics(), l.column,
                                                goalStarDepth(*gd, l.won, GoalListScreen::kLevelFinished), l.width));
  }
  // The text follows the star: red while open, green once won.
  drawAt(19);
  ASSERT_EQ(canvas.texts.size(), 6u);
  EXPECT_FLOAT_EQ(canvas.texts[0].colour[0], kGoalOpenColour.r);
  drawAt(20);
  EXPECT_FLOAT_EQ(canvas.texts[0].colour[0], kGoalWonColour.r);
  EXPECT_FLOAT_EQ(canvas.texts[2].colour[0], kGoalOpenColour.r);
}

TEST_F(StarAwardTest, AGoalWonEarlierStandsLeftAndIsNeverAnimated) {
  info.goal_unlocked[0][0] = true;  // won in an earlier race
  winNow({2});
  for (int t : {0, 15, 16, 17, 20, 22, 30}) {
    SCOPED_TRACE(t);
    drawAt(t);
    ASSERT_EQ(models.stars.size(), 3u);
    EXPECT_EQ(models.stars[0].model, kGoalWonStarModel);
    expectMatrix(
        models.stars[0].matrix,
        goalStarTransform(canvas.metrics(), 0, goalStarDepth(*gd, true, GoalListScreen::kLevelFinished), 1.0f));
    EXPECT_EQ(canvas.texts[0].text, "REACH");              // goal 0
    EXPECT_EQ(canvas.texts[2].text, "NO CRASH");           // goal 2, the one awarded
    EXPECT_EQ(models.stars[2].model, kGoalOpenStarModel);  // goal 1, still open
  }
  drawAt(17);
  EXPECT_EQ(models.stars[1].model, kGoalOpenStarModel);
  EXPECT_EQ(sound.played.size(), 1u);
}

TEST_F(StarAwardTest, NoGoalWonNowShowsTheFinalStatesAtOnce) {
  info.goal_unlocked[0][1] = true;
  store();
  for (int t : {0, 16, 26}) {
    drawAt(t);
    ASSERT_EQ(models.stars.size(), 3u);
    EXPECT_EQ(models.stars[0].model, kGoalWonStarModel);
    EXPECT_EQ(models.stars[1].model, kGoalOpenStarModel);
  }
  EXPECT_TRUE(sound.played.empty());
}

TEST_F(StarAwardTest, SoundsFollowTheFramesThatSeeTheirTick) {
  winNow({0, 1});
  // Two ticks passed between frames at 15 and 17: the first star's sound never plays.
  for (int t : {15, 17, 26, 26, 27}) drawAt(t);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].id, 60);
  // A new finish counts from 0 again and plays its sounds again.
  for (int t : {0, 16, 16}) drawAt(t);
  ASSERT_EQ(sound.played.size(), 2u);
  EXPECT_EQ(sound.played[1].id, 59);
}

TEST_F(StarAwardTest, NoAwardForDownloadedLevelsTestRidesOrBadRecords) {
  winNow({0, 1, 2});
  struct Case {
    const char* name;
    int online;
    bool edit;
    int luid;
    int checkpoints;
  };
  for (const Case& c :
       {Case{"downloaded", 7, false, 1, 0}, Case{"test ride", 0, true, 1, 0}, Case{"no id", 0, false, -5, 0},
        Case{"checkpoints past the rows", 0, false, 1, 3}, Case{"negative checkpoints", 0, false, 1, INT_MIN}}) {
    SCOPED_TRACE(c.name);
    gd->setOnline_level(c.online);
    gd->setLe_can_edit(c.edit);
    gd->setPlayer_checkpoints(c.checkpoints);
    info.luid = c.luid;
    drawAt(16);
    EXPECT_TRUE(models.stars.empty());
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_TRUE(sound.played.empty());
    drawAt(0);
  }
}

TEST_F(StarAwardTest, DamagedNewStarDataStillAwardsEachGoalAtMostOnce) {
  info.goal_unlocked[0][0] = true;
  store();
  gd->setNew_stars(9);
  gd->setNew_star1_id(0);
  gd->setNew_star2_id(0);
  gd->setNew_star3_id(INT_MAX);
  for (int t = 0; t <= 60; ++t) drawAt(t);
  // Goal 0 is the one new star there is: one award, one sound.
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].id, 59);
  gd->setNew_stars(-4);
  latch.reset();
  for (int t = 0; t <= 60; ++t) drawAt(t);
  EXPECT_EQ(sound.played.size(), 1u);
}

TEST_F(StarAwardTest, StarCounterShowsTheBankLeftOfItsSwingingStar) {
  const float q = gd->polaroid_width() * 0.25f;
  const float F = kScreenH * 0.06f, S = kScreenH / 768.0f;
  for (int bank : {0, 12, INT_MIN}) {
    SCOPED_TRACE(bank);
    gd->setStars_bank(bank);
    canvas.clear();
    models.stars.clear();
    drawStarCounter(*gd, canvas, models, 0.5f);
    const std::string number = std::to_string(bank);
    ASSERT_EQ(canvas.texts.size(), 1u);
    const RecordedText& t = canvas.texts[0];
    EXPECT_EQ(t.text, number);
    // Ending left of the star, at 1.25 F or shrunk into a fifth of the screen.
    const float width = RecordingCanvas::width(number, t.scale);
    EXPECT_FLOAT_EQ(t.scale,
                    std::min(F * 1.25f, F * 1.25f * 0.2f * kScreenW / RecordingCanvas::width(number, F * 1.25f)));
    EXPECT_NEAR(t.x + width, kScreenW * 0.96f - std::floor(1.1f * q), 1e-3f);
    EXPECT_FLOAT_EQ(t.y, std::floor(kScreenH * 0.98f - 0.1f * q));
    EXPECT_FLOAT_EQ(t.colour[3], 0.5f);
    ASSERT_EQ(models.stars.size(), 1u);
    EXPECT_EQ(models.stars[0].model, kCounterStarModel);
    EXPECT_FLOAT_EQ(models.stars[0].opacity, 0.5f);
    EXPECT_NEAR(models.stars[0].matrix.m[12], kScreenW * 0.96f - q / 2.0f, 1e-3f);
    EXPECT_NEAR(models.stars[0].matrix.m[13], kScreenH * 0.98f - q / 2.0f, 1e-3f);
    EXPECT_NEAR(models.stars[0].matrix.m[14], 55.0f, 1e-3f);
    // The interface clock at 0: no swing, the star's x axis is its scale alone.
    EXPECT_NEAR(models.stars[0].matrix.m[0], S * 0.4f, 1e-5f);
  }
  // A Retina iPad-class screen puts it nearer; the swing turns it about y.
  gd->setIRetina(true);
  gd->setIPad(true);
  auto clock = std::make_shared<Animations>();
  clock->setFrame(static_cast<std::int32_t>(std::round(10.0 * M_PI / 2.0)));  // sin close to 1
  gd->setIanimator(clock);
  models.stars.clear();
  drawStarCounter(*gd, canvas, models, 1.0f);
  ASSERT_EQ(models.stars.size(), 1u);
  EXPECT_NEAR(models.stars[0].matrix.m[14], 30.0f, 1e-3f);
  const float swing = std::sin(static_cast<float>(clock->getFrame()) / 10.0f) * 20.0f;
  EXPECT_NEAR(models.stars[0].matrix.m[0], S * 0.4f * std::cos(swing * static_cast<float>(M_PI) / 180.0f), 1e-4f);
}

TEST_F(StarAwardTest, UnlockFlightRunsFromTheCounterToTheButtonAndFades) {
  const float q = gd->polaroid_width() * 0.25f;
  const float S = kScreenH / 768.0f;
  const float x0 = kScreenW * 0.96f - q / 2.0f, y0 = kScreenH * 0.98f - q / 2.0f;
  const struct {
    int u;
    float x, y, scale, opacity;
  } cases[] = {
      {0, x0, y0, S * 0.4f, 1.0f},
      {-30, x0, y0, S * 0.4f, 1.0f},  // before the start: at the start
      {5, (x0 + kScreenW * 0.75f) / 2.0f, (y0 + kScreenH * 0.15f) / 2.0f, S * 0.475f, 1.0f},
      {10, kScreenW * 0.75f, kScreenH * 0.15f, S * 0.55f, 1.0f},
      {15, kScreenW * 0.75f, kScreenH * 0.15f, S * 1.05f, 0.5f},
      {20, kScreenW * 0.75f, kScreenH * 0.15f, S * 1.55f, 0.0f},
      {INT_MAX, kScreenW * 0.75f, kScreenH * 0.15f, S * 1.55f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u);
    const UnlockFlight f = unlockFlightAt(*gd, canvas.metrics(), c.u);
    EXPECT_NEAR(f.x, c.x, 1e-3f);
    EXPECT_NEAR(f.y, c.y, 1e-3f);
    EXPECT_NEAR(f.scale, c.scale, 1e-5f);
    EXPECT_NEAR(f.opacity, c.opacity, 1e-6f);

    gd->setLevel_unlock_timer(c.u);
    models.stars.clear();
    canvas.events.clear();
    drawUnlockFlight(*gd, canvas, models);
    if (c.opacity == 0.0f) {
      EXPECT_TRUE(models.stars.empty());
      continue;
    }
    ASSERT_EQ(models.stars.size(), 1u);
    EXPECT_FLOAT_EQ(models.stars[0].opacity, c.opacity);
    // The model is shifted 30 along its own z before the scale and the tip of -20 degrees.
    const xt::Mat4& m = models.stars[0].matrix;
    const float rad = -20.0f * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(m.m[12], c.x, 1e-3f);
    EXPECT_NEAR(m.m[13], c.y + c.scale * 30.0f * -std::sin(rad), 1e-3f);
    EXPECT_NEAR(m.m[14], c.scale * 30.0f * std::cos(rad), 1e-3f);
    EXPECT_EQ(canvas.events, (std::vector<std::string>{"mode 7", "mode 8"}));
  }
}

}  // namespace
