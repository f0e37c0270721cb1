// Loading a level into the world: the boundary, the built-in check, theme and gravity, the
// ghost, the race state and sounds, the resources a level holds, and a bike that stands.
#include "game/state/GameStates.h"
#include "game/world/LevelLoader.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <memory>

#include "game/world/Animations.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelHashText.h"
#include "game/world/LevelHashes.h"
#include "game/world/Motorbike.h"
#include "game/world/PhysicsDebugDraw.h"
#include "game/world/Player.h"
#include "game/world/ReplayFile.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "tests/game/world/GeneratedLevel.h"
#include "tests/game/world/RaceTestSupport.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

class RecordingResources : public WorldResources {
 public:
  // Refuses a theme outside 0..5 as the game's resources do.
  bool loadThemeResources(int theme, int character) override {
    calls.push_back("theme " + std::to_string(theme) + " " + std::to_string(character));
    return theme >= 0 && theme <= 5;
  }
  void loadTutorialAtlas() override { calls.push_back("tutorial-load"); }
  void unloadTutorialAtlas() override { calls.push_back("tutorial-unload"); }
  std::vector<std::string> calls;
};

class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->setMyWorld(&world);
    services.resources().setDataPath(folders.root + "/data/");
    gd->setActual_luid(500);  // a user level unless a test says otherwise
    gd->setMenu_levels_tab(5);
  }
  void TearDown() override { gd->setMyWorld(nullptr); }

  std::string write(const GeneratedLevel& level, const std::string& name = "level.dat") {
    const std::string path = folders.root + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(writeGeneratedLevel(path, level));
    return path;
  }

  void step(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      updateWheelSprings(*gd);
      world.Step(1.0f / 30.0f, 15, 15);
      world.ClearForces();
    }
  }

  TempFolders folders;
  std::unique_ptr<GameData> gd = newStore();
  b2World world{b2Vec2(0.0f, 0.0f)};
  RecordingSound sound;
  RecordingResources resources;
  gDebug debugDraw{100.0f};
  WorldServices services{.soundSink = &sound, .worldResources = &resources, .physicsDebugDraw = &debugDraw};
};

float angleOfBody(const b2Body* body) { return std::atan2(body->GetTransform().q.s, body->GetTransform().q.c); }

TEST_F(LevelLoaderTest, BikeRestsOnFlatGroundAfterNinetyTicks) {
  LogCapture log;
  ASSERT_EQ(loadLevel(*gd, services, write({}), true, true), kLevelLoaded);
  EXPECT_TRUE(log.contains("[INFO] loadLevel::: finished."));
  EXPECT_EQ(world.GetGravity(), b2Vec2(-9.81f, 0.0f));
  ASSERT_NE(gd->mainBody(), nullptr);
  step(90);
  // The ground's top face is physics x = 0, with the polygon skin above it.
  const struct {
    const b2Body* wheel;
    const char* name;
  } wheels[] = {{gd->frontWheelBody(), "front"}, {gd->backWheelBody(), "back"}};
  for (const auto& w : wheels) {
    ASSERT_NE(w.wheel, nullptr);
    const float radius = w.wheel->GetFixtureList()->GetShape()->m_radius;
    // Box2D settles a resting contact at up to one linear slop of overlap.
    EXPECT_NEAR(w.wheel->GetPosition().x, radius + physics::kPolygonRadius, b2_linearSlop + 1e-4f) << w.name;
  }
  EXPECT_LT(std::fabs(angleOfBody(gd->mainBody())), 0.1f);  // upright still
  EXPECT_TRUE(std::isfinite(gd->mainBody()->GetPosition().y));
}

TEST_F(LevelLoaderTest, BoundaryBodyHasGroundAndTwoWallsOfCodeOne) {
  ASSERT_EQ(loadLevel(*gd, services, write({}), true, true), kLevelLoaded);
  const b2Body* edge = gd->edgeBody();
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->GetType(), b2_staticBody);
  EXPECT_TRUE(physics::isBodyKind(edge, physics::BodyKind::Edge));
  std::vector<b2AABB> boxes;
  for (const b2Fixture* f = edge->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_EQ(physics::fixtureCode(f), physics::kFixtureEdge);
    EXPECT_FLOAT_EQ(f->GetFriction(), 7.0f);
    EXPECT_EQ(f->GetRestitution(), 0.0f);
    EXPECT_FALSE(f->IsSensor());
    EXPECT_EQ(f->GetFilterData().categoryBits, 1);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, edge->GetTransform(), 0);
    boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 3u);
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  auto has = [&](float x0, float y0, float x1, float y1) {
    for (const b2AABB& b : boxes)
      if (near(b.lowerBound.x, x0) && near(b.lowerBound.y, y0) && near(b.upperBound.x, x1) && near(b.upperBound.y, y1))
        return true;
    return false;
  };
  EXPECT_TRUE(has(-2.0036f, -3000.0036f, 0.0036f, 1000.0036f));   // ground
  EXPECT_TRUE(has(-51.0036f, 2396.9964f, 49.0036f, 2403.0036f));  // wall at level x = -2400 m
  EXPECT_TRUE(has(-51.0036f, -2403.0036f, 49.0036f, -2396.9964f));
}

TEST_F(LevelLoaderTest, RaceStartsInItsCountdown) {
  gd->setGame_state(kStateLevelSelect);
  gd->setTotal_games_played(6);
  gd->setControls_enabled(true);
  gd->setIsCrashed(true);
  gd->setGame_frame_count(321);
  gd->setRace_coins_count(4);
  gd->setSave_ghost_replay(true);
  gd->setLe_selected_element(3);
  ASSERT_EQ(loadLevel(*gd, services, write({}), true, true), kLevelLoaded);
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_TRUE(gd->race_starting());
  EXPECT_TRUE(gd->race_countdown());
  EXPECT_FALSE(gd->race_finished());
  EXPECT_FALSE(gd->controls_enabled());
  EXPECT_FALSE(gd->isCrashed());
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_EQ(gd->race_coins_count(), 0);
  EXPECT_FALSE(gd->save_ghost_replay());
  EXPECT_EQ(gd->le_selected_element(), -1);
  EXPECT_EQ(gd->total_games_played(), 7);
  EXPECT_TRUE(gd->getActualLevelInfo().played);
  ASSERT_NE(gd->animator(), nullptr);
  EXPECT_EQ(gd->game_state_start(), gd->animator()->getFrame());
  EXPECT_EQ(sound.count("engine-start"), 1);
}

TEST_F(LevelLoaderTest, EachLevelTabPlaysItsSoundAtTheLoadVolume) {
  const std::string path = write({});
  gd->setSfx_volume(0.74f);
  const struct {
    std::int32_t tab;
    int id;  // -1: none
  } cases[] = {{0, 65}, {1, 64}, {2, 63}, {3, 62}, {4, -1}, {-1, -1}};
  for (const auto& c : cases) {
    sound.calls.clear();
    gd->setMenu_levels_tab(c.tab);
    ASSERT_EQ(loadLevel(*gd, services, path, true, true), kLevelLoaded);
    char expected[48];
    std::snprintf(expected, sizeof expected, "sfx %d %g 0", c.id, 0.74f / 1.85f);
    EXPECT_EQ(sound.count("sfx "), c.id < 0 ? 0 : 1) << c.tab;
    if (c.id >= 0) {
      EXPECT_EQ(sound.calls.front(), expected) << c.tab;
    }
  }
}

TEST_F(LevelLoaderTest, HeavyLevelsTakeThemeTwoAndTheMoonKeepsItsGravity) {
  auto t = makeElement(70);  // a kind without a body, so the big level loads fast
  le_object entry = paletteEntry(70);
  entry.element = t;
  gd->le_objects_append(entry);
  const struct {
    std::int32_t theme;
    int elements;
    std::int32_t expectedTheme;
    float gravity;
  } cases[] = {{0, 999, 0, -9.81f}, {0, 1000, 2, -9.81f}, {3, 1000, 2, -9.81f}, {5, 1000, 5, -3.0f}, {5, 3, 5, -3.0f}};
  for (const auto& c : cases) {
    GeneratedLevel level;
    level.theme = c.theme;
    // The start marker has no template here, so it is not stored; the reader adds a finish
    // marker: the store holds the props and that one.
    for (int i = 0; i < c.elements; ++i) level.elements.push_back({70, 50.0f * i, 100.0f});
    resources.calls.clear();
    ASSERT_EQ(loadLevel(*gd, services, write(level), true, true), kLevelLoaded);
    ASSERT_EQ(gd->propCount(), c.elements + 1);
    EXPECT_EQ(gd->level_theme(), c.expectedTheme) << c.theme << " " << c.elements;
    EXPECT_EQ(world.GetGravity(), b2Vec2(c.gravity, 0.0f)) << c.theme;
    EXPECT_EQ(resources.calls.front(), "theme " + std::to_string(c.expectedTheme) + " 0");
  }
}

// A level file may name a theme there is none of: the level is shown in the first theme and
// keeps it, rather than in whatever the last level left loaded.
TEST_F(LevelLoaderTest, AThemeTheResourcesRefuseGivesWayToTheFirst) {
  GeneratedLevel level;
  level.theme = 9;
  resources.calls.clear();
  LogCapture log;
  ASSERT_EQ(loadLevel(*gd, services, write(level), true, true), kLevelLoaded);
  EXPECT_EQ(gd->level_theme(), 0);
  ASSERT_GE(resources.calls.size(), 2u);
  EXPECT_EQ(resources.calls[0], "theme 9 0");
  EXPECT_EQ(resources.calls[1], "theme 0 0");
  EXPECT_TRUE(log.contains("[ERROR] Level theme 9 cannot be shown: the level takes theme 0."));
  EXPECT_EQ(world.GetGravity(), b2Vec2(-9.81f, 0.0f));
}

TEST_F(LevelLoaderTest, BuiltInLevelsAreCheckedOnlyInTheGamesOwnFolder) {
  // A file in the game's own folder under a built-in level's name whose bytes are not the
  // shipped level's reads as altered.
  const std::string own = write({}, "data/Levels/easy_01.dat");
  ASSERT_NE(builtInLevelHash(1), getLevelFileHash(own));
  gd->setActual_luid(1);
  gd->setGame_state(kStateLevelSelect);
  const std::int32_t played = gd->total_games_played();
  LogCapture log;
  EXPECT_EQ(loadLevel(*gd, services, own, true, true), kLevelBuiltInAltered);
  EXPECT_EQ(gd->game_state(), kStateLevelSelect);
  EXPECT_EQ(gd->total_games_played(), played);
  EXPECT_EQ(world.GetBodyCount(), 1);  // only the boundary
  EXPECT_EQ(gd->edgeBody(), world.GetBodyList());
  EXPECT_EQ(gd->mainBody(), nullptr);

  // A downloaded level carrying the same luid, and a luid no built-in level has, load.
  EXPECT_EQ(loadLevel(*gd, services, write({}, "Documents/downloaded.dat"), true, true), kLevelLoaded);
  gd->setActual_luid(60);
  EXPECT_EQ(loadLevel(*gd, services, own, true, true), kLevelLoaded);
  // An unreadable file answers the reader's code.
  gd->setActual_luid(500);
  EXPECT_EQ(loadLevel(*gd, services, folders.root + "/none.dat", true, true), -1);
}

TEST_F(LevelLoaderTest, GhostComesFromTheLevelsReplayOrIsEmpty) {
  const std::string path = write({});
  // A previous level's ghost must not stay.
  gd->replay_ghost_position_append(replay_position_frame{});
  gd->replay_sfx_append({1, 1, 1.0f, false});
  ASSERT_EQ(loadLevel(*gd, services, path, true, true), kLevelLoaded);
  EXPECT_EQ(gd->ghost_replay_time(), kNoTime);
  EXPECT_EQ(gd->replay_ghost_position_size(), 0);
  EXPECT_EQ(gd->replay_sfx_size(), 0);

  // Record a run of this level and save it: the next load rides against it.
  for (int t = 0; t < 3; ++t) {
    replay_position_frame f;
    f.frame_time = t;
    gd->replay_position_append(f);
  }
  gd->setRace_finished_time(41.5f);
  ASSERT_TRUE(saveReplay(*gd, services.resources(), 500));
  ASSERT_EQ(loadLevel(*gd, services, path, true, true), kLevelLoaded);
  EXPECT_EQ(gd->replay_ghost_position_size(), 3);
  EXPECT_EQ(gd->ghost_replay_time(), 41);
  EXPECT_EQ(gd->replay_position_size(), 0);  // the new run starts empty
}

TEST_F(LevelLoaderTest, TutorialAtlasLivesOnlyWhileATutorialLevelIsRidden) {
  const std::string path = write({});
  gd->setPlayer_character(2);
  const struct {
    std::int32_t luid;
    const char* call;
  } cases[] = {{29, "tutorial-load"}, {40, "tutorial-unload"}, {2, "tutorial-load"}, {500, "tutorial-unload"}};
  for (const auto& c : cases) {
    resources.calls.clear();
    gd->setActual_luid(c.luid);
    ASSERT_EQ(loadLevel(*gd, services, path, true, true), kLevelLoaded) << c.luid;
    EXPECT_EQ(resources.calls, (std::vector<std::string>{"theme 0 2", c.call})) << c.luid;
  }
}

TEST_F(LevelLoaderTest, OneDebugDrawAndOneSnapshotAcrossLoads) {
  gd->le_objects_append(boxPaletteEntry(40));
  GeneratedLevel five;
  for (int i = 0; i < 5; ++i) five.elements.push_back({40, 300.0f * (i + 1), 200.0f});
  ASSERT_EQ(loadLevel(*gd, services, write(five, "five.dat"), true, true), kLevelLoaded);
  b2Draw* draw = gd->bDebug();
  ASSERT_EQ(draw, &debugDraw);
  EXPECT_EQ(draw->GetFlags(), 11u);
  ASSERT_EQ(gd->elements_saved_size(), gd->propCount());
  std::weak_ptr<myElement> oldSnapshot = *gd->elements_saved_at(gd->elements_saved_size() - 1);

  GeneratedLevel one;
  one.elements.push_back({40, 300.0f, 200.0f});
  ASSERT_EQ(loadLevel(*gd, services, write(one, "one.dat"), true, true), kLevelLoaded);
  EXPECT_EQ(gd->bDebug(), draw);
  EXPECT_EQ(gd->elements_saved_size(), gd->propCount());
  EXPECT_TRUE(oldSnapshot.expired());
  // Every body now in the world is this level's: boundary, one prop, the bike.
  int props = 0;
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) props += physics::propUid(b) ? 1 : 0;
  EXPECT_EQ(props, 1);
}

TEST_F(LevelLoaderTest, StartPoseAndAnExistingPlayer) {
  GeneratedLevel turned;
  turned.start_x = 3.0f;
  turned.start_y = 2.0f;
  turned.start_angle = 270.0f;
  ASSERT_EQ(loadLevel(*gd, services, write(turned), true, true), kLevelLoaded);
  ASSERT_NE(gd->player(), nullptr);
  EXPECT_FLOAT_EQ(gd->player()->pos_x, 2.0f);
  EXPECT_FLOAT_EQ(gd->player()->pos_y, -3.0f);
  EXPECT_EQ(gd->player()->prev_pos_x, 2.0f);
  EXPECT_EQ(gd->actual_cam_pos(), (GamePoint{3.0f, 2.0f}));
  EXPECT_NEAR(angleOfBody(gd->mainBody()), -1.5707963f, 1e-5f);  // 270 degrees is -90
  EXPECT_NEAR(gd->player()->angle, 1.5707963f, 1e-5f);           // the player keeps its negation

  // Without init_pos the player stays where it is and the bike is built there.
  gd->player()->pos_x = 5.0f;
  gd->player()->pos_y = -1.0f;
  gd->player()->angle = 0.0f;
  ASSERT_EQ(loadLevel(*gd, services, write({}), false, true), kLevelLoaded);
  EXPECT_FLOAT_EQ(gd->mainBody()->GetPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(gd->mainBody()->GetPosition().y, -1.0f);

  // And with no player at all one is made at the start.
  gd->setPlayer(nullptr);
  ASSERT_EQ(loadLevel(*gd, services, write({}), false, true), kLevelLoaded);
  ASSERT_NE(gd->player(), nullptr);
  EXPECT_FLOAT_EQ(gd->player()->pos_x, 0.7f);
}

}  // namespace
