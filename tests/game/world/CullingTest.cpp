#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

class Culling : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->setScreen_max_x(1024);  // 4:3, so k = 1.1
    gd->setScreen_max_y(768);
  }
  b2Body* body(float x, float y) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    return world.CreateBody(&def);
  }
  // An element at level (x, y) metres; the store keeps level units.
  std::shared_ptr<myElement> placed(float x, float y, float radius_m = 0.0f) {
    auto e = makeElement(1, 100.0f * x, 100.0f * y, 100.0f * radius_m);
    addElement(*gd, e);
    return e;
  }
  b2World world{b2Vec2(-9.81f, 0.0f)};
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(Culling, WhileRidingABodilessElementIsComparedInThePhysicsFrame) {
  gd->setGame_state(kStateRiding);
  gd->setMainBody(body(0, 0));
  gd->setDriver_pos({0.0f, 0.0f});  // physics frame
  // Level +x is physics -y: the window reaches 22 x 1.1 m ahead and 4 x 1.1 m behind;
  // level up is physics +x: 4 x 1.1 m above, 18 x 1.1 m below.
  const struct {
    float x, y, r;
    bool visible;
  } cases[] = {
      {20.0f, 0.0f, 0.0f, true},  {25.0f, 0.0f, 0.0f, false}, {-4.0f, 0.0f, 0.0f, true},
      {-5.0f, 0.0f, 0.0f, false}, {-5.0f, 0.0f, 1.0f, true},  {0.0f, 4.3f, 0.0f, true},
      {0.0f, 4.5f, 0.0f, false},  {0.0f, -19.0f, 0.0f, true}, {0.0f, -20.0f, 0.0f, false},
  };
  for (const auto& c : cases) placed(c.x, c.y, c.r);
  updateVisibleElements(*gd);
  for (std::int32_t i = 0; i < gd->propCount(); ++i) {
    EXPECT_EQ(getElement(*gd, i)->visible, cases[i].visible) << "level (" << cases[i].x << ", " << cases[i].y << ")";
  }
}

TEST_F(Culling, ElementsWithABodyAreTakenWhereTheirBodyIs) {
  gd->setGame_state(kStateRiding);
  gd->setMainBody(body(0, 0));
  auto moved = placed(0, 0);  // placed at the focus, but its body has fallen far away
  moved->bBody = body(-50.0f, 0.0f);
  auto moving = placed(0, 0);
  moving->dynamic = true;
  moving->bBody = body(0.0f, 1.0f);
  updateVisibleElements(*gd);
  EXPECT_FALSE(moved->visible);
  EXPECT_TRUE(moving->visible);
}

TEST_F(Culling, AMovingElementWithoutABodyIsSkippedWhileRiding) {
  auto unbuilt = placed(0, 0);
  unbuilt->dynamic = true;
  unbuilt->visible = true;
  for (GameState state : {kStateRiding, kStatePaused}) {
    gd->setGame_state(state);
    updateVisibleElements(*gd);  // no bike either: must not reach for the missing body
    EXPECT_FALSE(unbuilt->visible) << state;
    gd->setMainBody(body(0, 0));
  }
  // Outside riding it is placed by its translation.
  gd->setGame_state(kStateEditor);
  updateVisibleElements(*gd);
  EXPECT_TRUE(unbuilt->visible);
}

TEST_F(Culling, WithoutABikeTheEditorCameraIsTheFocusInTheLevelFrame) {
  gd->setGame_state(kStateLevelSelect);
  gd->setLe_cam_pos({100.0f, 5.0f});   // level metres
  auto near_x = placed(110.0f, 5.0f);  // 10 < 10 x 1.1
  auto far_x = placed(112.0f, 5.0f);
  auto near_y = placed(100.0f, 22.0f);  // 17 < 16 x 1.1
  auto far_y = placed(100.0f, 23.0f);
  updateVisibleElements(*gd);
  EXPECT_TRUE(near_x->visible);
  EXPECT_FALSE(far_x->visible);
  EXPECT_TRUE(near_y->visible);
  EXPECT_FALSE(far_y->visible);

  // The editor screens widen the window with the far camera: 25 x 1.1 across.
  gd->setGame_state(kStateEditor);
  gd->setLe_cam_type(2);
  auto wide = placed(127.0f, 5.0f);
  updateVisibleElements(*gd);
  EXPECT_TRUE(wide->visible);
  EXPECT_TRUE(far_x->visible);
  gd->setLe_cam_type(0);
  updateVisibleElements(*gd);
  EXPECT_FALSE(wide->visible);
}

TEST_F(Culling, AReplayFollowsTheGhostAndACrashTheRagdoll) {
  gd->setMainBody(body(0, 0));
  auto ahead = placed(60.0f, 0.0f);
  replay_position_frame a;
  a.frame_time = 0;
  a.bike_body_pos = {50.0f, 0.0f};  // level frame
  replay_position_frame b = a;
  b.frame_time = 10;
  gd->replay_ghost_position_append(a);
  gd->replay_ghost_position_append(b);
  gd->setGame_state(kStateReplay);
  updateVisibleElements(*gd);
  EXPECT_TRUE(ahead->visible);

  gd->setGame_state(kStateRiding);
  gd->setIsCrashed(true);
  gd->setDriverCreated(true);
  updateVisibleElements(*gd);  // a crash without ragdoll bodies: the rider's place
  EXPECT_FALSE(ahead->visible);
  gd->setRagdollBody(body(0.0f, -55.0f));  // level x 55
  updateVisibleElements(*gd);
  EXPECT_TRUE(ahead->visible);
}

TEST_F(Culling, RemovedElementsAreLeftAsTheyWere) {
  gd->setGame_state(kStateRiding);
  auto gone = placed(0, 0);
  gone->visible = false;
  gone->removed = true;
  updateVisibleElements(*gd);
  EXPECT_FALSE(gone->visible);
}

TEST_F(Culling, NoScreenHeightYetStillCulls) {
  gd->setScreen_max_y(0);
  auto e = placed(0, 0);
  updateVisibleElements(*gd);
  EXPECT_TRUE(e->visible);
}

class ShadowRecorder : public ElementShadowLink {
 public:
  bool stencilShadows() const override { return true; }
  void elementAdded() override {}
  void elementRemoved(std::int32_t, std::int32_t) override {}
  void setShadowVisible(std::int32_t index, std::int32_t count, bool visible) override {
    seen.push_back(std::to_string(index) + "/" + std::to_string(count) + (visible ? " yes" : " no"));
  }
  std::vector<std::string> seen;
};

TEST_F(Culling, ShadowCastersReachFurtherBelowThanTheView) {
  gd->setGame_state(kStateRiding);
  gd->setMainBody(body(0, 0));
  placed(0.0f, 10.0f);   // above the view (4 x 1.1) but within 16 for shadows
  placed(0.0f, -25.0f);  // below the view (18 x 1.1), outside 20 for shadows
  placed(0.0f, -19.0f);  // in both
  ShadowRecorder shadows;
  updateVisibleElements(*gd, &shadows);
  EXPECT_FALSE(getElement(*gd, 0)->visible);
  EXPECT_FALSE(getElement(*gd, 1)->visible);
  EXPECT_TRUE(getElement(*gd, 2)->visible);
  EXPECT_EQ(shadows.seen, (std::vector<std::string>{"0/3 yes", "1/3 no", "2/3 yes"}));
}

}  // namespace
