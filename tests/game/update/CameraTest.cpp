// The camera of a tick: field of view, eased camera changes, the followed point, the side
// shift, the sway, the distance, and the matrices and light it leaves for the drawing.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/Camera.h"
#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Animations.h"
#include "game/world/Player.h"
#include "xt/Mat4.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setM_view(view.data());
    gd.setM_view_unscaled(viewUnscaled.data());
    gd.setM_unrotated_view(unrotatedView.data());
    gd.setM_unrotated_plane_projection(planeProjection.data());
    gd.setPlayer(std::make_shared<Player>());
    gd.setIanimator(std::make_shared<Animations>());
    gd.setIPad(true);
    gd.setScreen_max_x(1440);
    gd.setScreen_max_y(900);
    gd.setTouch_max_x(900);
    gd.setTouch_max_y(1440);
    gd.setLe_selected_element(-1);
  }
  void TearDown() override {
    gd.setM_view(nullptr);
    gd.setM_view_unscaled(nullptr);
    gd.setM_unrotated_view(nullptr);
    gd.setM_unrotated_plane_projection(nullptr);
  }
  void tick() {
    GameTick t;
    t.services.shell = &drawing;
    updateCamera(gd, t);
  }
  static bool allFinite(const std::array<float, 16>& m) {
    for (float v : m)
      if (!std::isfinite(v)) return false;
    return true;
  }

  GameData gd;
  // Keeps what the camera hands the drawing.
  struct CameraKeeper : TickShell {
    void setCameraView(const CameraView& view) override { kept = view; }
    CameraView kept;
  } drawing;
  std::array<float, 16> view{}, viewUnscaled{}, unrotatedView{}, planeProjection{};
};

TEST(CameraChange, EasesFromStartToRest) {
  struct Case {
    float timer, duration, k;
  };
  const Case cases[] = {
      {0.0f, 30.0f, 0.0f},   // no change running
      {-3.0f, 30.0f, 0.0f},  // a timer run past its end
      {30.0f, 30.0f, 1.0f},  // the first tick shows the start values
      {15.0f, 30.0f, 0.5f},  // half way
      {1.0f, 30.0f, (std::sin(3.14159265f / 30.0f - 3.14159265f / 2.0f) + 1.0f) / 2.0f},
      {10.0f, 0.0f, 0.0f},  // a change of no length is over at once
      {10.0f, -5.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(cameraChangeFactor(c.timer, c.duration), c.k, 1e-5f) << c.timer;
}

TEST_F(CameraTest, FieldOfViewByStateAndType) {
  struct Case {
    GameState state;
    std::int32_t type;
    bool crashed;
    bool panel;
    float fov;
  };
  const Case cases[] = {
      {kStateMainMenu, 2, false, false, 55.0f}, {kStateMainMenu, 2, true, false, 55.0f},
      {kStateMainMenu, 0, false, true, 30.0f},  {kStateRiding, 0, false, false, 55.0f},
      {kStateRiding, 1, false, false, 20.0f},   {kStatePaused, 2, false, false, 20.0f},
      {kStateEditor, 3, false, false, 20.0f},   {kStateRiding, 3, true, false, 55.0f},
      {kStateRiding, 9, false, false, 55.0f},
  };
  for (const Case& c : cases) {
    gd.setGame_state(c.state);
    gd.setLe_cam_type(c.type);
    gd.setIsCrashed(c.crashed);
    gd.setCharacter_menu_on(c.panel);
    tick();
    EXPECT_FLOAT_EQ(gd.le_view_angle(), c.fov) << c.state << " type " << c.type;
  }
  // The panel opening and closing run between the two menu views.
  gd.setGame_state(kStateMainMenu);
  gd.setCharacter_menu_fading(5);
  gd.setCharacter_menu_on(true);
  EXPECT_FLOAT_EQ(cameraFieldOfView(gd, 1.0f), 55.0f);
  EXPECT_FLOAT_EQ(cameraFieldOfView(gd, 0.0f), 30.0f);
  gd.setCharacter_menu_on(false);
  EXPECT_FLOAT_EQ(cameraFieldOfView(gd, 1.0f), 30.0f);
  EXPECT_FLOAT_EQ(cameraFieldOfView(gd, 0.0f), 55.0f);
}

TEST_F(CameraTest, ShiftSwayAndDistanceWhileRiding) {
  gd.setGame_state(kStateRiding);
  gd.setLe_cam_type(0);
  CameraPose p = cameraOffsets(gd, 0.0f);
  const float tx = 2.75f + 2.3f, ty = 0.2f;
  EXPECT_FLOAT_EQ(p.target[0], tx);
  EXPECT_FLOAT_EQ(p.target[1], ty);
  EXPECT_FLOAT_EQ(p.eye[0], tx + (1.75f - 2.75f) * 4.75f);
  EXPECT_FLOAT_EQ(p.eye[1], ty + (1.0f - 0.2f) * 4.75f);
  EXPECT_FLOAT_EQ(p.eye[2], 1.95f * 4.75f);

  gd.ianimator()->setFrame(40);
  p = cameraOffsets(gd, 0.0f);
  EXPECT_FLOAT_EQ(p.target[0], tx + 0.04f * 1.213f * std::sin(40.0f / 50.0f));
  EXPECT_FLOAT_EQ(p.target[1], ty + 0.04f * 0.932f * std::sin(40.0f / 50.0f));

  // Crashed: the shift grows with the change factor; no sway outside riding and pause.
  gd.setIsCrashed(true);
  gd.setGame_state(kStateReplay);
  p = cameraOffsets(gd, 0.5f);
  EXPECT_FLOAT_EQ(p.target[0], 0.25f + (2.75f - 0.25f) * 0.5f + 2.3f * 0.5f);
  // A small screen keeps the camera closer.
  gd.setIsCrashed(false);
  gd.setIPad(false);
  p = cameraOffsets(gd, 0.0f);
  EXPECT_FLOAT_EQ(p.target[0], 2.75f);
  EXPECT_FLOAT_EQ(p.eye[2], 1.95f * 3.0f);
}

TEST_F(CameraTest, MainMenuNeitherShiftsNorSwaysNorFollowsTheType) {
  gd.setGame_state(kStateMainMenu);
  gd.ianimator()->setFrame(77);
  const CameraPose first = cameraOffsets(gd, 0.0f);
  for (std::int32_t type : {1, 2, 3}) {
    gd.setLe_cam_type(type);
    const CameraPose p = cameraOffsets(gd, 0.0f);
    EXPECT_EQ(p.eye, first.eye);
    EXPECT_EQ(p.target, first.target);
  }
  EXPECT_FLOAT_EQ(first.target[0], -0.06f);
  EXPECT_FLOAT_EQ(first.eye[0], -0.06f + (0.02f + 0.06f) * 4.75f);
}

TEST_F(CameraTest, ATypeChangeRunsFromItsStartToItsRest) {
  gd.setGame_state(kStateRiding);
  gd.setLe_cam_type(2);
  // Without a timer the new camera is there at once.
  EXPECT_FLOAT_EQ(cameraOffsets(gd, 0.0f).eye[2], 14.0f * 4.75f);
  // The first tick of a change shows the start, the last the rest.
  EXPECT_FLOAT_EQ(cameraOffsets(gd, cameraChangeFactor(30.0f, 30.0f)).eye[2], 8.5f * 4.75f);
  EXPECT_NEAR(cameraOffsets(gd, cameraChangeFactor(0.0f, 30.0f)).eye[2], 14.0f * 4.75f, 1e-4f);
}

TEST_F(CameraTest, FollowsThePlayerEasedAndTheRagdollAfterACrash) {
  gd.setGame_state(kStateRiding);
  gd.player()->pos_x = 2.0f;
  gd.player()->pos_y = -10.0f;
  gd.setActual_cam_pos({0.0f, 0.0f});
  tick();
  // Target (-pos_y, pos_x) = (10, 2), a 1/2.5 of the way.
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().x, 4.0f);
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().y, 0.8f);

  b2World world(b2Vec2(-9.81f, 0.0f));
  b2BodyDef def;
  def.position.Set(1.0f, -5.0f);
  gd.setRagdollBody(world.CreateBody(&def));
  gd.setIsCrashed(true);
  gd.setDriverCreated(true);
  gd.setActual_cam_pos({5.0f, 1.0f});
  tick();
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().x, 5.0f);  // the ragdoll at (5, 1) in the plane
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().y, 1.0f);
  gd.setRagdollBody(nullptr);

  // Menus take the chosen point as it is.
  gd.setGame_state(kStateUserLevels);
  gd.setLe_cam_pos({-3.0f, 7.0f});
  tick();
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().x, -3.0f);
  EXPECT_FLOAT_EQ(gd.actual_cam_pos().y, 7.0f);
}

TEST_F(CameraTest, ViewIsLookAtScaledAndTheLightStandsBesideTheEye) {
  gd.setGame_state(kStateEditor);
  gd.setLe_cam_type(1);
  gd.setLe_cam_pos({2.0f, 3.0f});
  gd.setActual_cam_pos({2.0f, 3.0f});
  tick();
  const CameraPose pose = cameraOffsets(gd, 0.0f);
  const float eye[3] = {2.0f + pose.eye[0], 3.0f + pose.eye[1], pose.eye[2]};
  const float target[3] = {2.0f + pose.target[0], 3.0f + pose.target[1], pose.target[2]};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  xt::Mat4 look;
  xt::Mat4::lookAt(look, eye, target, up);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(viewUnscaled[i], look.m[i]) << i;
    EXPECT_FLOAT_EQ(unrotatedView[i], look.m[i]) << i;
    // The scale by 0.01 acts first: the rotation columns shrink, the translation stays.
    EXPECT_NEAR(view[i], i < 12 ? look.m[i] * 0.01f : look.m[i], 1e-6f) << i;
  }
  const CameraView& light = drawing.kept;
  EXPECT_FLOAT_EQ(light.lightPosition[0], eye[0] + 10.0f);
  EXPECT_FLOAT_EQ(light.lightPosition[1], eye[1] + 10.0f);
  EXPECT_FLOAT_EQ(light.lightPosition[2], eye[2]);
  EXPECT_FLOAT_EQ(light.lightDirection[0], eye[0] + 10.0f - target[0]);
  EXPECT_FLOAT_EQ(light.lightDirection[2], eye[2] - target[2]);
  // The projection: fov 20, the screen's aspect, planes 1 and 550.
  xt::Mat4 projection;
  xt::Mat4::perspectiveScaled(projection, 20.0f, 1440.0f / 900.0f, 1.0f, 550.0f, 1.0f, 1.0f);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(planeProjection[i], projection.m[i]);
    EXPECT_FLOAT_EQ(drawing.kept.projection.m[i], projection.m[i]);
  }
}

TEST_F(CameraTest, NothingDividesByZero) {
  gd.setScreen_max_x(0);
  gd.setScreen_max_y(0);
  gd.setGame_state(kStateRiding);
  gd.setLe_cam_change_timer(10.0f);
  gd.setLe_cam_change_duration(0.0f);
  gd.setIsCrashed(true);
  tick();
  EXPECT_TRUE(allFinite(view));
  EXPECT_TRUE(allFinite(planeProjection));
  EXPECT_TRUE(std::isfinite(gd.actual_cam_pos().x));
  // A followed point gone bad does not stay bad.
  gd.setActual_cam_pos({NAN, 1.0f});
  gd.setIsCrashed(false);
  tick();
  EXPECT_TRUE(std::isfinite(gd.actual_cam_pos().x));
  EXPECT_TRUE(allFinite(view));
}

TEST_F(CameraTest, WorksWithoutADrawingSide) {
  gd.setGame_state(kStateRiding);
  GameTick t;
  updateCamera(gd, t);
  EXPECT_TRUE(allFinite(view));
}

}  // namespace

namespace {

// The editor's camera at rest where it is going.
class EditorCameraTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    gd.setGame_state(kStateEditor);
    gd.setLe_cam_change_timer(0.0f);
  }
  void settle() {
    gd.setActual_cam_pos(gd.le_cam_pos());
    tick();
  }
  // The level point under the window point (x from the left, y up from the bottom).
  GamePoint under(float x, float y) { return screenToWorldPoint(gd, windowToTouch(gd, {x, y})); }
};

}  // namespace

TEST_F(EditorCameraTest, ADragMovesTheLevelWithThePointer) {
  struct Case {
    std::int32_t camType;
    float x0, y0, x1, y1;  // the window points of the drag
  };
  const Case cases[] = {
      {1, 500.0f, 400.0f, 700.0f, 400.0f},  // 200 pixels right
      {1, 700.0f, 300.0f, 700.0f, 500.0f},  // 200 pixels up
      {2, 300.0f, 600.0f, 450.0f, 520.0f},  // the far camera
      {3, 900.0f, 450.0f, 760.0f, 450.0f},  // the near camera
      {0, 600.0f, 450.0f, 640.0f, 480.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camType);
    gd.setLe_cam_type(c.camType);
    gd.setLe_cam_pos({10.0f, 20.0f});
    settle();
    const GamePoint grabbed = under(c.x0, c.y0);
    gd.setLe_2fingers_prev(windowToTouch(gd, {c.x0, c.y0}));
    addMouseClick(gd, c.x1, c.y1, 1);
    GameTick t;
    panEditorCamera(gd, t);
    resetMouseClickCount(gd);
    settle();
    const GamePoint now = under(c.x1, c.y1);
    EXPECT_NEAR(now.x, grabbed.x, 0.01f);
    EXPECT_NEAR(now.y, grabbed.y, 0.01f);
  }
}

TEST_F(EditorCameraTest, EveryViewTheCameraButtonGivesFramesTheLevel) {
  // The level's ground line at y = 0 must lie well inside the screen's height straight
  // below the camera's point, at rest in every view, whichever view came before.
  const auto groundOnScreen = [this] {
    const float world[3] = {gd.le_cam_pos().x + 3.5f, 0.0f, 0.0f};
    const float height = worldToScreenPoint(gd, world).x;
    return height > 0.1f * 900.0f && height < 0.9f * 900.0f;
  };
  for (const std::int32_t first : {1, 2, 3}) {
    SCOPED_TRACE(first);
    gd.setLe_cam_type(first);
    gd.setLe_cam_pos({4.0f, -50.0f});
    keepEditorCameraAboveLowest(gd);  // the lowest the view goes, as a fresh editor starts it
    settle();
    EXPECT_TRUE(groundOnScreen());
    std::int32_t type = first;
    for (int press = 0; press < 3; ++press) {
      type = type >= 3 ? 1 : type + 1;
      changeEditorCameraType(gd, type);
      EXPECT_EQ(gd.le_cam_type(), type);
      EXPECT_GE(gd.le_cam_pos().y, lowestEditorCameraHeight(gd));
      settle();
      EXPECT_TRUE(groundOnScreen()) << "view " << type << " after " << press + 1 << " presses";
    }
  }
}
