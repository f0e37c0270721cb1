/*
 * Tests resetGame, leaveRace and leaveRaceToEditor on a race caught mid-run. RunningRace saves a
 * two-element level as the snapshot, sets the start point, and builds the bike, ragdoll and golden
 * figure. It then hangs a prop body on element 0 and fills the race counters. Each test checks
 * where the bike lands, how many bodies and joints survive, and that every old body pointer is
 * cleared. It also checks which flags and counters reset and which sound calls go out, in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/Ragdoll.h"
#include "game/world/WorldServices.h"
#include "tests/game/world/RaceTestSupport.h"
#include "tests/game/world/WorldTestSupport.h"

using namespace physics;

namespace {

// Degrees to radians.
constexpr float kRestartDeg = b2_pi / 180.0f;

// A race in full swing: a level of two elements (one the golden figure) saved as the
// snapshot, a crashed bike with its ragdoll and golden figure, a prop body held by an
// element.
struct RunningRace {
  RunningRace() {
    GameData& gd = *race.gd;
    gd.initAchievements();
    addElement(gd, makeElement(5, 100.0f, 0.0f));
    addElement(gd, makeElement(59, 300.0f, 0.0f));
    // The snapshot is taken here, before any element is marked removed, so a restart or a return
    // to the editor can restore both elements.
    saveLevelState(gd);
    gd.setLevel_start(GamePoint{2.0f, 1.0f});
    // 390° is 30° past a full turn, and the restart angle checks expect 30°.
    gd.setLevel_start_angle(390.0f);  // 30 degrees
    gd.setAnimator(std::make_shared<Animations>());
    createMotorbike(gd, 0.0f, 4.0f, 0.0f);
    createDriver(gd, false, RagdollPose{});
    createPellino(gd, false);
    oldElement = *gd.elements_at(0);
    // A prop body held by element 0, so a reset must destroy it and clear bBody.
    oldElement->bBody = race.prop(oldElement->uid, kFixtureStaticSolid, b2Vec2(-2.0f, 0.0f), 1.0f, 1.0f);
    gd.setIsCrashed(true);
    gd.setDriverCreated(true);
    gd.setGame_frame_count(50);
    gd.setRace_retry_count(3);
    gd.setRace_finished_frame(77);
    gd.setNitro_fuel_amount(5.0f);
    gd.setRace_coins_queued_count(2);
    // −1 means no checkpoint has been checked, so resetGame starts from the level start.
    gd.setLast_checked_checkpoint(-1);
  }
  RaceWorld race;
  std::shared_ptr<myElement> oldElement;
};

void expectNoRacePointers(const GameData& gd) {
  for (const b2Body* body :
       {gd.ragdollBody(), gd.ragdollHead(), gd.ragdollArmR1(), gd.ragdollArmR2(), gd.ragdollArmL1(), gd.ragdollArmL2(),
        gd.ragdollLegR1(), gd.ragdollLegR2(), gd.ragdollLegL1(), gd.ragdollLegL2(), gd.pellinoBody()}) {
    EXPECT_EQ(body, nullptr);
  }
  EXPECT_EQ(gd.ragdollArmR(), nullptr);
  EXPECT_EQ(gd.ragdollArmL(), nullptr);
}

}  // namespace

TEST(RaceRestart, FromTheLevelStart) {
  LogCapture log;
  RunningRace running;
  GameData& gd = *running.race.gd;
  const std::int32_t played = gd.total_games_played();
  resetGame(gd, running.race.services.sound());

  EXPECT_TRUE(log.contains("reseting game"));
  EXPECT_EQ(gd.total_games_played(), played + 1);
  ASSERT_NE(gd.mainBody(), nullptr);
  // Level start (2, 1) puts the bike at physics (1, −2) at 30°, and its previous x starts there
  // too.
  EXPECT_NEAR(gd.mainBody()->GetPosition().x, 1.0f, 1e-6f);
  EXPECT_NEAR(gd.mainBody()->GetPosition().y, -2.0f, 1e-6f);
  EXPECT_NEAR(bodyAngle(gd.mainBody()), 30.0f * kRestartDeg, 1e-5f);
  // The heading is read back from the frame as the level loader does: minus its angle.
  EXPECT_NEAR(gd.player()->angle, -30.0f * kRestartDeg, 1e-5f);
  EXPECT_FLOAT_EQ(gd.jump_angle_start(), gd.player()->angle);
  EXPECT_FLOAT_EQ(gd.player()->prev_pos_x, 1.0f);
  EXPECT_EQ(gd.actual_cam_pos(), (GamePoint{2.0f, 1.0f}));
  EXPECT_EQ(gd.game_frame_count(), 0);
  EXPECT_EQ(gd.race_retry_count(), 0);
  EXPECT_EQ(gd.animator()->getFrame(), 0);

  // Only the new bike and the boundary are left; every pointer of the old race is clear.
  EXPECT_EQ(running.race.world->GetBodyCount(), 1 + 5);
  EXPECT_EQ(running.race.world->GetJointCount(), 2);
  expectNoRacePointers(gd);
  EXPECT_EQ(running.oldElement->bBody, nullptr);
  ASSERT_NE(gd.edgeBody(), nullptr);
  int edges = 0;
  for (b2Fixture* f = gd.edgeBody()->GetFixtureList(); f; f = f->GetNext(), ++edges) {
    EXPECT_EQ(fixtureCode(f), kFixtureEdge);
    EXPECT_FLOAT_EQ(f->GetFriction(), 7.0f);
  }
  // The boundary body carries three edge fixtures, each with code kFixtureEdge and friction 7.
  EXPECT_EQ(edges, 3);
  EXPECT_EQ(bodyTag(gd.edgeBody()).kind, BodyKind::Edge);

  // The race flags start over; the level is back as it was loaded.
  EXPECT_FALSE(gd.isCrashed());
  EXPECT_FALSE(gd.driverCreated());
  EXPECT_TRUE(gd.race_countdown());
  EXPECT_TRUE(gd.race_starting());
  EXPECT_FALSE(gd.controls_enabled());
  EXPECT_FLOAT_EQ(gd.mainMenuTimer(), 20.0f);
  EXPECT_FLOAT_EQ(gd.nitro_fuel_amount(), 0.0f);
  EXPECT_EQ(gd.race_coins_queued_count(), 0);
  EXPECT_EQ(gd.propCount(), 2);
  EXPECT_FALSE((*gd.elements_at(1))->removed);  // its figure was not found yet
  // 0.5 is the sfx volume RaceWorld sets. A restart plays engine-down without its sample, then
  // starts the engine.
  EXPECT_EQ(running.race.sound.calls, (std::vector<std::string>{"engine-down 0 0.5", "engine-start 0.5"}));

  // A checked gate that is no longer there counts as none.
  gd.setLast_checked_checkpoint(4);
  gd.setGame_frame_count(9);
  resetGame(gd, running.race.services.sound());
  EXPECT_NEAR(gd.mainBody()->GetPosition().x, 1.0f, 1e-6f);
  EXPECT_EQ(gd.game_frame_count(), 0);
  // Restarting twice in a row is harmless.
  resetGame(gd, running.race.services.sound());
  EXPECT_EQ(running.race.world->GetBodyCount(), 1 + 5);
}

TEST(RaceRestart, FoundGoldenFigureStaysAway) {
  RunningRace running;
  GameData& gd = *running.race.gd;
  // With level 6's golden figure marked found, the reset keeps element 1 (kind 59) removed while
  // element 0 comes back.
  gd.initGoldenPellinos();
  gd.setActual_luid(6);
  gd.setGoldenPellino(6, true);
  resetGame(gd, running.race.services.sound());
  EXPECT_TRUE((*gd.elements_at(1))->removed);
  EXPECT_FALSE((*gd.elements_at(0))->removed);
}

TEST(RaceRestart, AtTheLastCheckedCheckpoint) {
  struct Case {
    float angle;
    b2Vec2 position;
  };
  // A gate at level (3, 1): the bike starts 0.65 above it along the gate's own up.
  for (const Case c : {Case{0.0f, {1.65f, -3.0f}}, Case{90.0f, {1.0f, -2.35f}}, Case{-450.0f, {1.0f, -3.65f}}}) {
    RunningRace running;
    GameData& gd = *running.race.gd;
    addCheckpoint(gd, 3.0f, 1.0f, c.angle, 1, 11);
    gd.setLast_checked_checkpoint(0);
    gd.setPlayer_character(2);
    gd.setPlayer_checkpoints(1);
    resetGame(gd, running.race.services.sound());
    EXPECT_NEAR(gd.mainBody()->GetPosition().x, c.position.x, 1e-5f) << c.angle;
    EXPECT_NEAR(gd.mainBody()->GetPosition().y, c.position.y, 1e-5f) << c.angle;
    EXPECT_NEAR(gd.player()->angle, -bodyAngle(gd.mainBody()), 1e-6f);
    // A checkpoint restart keeps the run's counters, and the clock goes back to the crash.
    EXPECT_EQ(gd.race_retry_count(), 3);
    EXPECT_EQ(gd.game_frame_count(), 50);
    EXPECT_EQ(gd.animator()->getFrame(), 77);
    expectNoRacePointers(gd);
    bool sent = false;
    for (std::int32_t i = 0; i < gd.achievements_count(); ++i) {
      const achievement a = gd.getAchievement(i);
      // The restart achievement must reach 100 percent.
      if (a.identifier == "achievement.mac.zadodiz_restart") sent = a.percent >= 100.0f;
    }
    EXPECT_TRUE(sent);
  }
}

TEST(RaceRestart, LeavingForTheLevelList) {
  struct Case {
    std::int32_t tab;
    std::int32_t online;
    std::int32_t unofficial;
    std::int32_t state;
    float offset;
  };
  // Each case pairs a tab with its expected game state and list offset. offsets[c.tab] picks the
  // matching offset, and index 4 is le_slots_offset. Only the online unofficial case goes to state
  // 12 with offset 0.
  for (const Case c : {Case{1, 0, 0, 4, -275.0f}, Case{0, 1, 0, 4, -4575.0f}, Case{3, 1, 0, 4, -775.0f},
                       Case{4, 0, 0, 4, -475.0f}, Case{4, 1, 1, 12, 0.0f}}) {
    RunningRace running;
    GameData& gd = *running.race.gd;
    gd.setMenu_levels_tab(c.tab);
    gd.setOnline_level(c.online);
    gd.setOnline_unofficial_level(c.unofficial);
    gd.setPolaroid_width(100.0f);
    gd.setMenu_levels_slot_orderd(5);
    gd.setEditlevel_slot_id(5);
    gd.setLe_slots_offset(9.0f);
    leaveRace(gd, running.race.services);
    EXPECT_EQ(gd.game_state(), c.state) << c.tab;
    const float offsets[5] = {gd.easy_level_offset(), gd.medium_level_offset(), gd.hard_level_offset(),
                              gd.extreme_level_offset(), gd.le_slots_offset()};
    EXPECT_FLOAT_EQ(offsets[c.tab], c.offset) << c.tab;
    // Leaving empties the world of every body and joint.
    EXPECT_EQ(running.race.world->GetBodyCount(), 0);
    EXPECT_EQ(running.race.world->GetJointCount(), 0);
    EXPECT_EQ(gd.mainBody(), nullptr);
    EXPECT_EQ(gd.edgeBody(), nullptr);
    EXPECT_EQ(gd.motor_back(), nullptr);
    expectNoRacePointers(gd);
    EXPECT_EQ(running.oldElement->bBody, nullptr);
    EXPECT_FALSE(gd.isCrashed());
    EXPECT_EQ(gd.race_retry_count(), 0);
    EXPECT_EQ(gd.race_coins_queued_count(), 0);
    // Leaving stops the engine, then plays engine-down without its sample. Leaving for the editor
    // passes 1 instead.
    EXPECT_EQ(running.race.sound.calls, (std::vector<std::string>{"engine-stop", "engine-down 0 0.5"}));
  }
}

TEST(RaceRestart, LeavingATestRideForTheEditor) {
  RunningRace running;
  GameData& gd = *running.race.gd;
  addCheckpoint(gd, 3.0f, 1.0f, 0.0f, 1, 11);
  gd.setLast_checked_checkpoint(0);
  gd.setLe_prev_cam(2);
  gd.setLe_testing_level(true);
  // Element 1 is marked removed after the snapshot, so the editor must get it back from the
  // snapshot.
  markElementRemovedById(gd, 1);
  leaveRaceToEditor(gd, running.race.services);
  EXPECT_EQ(gd.game_state(), kStateEditor);
  // The editor camera comes back from le_prev_cam, and the checked checkpoint is cleared to −1.
  EXPECT_EQ(gd.le_cam_type(), 2);
  EXPECT_FALSE(gd.le_testing_level());
  EXPECT_EQ(gd.last_checked_checkpoint(), -1);
  EXPECT_FALSE((*gd.elements_at(0))->removed);  // the editor's level is back
  EXPECT_EQ(running.race.world->GetBodyCount(), 0);
  expectNoRacePointers(gd);
  EXPECT_EQ(running.race.sound.calls, (std::vector<std::string>{"engine-stop", "engine-down 1 0.5"}));
}
