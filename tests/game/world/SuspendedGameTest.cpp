// The suspended race: what a quit writes in each state, what the next start rebuilds from
// it (a race, a crash, a finish, the editor), where a start without a record goes, and how
// a record that cannot be used ends in the main menu.
#include "game/state/GameStates.h"
#include "game/world/SuspendedGame.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/state/LevelCode.h"
#include "game/state/SecureDefaults.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelExtent.h"
#include "game/world/LevelLoader.h"
#include "game/world/Motorbike.h"
#include "game/world/Ragdoll.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "platform/UserDefaults.h"
#include "tests/game/world/GeneratedLevel.h"
#include "tests/game/world/RaceTestSupport.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// The downloaded level's id, used for its folder, its file name and its luid.
constexpr std::int32_t kOnlineId = 77;
constexpr std::int32_t kCrateKind = 40;

float angleOf(const b2Body* body) { return physics::bodyAngle(body); }

// One run of the game: a store on the record's file, with its own world and palette.
struct GameRun {
  // Each run reads and writes the same defaults file, so a later run sees what an earlier one
  // saved. The palette gets a crate, a checkpoint and a coin so that the loader can build each
  // kind the generated level places.
  explicit GameRun(const std::string& defaultsPath) {
    gd->setPrefs(std::make_shared<platform::UserDefaults>(defaultsPath));
    gd->setMyWorld(&world);
    gd->setAnimator(std::make_shared<Animations>());
    gd->setPlayer_character(2);  // no golden figure unless a test asks for one
    gd->setSfx_volume(0.5f);
    le_object crate = boxPaletteEntry(kCrateKind);
    crate.element->can_change_texture = true;  // texture 4 makes it loose
    gd->le_objects_append(crate);
    le_object gate = paletteEntry(kElementCheckpoint);
    gate.element = makeElement(kElementCheckpoint);
    gd->le_objects_append(gate);
    le_object coin = paletteEntry(kElementCoin);
    coin.element = makeElement(kElementCoin);
    gd->le_objects_append(coin);
  }
  // Detaches the world from the store before the members go. world is declared before gd, so it is
  // built first and destroyed last.
  ~GameRun() { gd->setMyWorld(nullptr); }

  // Returns the match that comes after `skip` earlier ones. With skip 1, the post-decrement lets
  // the first match pass (1 becomes 0) and returns the second. Returns null when there are too few
  // matches.
  std::shared_ptr<myElement> firstOfKind(std::int32_t type, std::int32_t skip = 0) const {
    for (std::int32_t i = 0; i < gd->propCount(); ++i) {
      const auto e = getElement(*gd, i);
      if (e && e->type == type && skip-- == 0) return e;
    }
    return nullptr;
  }
  // Looks a body up by the prop uid that the physics layer attached to it, so a test can see
  // whether a prop's body is still in the world.
  b2Body* propBody(std::int32_t uid) {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      if (physics::propUid(b) == uid) return b;
    }
    return nullptr;
  }

  b2World world{b2Vec2(0.0f, 0.0f)};
  std::unique_ptr<GameData> gd = newStore();
};

class SuspendedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset in both SetUp and TearDown so the secret set here does not carry into other tests.
    QXSecureUserDefaults::resetConfigurationForTests();
    QXSecureUserDefaults::setSecret(QXSecureUserDefaults::kGameSecret);
    services.resources().setDataPath(folders.root + "/data/");
    GeneratedLevel level;
    // Five gates at x 400, 800, 1200, 1600 and 2000.
    for (int i = 0; i < 5; ++i) level.elements.push_back({kElementCheckpoint, 400.0f * (i + 1), 150.0f});
    level.elements.push_back({kElementCoin, 300.0f, 120.0f});
    level.elements.push_back({kElementCoin, 500.0f, 120.0f});
    level.elements.push_back({kCrateKind, 900.0f, 50.0f});         // a static prop
    level.elements.push_back({kCrateKind, 1300.0f, 50.0f, 0, 4});  // texture 4: a loose crate
    // The file goes where a downloaded level with kOnlineId is looked for, so loading and resuming
    // both find it.
    const std::string path = levelPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(writeGeneratedLevel(path, level));
  }
  void TearDown() override { QXSecureUserDefaults::resetConfigurationForTests(); }

  std::string defaultsPath() const { return folders.root + "/defaults.plist"; }
  std::string levelPath() const {
    return folders.root + "/Documents/downloaded/" + std::to_string(kOnlineId) + "/" + std::to_string(kOnlineId) +
           ".dat";
  }

  // A downloaded level being ridden, paused.
  void startRace(GameRun& run) {
    // Sets the downloaded-level fields before loading so the record keeps that level's identity.
    // The closing pause is what makes saveGameState write a race.
    GameData& g = *run.gd;
    g.setOnline_level(1);
    g.setOnline_level_id(kOnlineId);
    g.setMenu_levels_tab(4);
    g.setActual_luid(downloadedLevelLuid(kOnlineId));
    // Loading must succeed and find the five gates that SetUp placed.
    ASSERT_EQ(loadLevel(g, services, levelPath(), true, true), kLevelLoaded);
    ASSERT_EQ(g.checkpoint_count(), 5);
    g.setGame_state(kStatePaused);
  }

  // The record as the store now holds it, read through a store opened afresh on the file.
  std::int32_t storedInt(const std::string& key) const {
    platform::UserDefaults store(defaultsPath());
    bool valid = false;
    return QXSecureUserDefaults(store).secureIntegerForKey(key, valid);
  }
  bool stored(const std::string& key) const {
    platform::UserDefaults store(defaultsPath());
    // True when any value is stored under the key, whatever its type.
    return !store.objectForKey(key).isNone();
  }
  // Writes through the secure wrapper and flushes, so the next GameRun reads the altered record.
  void storeInt(const std::string& key, std::int32_t value) const {
    platform::UserDefaults store(defaultsPath());
    QXSecureUserDefaults(store).setSecureInteger(value, key);
    ASSERT_TRUE(store.synchronize());
  }
  void storeFloat(const std::string& key, float value) const {
    platform::UserDefaults store(defaultsPath());
    QXSecureUserDefaults(store).setSecureFloat(value, key);
    ASSERT_TRUE(store.synchronize());
  }

  TempFolders folders;
  RecordingSound sound;
  WorldResources resources;
  WorldServices services{&sound, &resources};
};

TEST_F(SuspendedGameTest, OnlyAPausedRaceOrTheEditorMenuIsWritten) {
  // None of these states writes anything, yet saveGameState still answers true: the store stays
  // empty and no save line is logged.
  for (GameState state : {kStateStartUp, kStateMainMenu, kStateLevelSelect, kStateRiding, kStateEditor}) {
    GameRun run(defaultsPath());
    run.gd->setGame_state(state);
    LogCapture log;
    EXPECT_TRUE(saveGameState(*run.gd, services));
    EXPECT_FALSE(log.contains("[INFO] Saving game state.")) << state;
    EXPECT_TRUE(run.gd->prefs()->dictionaryRepresentation().dictionaryItems().empty()) << state;
  }
  GameRun run(defaultsPath());
  startRace(run);
  LogCapture log;
  EXPECT_TRUE(saveGameState(*run.gd, services));
  EXPECT_TRUE(log.contains("[INFO] Saving game state."));
  EXPECT_EQ(storedInt("saved"), 1);
  // The paused race is stored as game state 6.
  EXPECT_EQ(storedInt("game_state"), 6);
}

// A race that cannot be written is not reported kept: the caller tells the player.
TEST_F(SuspendedGameTest, ARecordThatCannotBeWrittenAnswersFalseAndIsLogged) {
  {
    GameRun run(defaultsPath());
    startRace(run);
    // Where the file goes stands a folder: its replacement cannot be renamed over it.
    std::filesystem::remove(defaultsPath());
    std::filesystem::create_directories(defaultsPath() + "/in-the-way");
    LogCapture log;
    EXPECT_FALSE(saveGameState(*run.gd, services));
    EXPECT_TRUE(log.contains("[ERROR] The game state could not be written: the next start will not resume it."));
  }
  std::filesystem::remove_all(defaultsPath());
  GameRun run(defaultsPath());
  startRace(run);
  // With no store there is nowhere to write, so this also answers false.
  run.gd->setPrefs(nullptr);
  EXPECT_FALSE(saveGameState(*run.gd, services));
}

TEST_F(SuspendedGameTest, RaceRecordKeysFollowTheCheckpointsTheModeAndTheNitro) {
  const struct {
    std::int32_t mode;
    bool times;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    std::filesystem::remove(defaultsPath());
    GameRun run(defaultsPath());
    startRace(run);
    GameData& g = *run.gd;
    // Three gates in this level's record.
    while (g.checkpoint_count() > 3) g.checkpoints_removeAt(g.checkpoint_count() - 1);
    g.setPlayer_checkpoints(c.mode);
    g.setNitro_fuel_amount(37.9f);
    EXPECT_TRUE(saveGameState(g, services));
    // One checked flag per remaining gate and none past the last: three gates give keys 0 to 2.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(stored("chkpnt_" + std::to_string(i) + "_checked"));
    EXPECT_FALSE(stored("chkpnt_3_checked"));
    EXPECT_EQ(stored("checkpoint_times_queue_0"), c.times) << c.mode;
    // The time queue is written as 50 slots, 0 to 49, whatever the number of gates.
    EXPECT_EQ(stored("checkpoint_times_queue_49"), c.times) << c.mode;
    EXPECT_FALSE(stored("checkpoint_times_queue_50"));
    // Fuel is stored as an integer, so 37.9 is kept as 37.
    EXPECT_EQ(storedInt("nitro_fuel_amount"), 37);
  }
}

TEST_F(SuspendedGameTest, MovingPropsInPlayAreNumberedWithoutGaps) {
  GameRun run(defaultsPath());
  GameData& g = *run.gd;
  g.setGame_state(kStatePaused);
  std::int32_t movingUid = -1;
  // Ten props get uids, and only the ones at 3 and 6 get moving bodies.
  for (int i = 0; i < 10; ++i) {
    auto e = makeElement(kCrateKind);
    const std::int32_t uid = addElement(g, e);
    if (i != 3 && i != 6) continue;
    // Two moving props with bodies; the first is taken out of play.
    e->dynamic = true;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.0f, 2.0f);
    def.angle = 7.0f;  // more than a full turn
    e->bBody = run.world.CreateBody(&def);
    // A moving prop taken out of play must not use a slot, so the one kept is de0 and there is no
    // de1.
    if (i == 3) markElementRemovedById(g, uid);
    if (i == 6) movingUid = uid;
  }
  const auto moving = getElementById(g, movingUid);
  moving->bBody->SetLinearVelocity(b2Vec2(0.5f, -0.25f));
  moving->bBody->SetAngularVelocity(1.5f);
  // The removal flag and its timer are kept so that a prop fading out goes on fading after the
  // resume.
  moving->to_remove = true;
  moving->remove_timer = 1.75f;
  EXPECT_TRUE(saveGameState(g, services));

  EXPECT_EQ(storedInt("dynamic_elements_count"), 1);
  EXPECT_EQ(storedInt("de0.uid"), movingUid);
  EXPECT_FALSE(stored("de1.uid"));
  platform::UserDefaults store(defaultsPath());
  QXSecureUserDefaults secure(store);
  bool valid = false;
  // The angle is read back from the body's rotation, which wraps into (-π, π]: 7 becomes 7 − 2π ≈
  // 0.717.
  EXPECT_NEAR(secure.secureFloatForKey("de0.angle", valid), 7.0f - 2.0f * b2_pi, 1e-5f);  // from the rotation
  EXPECT_FLOAT_EQ(secure.secureFloatForKey("de0.remove_timer", valid), 1.75f);
  EXPECT_FLOAT_EQ(secure.secureFloatForKey("de0.lin_y", valid), -0.25f);
  EXPECT_TRUE(secure.secureBoolForKey("de0.to_remove", valid));
  EXPECT_FALSE(secure.secureBoolForKey("de0.removed", valid));
}

TEST_F(SuspendedGameTest, TheRaceContinuesWhereItWasLeft) {
  std::int32_t coinTaken = 0, coinQueued = 0, crateGone = 0, looseUid = 0;
  b2Transform frame, front, back, loose;
  {
    GameRun run(defaultsPath());
    startRace(run);
    GameData& g = *run.gd;
    g.setPlayer_checkpoints(0);
    for (int i = 0; i < 2; ++i) {
      checkpoint c = getCheckpoint(g, i);
      c.checked = true;
      setCheckpoint(g, i, c);
      // Gate 0 gets 1000 in the time queue and gate 1 gets 2000.
      addCheckpointTimeToQueue(g, i, 1000 * (i + 1));
    }
    g.setLast_checked_checkpoint(1);
    g.mainBody()->SetTransform(b2Vec2(1.5f, -2.0f), 0.4f);
    g.mainBody()->SetLinearVelocity(b2Vec2(3.0f, -1.0f));
    g.mainBody()->SetAngularVelocity(0.5f);
    g.frontWheelBody()->SetTransform(b2Vec2(1.2f, -2.5f), -2.5f);
    g.frontWheelBody()->SetAngularVelocity(-9.0f);
    g.backWheelBody()->SetTransform(b2Vec2(1.2f, -1.5f), 3.0f);
    frame = g.mainBody()->GetTransform();
    front = g.frontWheelBody()->GetTransform();
    back = g.backWheelBody()->GetTransform();

    // The first coin is taken outright and the second only queued. The two lists must come back
    // apart.
    coinTaken = run.firstOfKind(kElementCoin)->uid;
    coinQueued = run.firstOfKind(kElementCoin, 1)->uid;
    addRemovedCoindId(g, coinTaken);
    addRemovedCoindIdToQueue(g, coinQueued);
    crateGone = run.firstOfKind(kCrateKind)->uid;
    ASSERT_NE(run.propBody(crateGone), nullptr);
    // A crate removed in play must come back removed, with its body gone from the world.
    markElementRemovedById(g, crateGone);

    // The second crate has texture 4, which makes it loose, so it has a moving body.
    const auto crate = run.firstOfKind(kCrateKind, 1);
    ASSERT_TRUE(crate->dynamic);
    ASSERT_NE(crate->bBody, nullptr);
    looseUid = crate->uid;
    crate->bBody->SetTransform(b2Vec2(2.0f, 1.0f), 0.3f);
    crate->bBody->SetLinearVelocity(b2Vec2(0.0f, 2.0f));
    crate->to_remove = true;
    crate->remove_timer = 1.75f;
    loose = crate->bBody->GetTransform();
    ASSERT_EQ(crate->bBody->GetLinearVelocity(), b2Vec2(0.0f, 2.0f));

    g.setNitro_fuel_amount(12.6f);
    // The frame count, the HUD fade and the animator frame are each set to a distinct value so
    // that each one's restore can be told apart.
    g.setGame_frame_count(321);
    g.setGame_fade_timer(40);
    g.animator()->setFrame(654);
    g.setRace_coins_count(1);
    g.setRace_backflip_count(2);
    g.setControls_enabled(true);
    g.setRace_countdown(false);
    g.setRace_starting(false);
    EXPECT_TRUE(saveGameState(g, services));
  }

  // A new run on the same file stands for the next start of the game.
  GameRun next(defaultsPath());
  GameData& g = *next.gd;
  LogCapture log;
  loadGameState(g, services);
  EXPECT_EQ(g.game_state(), kStatePaused);
  // Level 77 resumed keeps its records under a downloaded level's luid, not easy level 77's.
  EXPECT_EQ(g.online_level_id(), kOnlineId);
  EXPECT_EQ(g.actual_luid(), downloadedLevelLuid(kOnlineId));
  EXPECT_EQ(g.actual_level_name(), "GENERATED");
  ASSERT_EQ(g.checkpoint_count(), 5);
  // Only the two gates checked before the quit come back checked.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(getCheckpoint(g, i).checked, i < 2) << i;
  EXPECT_EQ(g.last_checked_checkpoint(), 1);
  // Gate 1's queued time: 1000 × 2.
  EXPECT_EQ(getCheckpointTimeFromQueue(g, 1), 2000);

  const struct {
    const char* name;
    b2Body* body;
    b2Transform expected;
  } bodies[] = {
      {"frame", g.mainBody(), frame}, {"front", g.frontWheelBody(), front}, {"back", g.backWheelBody(), back}};
  for (const auto& b : bodies) {
    ASSERT_NE(b.body, nullptr) << b.name;
    EXPECT_NEAR(b.body->GetPosition().x, b.expected.p.x, 1e-5f) << b.name;
    EXPECT_NEAR(b.body->GetPosition().y, b.expected.p.y, 1e-5f) << b.name;
    EXPECT_NEAR(angleOf(b.body), b.expected.q.GetAngle(), 1e-5f) << b.name;
  }
  // Velocities come back exactly, not only poses.
  EXPECT_EQ(g.mainBody()->GetLinearVelocity(), b2Vec2(3.0f, -1.0f));
  EXPECT_FLOAT_EQ(g.mainBody()->GetAngularVelocity(), 0.5f);
  EXPECT_FLOAT_EQ(g.frontWheelBody()->GetAngularVelocity(), -9.0f);
  EXPECT_NE(g.motor_front(), nullptr);  // the rider is still on the bike
  EXPECT_FALSE(g.isCrashed());

  ASSERT_EQ(g.removed_coins_size(), 1);
  EXPECT_EQ(*g.removed_coins_at(0), coinTaken);
  ASSERT_EQ(g.removed_coins_queue_size(), 1);
  EXPECT_EQ(*g.removed_coins_queue_at(0), coinQueued);
  EXPECT_TRUE(log.contains("removing 1 elements"));
  const auto crate = getElementById(g, crateGone);
  EXPECT_TRUE(crate->removed);
  EXPECT_EQ(crate->bBody, nullptr);  // its body went, and no pointer to it is left
  EXPECT_EQ(next.propBody(crateGone), nullptr);

  EXPECT_TRUE(log.contains("adding 1 dynamic elements"));
  const auto moving = getElementById(g, looseUid);
  ASSERT_NE(moving->bBody, nullptr);
  EXPECT_EQ(moving->bBody->GetType(), b2_dynamicBody);
  // The rebuilt loose crate is expected to be dynamic, with density 0.3 and awake, so it moves at
  // once when the race resumes.
  EXPECT_FLOAT_EQ(moving->bBody->GetFixtureList()->GetDensity(), 0.3f);
  EXPECT_NEAR(moving->bBody->GetPosition().x, loose.p.x, 1e-5f);
  EXPECT_NEAR(angleOf(moving->bBody), 0.3f, 1e-5f);
  EXPECT_EQ(moving->bBody->GetLinearVelocity(), b2Vec2(0.0f, 2.0f));
  EXPECT_TRUE(moving->bBody->IsAwake());
  EXPECT_TRUE(moving->to_remove);
  EXPECT_FLOAT_EQ(moving->remove_timer, 1.75f);

  // Fuel was stored as the integer 12, so 12.6 resumes as 12.0.
  EXPECT_FLOAT_EQ(g.nitro_fuel_amount(), 12.0f);
  EXPECT_EQ(g.game_frame_count(), 321);
  // The HUD stays faded to the clock: the control hints do not come back over the ride.
  EXPECT_EQ(g.game_fade_timer(), 40);
  EXPECT_EQ(g.animator()->getFrame(), 654);
  EXPECT_EQ(g.race_coins_count(), 1);
  EXPECT_EQ(g.race_backflip_count(), 2);
  EXPECT_TRUE(g.controls_enabled());
  EXPECT_FALSE(g.race_countdown());
  EXPECT_FALSE(g.race_starting());
  EXPECT_EQ(storedInt("saved"), 0);  // offered once
}

// A race kept before the HUD's fade was kept resumes with the fade its ride's ticks give
// (they run together from a start): a race under way shows no control hints again.
TEST_F(SuspendedGameTest, ARecordWithoutTheHudsFadeTakesItFromTheRidesTicks) {
  {
    GameRun run(defaultsPath());
    startRace(run);
    // Ticks and fade are set equal because they run together from a start. The fade key is then
    // deleted from the record.
    run.gd->setGame_frame_count(90);
    run.gd->setGame_fade_timer(90);
    ASSERT_TRUE(saveGameState(*run.gd, services));
  }
  {
    platform::UserDefaults store(defaultsPath());
    ASSERT_FALSE(store.objectForKey("game_fade_timer").isNone());
    store.removeObjectForKey("game_fade_timer");
    ASSERT_TRUE(store.synchronize());
  }
  GameRun next(defaultsPath());
  loadGameState(*next.gd, services);
  EXPECT_EQ(next.gd->game_state(), kStatePaused);
  // With no stored fade, the 90 ride ticks give a fade of 90.
  EXPECT_EQ(next.gd->game_fade_timer(), 90);
}

TEST_F(SuspendedGameTest, AFinishedRaceResumesAtItsEndWithAFreshDraw) {
  {
    GameRun run(defaultsPath());
    startRace(run);
    run.gd->setIsFinished(true);
    run.gd->setRace_finished(true);
    run.gd->setRace_finished_time(41250.0f);
    run.gd->setRace_finished_frame(900);
    EXPECT_TRUE(saveGameState(*run.gd, services));
  }
  GameRun next(defaultsPath());
  // Scripted so the number drawn on resume is known: this draw is expected to give 0.99.
  next.gd->setRandomSource(scriptedDraws({2147483647u}));
  loadGameState(*next.gd, services);
  // A finished race resumes riding rather than paused, and keeps its finish time and frame.
  EXPECT_EQ(next.gd->game_state(), kStateRiding);
  EXPECT_TRUE(next.gd->race_finished());
  EXPECT_FLOAT_EQ(next.gd->race_finished_time(), 41250.0f);
  EXPECT_EQ(next.gd->race_finished_frame(), 900);
  EXPECT_FLOAT_EQ(next.gd->random_number(), 0.99f);
}

TEST_F(SuspendedGameTest, ACrashWithTheRagdollOutRebuildsItWhereItLay) {
  constexpr int kParts = 10;
  // The ten ragdoll bodies in a fixed order, so each pose taken before the quit pairs with the
  // same part after the resume.
  auto parts = [](const GameData& g) {
    return std::array<b2Body*, kParts>{g.ragdollBody(),  g.ragdollHead(),  g.ragdollArmR1(), g.ragdollArmR2(),
                                       g.ragdollArmL1(), g.ragdollArmL2(), g.ragdollLegR1(), g.ragdollLegR2(),
                                       g.ragdollLegL1(), g.ragdollLegL2()};
  };
  b2Transform poses[kParts];
  b2Transform pellino;
  b2Vec2 torsoVelocity;
  {
    GameRun run(defaultsPath());
    startRace(run);
    GameData& g = *run.gd;
    g.setPlayer_character(1);
    createDriver(g, false);
    g.setIsCrashed(true);
    g.setDriverCreated(true);
    createPellino(g, false);
    // The ragdoll tumbles for a while before the quit.
    g.ragdollBody()->SetLinearVelocity(b2Vec2(-2.0f, 1.0f));
    // Twenty steps of 1/30 s move the parts away from the pose they were built in, so a resume
    // that built them afresh would not match.
    for (int i = 0; i < 20; ++i) run.world.Step(1.0f / 30.0f, 8, 3);
    for (int k = 0; k < kParts; ++k) poses[k] = parts(g)[k]->GetTransform();
    pellino = g.pellinoBody()->GetTransform();
    torsoVelocity = g.ragdollBody()->GetLinearVelocity();
    EXPECT_TRUE(saveGameState(g, services));
  }
  // With the ragdoll out, its joint keys such as ragdollLegL2.j.pos_x are written, and armb.x is
  // expected to be absent.
  EXPECT_EQ(storedInt("driverCreated"), 1);
  EXPECT_TRUE(stored("ragdollLegL2.j.pos_x"));
  EXPECT_FALSE(stored("armb.x"));

  GameRun next(defaultsPath());
  next.gd->setPlayer_character(1);
  loadGameState(*next.gd, services);
  GameData& g = *next.gd;
  EXPECT_TRUE(g.isCrashed());
  EXPECT_TRUE(g.driverCreated());
  // On a resumed crash the driver's collision and pickup bodies and both motor links are expected
  // to be gone, leaving the ragdoll in their place.
  EXPECT_EQ(g.driverCollisionBody(), nullptr);
  EXPECT_EQ(g.driverPickupBody(), nullptr);
  EXPECT_EQ(g.motor_front(), nullptr);
  EXPECT_EQ(g.motor_back(), nullptr);
  for (int k = 0; k < kParts; ++k) {
    const b2Body* body = parts(g)[k];
    ASSERT_NE(body, nullptr) << k;
    EXPECT_NEAR(body->GetPosition().x, poses[k].p.x, 1e-4f) << k;
    EXPECT_NEAR(body->GetPosition().y, poses[k].p.y, 1e-4f) << k;
    // Angles are compared modulo 2π, because a tumbling part may have turned past a full circle.
    EXPECT_NEAR(std::remainder(angleOf(body) - poses[k].q.GetAngle(), 2.0f * b2_pi), 0.0f, 1e-4f) << k;
  }
  EXPECT_NEAR(g.ragdollBody()->GetLinearVelocity().x, torsoVelocity.x, 1e-5f);
  ASSERT_NE(g.pellinoBody(), nullptr);
  EXPECT_NEAR(g.pellinoBody()->GetPosition().x, pellino.p.x, 1e-5f);
  EXPECT_NEAR(angleOf(g.pellinoBody()), pellino.q.GetAngle(), 1e-5f);
}

// A resumed ride keeps the rider where it saved him, off his seat as he may be: building
// the bike seats a new ride's rider, and the resume puts the saved pose back after it.
TEST_F(SuspendedGameTest, AResumedRideKeepsTheRiderPoseItSaved) {
  const struct {
    const char* what;
    bool crashed;  // a crash before the ragdoll was built
  } cases[] = {{"riding", false}, {"crashed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(defaultsPath());
    {
      GameRun run(defaultsPath());
      startRace(run);
      run.gd->setIsCrashed(c.crashed);
      run.gd->setDriverCreated(false);
      run.gd->setDriver_pos({1.0f, 2.0f});
      run.gd->setDriver_offset({0.04f, -0.04f});
      run.gd->setHead_pos({1.25f, 2.5f});
      run.gd->setArme({0.25f, -0.5f});
      run.gd->setDriver_angle_leg_r_s2(0.75f);
      EXPECT_TRUE(saveGameState(*run.gd, services));
    }
    EXPECT_EQ(storedInt("isCrashed"), c.crashed ? 1 : 0);
    EXPECT_EQ(storedInt("driverCreated"), 0);
    // With no ragdoll built, no ragdoll keys are written.
    EXPECT_FALSE(stored("ragdollArmR1.pos_x"));

    GameRun next(defaultsPath());
    loadGameState(*next.gd, services);
    GameData& g = *next.gd;
    EXPECT_EQ(g.isCrashed(), c.crashed);
    EXPECT_FALSE(g.driverCreated());
    // On resume no ragdoll is built, but the driver's collision body is, and the saved pose values
    // are put back after the bike's build.
    EXPECT_EQ(g.ragdollBody(), nullptr);
    EXPECT_NE(g.driverCollisionBody(), nullptr);
    EXPECT_EQ(g.driver_pos(), (GamePoint{1.0f, 2.0f}));
    EXPECT_EQ(g.driver_offset(), (GamePoint{0.04f, -0.04f}));
    EXPECT_EQ(g.head_pos(), (GamePoint{1.25f, 2.5f}));
    EXPECT_EQ(g.arme(), (GamePoint{0.25f, -0.5f}));
    EXPECT_FLOAT_EQ(g.driver_angle_leg_r_s2(), 0.75f);
  }
}

TEST_F(SuspendedGameTest, EditorMenuRecordKeepsEveryElementAndRebuildsThemWithNewUids) {
  // Two element counts, 120 and 40; each is saved and rebuilt in full.
  const struct { int elements; } sizes[] = {{120}, {40}};
  for (const auto& size : sizes) {
    std::filesystem::remove(defaultsPath());
    GamePoint gateAt;
    {
      GameRun run(defaultsPath());
      GameData& g = *run.gd;
      g.setLe_start(makeElement(kElementStart));
      g.setLe_finish(makeElement(kElementFinish));
      for (int i = 0; i < size.elements; ++i) {
        const std::int32_t type = i == 0   ? kElementStart
                                  : i == 1 ? kElementFinish
                                  : i == 2 ? kElementCheckpoint
                                           : kCrateKind;
        auto e = makeElement(type, 100.0f * i, 30.0f + i);
        e->angle = 5.0f * i;
        addElement(g, e);
        // Changed after addElement, so the record holds 1000 + i while the rebuild numbers the
        // elements 1, 2, 3 and so on.
        e->uid = 1000 + i;  // the record's uids are not the ones a rebuild gives
      }
      // The gate is element i = 2, placed at (200, 32); scaled by 0.01 that is (2, 0.32).
      gateAt = {0.01f * 200.0f, 0.01f * 32.0f};
      g.setLevel_theme(5);
      g.setLevelName("Canyon");
      g.setLe_cam_type(2);
      g.setGame_state(kStateEditorMenu);
      EXPECT_TRUE(saveGameState(g, services));
      EXPECT_EQ(g.elements_saved_size(), size.elements);
    }
    EXPECT_EQ(storedInt("propCountSaved"), size.elements);
    // The last key is es(n − 1), holding uid 1000 + n − 1; there is no es(n).
    EXPECT_EQ(storedInt("es" + std::to_string(size.elements - 1) + ".uid"), 1000 + size.elements - 1);
    EXPECT_FALSE(stored("es" + std::to_string(size.elements) + ".uid"));
    // The editor record holds no bike pose.
    EXPECT_FALSE(stored("boat.pos_x"));

    GameRun next(defaultsPath());
    GameData& g = *next.gd;
    // The start and finish templates are set before loading, as in the run that saved.
    g.setLe_start(makeElement(kElementStart));
    g.setLe_finish(makeElement(kElementFinish));
    loadGameState(g, services);
    EXPECT_EQ(g.game_state(), kStateEditorMenu);
    EXPECT_TRUE(g.le_can_edit());
    EXPECT_EQ(g.le_cam_type(), 2);
    EXPECT_EQ(g.actual_level_name(), "Canyon");
    EXPECT_EQ(next.world.GetGravity(), b2Vec2(-3.0f, 0.0f));  // the moon
    ASSERT_EQ(g.propCount(), size.elements);
    // The rebuilt uids run from 1 to n in order, whatever the record held.
    for (int i = 0; i < size.elements; ++i) EXPECT_EQ(getElement(g, i)->uid, i + 1) << i;
    // Element 5 was given angle 5 × 5 = 25, and the rebuild keeps it.
    EXPECT_EQ(getElement(g, 5)->angle, 25.0f);
    ASSERT_EQ(g.checkpoint_count(), 1);
    EXPECT_EQ(getCheckpoint(g, 0).position, gateAt);
    // The gate is element 2, which the rebuild numbers 3.
    EXPECT_EQ(getCheckpoint(g, 0).prop_id, 3);
    // The start element sits at (0, 30) and the finish at (100, 31), each scaled by 0.01.
    EXPECT_EQ(g.level_start(), (GamePoint{0.0f, 0.01f * 30.0f}));
    EXPECT_EQ(g.level_finish(), (GamePoint{1.0f, 0.01f * 31.0f}));
    // The crate's outline is the palette template's, turned as the editor places it.
    const auto crate = getElement(g, 3);
    ASSERT_EQ(crate->edge_count, 4);
    EXPECT_FLOAT_EQ(crate->getEdge(0), 0.5f);  // template segment 0 is (-0.5, -0.5, 0.5, -0.5)
    EXPECT_FLOAT_EQ(crate->getEdge(2), 0.5f);
    EXPECT_FLOAT_EQ(crate->getEdge(3), -0.5f);
  }
}

TEST_F(SuspendedGameTest, StartsWithoutARecord) {
  {
    // The very first run rides level 1 of the easy levels.
    GameRun run(defaultsPath());
    run.gd->setFirst_time_run(true);
    loadGameState(*run.gd, services);
    EXPECT_FALSE(run.gd->first_time_run());
    EXPECT_TRUE(run.gd->fade_in());
    EXPECT_EQ(run.gd->fade_function(), 2);
    // Level slot (0, 1) is loaded with its start pose, under luid 1.
    EXPECT_EQ(run.gd->loadlevel_a_file_path(), run.gd->getFullLevelPath(0, 1));
    EXPECT_TRUE(run.gd->loadlevel_a_init_pos());
    EXPECT_EQ(run.gd->actual_luid(), 1);
    EXPECT_EQ(run.gd->actual_level_name(), run.gd->getLocalLevelName(0, 0));
    // Numbered in the pause title as the level list numbers it.
    EXPECT_EQ(run.gd->menu_levels_slot_orderd(), 1);
    // The prefs file is created with saved written as 0, so later starts find a record to read.
    EXPECT_TRUE(std::filesystem::exists(GameData::userPrefsPath()));
    EXPECT_TRUE(stored("saved"));
    EXPECT_EQ(storedInt("saved"), 0);
  }
  {
    // One save is resumed once; the start after that shows the main menu.
    GameRun run(defaultsPath());
    startRace(run);
    EXPECT_TRUE(saveGameState(*run.gd, services));
  }
  // The first start after the save resumes it paused. The second finds saved at 0 and goes to the
  // main menu. Both leave saved at 0.
  for (GameState expected : {kStatePaused, kStateMainMenu}) {
    GameRun run(defaultsPath());
    run.gd->setMenu_pod_center({4.0f, 5.0f});
    loadGameState(*run.gd, services);
    EXPECT_EQ(run.gd->game_state(), expected);
    EXPECT_EQ(storedInt("saved"), 0);
    if (expected == kStateMainMenu) {
      // The main menu places its camera at the menu pod centre.
      EXPECT_EQ(run.gd->le_cam_pos(), (GamePoint{4.0f, 5.0f}));
      EXPECT_FLOAT_EQ(run.gd->level_difficulty_buttons_offset(), 0.49f);
    }
  }
  {
    // An online level waits, but this game cannot start one yet: the menu.
    GameRun run(defaultsPath());
    run.gd->setRun_online(true);
    loadGameState(*run.gd, services);
    EXPECT_EQ(run.gd->game_state(), kStateMainMenu);
  }
  {
    // With the menus' player it starts.
    GameRun run(defaultsPath());
    run.gd->setRun_online(true);
    run.gd->setRun_online_id(4242);
    run.gd->setRun_online_code("ABCD");
    std::int32_t played = -1;
    // The callback records the id, or −2 if it is asked to edit, so the test can tell a play from
    // an edit.
    loadGameState(*run.gd, services, [&](std::int32_t id, bool edit) { played = edit ? -2 : id; });
    EXPECT_EQ(played, 4242);
    EXPECT_FALSE(run.gd->run_online());
    EXPECT_EQ(run.gd->online_ids(), "ABCD");
    EXPECT_EQ(run.gd->menu_levels_tab(), 4);
  }
}

TEST_F(SuspendedGameTest, ARecordThatCannotBeUsedEndsInTheMainMenu) {
  const struct {
    const char* what;
    std::int32_t state;
    std::int32_t slot;  // built-in level slot; 98 names no level
  } cases[] = {{"unknown state", 7, 0}, {"no state", 0, 0}, {"level gone", 6, 98}};
  for (const auto& c : cases) {
    std::filesystem::remove(defaultsPath());
    storeInt("saved", 1);
    storeInt("game_state", c.state);
    storeInt("menu_levels_tab", 0);
    storeInt("menu_levels_slot", c.slot);
    GameRun run(defaultsPath());
    run.gd->setGame_state(kStateLoading);
    loadGameState(*run.gd, services);
    EXPECT_EQ(run.gd->game_state(), kStateMainMenu) << c.what;
    // Every case clears saved, so the bad record is not tried again at the next start.
    EXPECT_EQ(storedInt("saved"), 0) << c.what;
    // Only the paused case reaches the level file, so only it raises the alert.
    if (c.state == kStatePaused) {
      EXPECT_TRUE(run.gd->ui_alert_on());  // the level-file error is shown
    }
  }
}

TEST_F(SuspendedGameTest, CountsReadBackAreBoundedByTheirTables) {
  {
    GameRun run(defaultsPath());
    startRace(run);
    EXPECT_TRUE(saveGameState(*run.gd, services));
  }
  // Counts above capacity, below zero and far too large: each must read as 0 and leave its table
  // empty.
  storeInt("removed_coins_count", GameData::removed_coins_capacity + 1);
  storeInt("removed_coins_queue_count", -5);
  storeInt("removed_elements_count", 1 << 30);
  storeInt("dynamic_elements_count", GameData::elements_capacity + 1);
  GameRun next(defaultsPath());
  LogCapture log;
  loadGameState(*next.gd, services);
  EXPECT_EQ(next.gd->game_state(), kStatePaused);
  EXPECT_EQ(next.gd->removed_coins_size(), 0);
  EXPECT_EQ(next.gd->removed_coins_queue_size(), 0);
  EXPECT_EQ(next.gd->removed_elements_size(), 0);
  EXPECT_TRUE(log.contains("removing 0 elements"));
  EXPECT_TRUE(log.contains("adding 0 dynamic elements"));
  // The capacity here is 2000, so 2001 is refused with this line.
  EXPECT_TRUE(log.contains("[ERROR] Suspended game: removed_coins_count 2001 is outside 0..2000, read as 0."));

  // The same for the editor's element count.
  std::filesystem::remove(defaultsPath());
  storeInt("saved", 1);
  // 10 is read back as the editor menu; its element count above capacity also reads as 0.
  storeInt("game_state", 10);
  storeInt("propCountSaved", GameData::elements_capacity + 1);
  GameRun editor(defaultsPath());
  loadGameState(*editor.gd, services);
  EXPECT_EQ(editor.gd->game_state(), kStateEditorMenu);
  EXPECT_EQ(editor.gd->propCount(), 0);
}

// A saved pose no level can hold (finite, so it passes the record's own check) would abort
// the game in Box2D once set: the body stays where the level put it, with one error line.
TEST_F(SuspendedGameTest, APoseBeyondTheLevelIsNotRestored) {
  const struct {
    const char* key;
    float value;
  } cases[] = {{"boat.pos_x", 1.0e30f},          {"boat.angle", -3.0e38f}, {"frontWheelBody.pos_y", -1.0e30f},
               {"backWheelBody.angle", 1.0e20f}, {"de0.pos_x", 2.0e7f},    {"de0.angle", 1.0e30f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::filesystem::remove(defaultsPath());
    std::int32_t looseUid = 0;
    {
      GameRun run(defaultsPath());
      startRace(run);
      const auto crate = run.firstOfKind(kCrateKind, 1);
      ASSERT_TRUE(crate && crate->bBody);
      looseUid = crate->uid;
      // The crate is moved and turned before the save, so a restored pose would differ from the
      // one the level gives it.
      crate->bBody->SetTransform(crate->bBody->GetPosition() + b2Vec2(0.5f, 0.0f), 0.3f);
      EXPECT_TRUE(saveGameState(*run.gd, services));
    }
    storeFloat(c.key, c.value);
    GameRun next(defaultsPath());
    LogCapture log;
    loadGameState(*next.gd, services);
    GameData& g = *next.gd;
    EXPECT_EQ(g.game_state(), kStatePaused);
    std::int32_t errors = 0;
    // Counts log lines that begin with the error prefix; each case needs at least one.
    for (const std::string& line : log.lines) errors += line.rfind("[ERROR] Suspended game: ", 0) == 0 ? 1 : 0;
    EXPECT_GE(errors, 1);
    // Every body in the world must pass the pose check, not just the one that was altered.
    for (b2Body* body = next.world.GetBodyList(); body; body = body->GetNext()) {
      EXPECT_TRUE(isSaneBodyPose(body->GetPosition(), body->GetAngle()));
    }
    const auto moving = getElementById(g, looseUid);
    ASSERT_TRUE(moving && moving->bBody);
    if (std::string(c.key).rfind("de0", 0) == 0) {
      // Where the level put it: its placed position, unturned.
      EXPECT_NEAR(moving->bBody->GetPosition().x, 0.01f * moving->translation.y, 1e-5f);
      EXPECT_EQ(angleOf(moving->bBody), 0.0f);
    }
    if (std::string(c.key).rfind("boat", 0) == 0) {
      // The bike starts at the level's start instead.
      EXPECT_NEAR(-g.mainBody()->GetPosition().y, g.level_start().x, 0.5f);
    }
  }
}

TEST_F(SuspendedGameTest, ARagdollPartBeyondTheLevelGivesTheRiderTheBikesPose) {
  {
    GameRun run(defaultsPath());
    startRace(run);
    GameData& g = *run.gd;
    createDriver(g, false);
    g.setIsCrashed(true);
    g.setDriverCreated(true);
    EXPECT_TRUE(saveGameState(g, services));
  }
  // One limb is stored far away while the other parts keep their saved poses.
  storeFloat("ragdollArmR2.pos_y", 1.0e30f);
  GameRun next(defaultsPath());
  LogCapture log;
  loadGameState(*next.gd, services);
  GameData& g = *next.gd;
  EXPECT_TRUE(g.isCrashed());
  ASSERT_NE(g.ragdollArmR2(), nullptr);
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
    return l.rfind("[ERROR] Suspended game: ragdoll limb pose (", 0) == 0;
  }));
  for (b2Body* body = next.world.GetBodyList(); body; body = body->GetNext()) {
    EXPECT_TRUE(isSaneBodyPose(body->GetPosition(), body->GetAngle()));
  }
  // Built about the bike, not about the stored far point.
  EXPECT_LT((g.ragdollArmR2()->GetPosition() - g.mainBody()->GetPosition()).Length(), 3.0f);
}

TEST_F(SuspendedGameTest, AnEditorElementBeyondTheLevelIsDropped) {
  {
    GameRun run(defaultsPath());
    GameData& g = *run.gd;
    for (int i = 0; i < 4; ++i) addElement(g, makeElement(kCrateKind, 100.0f * i, 50.0f));
    g.setGame_state(kStateEditorMenu);
    EXPECT_TRUE(saveGameState(g, services));
  }
  // Element 2 is moved far off; the other three load.
  storeFloat("es2.translation_x", -1.0e30f);
  GameRun next(defaultsPath());
  LogCapture log;
  loadGameState(*next.gd, services);
  EXPECT_EQ(next.gd->game_state(), kStateEditorMenu);
  ASSERT_EQ(next.gd->propCount(), 3);
  // The element placed at x 300, formerly es3, now sits at index 2.
  EXPECT_EQ(getElement(*next.gd, 2)->translation.x, 300.0f);
  EXPECT_TRUE(
      log.contains("[ERROR] Suspended game: editor element 2 at (-1e+30, 50), angle 0, is beyond the level; dropped."));
}

}  // namespace
