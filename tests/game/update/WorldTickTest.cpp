// What the game update does every tick outside the riding physics: clocks, dashboard and
// push camera, barrel and bomb particles, the exhaust, menu timers and music, race timers.
#include <box2d/box2d.h>

#include <cmath>

#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/Particles.h"
#include "tests/game/update/RaceEffectsTestSupport.h"

namespace ridingtest {
namespace {

class WorldTickTest : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    // Every test starts from a fresh world with a 768-pixel-high screen at UI scale 1, which the
    // dashboard bounds depend on.
    reset(b2Vec2(0.0f, 0.0f));
    tick.screenMaxY = 768.0f;
    tick.uiScale = 1.0f;
  }
  void setUiFrame(std::int32_t f) { gd->ianimator()->setFrame(f); }
  // Counts the live particles drawn with the given texture id, so emission tests can tell the two
  // particle kinds apart.
  std::int32_t countTexture(std::int32_t texture) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < gd->particle_count(); ++i) n += getParticleTextureId(*gd, i) == texture;
    return n;
  }
  GameTick tick = tickWith(services);
};

TEST_F(WorldTickTest, TheRaceClockStandsWhilePausedOrWaitingAndTheInterfaceClockRunsOn) {
  struct Case {
    const char* name;
    GameState state;
    bool pause, countdown, camera;
    std::int32_t raceFrames;
  };
  // The race clock (animator) advances only while riding with no timer pause, countdown or camera
  // mode, and also in the main menu. The interface clock (ianimator) advances in every row.
  const Case cases[] = {
      {"riding", kStateRiding, false, false, false, 3},      {"paused state", kStatePaused, false, false, false, 0},
      {"timer paused", kStateRiding, true, false, false, 0}, {"countdown", kStateRiding, false, true, false, 0},
      {"camera mode", kStateRiding, false, false, true, 0},  {"main menu", kStateMainMenu, false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setGame_state(c.state);
    gd->setTimer_pause(c.pause);
    gd->setRace_countdown(c.countdown);
    gd->setCamera_mode(c.camera);
    for (int t = 0; t < 3; ++t) advanceGameClocks(*gd, tick);
    EXPECT_EQ(gd->animator()->getFrame(), c.raceFrames);
    EXPECT_EQ(gd->ianimator()->getFrame(), 3);
  }
}

TEST_F(WorldTickTest, TheLifetimeCounterTicksOncePerThirtyInterfaceFrames) {
  gd->setGame_state(kStatePaused);
  gd->setTotal_time_spent(100);
  // The counter is checked against the interface frame before that frame advances, so the first 90
  // calls see frames 0 to 89 and add 3.
  for (int t = 0; t < 90; ++t) advanceGameClocks(*gd, tick);  // frames 0, 30 and 60
  EXPECT_EQ(gd->total_time_spent(), 103);
  advanceGameClocks(*gd, tick);  // frame 90
  EXPECT_EQ(gd->total_time_spent(), 104);
}

TEST_F(WorldTickTest, TheDashboardSpringsBackHalfwayFromEitherEnd) {
  for (int k = 0; k < 20; ++k) {
    le_object entry;
    // Twenty entries are added, but only the ten visible ones set the lowest offset.
    entry.visible = k < 10;  // ten on show: the lowest offset is 768 - 900 = -132
    gd->le_objects_append(entry);
  }
  struct Case {
    float offset;
    bool dragging;
    float after;
  };
  // Outside the range 0 to -132, the offset moves half of the way back: 100 goes to 50, and -332
  // (200 past -132) goes to -232. -50 lies inside the range and stays put. While dragging, nothing
  // moves.
  for (const Case c : {Case{100.0f, false, 50.0f}, Case{-50.0f, false, -50.0f}, Case{-332.0f, false, -232.0f},
                       Case{100.0f, true, 100.0f}, Case{-332.0f, true, -332.0f}}) {
    SCOPED_TRACE(c.offset);
    gd->setLe_drag_down(c.dragging);
    gd->setLe_dash_off(c.offset);
    updateDashboardAndPushCamera(*gd, tick);
    EXPECT_FLOAT_EQ(gd->le_dash_off(), c.after);
  }
}

TEST_F(WorldTickTest, ThePushCameraRunsDownByAQuarterPerTick) {
  gd->setPush_cam(true);
  gd->setPush_cam_timer(0.6f);
  gd->setPush_cam_timer_full(0.6f);
  updateDashboardAndPushCamera(*gd, tick);
  updateDashboardAndPushCamera(*gd, tick);
  // Each tick takes 0.25 off the timer: 0.6, then 0.35, then 0.1.
  EXPECT_NEAR(gd->push_cam_timer(), 0.1f, 1e-6f);
  EXPECT_TRUE(gd->push_cam());
  // 0.1 - 0.25 is negative, so the timer, its full value and the flag are all cleared together.
  updateDashboardAndPushCamera(*gd, tick);  // below 0: all cleared
  EXPECT_EQ(gd->push_cam_timer(), 0.0f);
  EXPECT_EQ(gd->push_cam_timer_full(), 0.0f);
  EXPECT_FALSE(gd->push_cam());

  gd->setPush_cam(true);
  // The timer is already 0 here, so a flag set again is turned off at once.
  updateDashboardAndPushCamera(*gd, tick);  // a spent timer turns it off
  EXPECT_FALSE(gd->push_cam());
}

TEST_F(WorldTickTest, BarrelsAndBombsSmokeEveryTenFramesAndSparkEveryFive) {
  gd->setGame_state(kStateRiding);
  gd->animator()->setFrame(77);
  // Race frame 77 is set above so the test can show that the frame of the last emission is
  // recorded from the race clock.
  auto barrel = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f), physics::kFixtureBarrel, b2_staticBody, false);
  auto bomb = addProp(*gd, *world, 28, b2Vec2(0.0f, 0.0f), physics::kFixtureBomb, b2_staticBody, false);
  auto hidden = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f), physics::kFixtureBarrel, b2_staticBody, false);
  auto gone = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f), physics::kFixtureBarrel, b2_staticBody, false);
  auto plain = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f), physics::kFixtureStaticSolid, b2_staticBody, false);
  // hidden is left invisible, gone is removed and plain is not a barrel or bomb fixture, so none
  // of them may emit.
  barrel->visible = bomb->visible = gone->visible = plain->visible = true;
  gone->removed = true;
  bomb->exploded = true;  // smokes on, no more sparks

  for (std::int32_t f = 0; f < 10; ++f) {
    setUiFrame(f);
    emitElementParticles(*gd, tick);
  }
  // The barrel (index 0) smokes at frame 0 and sparks at 0 and 5; the bomb (index 1)
  // smokes at frame 9.
  EXPECT_EQ(countTexture(93), 2);
  EXPECT_EQ(countTexture(92), 2);
  // Four particles in total, two of each texture, so the three skipped props added nothing.
  EXPECT_EQ(gd->particle_count(), 4);
  EXPECT_EQ(gd->last_particle_frame3(), 77);
  (void)hidden;
}

TEST_F(WorldTickTest, ParticlesRiseFromThePlacedOrMovingPosition) {
  gd->setGame_state(kStateRiding);
  setUiFrame(0);
  // Lowest draws throughout: every random offset is its range's low end.
  auto barrel = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f), physics::kFixtureBarrel, b2_staticBody, false);
  // In both halves the particle's x follows the negated physics y and its y the negated physics x.
  // Physics (2, -3) lands near (3, -2), and the body at (1, 4) lands near (-4, -1), before the
  // fixed offsets are added.
  barrel->setTranslation(300.0f, 200.0f, 0.0f);  // physics (2, -3)
  barrel->setBsCenter(10.0f, 20.0f, 30.0f);
  barrel->visible = true;
  emitElementParticles(*gd, tick);
  ASSERT_EQ(gd->particle_count(), 2);
  GameVec3 smoke = getParticlePosition(*gd, 0);
  EXPECT_NEAR(smoke.x, 0.1f + 3.0f - 0.1f, 1e-5f);
  EXPECT_NEAR(smoke.y, -2.0f - 0.3f + 0.1f - 0.4f, 1e-5f);

  // A moving barrel with a body follows its body while riding.
  reset(b2Vec2(0.0f, 0.0f));
  gd->setGame_state(kStatePaused);
  setUiFrame(0);
  // The body starts at (1, 4) while the element's translation is zeroed, so the particle position
  // can only come from the body.
  auto moving = addProp(*gd, *world, 5, b2Vec2(1.0f, 4.0f), physics::kFixtureBarrel, b2_dynamicBody);
  moving->setTranslation(0.0f, 0.0f, 0.0f);
  moving->dynamic = true;
  moving->visible = true;
  emitElementParticles(*gd, tick);
  ASSERT_GE(gd->particle_count(), 1);
  smoke = getParticlePosition(*gd, 0);
  EXPECT_NEAR(smoke.x, -4.0f - 0.1f, 1e-5f);
  EXPECT_NEAR(smoke.y, -1.0f + 0.1f - 0.4f, 1e-5f);
}

TEST_F(WorldTickTest, TheExhaustSmokesOnlyFromAWholeBikeWithoutNitro) {
  struct Case {
    const char* name;
    bool crashed;
    bool frame;
    float nitro;
    std::int32_t particles;
  };
  // One exhaust particle is emitted only with a main body, no crash and a nitro amount that is not
  // negative: -1 stops it, 5 does not.
  const Case cases[] = {
      {"riding", false, true, 0.0f, 1},      {"crashed", true, true, 0.0f, 0},
      {"no frame", false, false, 0.0f, 0},   {"nitro burning", false, true, -1.0f, 0},
      {"nitro spent", false, true, 5.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setGame_state(kStateRiding);
    if (c.frame) gd->setMainBody(looseBox(*world, b2Vec2(0.0f, 0.0f)));
    gd->setIsCrashed(c.crashed);
    gd->setNitro_fuel_amount(c.nitro);
    emitBikeParticles(*gd, tick);
    EXPECT_EQ(gd->particle_count(), c.particles);
  }
}

TEST_F(WorldTickTest, TheExhaustSitsBehindTheRiderAndBlowsBack) {
  gd->setGame_state(kStateEditor);
  gd->setMainBody(looseBox(*world, b2Vec2(0.0f, 0.0f)));
  gd->player()->pos_x = 1.0f;
  gd->player()->pos_y = 2.0f;
  gd->player()->angle = 0.5f;
  // The rider sits at (1, 2) at angle 0.5. The exhaust offset (-0.65, -0.05) is rotated by that
  // angle and added to (-2, -1), which is the rider's position with its coordinates negated and
  // swapped.
  gd->setRandomSource(scriptedDraws({1073741824}));  // every draw mid-range
  emitBikeParticles(*gd, tick);
  ASSERT_EQ(gd->particle_count(), 1);
  const float t = 0.5f;
  const GameVec3 p = getParticlePosition(*gd, 0);
  EXPECT_NEAR(p.x, -0.65f * std::cos(t) + 0.05f * std::sin(t) - 2.0f, 1e-4f);
  EXPECT_NEAR(p.y, -0.65f * std::sin(t) - 0.05f * std::cos(t) - 1.0f, 1e-4f);
  EXPECT_EQ(getParticleTextureId(*gd, 0), 93);
}

TEST_F(WorldTickTest, TheMusicSwellsEveryTenthFrameInTheRaceAndEditorStates) {
  struct Case {
    GameState state;
    std::int32_t frame;
    float setting;
    bool set;
    float volume;
  };
  // The volume is |sin(frame / 600)|, capped by the music setting. At frame 300 that is sin(0.5),
  // about 0.479, which the paused row caps at 0.2. Frame 305 is not a multiple of ten, and the
  // main menu and replay states never set the volume.
  const Case cases[] = {
      {kStateRiding, 300, 1.0f, true, std::fabs(std::sin(0.5f))},
      {kStatePaused, 300, 0.2f, true, 0.2f},  // capped by the setting
      {kStateEditor, 1000, 1.0f, true, std::fabs(std::sin(1000.0f / 600.0f))},
      {kStateEditorMenu, 1880, 1.0f, true, std::fabs(std::sin(1880.0f / 600.0f))},
      {kStateRiding, 305, 1.0f, false, 0.0f},
      {kStateMainMenu, 300, 1.0f, false, 0.0f},
      {kStateReplay, 300, 1.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " frame " << c.frame);
    reset(b2Vec2(0.0f, 0.0f));
    sound.calls.clear();
    gd->setGame_state(c.state);
    gd->setMusic_volume(c.setting);
    setUiFrame(c.frame);
    updateMenuTimersAndMusic(*gd, tick);
    EXPECT_EQ(sound.count("music-volume"), c.set ? 1 : 0);
    if (c.set) {
      EXPECT_FLOAT_EQ(gd->musicVolume(), c.volume);
    }
  }
}

TEST_F(WorldTickTest, TheMainMenuTimerAndTheCharacterPanel) {
  struct Case {
    const char* name;
    GameState state;
    bool panel;
    float camTimer;
    std::int32_t fading;
    float timerAfter;
    std::int32_t fadingAfter;
    float camTimerAfter;
  };
  // In the main menu with the panel closed, the timer gains 1/30 and the fading counter steps
  // toward zero (3 to 2). With the panel open, the timer jumps to 20 and -2 steps to -1. While the
  // camera timer runs, it loses 1 per tick and the menu timer is left alone. Outside the main
  // menu, only the camera timer moves.
  const Case cases[] = {
      {"panel closed", kStateMainMenu, false, 0.0f, 3, 5.0f + 1.0f / 30.0f, 2, 0.0f},
      {"panel open", kStateMainMenu, true, 0.0f, -2, 20.0f, -1, 0.0f},
      {"panel open while the camera moves", kStateMainMenu, true, 4.0f, 0, 5.0f, 0, 3.0f},
      {"not the main menu", kStateRiding, false, 2.0f, 3, 5.0f, 3, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setGame_state(c.state);
    gd->setCharacter_menu_on(c.panel);
    gd->setCharacter_menu_fading(c.fading);
    gd->setLe_cam_change_timer(c.camTimer);
    gd->setMainMenuTimer(5.0f);
    updateMenuTimersAndMusic(*gd, tick);
    EXPECT_FLOAT_EQ(gd->mainMenuTimer(), c.timerAfter);
    EXPECT_EQ(gd->character_menu_fading(), c.fadingAfter);
    EXPECT_FLOAT_EQ(gd->le_cam_change_timer(), c.camTimerAfter);
  }
}

TEST_F(WorldTickTest, RaceTimersRunDownAndTheUnlockAnimationEndsWhilePaused) {
  gd->setFront_wheel_down_life(1);
  gd->setBack_wheel_down_life(0);
  gd->setGo_countdown(true);
  gd->setGo_countdown_length(2);
  gd->setGame_state(kStatePaused);
  gd->setAnimate_level_unlock(true);
  gd->setLevel_unlock_timer(29);
  gd->setLevel_unlock_slot_id(4);

  // After one tick, the wheel lives count down but stop at 0, the countdown length goes from 2 to
  // 1, and the unlock timer reaches 30.
  updateRaceTimers(*gd, tick);
  EXPECT_EQ(gd->front_wheel_down_life(), 0);
  EXPECT_EQ(gd->back_wheel_down_life(), 0);
  EXPECT_EQ(gd->go_countdown_length(), 1);
  EXPECT_TRUE(gd->go_countdown());
  EXPECT_EQ(gd->level_unlock_timer(), 30);
  EXPECT_TRUE(gd->animate_level_unlock());

  // The countdown flag clears when its length reaches 0. A timer that has reached 30 resets to 0,
  // ends the animation and sets the slot id to -1.
  updateRaceTimers(*gd, tick);
  EXPECT_EQ(gd->go_countdown_length(), 0);
  EXPECT_FALSE(gd->go_countdown());
  EXPECT_EQ(gd->level_unlock_timer(), 0);
  EXPECT_FALSE(gd->animate_level_unlock());
  EXPECT_EQ(gd->level_unlock_slot_id(), -1);

  // Only the paused state runs the unlock animation here.
  gd->setGame_state(kStateRiding);
  gd->setAnimate_level_unlock(true);
  // While riding, the unlock timer stays at 0 even with the animation flag set.
  updateRaceTimers(*gd, tick);
  EXPECT_EQ(gd->level_unlock_timer(), 0);
}

}  // namespace
}  // namespace ridingtest
