// What the prop, bike, rider and particle drawing queues, read back from the render
// queue's buckets over the recording fake GL: matrices, modes, alphas and counts.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/RidingPhases.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/EditorHandles.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "game/world/Player.h"
#include "game/world/Ragdoll.h"
#include "game/world/Replay.h"
#include "game/world/myElement.h"
#include "render/ElementPose.h"
#include "render/MaterialFlags.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "render/RiderPose.h"
#include "render/SceneDrawing.h"
#include "sound/SoundSink.h"
#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/base/Log.h"
#include "xt/gl/EffectFile.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

struct Queued {
  int32_t slot;  // effect slot, -1 when unknown
  xt::Mat4 matrix;
  float alpha;
  float color[4];
  bool quad;
  xt::GeometryBase* mesh;
};

class SceneFake : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    forgetReportedMissing();
    rc = std::make_unique<ResourceContext>(files);
    RenderQueue& q = *rc->renderQueue;
    for (int32_t slot = 0; slot < EffectSlot::Count; ++slot) {
      const std::string text = "Effect E" + std::to_string(slot) + R"( { Technique GLES2 { Pass P { Source = "// )" +
                               std::to_string(slot) + R"(" } } })";
      q.state().effects[slot] = xt::parseEffectText(EffectSlot::fileName(slot), text.c_str());
    }
    ASSERT_EQ(q.createBatches(), 0);
    ASSERT_EQ(q.createNullTexture(), 0);
    gd->setMyWorld(world.get());
    gd->setAnimator(std::make_shared<Animations>());
    gd->setIanimator(std::make_shared<Animations>());
    gd->setGame_state(kStateRiding);
    pass.view.m[12] = 7.0f;  // a view that moves everything, so a missing view shows
    pass.view.m[13] = -3.0f;
    setGameLogSink([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    setGameLogSink(nullptr);
    rc.reset();
    FakeDevice::TearDown();
  }

  static std::unique_ptr<xt::StaticGeometryGLES2> triangle() { return oneTriangle(); }
  // Appends a node; frame k of its animation moves it k units up.
  static void node(PodMeshList& list, const std::string& name, int32_t frames = 1, bool mesh = true) {
    list.geometries.push_back(mesh ? triangle() : nullptr);
    list.names.push_back(name);
    list.textureNames.push_back("");
    std::vector<xt::Mat4> m(size_t(frames), xt::Mat4::identity);
    for (int32_t k = 0; k < frames; ++k) m[size_t(k)].m[13] = float(k);
    list.matrices.push_back(m);
  }
  void riderModel() {
    for (int32_t part = 0; part < kRiderPartCount; ++part) {
      node(rc->driverMeshes, kRiderPartNodes[part]);
      rc->driverPartIndex.push_back(part);
    }
  }
  void bikeModel() {
    const char* names[5] = {"bike_body", "bike_front_wheel", "bike_back_wheel", "bike_susp_front", "bike_susp_back"};
    for (int32_t kind = 0; kind < 5; ++kind) {
      node(rc->bikeMeshes, names[kind]);
      rc->bikePartIndex.push_back(kind);
    }
  }

  std::vector<Queued> queued() {
    std::vector<Queued> out;
    RenderQueueState& s = rc->renderQueue->state();
    for (const CommandBucket& bucket : s.buckets) {
      for (const DrawCommand& c : bucket.commands) {
        Queued q{-1,    c.modelMatrix, c.alpha, {c.color[0], c.color[1], c.color[2], c.color[3]}, c.batch != nullptr,
                 c.mesh};
        for (int32_t slot = 0; slot < EffectSlot::Count; ++slot)
          if (s.effects[slot].get() == c.effect) q.slot = slot;
        out.push_back(q);
      }
    }
    return out;
  }
  void clearQueue() {
    for (CommandBucket& b : rc->renderQueue->state().buckets) b.clear();
  }
  int logged(const std::string& text) const {
    int n = 0;
    for (const std::string& l : log) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> rc;
  std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  ScenePass pass;
  std::vector<std::string> log;
};

xt::Mat4 times(const xt::Mat4& a, const xt::Mat4& b) {
  xt::Mat4 out;
  xt::Mat4::multiply(out, a, b);
  return out;
}

void expectMatrix(const xt::Mat4& a, const xt::Mat4& b, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-3f) << what << " element " << i;
}

void seatRider(GameData& gd) {
  const b2Vec2 p = gd.mainBody()->GetPosition();
  gd.setDriver_pos({p.x + 0.35f, p.y + 0.2f});
  gd.setHead_pos({p.x + 0.6f, p.y});
  gd.setArmb({p.x + 0.55f, p.y + 0.1f});
  gd.setArmm({p.x + 0.45f, p.y - 0.2f});
  gd.setArme({p.x + 0.3f, p.y - 0.45f});
  gd.setLegb({p.x + 0.2f, p.y + 0.25f});
  gd.setLegm({p.x + 0.1f, p.y - 0.15f});
  gd.setLege({p.x - 0.2f, p.y - 0.3f});
  gd.setDriver_angle_arm_r_s1(0.4f);
  gd.setDriver_angle_arm_r_s2(0.9f);
  gd.setDriver_angle_leg_r_s1(1.2f);
  gd.setDriver_angle_leg_r_s2(-0.3f);
}

// Two ghost frames around the current game frame, with the bike somewhere else.
void ghostAt(GameData& gd, float x) {
  replay_position_frame f;
  f.bike_body_pos = {x, 1.0f};
  f.bike_fwheel_pos = {x + 0.5f, 1.0f};
  f.bike_bwheel_pos = {x - 0.5f, 1.0f};
  f.driver_body_pos = {x, 1.5f};
  f.frame_time = 0;
  gd.replay_ghost_position_append(f);
  f.frame_time = 100;
  gd.replay_ghost_position_append(f);
  gd.setGame_frame_count(10);
}

}  // namespace

TEST_F(SceneFake, RiderPartsDrawAtTheSharedPosesInEveryLook) {
  riderModel();
  createMotorbike(*gd, 1.0f, 2.0f, 0.3f);
  seatRider(*gd);
  pass.mode = RenderMode::Opaque;
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, false, false);
  auto live = queued();
  ASSERT_EQ(live.size(), 10u);
  for (int32_t part = 0; part < kRiderPartCount; ++part) {
    xt::Mat4 model;
    riderPartTransforms(*gd, model, part);
    expectMatrix(live[size_t(part)].matrix, times(pass.view, model), "live part " + std::to_string(part));
    expectMatrix(live[size_t(part)].matrix, riderPartDrawMatrix(*gd, pass, part), "draw matrix");
    EXPECT_FLOAT_EQ(model.m[14], kRiderPartDepth[part]);
    EXPECT_EQ(live[size_t(part)].slot, EffectSlot::Opaque);
    EXPECT_FLOAT_EQ(live[size_t(part)].alpha, 1.0f);
  }

  // After a crash the ragdoll: still the same function for drawing and shadows.
  createDriver(*gd, false);
  gd->setIsCrashed(true);
  gd->setDriverCreated(true);
  gd->ragdollLegL2()->SetTransform(b2Vec2(-4.0f, 5.0f), 2.0f);
  clearQueue();
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, false, false);
  live = queued();
  ASSERT_EQ(live.size(), 10u);
  for (int32_t part = 0; part < kRiderPartCount; ++part)
    expectMatrix(live[size_t(part)].matrix, riderPartDrawMatrix(*gd, pass, part), "ragdoll " + std::to_string(part));
  EXPECT_NEAR(live[9].matrix.m[12], -500.0f + 7.0f, 1e-3f);

  // The ghost: mode 7, alpha 80, 20 units behind, from the ghost frame.
  ghostAt(*gd, 30.0f);
  clearQueue();
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, true, false);
  auto ghost = queued();
  ASSERT_EQ(ghost.size(), 10u);
  EXPECT_EQ(ghost[0].slot, EffectSlot::AlphaTestAndBlendColorizeWriteDepth);
  EXPECT_NEAR(ghost[0].alpha, 80.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(ghost[0].matrix.m[14], -20.0f, 1e-4f);
  EXPECT_NEAR(ghost[4].matrix.m[14], -42.0f, 1e-4f);
  EXPECT_NEAR(ghost[0].matrix.m[12], 3000.0f + 7.0f, 1e-2f);  // recorded x is drawn x

  // The replay drives the same pose in the pass's own mode at full alpha.
  clearQueue();
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, true, true);
  auto replay = queued();
  ASSERT_EQ(replay.size(), 10u);
  EXPECT_EQ(replay[0].slot, EffectSlot::Opaque);
  EXPECT_FLOAT_EQ(replay[0].alpha, 1.0f);
  EXPECT_NEAR(replay[0].matrix.m[14], 0.0f, 1e-4f);
  gd->setGame_state(kStateReplay);
  for (int32_t part = 0; part < kRiderPartCount; ++part)
    expectMatrix(replay[size_t(part)].matrix, riderPartDrawMatrix(*gd, pass, part), "replay " + std::to_string(part));
}

TEST_F(SceneFake, TrailCopiesFadeBehindTheRiderAndTheBike) {
  riderModel();
  bikeModel();
  createMotorbike(*gd, 1.0f, 2.0f, 0.0f);
  seatRider(*gd);
  gd->setReplay_step(2);
  addReplayFrame(*gd, 0);
  addReplayFrame(*gd, 2);
  // Without the camera mode there is no trail at all.
  drawRiderParts(*rc, *gd, pass, 1, {255, 255, 255}, false, false);
  EXPECT_TRUE(queued().empty());
  gd->setCamera_mode(true);
  const float alphas[4] = {1.0f, 25.0f / 255, 15.0f / 255, 5.0f / 255};
  for (int32_t copy = 1; copy <= 3; ++copy) {
    clearQueue();
    drawRiderParts(*rc, *gd, pass, copy, {255, 255, 255}, false, false);
    auto q = queued();
    ASSERT_EQ(q.size(), 10u) << copy;
    EXPECT_EQ(q[0].slot, EffectSlot::AlphaTestAndBlendColorize);
    EXPECT_NEAR(q[0].alpha, alphas[copy], 1e-6f);
    EXPECT_NEAR(q[0].matrix.m[14], -float(copy), 1e-4f);
    EXPECT_NEAR(q[2].matrix.m[14], 22.0f - float(copy), 1e-4f);
  }
  clearQueue();
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  auto bike = queued();
  ASSERT_EQ(bike.size(), 4u * 5u);  // four copies of five parts; character 0 has no figure model here
  std::vector<float> seen;
  for (const Queued& q : bike) seen.push_back(std::round(q.alpha * 255.0f));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 255.0f), 5);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 25.0f), 5);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 15.0f), 5);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 5.0f), 5);
}

namespace {

// Where a queued matrix puts its model's origin, in drawing units before the view.
std::array<float, 2> drawnAt(const Queued& q) { return {q.matrix.m[12] - 7.0f, q.matrix.m[13] + 3.0f}; }

float apart(const std::array<float, 2>& a, const std::array<float, 2>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

}  // namespace

// The bike's and the rider's models are built about their own bodies: the editor must stand
// each part where a ride puts that body at the level start, or the wheels sit on the frame's
// middle and the rider's parts pile up on one spot.
TEST_F(SceneFake, TheEditorStandsTheBikeAndRiderAtTheStartAsARideStartsThem) {
  bikeModel();
  riderModel();
  node(rc->figureMeshes[1], "YoungPellino");
  gd->setPlayer_character(0);
  gd->setPlayer(std::make_shared<Player>());
  struct Start {
    GamePoint at;  // level frame, metres
    float degrees;
  };
  for (const Start& start : {Start{{2.5f, 1.2f}, 0.0f}, {{-4.0f, 3.5f}, 35.0f}, {{10.0f, 0.7f}, 200.0f}}) {
    const std::string where = "start angle " + std::to_string(start.degrees);
    gd->setLevel_start(start.at);
    gd->setLevel_start_angle(start.degrees);

    gd->setGame_state(kStateEditor);
    clearQueue();
    drawElements(*rc, *gd, pass, {255, 255, 255});
    const std::vector<Queued> editor = queued();
    ASSERT_EQ(editor.size(), 5u + 1u + 10u) << where;  // bike parts, the figure, the rider's parts

    // Assembled: each wheel half a metre and more from the frame's middle, the suspension on
    // its wheel; the rider's body, head, arm and leg parts each in a place of its own.
    const auto frame = drawnAt(editor[0]);
    EXPECT_GT(apart(drawnAt(editor[1]), frame), 55.0f) << where << ": front wheel";
    EXPECT_GT(apart(drawnAt(editor[2]), frame), 55.0f) << where << ": back wheel";
    EXPECT_GT(apart(drawnAt(editor[1]), drawnAt(editor[2])), 100.0f) << where << ": the wheels";
    EXPECT_LT(apart(drawnAt(editor[3]), drawnAt(editor[1])), 1e-3f) << where << ": front suspension";
    EXPECT_LT(apart(drawnAt(editor[4]), drawnAt(editor[2])), 1e-3f) << where << ": back suspension";
    for (int32_t a : {0, 1, 2, 3, 6, 7}) {
      for (int32_t b : {0, 1, 2, 3, 6, 7}) {
        if (a >= b) continue;
        EXPECT_GT(apart(drawnAt(editor[size_t(6 + a)]), drawnAt(editor[size_t(6 + b)])), 5.0f)
            << where << ": rider parts " << a << " and " << b;
      }
    }

    // A ride from the same start, its first key pressed and the rider caught up with its seat
    // (the bike held where the ride built it), draws every part where the editor did.
    gd->setGame_state(kStateRiding);
    SoundSink silent;
    resetGame(*gd, silent);
    gd->setControls_enabled(true);
    for (int tick = 0; tick < 60; ++tick) {
      updatePlayerMotion(*gd);
      applyLeanControls(*gd);
      poseDriver(*gd);
    }
    clearQueue();
    drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
    drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, false, false);
    const std::vector<Queued> ride = queued();
    ASSERT_EQ(ride.size(), editor.size()) << where;
    for (size_t i = 0; i < ride.size(); ++i) {
      EXPECT_EQ(ride[i].mesh, editor[i].mesh) << where << ": queued " << i;
      expectMatrix(editor[i].matrix, ride[i].matrix, where + ": queued " + std::to_string(i));
    }
    // The shadows take their poses from the same answers.
    for (int32_t part = 0; part < kRiderPartCount; ++part) {
      gd->setGame_state(kStateEditor);
      const xt::Mat4 inEditor = riderPartDrawMatrix(*gd, pass, part);
      gd->setGame_state(kStateRiding);
      expectMatrix(inEditor, riderPartDrawMatrix(*gd, pass, part), where + ": shadow of part " + std::to_string(part));
    }
  }
}

TEST_F(SceneFake, BikePartsFollowTheirBodiesAndTheSuspensionGoesAtACrash) {
  bikeModel();
  node(rc->figureMeshes[1], "YoungPellino");
  node(rc->figureMeshes[1], "lee_YoungPellino");
  createMotorbike(*gd, 1.0f, 2.0f, 0.0f);
  gd->mainBody()->SetTransform(b2Vec2(1.0f, 2.0f), 0.4f);
  gd->frontWheelBody()->SetTransform(b2Vec2(1.6f, 2.2f), 3.0f);
  gd->setPlayer_character(0);
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  auto q = queued();
  ASSERT_EQ(q.size(), 6u);  // five parts and the figure, never its outline
  expectMatrix(q[1].matrix, times(pass.view, partMatrix({1.6f, 2.2f, 3.0f}, 0.0f)), "front wheel");
  expectMatrix(q[3].matrix, times(pass.view, partMatrix({1.6f, 2.2f, 0.4f}, 0.0f)), "front suspension");
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  EXPECT_NEAR(q[5].matrix.m[12], -100.0f * (2.0f + 0.6f * c + 0.3f * s) + 7.0f, 1e-2f);
  EXPECT_NEAR(q[5].matrix.m[13], 100.0f * (1.0f + 0.3f * c - 0.6f * s) - 3.0f, 1e-2f);

  // Other characters carry nothing; a crash hides the suspension (but not in the editor).
  gd->setPlayer_character(3);
  gd->setIsCrashed(true);
  clearQueue();
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  EXPECT_EQ(queued().size(), 3u);
  gd->setGame_state(kStateEditor);
  clearQueue();
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  EXPECT_EQ(queued().size(), 5u);

  // The ghost: its own frame, mode 7 and alpha 80; none without a ghost frame.
  gd->setGame_state(kStateRiding);
  gd->setIsCrashed(false);
  clearQueue();
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, true, false);
  EXPECT_TRUE(queued().empty());
  ghostAt(*gd, 12.0f);
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, true, false);
  q = queued();
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].slot, EffectSlot::AlphaTestAndBlendColorizeWriteDepth);
  EXPECT_NEAR(q[0].alpha, 80.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(q[0].matrix.m[12], 1200.0f + 7.0f, 1e-2f);
}

TEST_F(SceneFake, ElementsSeparateInDepthSpinAndShowTheirCheckpointFrame) {
  PodMeshList& box = rc->modelMeshes[3];
  node(box, "le_box_01");
  node(box, "lee_box_01");
  node(rc->modelMeshes[kElementCoin], "le_gold_coin");
  PodMeshList& gate = rc->modelMeshes[kElementCheckpoint];
  node(gate, "le_checkpoint_active_light_01", 16);
  node(gate, "le_checkpoint_active_handle_01", 16);
  auto add = [&](int32_t type, float x) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->uid = 100 + gd->elements_size();
    e->translation = {x, 0.0f, 1.0f};
    e->visible = true;
    gd->elements_append(e);
    return e;
  };
  for (int32_t i = 0; i < 101; ++i) add(3, float(i));
  add(kElementCoin, 0.0f);                                 // index 101
  auto checkpointElement = add(kElementCheckpoint, 0.0f);  // index 102
  add(3, 0.0f)->removed = true;
  add(3, 0.0f)->visible = false;
  add(77, 0.0f);  // a type with no model: skipped, logged once
  gd->ianimator()->setFrame(4);
  drawElements(*rc, *gd, pass, {255, 255, 255});
  auto q = queued();
  ASSERT_EQ(q.size(), 101u + 1u + 2u);  // boxes without their outline node, the coin, the gate's two nodes
  EXPECT_NEAR(q[0].matrix.m[14], 1.0f, 1e-5f);
  EXPECT_NEAR(q[37].matrix.m[14], 1.0f + 37 * 0.03f, 1e-4f);
  EXPECT_NEAR(q[100].matrix.m[14], 1.0f, 1e-5f);  // element 100 shares element 0's offset
  // The coin turns about y by 30 x index + 5 x frame degrees.
  const float spin = (30.0f * 101 + 5.0f * 4) * 3.14159265f / 180.0f;
  EXPECT_NEAR(q[101].matrix.m[0], std::cos(spin), 1e-4f);
  // An unchecked gate stands at frame 0; checked, at its animation frame.
  EXPECT_NEAR(q[102].matrix.m[13], -3.0f, 1e-4f);
  EXPECT_EQ(logged("element type 77"), 1);
  checkpoint record;
  record.prop_id = checkpointElement->uid;
  record.checked = true;
  record.anim_frame = 6;
  gd->checkpoints_append(record);
  clearQueue();
  drawElements(*rc, *gd, pass, {255, 255, 255});
  q = queued();
  ASSERT_EQ(q.size(), 104u);
  bool sawFrame6 = false, sawBlendedLight = false;
  for (const Queued& c : q) {
    sawFrame6 = sawFrame6 || std::fabs(c.matrix.m[13] - 3.0f) < 1e-4f;
    sawBlendedLight = sawBlendedLight || c.slot == EffectSlot::AlphaTestAndBlendColorize;
  }
  EXPECT_TRUE(sawFrame6);
  EXPECT_TRUE(sawBlendedLight);             // the green light shows once the gate is checked
  EXPECT_EQ(logged("element type 77"), 1);  // still one line after a second frame
}

TEST_F(SceneFake, GlowingPartsDrawUnlitUntintedAndCastNoShadow) {
  // A bomb with its spark, and a gate whose red lamp is on (unchecked) and green one off.
  PodMeshList& bomb = rc->modelMeshes[kElementBomb];
  node(bomb, "le_bomb_01-spark");
  node(bomb, "le_bomb_01");
  bomb.materialFlags = {rv::material::kUnlit, 0};
  PodMeshList& gate = rc->modelMeshes[kElementCheckpoint];
  node(gate, "le_checkpoint_active_light_02", 16);
  node(gate, "le_checkpoint_active_light_01", 16);
  node(gate, "le_checkpoint_frame_01", 16);
  gate.materialFlags = {rv::material::kUnlit, rv::material::kUnlit, 0};
  auto add = [&](int32_t type) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->visible = true;
    gd->elements_append(e);
    return e;
  };
  auto bombElement = add(kElementBomb);
  add(kElementCheckpoint);
  const SceneTint night{50, 100, 150};
  const float tint[3] = {50 / 255.0f, 100 / 255.0f, 150 / 255.0f};
  const float white[3] = {1, 1, 1};
  const float off[3] = {int(50 * 0.45f) / 255.0f, int(100 * 0.45f) / 255.0f, int(150 * 0.45f) / 255.0f};

  struct Expect {
    xt::GeometryBase* mesh;
    int32_t slot;  // -2: not drawn
    const float* colour;
  };
  struct Case {
    const char* what;
    int32_t passMode;
    bool exploded;
    std::vector<Expect> expect;
  };
  xt::GeometryBase* spark = bomb.geometries[0].get();
  xt::GeometryBase* body = bomb.geometries[1].get();
  xt::GeometryBase* red = gate.geometries[0].get();
  xt::GeometryBase* green = gate.geometries[1].get();
  xt::GeometryBase* frame = gate.geometries[2].get();
  const std::vector<Case> cases = {
      {"riding by night",
       RenderMode::Opaque,
       false,
       {{spark, EffectSlot::OpaqueColorize, white},
        {body, EffectSlot::Opaque, tint},
        {red, EffectSlot::AlphaTestAndBlendColorize, white},
        {green, EffectSlot::Opaque, off},
        {frame, EffectSlot::Opaque, tint}}},
      {"the light's own pass",
       RenderMode::ShadowMapOpaque,
       false,
       {{spark, -2, nullptr}, {body, EffectSlot::ShadowMapOpaque, tint}}},
      {"the bomb has gone off", RenderMode::Opaque, true, {{spark, -2, nullptr}}},
  };
  for (const Case& c : cases) {
    bombElement->exploded = c.exploded;
    pass.mode = c.passMode;
    clearQueue();
    drawElements(*rc, *gd, pass, night);
    const auto q = queued();
    for (const Expect& e : c.expect) {
      const Queued* found = nullptr;
      for (const Queued& k : q)
        if (k.mesh == e.mesh) found = &k;
      if (e.slot == -2) {
        EXPECT_EQ(found, nullptr) << c.what;
        continue;
      }
      ASSERT_NE(found, nullptr) << c.what;
      EXPECT_EQ(found->slot, e.slot) << c.what;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(found->color[i], e.colour[i], 1e-6f) << c.what << " channel " << i;
    }
  }
}

TEST_F(SceneFake, BombPumpkinFlashesFasterAsItsFuseBurns) {
  node(rc->modelMeshes[57], "le_pumpkin_bomb");
  auto e = std::make_shared<myElement>();
  e->type = 57;
  e->visible = true;
  e->to_remove = true;
  gd->elements_append(e);
  for (float t : {2.0f, 0.5f, 0.05f}) {
    e->remove_timer = t;
    clearQueue();
    drawElements(*rc, *gd, pass, {255, 255, 255});
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    const float k = 1.0f / std::max(0.1f, t);
    const int v = int(std::sin(k * k * 10.0f) * 100.0f);
    EXPECT_EQ(q[0].slot, EffectSlot::OpaqueColorize);
    EXPECT_NEAR(q[0].color[1], float(155 - v) / 255.0f, 1e-6f) << t;
    EXPECT_NEAR(q[0].color[0], 1.0f, 1e-6f);
  }
}

TEST_F(SceneFake, ParticlesAreCulledCountedAndGroupedInOrder) {
  node(rc->particleMeshes[2], "le_piece");
  node(rc->particleMeshes[2], "lee_piece");
  // Particle positions p draw at (100 p.x, -100 p.y): the screen here spans -100..100.
  const float corners[8] = {-100, 100, -100, -100, 100, -100, 100, 100};
  auto add = [&](float x, float y, int32_t id, int32_t type) {
    addParticle(*gd, {x, y, 0.0f}, {0, 0, 0}, 10.0f, 0.0f, 0.0f, 0.1f, id, type);
  };
  add(0.5f, 0.5f, 92, 0);
  add(0.2f, 0.0f, 91, 4);
  add(0.1f, 0.1f, 91, 0);  // drawn at the first one's type: 4
  add(5.0f, 0.0f, 91, 0);  // off screen
  add(0.0f, 0.3f, 95, 1);
  add(9.0f, 9.0f, 102, 100);  // debris: never culled
  add(0.0f, 0.0f, 60, 0);     // not a drawn id
  drawParticles(*rc, *gd, pass, corners, {100, 150, 200});
  EXPECT_EQ(gd->drawn_particle_count(), 4);
  auto q = queued();
  ASSERT_EQ(q.size(), 5u);
  // Quads in group order 91, 93, 92, 94, 95 (the blended bucket keeps queuing order).
  std::vector<const Queued*> quads;
  for (const Queued& c : q)
    if (c.quad) quads.push_back(&c);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0]->slot, EffectSlot::AlphaTestAndBlendColorize);
  EXPECT_NEAR(quads[0]->matrix.m[12], 20.0f + 7.0f, 1e-3f);
  EXPECT_NEAR(quads[1]->matrix.m[12], 10.0f + 7.0f, 1e-3f);
  EXPECT_EQ(quads[2]->slot, EffectSlot::AdditiveAlphaTestAndBlendColorize);
  EXPECT_EQ(quads[3]->slot, EffectSlot::AlphaTestAndBlendColorize);
  EXPECT_NEAR(quads[3]->matrix.m[13], -30.0f - 3.0f, 1e-3f);
  // Side 4 s for a type-4 group: its vertices span 2 x 2 s = 40 units.
  RenderQueueState& s = rc->renderQueue->state();
  const QuadVertex* v = reinterpret_cast<const QuadVertex*>(s.batches[0].desc.vertices);
  EXPECT_NEAR(v[1].position[0] - v[0].position[0], 40.0f, 1e-4f);
  EXPECT_NEAR(v[5].position[0] - v[4].position[0], 40.0f, 1e-4f);
  // The debris piece, as a mesh without its outline node, wherever it is.
  const Queued* mesh = nullptr;
  for (const Queued& c : q)
    if (!c.quad) mesh = &c;
  ASSERT_NE(mesh, nullptr);
  EXPECT_NEAR(mesh->matrix.m[12], 900.0f + 7.0f, 1e-3f);

  gd->setGame_state(kStateLevelSelect);
  clearQueue();
  drawParticles(*rc, *gd, pass, corners, {255, 255, 255});
  EXPECT_EQ(gd->drawn_particle_count(), 0);
  EXPECT_TRUE(queued().empty());
}

TEST_F(SceneFake, MissingModelsAndNodesAreSkippedAndNamedOnce) {
  createMotorbike(*gd, 0.0f, 0.0f, 0.0f);
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  drawBikeAndRider(*rc, *gd, pass, {255, 255, 255}, false, false);
  EXPECT_EQ(logged("the bike"), 1);
  node(rc->driverMeshes, "driver_body", 1, false);  // a node without a mesh
  rc->driverPartIndex.push_back(0);
  node(rc->driverMeshes, "driver_banana");
  rc->driverPartIndex.push_back(10);
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, false, false);
  drawRiderParts(*rc, *gd, pass, 0, {255, 255, 255}, false, false);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(logged("rider node driver_body"), 1);
  const RiderNodes nodes = bindRiderNodes(*rc, *gd);
  EXPECT_EQ(nodes.riderPart[0], 0);
  EXPECT_EQ(nodes.riderPart[1], -1);
  EXPECT_EQ(logged("driver_head_01"), 1);
}

namespace {

// The editor's handle pictures, 96 pixels square, as the editor's atlas lists them.
void loadHandlePictures(ResourceContext& rc, xt::FileSystem& files) {
  if (!rc.resourceManager) rc.resourceManager = std::make_unique<xt::ResourceManager>(&files, "/res/");
  const std::string list =
      "atlas name=Editor w=512 h=512 texeloffset=0\n"
      "  name=le_halo3 x=0 y=0 w=96 h=96\n"
      "  name=le_halo3_norotate x=96 y=0 w=96 h=96\n";
  xt::MemoryInStream stream(list.data(), static_cast<int32_t>(list.size()));
  rc.resourceManager->loadAtlasInfo(stream, nullptr);
  rc.loadLevelEditorAtlas();
}

// The corners of a queued quad, in its own frame before its matrix.
std::vector<std::array<float, 3>> quadCorners(ResourceContext& rc, const DrawCommand& c) {
  const auto* v = reinterpret_cast<const QuadVertex*>(rc.renderQueue->state().batches[0].desc.vertices);
  std::vector<std::array<float, 3>> out;
  for (int32_t j = 0; j < 4; ++j) {
    const QuadVertex& q = v[c.firstIndex * 4 / 6 + j];
    out.push_back({q.position[0], q.position[1], q.position[2]});
  }
  return out;
}

}  // namespace

TEST_F(SceneFake, EditorHandlesTakeTheSelectionsSizeAndStandOverTheGroundInFront) {
  loadHandlePictures(*rc, files);
  node(rc->modelMeshes[3], "le_box_01");
  node(rc->modelMeshes[kElementCoin], "le_gold_coin");
  auto e = std::make_shared<myElement>();
  e->type = 3;
  e->translation = {300.0f, 150.0f, 20.0f};
  e->angle = 30.0f;
  e->visible = true;
  gd->elements_append(e);
  gd->setGame_state(kStateEditor);
  gd->setLe_selected_element(0);
  struct Case {
    std::int32_t camType;
    float bsRadius;
    std::int32_t type;
    float scale;  // the handle picture's size in level units per pixel
    std::size_t handles;
  };
  const Case cases[] = {
      {1, 100.0f, 3, 1.2f, 2},                    // a small element takes the smallest
      {0, 235.0f, 3, 235.0f / 240.0f * 1.3f, 2},  // in proportion between the bounds
      {1, 400.0f, 3, 1.35f, 2},                   // a long plank takes the largest
      {2, 100.0f, 3, 1.2f * 1.6470588f, 2},       // the far camera: larger in the world
      {3, 400.0f, 3, 1.35f * 0.5882353f, 2},      // the near camera: smaller
      {1, 100.0f, kElementCoin, 1.2f, 1},         // a coin is never turned: no turning ring
      {1, std::nanf(""), 3, 1.2f, 2},             // a broken size takes the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.camType << " " << c.bsRadius << " " << c.type);
    gd->setLe_cam_type(c.camType);
    e->bs_radius = c.bsRadius;
    e->type = c.type;
    clearQueue();
    drawElements(*rc, *gd, pass, {255, 255, 255});
    std::size_t handles = 0;
    for (const CommandBucket& bucket : rc->renderQueue->state().buckets) {
      for (const DrawCommand& d : bucket.commands) {
        if (!d.batch) continue;
        ++handles;
        // Drawn over whatever ground stands in front of the element.
        EXPECT_EQ(d.effect, rc->renderQueue->state().effects[EffectSlot::DepthlessAlphaBlendColorize].get());
        const auto corners = quadCorners(*rc, d);
        EXPECT_NEAR(corners[1][0] - corners[0][0], 2.0f * c.scale * 96.0f, 1e-2f);
        EXPECT_NEAR(corners[2][1] - corners[1][1], 2.0f * c.scale * 96.0f, 1e-2f);
        // Centred on the element, turned with it, 30 units in front of it (the view moves
        // everything by (7, -3)).
        EXPECT_NEAR(d.modelMatrix.m[12], 307.0f, 1e-3f);
        EXPECT_NEAR(d.modelMatrix.m[13], 147.0f, 1e-3f);
        EXPECT_NEAR(d.modelMatrix.m[14], 50.0f, 1e-3f);
        EXPECT_NEAR(d.modelMatrix.m[0], std::cos(30.0f * 3.14159265f / 180.0f), 1e-4f);
        EXPECT_FLOAT_EQ(d.color[3], 1.0f);
      }
    }
    EXPECT_EQ(handles, c.handles);
    // What is drawn is what a press grabs: the ring 40 pixels out of 96 from the centre.
    const float ringMetres = 2.0f * c.scale * 40.0f / 100.0f;
    EXPECT_NEAR(editorRingRadius(c.bsRadius, editorZoomFactor(c.camType)), ringMetres, 1e-4f);
  }
  // Not selected, or riding: no handles.
  gd->setLe_selected_element(-1);
  clearQueue();
  drawElements(*rc, *gd, pass, {255, 255, 255});
  for (const CommandBucket& bucket : rc->renderQueue->state().buckets)
    for (const DrawCommand& d : bucket.commands) EXPECT_EQ(d.batch, nullptr);
}

TEST_F(SceneFake, ACheckpointShowsItsMarkerInTheEditorFollowingTheSnap) {
  loadHandlePictures(*rc, files);
  node(rc->modelMeshes[kElementCheckpoint], "le_checkpoint_active_handle_01");
  auto gate = std::make_shared<myElement>();
  gate->type = kElementCheckpoint;
  gate->uid = 41;
  gate->material_id = -1;  // no handles: only the marker is a quad
  gate->translation = {500.0f, 200.0f, 10.0f};
  gate->visible = true;
  gd->elements_append(gate);
  checkpoint record;
  record.prop_id = 41;
  record.position = {5.0f, 2.0f};
  gd->checkpoints_append(record);
  const auto markers = [&] {
    clearQueue();
    drawElements(*rc, *gd, pass, {255, 255, 255});
    std::vector<DrawCommand> out;
    for (const CommandBucket& bucket : rc->renderQueue->state().buckets)
      for (const DrawCommand& d : bucket.commands)
        if (d.batch) out.push_back(d);
    return out;
  };
  EXPECT_TRUE(markers().empty());  // riding: no marker
  gd->setGame_state(kStateEditor);
  auto m = markers();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NEAR(m[0].modelMatrix.m[12], 507.0f, 1e-3f);
  EXPECT_NEAR(m[0].modelMatrix.m[13], 197.0f, 1e-3f);
  EXPECT_NEAR(m[0].alpha, 0.5f, 0.01f);  // half seen through
  const auto corners = quadCorners(*rc, m[0]);
  EXPECT_NEAR(corners[1][0] - corners[0][0], 100.0f, 1e-3f);  // a metre across
  // Selected with the snap on, it goes where the gate would settle.
  gd->setLe_selected_element(0);
  gd->setLe_snap_on(true);
  gd->setLe_selected_element_snap_position({20.0f, -10.0f});
  m = markers();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NEAR(m[0].modelMatrix.m[12], 487.0f, 1e-3f);
  EXPECT_NEAR(m[0].modelMatrix.m[13], 207.0f, 1e-3f);
}

TEST_F(SceneFake, AtNightTheHeadlightBrightensWhatIsNearTheBikeButNotInTheEditor) {
  node(rc->modelMeshes[3], "le_box_01");
  createMotorbike(*gd, 1.0f, 2.0f, 0.0f);
  const float a = 0.4f;
  gd->mainBody()->SetTransform(b2Vec2(1.0f, 2.0f), a);
  auto player = std::make_shared<Player>();
  player->pos_x = 1.0f;
  player->pos_y = 2.0f;
  gd->setPlayer(player);
  gd->setIs_night(true);
  // The lit point, ahead of the bike and above it.
  const float lx = -100.0f * 2.0f + 220.0f * std::cos(a) - 100.0f * std::sin(a);
  const float ly = 100.0f * 1.0f + 100.0f * std::cos(a) + 220.0f * std::sin(a);
  auto add = [&](float x, float y) {
    auto e = std::make_shared<myElement>();
    e->type = 3;
    e->translation = {x, y, 0.0f};
    e->visible = true;
    gd->elements_append(e);
  };
  add(lx + 60.0f, ly + 80.0f);  // 100 units away: 50 added
  add(lx + 600.0f, ly);         // 300 added would be negative: nothing
  const auto colours = [&] {
    clearQueue();
    drawElements(*rc, *gd, pass, {100, 50, 10});
    std::vector<std::array<float, 3>> out;
    for (const Queued& q : queued())
      if (q.mesh) out.push_back({q.color[0], q.color[1], q.color[2]});
    return out;
  };
  auto c = colours();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[0][0], 255.0f / 255.0f, 1e-4f);  // 100 + 205, capped
  EXPECT_NEAR(c[0][1], 255.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(c[0][2], 215.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(c[1][0], 100.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(c[1][2], 10.0f / 255.0f, 1e-4f);
  gd->setIs_night(false);
  c = colours();
  EXPECT_NEAR(c[0][0], 100.0f / 255.0f, 1e-4f);
  gd->setIs_night(true);
  gd->setGame_state(kStateEditor);  // the editor shows the level as it is
  c = colours();
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c.back()[2], 10.0f / 255.0f, 1e-4f);
}
