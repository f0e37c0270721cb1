// The renderer's start-up ticks, the defaults they give the game, the physics world, the
// resize, the GL error drain and the failure of resource loading.
#include <box2d/box2d.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "ShellTestSupport.h"
#include "app/ElementCatalogue.h"
#include "game/state/GameStates.h"
#include "game/update/InputRecording.h"
#include "game/world/ElementStore.h"
#include "xt/gl/GraphicsDevice.h"

namespace shelltest {
namespace {

using RendererTest = ShellFixture;

// The constructor logs the two GL strings fakeGetString returns and drains glGetError until
// GL_NO_ERROR. Each of the four queued codes gives one log line, the last, with no known name,
// logged as unknown, and the queue ends empty.
TEST_F(RendererTest, CreationLogsTheGLStringsAndDrainsPendingErrors) {
  gl_->record.errors = {GL_INVALID_ENUM, GL_OUT_OF_MEMORY, GL_TABLE_TOO_LARGE, 0x1234};
  OpenGLRenderer r(*gd_, services(), 0);
  EXPECT_TRUE(logged("GL_RENDERER: Test Rasteriser, GL_VERSION: 2.1 Test"));
  EXPECT_TRUE(logged("GLError GL_INVALID_ENUM set in File:"));
  EXPECT_TRUE(logged("GLError GL_OUT_OF_MEMORY set in File:"));
  EXPECT_TRUE(logged("GLError GL_TABLE_TOO_LARGE set in File:"));
  EXPECT_TRUE(logged("GLError (ERROR: Unknown Error Enum) set in File:"));
  EXPECT_TRUE(gl_->record.errors.empty());
}

// With endlessError set, fakeGetError returns GL_INVALID_OPERATION on every call, so drainGLErrors
// must stop on a bound of its own. Only a count from 1 to 64 is required, along with the file and
// line passed in appearing in the log.
TEST_F(RendererTest, ErrorDrainEndsOnADriverThatNeverRunsOut) {
  gl_->record.endlessError = GL_INVALID_OPERATION;
  const std::int32_t n = drainGLErrors("here.cpp", 12);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 64);
  EXPECT_TRUE(logged("GLError GL_INVALID_OPERATION set in File:here.cpp Line:12"));
}

// With music left unset in ShellServices, each renderer's sound bank gets a loader of its own. The
// first renderer stays alive until the end, so the two loaders are distinct objects, and three
// loads on the first must not move the slot the second's first load returns.
TEST_F(RendererTest, EachRendererHasStandInsOfItsOwnSoASecondGameStartsClean) {
  ShellServices bare;
  bare.resources = &resources;
  auto first = std::make_unique<OpenGLRenderer>(*gd_, bare, 0);
  SoundLoader& firstSilent = first->soundBank().loader();
  for (int i = 0; i < 3; ++i) firstSilent.loadSound("sfx/coin_pickup.caf");
  OpenGLRenderer second(*gd_, bare, 0);
  EXPECT_NE(&second.soundBank().loader(), &firstSilent);
  // The first game's slots are the first game's: the second hands out slot 1 again.
  EXPECT_EQ(second.soundBank().loader().loadSound("sfx/coin_pickup.caf"), 1);
  first.reset();
}

// A splash picture that does not load is logged, and the start goes on without it.
TEST_F(RendererTest, ASplashThatDoesNotLoadIsLoggedAndTheGameLoadsOn) {
  // splashOk false makes loadSplash return false; the first tick still returns false as usual, and
  // the second still finishes loading.
  resources.splashOk = false;
  OpenGLRenderer r(*gd_, services(), 0);
  r.resizeWithWidth(1440, 900, 0, 0);
  EXPECT_FALSE(r.update());
  EXPECT_TRUE(logged("[ERROR] The splash picture did not load."));
  EXPECT_TRUE(r.update());
  EXPECT_TRUE(r.loaded());
}

// Start-up takes two ticks. The first only creates the context and loads the splash, leaving
// game_state at kStateLoading. The second loads everything, starts the game, loads the suspended
// state once and runs one game update. A third tick updates again without loading the suspended
// state a second time.
TEST_F(RendererTest, FirstTickStartsSecondLoadsAndRunsTheFirstGameUpdate) {
  OpenGLRenderer r(*gd_, services(), 0);
  r.resizeWithWidth(1440, 900, 0, 0);
  EXPECT_FALSE(r.update());
  EXPECT_TRUE(r.firstStageDone());
  EXPECT_FALSE(r.loaded());
  EXPECT_EQ(gd_->game_state(), kStateLoading);
  EXPECT_EQ(r.gameUpdates(), 0);
  EXPECT_EQ(resources.calls.size(), 2u);  // the context and the splash only
  EXPECT_EQ(resources.calls.at(1), "loadSplash");

  EXPECT_TRUE(r.update());
  EXPECT_TRUE(r.loaded());
  EXPECT_TRUE(gd_->gameStarted());
  EXPECT_EQ(r.gameUpdates(), 1);
  EXPECT_EQ(suspended.loads, 1);
  EXPECT_EQ(suspended.paletteAtLoad, kCatalogueSize);  // the palette comes first

  EXPECT_TRUE(r.update());
  EXPECT_EQ(r.gameUpdates(), 2);
  EXPECT_EQ(suspended.loads, 1);
}

// These are the values the second start-up tick leaves in a fresh GameData, checked literally.
TEST_F(RendererTest, DefaultsAfterStartUp) {
  auto r = startedRenderer();
  GameData& g = *gd_;
  EXPECT_EQ(g.key_accelerate(), 63232);
  EXPECT_EQ(g.key_brake(), 63233);
  EXPECT_EQ(g.key_lean_forward(), 63235);
  EXPECT_EQ(g.key_lean_backward(), 63234);
  EXPECT_EQ(g.key_restart(), 114);
  EXPECT_FLOAT_EQ(g.phv_motor_power(), 2.35f);
  EXPECT_FLOAT_EQ(g.phv_lean_force(), 1.91f);
  EXPECT_FLOAT_EQ(g.phv_friction(), 10.0f);
  EXPECT_FLOAT_EQ(g.phv_weight(), 0.73f);
  EXPECT_FLOAT_EQ(g.phv_damping_ratio(), 0.7f);
  EXPECT_FLOAT_EQ(g.phv_frequency(), 5.0f);
  EXPECT_FLOAT_EQ(g.phv_max_speed(), 40.0f);
  EXPECT_FLOAT_EQ(g.phv_bike_weight(), 1.25f);
  EXPECT_FLOAT_EQ(g.phv_brake_power(), 1.0f);
  EXPECT_EQ(g.stars_total(), 417);
  EXPECT_EQ(g.replay_step(), 2);
  EXPECT_EQ(g.menu_touch_start_x(), INT_MIN);
  EXPECT_EQ(g.menu_touch_prev_y(), INT_MIN);
  EXPECT_EQ(g.level_unlock_slot_id(), -1);
  EXPECT_EQ(g.les_max_count(), 1000);
  EXPECT_TRUE(g.iPad());
  EXPECT_TRUE(g.shadows_on());
  EXPECT_FALSE(g.shadowmaps_on());
  EXPECT_TRUE(g.first_run());
  EXPECT_EQ(g.le_cam_pos(), (GamePoint{0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(g.le_view_angle(), 60.0f);
  ASSERT_TRUE(g.animator() && g.ianimator());
  // _self holds the same renderer the unique_ptr owns.
  EXPECT_EQ(g._self().get(), r.get());

  // The start levels are unlocked, and on a first run no others.
  for (std::int32_t luid : {1, 2, 3, 29}) EXPECT_TRUE(g.getLevelInfo(luid).unlocked) << luid;
  for (std::int32_t luid : {4, 28, 30, 101}) EXPECT_FALSE(g.getLevelInfo(luid).unlocked) << luid;
  // Sway offsets drawn from 0 to 30.
  bool varied = false;
  for (int i = 0; i < 500; ++i) {
    const float s = getSwayOffset(g, i);
    EXPECT_GE(s, 0.0f);
    EXPECT_LE(s, 30.0f);
    // Comparing every draw with the first fails a sway that always returns one value.
    varied |= s != getSwayOffset(g, 0);
  }
  EXPECT_TRUE(varied);
}

// Resetting the renderer leaves GameData with null world and projection pointers rather than
// pointers into the destroyed renderer.
TEST_F(RendererTest, TheWorldFallsTowardsNegativeXAndMaySleep) {
  auto r = startedRenderer();
  b2World* world = gd_->myWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetGravity().x, -9.81f);
  EXPECT_EQ(world->GetGravity().y, 0.0f);
  EXPECT_TRUE(world->GetAllowSleeping());
  r.reset();
  EXPECT_EQ(gd_->myWorld(), nullptr);  // the renderer takes its world with it
  EXPECT_EQ(gd_->m_projection(), nullptr);
}

// The expected entries form a column-major perspective with a 60° vertical field, aspect 1440/900
// = 1.6, near 1 and far 550. top = tan(30°) ≈ 0.5774, so m[5] ≈ 1.732 and m[0] ≈ 1.0825. m[10] =
// -551/549 ≈ -1.0036 and m[14] = -1100/549 ≈ -2.0036. With m[11] = -1 and m[15] = 0, w is the
// negated view-space z. The unrotated plane projection must match entry by entry.
TEST_F(RendererTest, ProjectionForTheDefaultFieldOfView) {
  auto r = startedRenderer();
  const float* m = gd_->m_projection();
  ASSERT_NE(m, nullptr);
  const float top = std::tan(60.0f * 3.14159265f / 360.0f);
  const float aspect = 1440.0f / 900.0f;
  EXPECT_NEAR(m[0], 1.0f / (top * aspect), 1e-5);
  EXPECT_NEAR(m[5], 1.0f / top, 1e-5);
  EXPECT_NEAR(m[10], -(550.0f + 1.0f) / (550.0f - 1.0f), 1e-5);
  EXPECT_NEAR(m[11], -1.0f, 1e-6);
  EXPECT_NEAR(m[14], -2.0f * 550.0f / (550.0f - 1.0f), 1e-4);
  EXPECT_EQ(m[15], 0.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(gd_->m_unrotated_plane_projection()[i], m[i]) << i;
}

TEST_F(RendererTest, ResizeSetsTheScreenAndTheQuarterTurnedTouchSpace) {
  OpenGLRenderer r(*gd_, services(), 0);
  // The viewport always starts at 0,0; the origin 12,34 is only stored.
  r.resizeWithWidth(1440, 900, 12, 34);
  EXPECT_EQ(gl_->record.calls.back(), "glViewport 0 0 1440 900");
  EXPECT_EQ(gd_->screen_max_x(), 1440);
  EXPECT_EQ(gd_->screen_max_y(), 900);
  EXPECT_EQ(gd_->screen_origin_x(), 12);
  EXPECT_EQ(gd_->screen_origin_y(), 34);
  // The touch axes are swapped relative to the screen: 900 across and 1440 down.
  EXPECT_EQ(gd_->touch_max_x(), 900);
  EXPECT_EQ(gd_->touch_max_y(), 1440);
  EXPECT_FLOAT_EQ(gd_->polaroid_width(), 341.55f);
  // 900 * 0.55 = 495, times 0.69 = 341.55; the exact comparison holds only if the code rounds to
  // float in this same order.
  EXPECT_EQ(gd_->polaroid_width(), static_cast<float>(900 * 0.55) * 0.69f);
  EXPECT_EQ(xt::GraphicsDeviceGLES2::defaultWidth, 1440);
  EXPECT_EQ(xt::GraphicsDeviceGLES2::defaultHeight, 900);

  // With retina on, both touch extents halve: 900 gives 450 and 1440 gives 720.
  gd_->setIRetina(true);
  r.resizeWithWidth(1440, 900, 0, 0);
  EXPECT_EQ(gd_->touch_max_x(), 450);
  EXPECT_EQ(gd_->touch_max_y(), 720);
}

TEST_F(RendererTest, StageBOrderAndMusic) {
  gd_->setMusic_volume(0.2f);  // a saved setting below the live default of 0.5
  auto r = startedRenderer();
  // The saved preferences file does not exist here, so music_volume is what the first
  // run gives; the live volume never starts above it.
  EXPECT_LE(gd_->musicVolume(), gd_->music_volume());
  const std::string res = RV_RESOURCES_DIR + std::string("/myResources/");
  ASSERT_GE(music.calls.size(), 4u);
  EXPECT_EQ(music.calls[0].rfind("setMusicVolume", 0), 0u);
  EXPECT_EQ(music.calls[1], "loadMusic " + res + "mus/Tavern.mp3");
  // RecordingMusic::loadMusic returns 7, so this shows the loaded handle played with stopOthers.
  EXPECT_EQ(music.calls[2], "playMusic 7 stop");
  EXPECT_EQ(music.calls[3], "setMusicVolume " + std::to_string(gd_->music_volume()));

  // createContext, loadSplash, loadResources, 32 models, start and finish, 17 models, six debris.
  ASSERT_EQ(resources.calls.size(), 2u + 1u + 32u + 1u + 17u + 6u);
  EXPECT_EQ(resources.calls[0], "createContext " + res + " shadows");
  EXPECT_EQ(resources.calls[2].rfind("loadResources " + res + " ", 0), 0u);
  // The second argument, the save folder, must contain this path.
  EXPECT_NE(resources.calls[2].find("/qd.games.mac.Rallyvane/Data/"), std::string::npos);
  EXPECT_EQ(resources.calls[3], "addLeObject 2 Constant/le_box_02.pod");
  EXPECT_EQ(resources.calls[3 + 32], "loadStartFinish");
  EXPECT_EQ(resources.calls[3 + 33], "addLeObject 10 Constant/le_barrel_01.pod");
  EXPECT_EQ(resources.calls[3 + 34], "addLeObject 28 Constant/le_bomb_01.pod");  // the detailed model
  const char* debris[] = {"le_pumpkin_piece_01.pod", "le_pumpkin_piece_02.pod", "le_pumpkin_piece_03.pod",
                          "le_ice_piece_01.pod",     "le_ice_piece_02.pod",     "le_ice_piece_03.pod"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(resources.calls[3 + 50 + i], "addParticleObject " + std::to_string(i) + " Constant/" + debris[i]);
  }
}

// With loadOk false, the second tick prints "Could not init game." to stdout, yet the game still
// starts. The renderer holds no application object and registers no LE objects, but it still loads
// the suspended state once and loads the menu music first.
TEST_F(RendererTest, FailedResourceLoadingStillStartsTheGameWithoutTheApplicationObject) {
  resources.loadOk = false;
  OpenGLRenderer r(*gd_, services(), 0);
  r.resizeWithWidth(1440, 900, 0, 0);
  EXPECT_FALSE(r.update());
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(r.update());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could not init game.\n");
  EXPECT_TRUE(r.loaded());
  EXPECT_TRUE(gd_->gameStarted());
  EXPECT_FALSE(r.hasApplicationObject());
  EXPECT_EQ(gd_->le_objects_size(), 0);
  EXPECT_EQ(suspended.loads, 1);
  EXPECT_EQ(music.calls.at(0), "loadMusic " + r.directories().resource + "mus/Tavern.mp3");

  // Nothing reaches the dropped application object afterwards; frames only clear.
  const auto callsBefore = resources.calls.size();
  // Later ticks still count game updates (2 here), but neither ticks nor frames make resource
  // calls.
  EXPECT_TRUE(r.update());
  r.render();
  EXPECT_EQ(resources.calls.size(), callsBefore);
  EXPECT_EQ(r.gameUpdates(), 2);
}

TEST_F(RendererTest, NothingIsDrawnWhileShuttingDown) {
  auto r = startedRenderer();
  gl_->record.calls.clear();
  r->render();
  // A normal frame clears once and sets the stencil clear value to 128; once shutting down, render
  // makes no GL call at all, not even a clear.
  EXPECT_EQ(gl_->record.count("glClear "), 1);
  EXPECT_EQ(gl_->record.count("glClearStencil 128"), 1);
  gl_->record.calls.clear();
  r->setShuttingDown(true);
  r->render();
  EXPECT_TRUE(gl_->record.calls.empty());
}

TEST_F(RendererTest, EventsAreRecordedForTheNextTick) {
  auto r = startedRenderer();
  // Held keys here run a, b, c, d, e, f; only the first five key-downs in a tick are queued.
  for (std::uint16_t k : {'a', 'b', 'c', 'd', 'e', 'f'}) r->keyDown(k);
  EXPECT_EQ(gd_->key_down_count(), 5);  // a sixth key-down in one tick is not queued
  EXPECT_EQ(gd_->key_held_count(), 6);  // but it is held
  EXPECT_TRUE(gd_->was_key_down());
  r->keyDown('a');
  EXPECT_EQ(gd_->key_held_count(), 6);  // held once
  // Removing c from index 2 shifts d, e and f down, so d moves into index 2.
  r->keyUp('c');
  EXPECT_EQ(gd_->key_held_count(), 5);
  EXPECT_EQ(*gd_->key_held_keys_at(2), 'd');  // the later keys move down in order
  r->mouseDown(10.0f, 20.0f, 2);
  EXPECT_EQ(gd_->mouse_click_count(), 1);
  EXPECT_EQ(gd_->mouse_clicks_clickcount[0], 2);
  r->mouseDragged(11.0f, 21.0f);
  EXPECT_EQ(gd_->mouse_clicks[0], (GamePoint{11.0f, 21.0f}));
  // A drag moves click 0 and sets its click count back to 1.
  EXPECT_EQ(gd_->mouse_clicks_clickcount[0], 1);
  r->mouseUp();
  EXPECT_EQ(gd_->mouse_click_count(), 0);
  EXPECT_EQ(gd_->mouse_clicks[0], (GamePoint{11.0f, 21.0f}));  // the position stays

  // The tick reads and empties the queues; the held set stays.
  EXPECT_TRUE(r->update());
  EXPECT_EQ(gd_->key_down_count(), 0);
  EXPECT_EQ(gd_->previous_key_down_count(), 5);
  EXPECT_FALSE(gd_->was_key_down());
  EXPECT_EQ(gd_->key_held_count(), 5);
}

}  // namespace

// Before loading, updateGame leaves the queued key, was_key_down, menu_touch_start_x, contacts and
// frame count as they were. The first start-up tick still runs no game update; the second runs
// one, which consumes the queued key-down and the contact.
TEST_F(RendererTest, BeforeLoadingATickChangesNothing) {
  gd_->setMenu_touch_start_x(INT_MIN);
  OpenGLRenderer r(*gd_, services(), 0);
  r.resizeWithWidth(1440, 900, 0, 0);
  gd_->setGame_state(kStateRiding);
  addKeyDown(*gd_, 'a');
  gd_->setWas_key_down(true);
  addMouseClick(*gd_, 10.0f, 10.0f, 1);
  ASSERT_TRUE(gd_->contacts_append({42}));
  const std::int32_t frames = gd_->game_frame_count();
  r.updateGame();
  EXPECT_EQ(r.gameUpdates(), 0);
  EXPECT_EQ(gd_->key_down_count(), 1);
  EXPECT_TRUE(gd_->was_key_down());
  EXPECT_EQ(gd_->menu_touch_start_x(), INT_MIN);
  EXPECT_EQ(gd_->contacts_size(), 1);
  EXPECT_EQ(gd_->game_frame_count(), frames);

  r.update();  // start-up, first half (it sets every default): still no game update
  EXPECT_EQ(r.gameUpdates(), 0);
  addKeyDown(*gd_, 'a');
  ASSERT_TRUE(gd_->contacts_append({42}));
  r.update();  // loaded: the tick runs
  EXPECT_EQ(r.gameUpdates(), 1);
  EXPECT_EQ(gd_->key_down_count(), 0);
  EXPECT_EQ(gd_->contacts_size(), 0);
}

}  // namespace shelltest
