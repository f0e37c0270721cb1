// The hot keys: restart, pause and resume, and the riding keys as menu keys on the pause
// and level-completed screens (next level, buying it with a star, race again, leaving).
#include <box2d/box2d.h>

#include <filesystem>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Motorbike.h"
#include "game/world/Ragdoll.h"
#include "tests/game/update/MenuFlowTestSupport.h"

namespace ridingtest {
namespace {

constexpr std::uint16_t kUp = 0xF700, kDown = 0xF701, kLeft = 0xF702, kRight = 0xF703;

class HotKeysTest : public MenuFlowFixture {
 protected:
  void SetUp() override {
    MenuFlowFixture::SetUp();
    gd->setKey_accelerate(kUp);
    gd->setKey_brake(kDown);
    gd->setKey_lean_backward(kLeft);
    gd->setKey_lean_forward(kRight);
    gd->setKey_restart('r');
    buildGroundAndBike();
    gd->setGame_state(kStateRiding);
    gd->setControls_enabled(true);
    gd->setPolaroid_width(200.0f);
  }
  // One tick's keys, tapped (released again within the tick), through the hot keys, then
  // the end of the tick's input.
  void keys(std::initializer_list<std::uint16_t> tapped) {
    for (std::uint16_t k : tapped) addKeyDown(*gd, k);
    if (gd->key_down_count() > 0) handleHotKeys(*gd, t);
    for (std::uint16_t k : tapped) addKeyUp(*gd, k);
    resetKeyDown(*gd);
    resetKeyUp(*gd);
  }
  void idle() { keys({}); }
  void finishRace(std::int32_t ticksSinceFinish) {
    gd->setIsFinished(true);
    gd->setControls_enabled(false);
    gd->setGame_finished_timer(ticksSinceFinish);
  }
  bool heard(const std::string& call) const {
    for (const auto& c : snd.calls)
      if (c == call) return true;
    return false;
  }
};

TEST_F(HotKeysTest, PPausesARunningRaceAndResumesItWaitingForANewKey) {
  gd->setAcc_down(true);
  gd->setLe_selected_element(3);
  keys({'p'});
  EXPECT_EQ(gd->game_state(), kStatePaused);
  EXPECT_FALSE(gd->acc_down());
  EXPECT_EQ(gd->le_selected_element(), -1);
  EXPECT_EQ(snd.calls, (std::vector<std::string>{"click 0.5 1", "engine-stop", "engine-down 0 0.5"}));

  snd.calls.clear();
  gd->setWas_impact(true);
  gd->setWas_impact_strong(2);
  gd->setWas_coin_pickup(true);
  gd->setPhysics_debug_menu_on(true);
  gd->setLe_cam_type(2);
  idle();
  keys({'P'});  // the same key with Shift
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_FALSE(gd->controls_enabled());
  EXPECT_TRUE(gd->race_countdown());
  EXPECT_FALSE(gd->was_impact());
  EXPECT_EQ(gd->was_impact_strong(), 0);
  EXPECT_FALSE(gd->was_coin_pickup());
  EXPECT_FALSE(gd->physics_debug_menu_on());
  EXPECT_EQ(gd->le_cam_type(), 0);
  EXPECT_EQ(snd.calls, (std::vector<std::string>{"click 0.5 1", "engine-start 0.5"}));
}

TEST_F(HotKeysTest, PDoesNothingOnAFinishedRaceOrInTheMenus) {
  struct Case {
    const char* what;
    GameState state;
    bool finished;
  };
  for (const Case& c : {Case{"finished race", kStateRiding, true}, Case{"main menu", kStateMainMenu, false},
                        Case{"level list", kStateLevelSelect, false}, Case{"editor", kStateEditor, false}}) {
    SCOPED_TRACE(c.what);
    gd->setGame_state(c.state);
    gd->setIsFinished(c.finished);
    gd->setControls_enabled(!c.finished);
    snd.calls.clear();
    keys({'p'});
    idle();
    EXPECT_EQ(gd->game_state(), c.state);
    EXPECT_TRUE(snd.calls.empty());
  }
}

TEST_F(HotKeysTest, RestartNeedsAFreshPressAndTwoKeysOfOneTickBothApply) {
  // (Without a checked checkpoint the restart zeroes the retry count again: the number of
  // games played tells the restarts.)
  keys({kUp});  // a key in the tick before: the restart key of the next tick is not fresh
  keys({'r'});
  EXPECT_EQ(gd->total_games_played(), 0);
  idle();
  gd->setAcc_down(true);
  keys({'r'});
  EXPECT_EQ(gd->total_games_played(), 1);
  EXPECT_TRUE(gd->race_countdown());
  EXPECT_FALSE(gd->controls_enabled());
  EXPECT_FALSE(gd->acc_down());

  // "p" then the restart key in one tick: paused, then restarted from the pause screen.
  gd->setControls_enabled(true);
  idle();
  gd->setIngame_debug_menu_on(true);
  snd.calls.clear();
  keys({'p', 'r'});
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_EQ(gd->total_games_played(), 2);
  EXPECT_FALSE(gd->ingame_debug_menu_on());
  ASSERT_GE(snd.calls.size(), 4u);
  EXPECT_EQ(snd.calls[0], "click 0.5 1");  // the pause
  EXPECT_EQ(snd.calls[3], "click 0.5 0");  // the restart from the pause screen
}

TEST_F(HotKeysTest, TheLevelCompletedScreenIgnoresKeysForFifteenTicksAndAHeldLeanForward) {
  finishRace(15);
  keys({kLeft});
  EXPECT_FALSE(gd->fade_in());
  EXPECT_TRUE(snd.calls.empty());

  finishRace(16);
  addKeyHeld(*gd, kRight);  // held from the ride into the screen
  gd->setKey_prev_held_count(1);
  addKeyDown(*gd, kRight);
  handleHotKeys(*gd, t);
  EXPECT_TRUE(snd.calls.empty());
  EXPECT_FALSE(gd->fade_in());

  keys({});  // still held at the end of this tick
  removeKeyHeld(*gd, kRight);
  idle();
  keys({kLeft});  // a released press of lean backward leaves the race
  EXPECT_TRUE(gd->fade_in());
  EXPECT_EQ(gd->fade_function(), 1);
  EXPECT_EQ(snd.calls, std::vector<std::string>{"click 0.5 0"});
}

TEST_F(HotKeysTest, ALockedNextLevelIsBoughtWithAStarAndTheNextPressLoadsIt) {
  const std::int32_t* order = levelMenuOrder(0);
  const std::int32_t next = order[1];
  gd->unlockLevel(order[0]);
  gd->setActual_luid(order[0]);
  gd->setMenu_levels_tab(0);
  gd->setMenu_levels_slot_orderd(1);
  gd->setStars_bank(2);
  ASSERT_FALSE(gd->getLevelInfo(next).unlocked);
  ASSERT_TRUE(createDriver(*gd, false));
  createPellino(*gd, false);
  ASSERT_NE(gd->pellinoBody(), nullptr);
  ASSERT_NE(gd->ragdollHead(), nullptr);
  finishRace(20);

  keys({kRight});
  EXPECT_TRUE(heard("sfx 57 0.5 0"));
  EXPECT_TRUE(logged("buying level " + std::to_string(next)));
  EXPECT_TRUE(logged("is_next: 1"));
  EXPECT_TRUE(gd->getLevelInfo(next).unlocked);
  EXPECT_EQ(gd->stars_bank(), 1);
  EXPECT_TRUE(gd->animate_level_unlock());
  EXPECT_EQ(gd->level_unlock_slot_id(), -1);
  EXPECT_FALSE(gd->fade_in());  // bought, not ridden
  EXPECT_NE(gd->mainBody(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(GameData::userPrefsPath()));  // only the pause screen saves

  idle();
  gd->setRace_coins_count(4);
  keys({kRight});
  EXPECT_EQ(gd->actual_luid(), next);
  EXPECT_EQ(gd->menu_levels_slot(), next - 1);
  EXPECT_EQ(gd->menu_levels_slot_orderd(), 2);
  EXPECT_EQ(gd->race_coins_count(), 0);
  EXPECT_EQ(gd->actual_level_name(), gd->getLocalLevelName(0, next - 1));
  EXPECT_EQ(gd->loadlevel_a_file_path(), gd->getFullLevelPath(0, next));
  EXPECT_TRUE(logged("loading level:" + gd->getFullLevelPath(0, next)));
  EXPECT_TRUE(gd->loadlevel_a_init_pos());
  EXPECT_TRUE(gd->loadlevel_a_add_dynamic_elements());
  EXPECT_TRUE(gd->fade_in());
  EXPECT_EQ(gd->fade_function(), 2);
  // The bike, the rider's ragdoll and the golden figure are gone, every pointer with them.
  for (b2Body* body : {gd->mainBody(), gd->frontWheelBody(), gd->backWheelBody(), gd->driverCollisionBody(),
                       gd->driverPickupBody(), gd->edgeBody(), gd->ragdollBody(), gd->ragdollHead(), gd->ragdollArmR1(),
                       gd->ragdollArmR2(), gd->ragdollArmL1(), gd->ragdollArmL2(), gd->ragdollLegR1(),
                       gd->ragdollLegR2(), gd->ragdollLegL1(), gd->ragdollLegL2(), gd->pellinoBody()}) {
    EXPECT_EQ(body, nullptr);
  }
  EXPECT_EQ(gd->motor_front(), nullptr);
  EXPECT_EQ(gd->motor_back(), nullptr);
  EXPECT_EQ(world->GetBodyCount(), 1);  // the test's own ground stays for the level load
  EXPECT_FALSE(gd->driverCreated());
}

TEST_F(HotKeysTest, BuyingFromThePauseScreenSavesThePreferences) {
  const std::int32_t* order = levelMenuOrder(0);
  gd->unlockLevel(order[0]);
  gd->setActual_luid(order[0]);
  gd->setStars_bank(1);
  gd->setGame_state(kStatePaused);
  keys({kRight});
  EXPECT_EQ(gd->stars_bank(), 0);
  EXPECT_TRUE(std::filesystem::exists(GameData::userPrefsPath()));
  EXPECT_EQ(gd->game_state(), kStatePaused);
}

TEST_F(HotKeysTest, AccelerateRacesAgainFromTheStart) {
  gd->setRace_retry_count(3);
  gd->setRace_coins_count(5);
  gd->setRace_backflip_count(2);
  finishRace(16);
  keys({kUp});
  EXPECT_FALSE(gd->isFinished());
  EXPECT_EQ(gd->race_retry_count(), 0);
  EXPECT_EQ(gd->race_coins_count(), 0);
  EXPECT_EQ(gd->race_backflip_count(), 0);
  EXPECT_TRUE(gd->race_countdown());
  EXPECT_EQ(snd.calls.front(), "click 0.5 0");

  // From the pause screen: back to the start and riding.
  gd->setGame_state(kStatePaused);
  gd->setGame_frame_count(90);
  gd->setRace_retry_count(2);
  idle();
  keys({kUp});
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_EQ(gd->race_retry_count(), 0);
}

TEST_F(HotKeysTest, ADebugOverlayOnThePauseScreenLeavesOnlyTheWayBackFromATestRide) {
  gd->setGame_state(kStatePaused);
  gd->setPhysics_debug_menu_on(true);
  gd->setStars_bank(1);
  for (std::uint16_t k : {kRight, kUp, kLeft}) {
    keys({k});
    idle();
  }
  EXPECT_EQ(gd->game_state(), kStatePaused);
  EXPECT_FALSE(gd->fade_in());
  EXPECT_TRUE(snd.calls.empty());

  // On a test ride lean backward goes back to the player's levels whatever is open.
  gd->setLe_can_edit(true);
  gd->setLe_testing_level(true);
  gd->setActual_les(3);
  gd->setGame_frame_count(40);
  keys({kLeft});
  EXPECT_EQ(gd->game_state(), kStateUserLevels);
  EXPECT_EQ(gd->menu_levels_tab(), 4);
  EXPECT_FALSE(gd->le_can_edit());
  EXPECT_FALSE(gd->le_testing_level());
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_FLOAT_EQ(gd->le_slots_offset(), -(3.0f - 0.25f) * 200.0f);
  EXPECT_EQ(editor.calls, std::vector<std::string>{"save 00"});
  EXPECT_EQ(world->GetBodyCount(), 0);
  EXPECT_EQ(gd->mainBody(), nullptr);
  EXPECT_TRUE(heard("engine-down 1 0.5"));
  EXPECT_EQ(snd.calls.back(), "menu-music");
  EXPECT_EQ(resources.calls, (std::vector<std::string>{"unloadTheme 0", "loadCards"}));
}

TEST_F(HotKeysTest, OnATestRideLeanForwardGoesBackToTheEditor) {
  gd->setLe_can_edit(true);
  finishRace(16);
  keys({kRight});
  EXPECT_EQ(editor.calls, std::vector<std::string>{"return-to-editor"});
  EXPECT_EQ(snd.calls.front(), "click 0.5 0");

  // Paused on an online level, lean forward just resumes, without a click.
  gd->setLe_can_edit(false);
  gd->setOnline_level(1);
  gd->setIsFinished(false);
  gd->setGame_state(kStatePaused);
  snd.calls.clear();
  idle();
  keys({kRight});
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_EQ(snd.calls, std::vector<std::string>{"engine-start 0.5"});
}

}  // namespace
}  // namespace ridingtest
