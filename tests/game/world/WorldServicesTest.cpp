// A world context answers stand-ins of its own for what its caller left empty, and a test
// ride's world gets the debug drawer its context carries.
#include "game/world/WorldServices.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>

#include "game/state/GameData.h"
#include "game/world/PhysicsDebugDraw.h"

namespace {

TEST(WorldServices, StandInsBelongToOneContextAndItsCopies) {
  const WorldServices first;
  const WorldServices copy = first;
  const WorldServices other;
  // What one context leaves in its stand-in resources its copies see, and no other context.
  first.resources().setDataPath("/somewhere/else/");
  EXPECT_EQ(copy.resources().dataPath(), "/somewhere/else/");
  EXPECT_NE(other.resources().dataPath(), "/somewhere/else/");
  EXPECT_EQ(&first.sound(), &copy.sound());
  EXPECT_NE(&first.sound(), &other.sound());
  EXPECT_EQ(first.sound().playSfx(3, 1.0f, false), 0);
}

TEST(WorldServices, GivenServicesAreAnsweredInsteadOfTheStandIns) {
  SoundSink sound;
  WorldResources resources;
  const WorldServices world{&sound, &resources};
  EXPECT_EQ(&world.sound(), &sound);
  EXPECT_EQ(&world.resources(), &resources);
}

TEST(WorldServices, ATestRideWorldGetsTheDebugDrawerOfItsContext) {
  auto gd = std::make_unique<GameData>();
  b2World world(b2Vec2(0.0f, 0.0f));
  gd->setMyWorld(&world);
  gDebug draw(100.0f);
  WorldServices withDrawer;
  withDrawer.physicsDebugDraw = &draw;
  const struct {
    const char* what;
    const WorldServices& services;
    b2Draw* expected;
  } cases[] = {{"the context's drawer", withDrawer, &draw}, {"a context without one", WorldServices{}, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    attachTestRideDebugDraw(*gd, c.services, kDebugDrawShapes | kDebugDrawJoints);
    EXPECT_EQ(gd->bDebug(), c.expected);
  }
  EXPECT_EQ(draw.GetFlags(), kDebugDrawShapes | kDebugDrawJoints);
  gd->setMyWorld(nullptr);
}

}  // namespace
