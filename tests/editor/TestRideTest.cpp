// The test ride of an edited level: what it builds at the start and the way back to the
// editor through the editor's store.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/EditLevel.h"
#include "editor/LevelSave.h"
#include "editor/LevelTest.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/Checkpoints.h"
#include "game/world/Player.h"
#include "game/world/physics/BodyTag.h"
#include "game/world/physics/FixtureCode.h"
#include "platform/PlistFile.h"
#include "sharing/EditorStore.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

class TestRideTest : public ::testing::Test {
 protected:
  TestRideTest() : world(b2Vec2(-9.81f, 0.0f)) {
    gd->setMyWorld(&world);
    // A new level from the level list, zoomed out one step, with a few things placed.
    EXPECT_EQ(editor::editLevel(*gd, own.services, 0), 0);
    gd->setLe_cam_type(2);
    place(*gd, 15, 400.0f, 150.0f);
    place(*gd, 15, 500.0f, 150.0f)->removed = true;
    place(*gd, 56, 600.0f, 150.0f);
    place(*gd, 58, 900.0f, 100.0f);
    place(*gd, 11, 700.0f, 100.0f, 15.0f);
    place(*gd, 41, 800.0f, 20.0f);
  }
  ~TestRideTest() override {
    world.SetDebugDraw(nullptr);
    gd->setMyWorld(nullptr);
  }

  std::int32_t bodiesOf(physics::BodyKind kind) const {
    std::int32_t n = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) n += physics::isBodyKind(b, kind) ? 1 : 0;
    return n;
  }

  TempFolders folders;
  OwnWorldServices own;
  b2World world;
  std::unique_ptr<GameData> gd = editorStore();
  LogCapture log;
};

TEST_F(TestRideTest, TheRideStartsAtTheGateWithEveryBodyBuilt) {
  gd->setLevel_start({2.0f, 1.5f});
  gd->setLevel_start_angle(270.0f);
  gd->setLe_testing_level(false);
  // Bodies of an earlier ride.
  b2BodyDef stray;
  world.CreateBody(&stray);

  editor::startLevelTest(*gd, own.services);

  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_TRUE(gd->race_starting());
  EXPECT_TRUE(gd->race_countdown());
  EXPECT_FALSE(gd->controls_enabled());
  EXPECT_TRUE(gd->le_can_edit());
  EXPECT_FALSE(gd->le_testing_level());
  EXPECT_EQ(gd->le_prev_cam(), 2);
  EXPECT_EQ(gd->le_cam_type(), 0);
  EXPECT_TRUE(log.contains("move down false 1"));

  // 270 degrees starts the bike tipped a quarter turn back; the physics frame is the level
  // frame turned.
  const std::shared_ptr<Player> player = gd->player();
  ASSERT_TRUE(player);
  EXPECT_FLOAT_EQ(player->angle, -3.14159265f / 2.0f);
  EXPECT_EQ(player->pos_x, 1.5f);
  EXPECT_EQ(player->pos_y, -2.0f);
  ASSERT_NE(gd->mainBody(), nullptr);
  EXPECT_NEAR(gd->mainBody()->GetPosition().x, 1.5f, 1e-6f);

  // The ground with its three boxes, the bike, one body per prop, nothing left over.
  ASSERT_NE(gd->edgeBody(), nullptr);
  EXPECT_TRUE(physics::isBodyKind(gd->edgeBody(), physics::BodyKind::Edge));
  std::int32_t boxes = 0;
  for (const b2Fixture* f = gd->edgeBody()->GetFixtureList(); f; f = f->GetNext()) {
    ++boxes;
    EXPECT_EQ(physics::fixtureCode(f), physics::kFixtureEdge);
    EXPECT_EQ(f->GetFriction(), 7.0f);
  }
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(bodiesOf(physics::BodyKind::None), 0);
  EXPECT_EQ(bodiesOf(physics::BodyKind::Edge), 1);

  // Coins and pumpkins in play are counted; the gates are the checkpoints, in element order.
  EXPECT_EQ(gd->race_all_coins_count(), 1);
  EXPECT_EQ(gd->race_all_pumpkins_count(), 1);
  ASSERT_EQ(gd->checkpoint_count(), 2);
  EXPECT_EQ(getCheckpoint(*gd, 0).type, 58);
  EXPECT_EQ(getCheckpoint(*gd, 1).angle, 15.0f);

  // Saved first, and kept aside for the way back.
  platform::PlistValue level;
  ASSERT_EQ(platform::readPlistFile(folders.root + "/Documents/level_save_0.dat", level),
            platform::PlistReadStatus::Ok);
  EXPECT_EQ(level.objectForKey("elements_count").intValue(), 8);
  EXPECT_EQ(level.objectForKey("level_start_angle").floatValue(), 270.0f);
  EXPECT_EQ(gd->propCountSaved, 8);
}

TEST_F(TestRideTest, TheStoreTakesTheRideBackToTheEditorAsItWas) {
  sharing::EditorStore store;
  GameTick tick{};
  tick.services.world = own.services;
  // Not riding: there is nothing to go back from.
  store.returnToEditor(*gd, tick);
  EXPECT_EQ(gd->game_state(), kStateEditor);
  EXPECT_TRUE(log.contains("[ERROR] returnToEditor: no test ride under way (game state 9)"));

  editor::startLevelTest(*gd, own.services);
  // The ride changes the level: a coin picked up, the bike crashed.
  markElementRemovedById(*gd, getElement(*gd, 2)->uid);
  gd->setIsCrashed(true);
  store.returnToEditor(*gd, tick);

  EXPECT_EQ(gd->game_state(), kStateEditor);
  EXPECT_EQ(gd->le_cam_type(), 2);
  EXPECT_FALSE(gd->isCrashed());
  EXPECT_EQ(gd->propCount(), 8);
  EXPECT_FALSE(getElement(*gd, 2)->removed);
  EXPECT_EQ(gd->mainBody(), nullptr);
  EXPECT_EQ(world.GetBodyCount(), 0);

  // And a second ride starts clean.
  editor::startLevelTest(*gd, own.services);
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_EQ(gd->race_all_coins_count(), 1);
  EXPECT_FALSE(gd->isCrashed());
}

}  // namespace
