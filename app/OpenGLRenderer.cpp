/*
 * Implements the object the frame loop ticks and draws. The constructor fills in any service the
 * caller left out with its own application object and frame drawer. The first tick writes defaults
 * into GameData, creates the Box2D world and draws the splash. The second loads resources, sounds
 * and the suspended game, and every tick then runs one game update. GameData holds raw pointers
 * into this object, which the destructor clears. The input handlers only record into GameData for
 * the next tick.
 */
#include "app/OpenGLRenderer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/ElementCatalogue.h"
#include "app/FrameDrawing.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GameUpdate.h"
#include "game/update/InputRecording.h"
#include "game/world/Animations.h"
#include "game/world/ContactRules.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/WorldResources.h"
#include "platform/Paths.h"
#include "render/ResourceContext.h"
#include "xt/Mat4.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"

namespace {

// These are the near and far clip distances of the perspective built in computeProjection.
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 550.0f;
// This is how many sway offsets initAll fills, each with a random value from 0 to 30.
constexpr std::int32_t kSwayOffsets = 500;
// A driver that never runs out of errors must not hang the start.
constexpr std::int32_t kMaxDrainedErrors = 64;

// The layout width of the polaroid pictures of the menus: in double, then single
// precision, as every screen computes it.
float polaroidWidth(std::int32_t screenMaxY) {
  // For example, a screen 768 high gives 422.4 in double precision, which becomes the float 422.4,
  // and 422.4 times 0.69 gives about 291.46.
  return static_cast<float>(static_cast<double>(screenMaxY) * 0.55) * 0.69f;
}

// Answers a printable string even when GL is not loaded or the query returns null, so the
// constructor's log line always gets text.
const char* glText(GLenum name) {
  if (!xt::gl.glGetString) return "(no GL)";
  const GLubyte* s = xt::gl.glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "(none)";
}

// Always clears colour and depth. The depth and stencil clear values are written only on the
// stencil path; otherwise the GL's current clear values are used.
void clearScreen(const float rgba[4], bool stencil) {
  if (!xt::gl.glClear) return;
  // The device caches the clear values, the masks and the depth test: what is set here
  // goes into its cache too, or its own clears would skip values it believes set.
  xt::GLStateCache& cache = xt::glStateCache;
  xt::gl.glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  for (int i = 0; i < 4; ++i) cache.clearColor[i] = rgba[i];
  // The cache holds 15 for all four channels writable, as set below. The GL call is skipped when
  // the cache already says so.
  if (cache.colorWriteMask != 15u) {
    xt::gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    cache.colorWriteMask = 15u;
  }
  if (!cache.depthWriteMask) {
    xt::gl.glDepthMask(GL_TRUE);
    cache.depthWriteMask = 1;
  }
  GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  if (stencil) {
    xt::gl.glClearDepth(1.0);
    cache.clearDepth = 1.0f;
    xt::gl.glClearStencil(128);
    cache.clearStencil = 128;
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  xt::gl.glClear(mask);
}

}  // namespace

const char* glErrorName(std::uint32_t error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_TABLE_TOO_LARGE:
      return "GL_TABLE_TOO_LARGE";
    default:
      return "(ERROR: Unknown Error Enum)";
  }
}

std::int32_t drainGLErrors(const char* file, std::int32_t line) {
  if (!xt::gl.glGetError) return 0;
  std::int32_t n = 0;
  // Each glGetError call takes one pending error. The loop stops at GL_NO_ERROR or after
  // kMaxDrainedErrors have been logged.
  for (GLenum error = xt::gl.glGetError(); error != GL_NO_ERROR && n < kMaxDrainedErrors; error = xt::gl.glGetError()) {
    gameLog("GLError %s set in File:%s Line:%d\n", glErrorName(error), file, line);
    ++n;
  }
  return n;
}

bool OpenGLRenderer::TickShellOfRenderer::spriteSize(const std::string& name, float& width, float& height) {
  // services_.resources is set here because the constructor installs its own application object
  // when the caller gives none.
  return renderer_.services_.resources->spriteSize(name, width, height);
}

std::span<const float> OpenGLRenderer::TickShellOfRenderer::cardAngles() const {
  const ResourceContext* context = renderer_.render_.context();
  // Without a resource context there are no card angles, and the answer is an empty span.
  if (!context) return {};
  return std::span<const float>(context->randomAngles.data(), context->randomAngles.size());
}

void OpenGLRenderer::TickShellOfRenderer::setCameraView(const CameraView& view) {
  ResourceContext* context = renderer_.render_.context();
  // Without a context the camera view is dropped rather than kept for later.
  if (!context) return;
  context->viewMatrix = view.projection;
  context->lightViewMatrix = view.lightView;
  for (int i = 0; i < 3; ++i) {
    context->light.position[i] = view.lightPosition[i];
    context->light.direction[i] = view.lightDirection[i];
  }
}

GameDirectories OpenGLRenderer::gameDirectories() {
  GameDirectories dirs;
  dirs.applicationSupport = platform::applicationSupportDir();
  // The save folder is the bundle folder's Data folder under application support. It ends in a
  // slash so file names can be appended directly.
  dirs.save = dirs.applicationSupport + "/" + platform::kBundleFolder + "/Data/";
  dirs.resource = platform::resourcesDir() + "/myResources/";
  dirs.platformResource = platform::resourcesDir() + "/myResourcesMAC/";
  return dirs;
}

OpenGLRenderer::OpenGLRenderer(GameData& gd, ShellServices services, std::uint32_t defaultFBO)
    : gd_(gd), services_(withGameServices(services, fallbacks_)), default_fbo_(defaultFBO) {
  if (!services_.resources) {
    own_app_ = std::make_unique<Rallyvane>(files_);
    services_.resources = own_app_.get();
  }
  // render_.app must be set before the frame drawer is built over render_.
  render_.app = services_.resources;
  render_.worldPass = &world_pass_;
  if (!services_.drawer) {
    own_drawer_ = std::make_unique<GameFrameDrawer>(render_);
    services_.drawer = own_drawer_.get();
  }
  gameLog("GL_RENDERER: %s, GL_VERSION: %s", glText(GL_RENDERER), glText(GL_VERSION));
  // This clears the errors left on the context before this object draws, so later drains report
  // only its own.
  drainGLErrors(__FILE__, __LINE__);
}

OpenGLRenderer::~OpenGLRenderer() {
  // GameData outlives the renderer: nothing it keeps may point into it afterwards.
  if (world_) {
    // The race world is torn down while GameData still points at the Box2D world.
    destroyRaceWorld(gd_);
    gd_.setMyWorld(nullptr);
    world_.reset();
  }
  // The world held a raw pointer to the listener, so the listener goes only after the world.
  contact_listener_.reset();
  gd_.setM_projection(nullptr);
  gd_.setM_unrotated_plane_projection(nullptr);
  gd_.setM_view(nullptr);
  gd_.setM_view_unscaled(nullptr);
  gd_.setM_unrotated_view(nullptr);
  // self is a non-owning alias. It is cleared only if it still names this renderer.
  if (gd_._self().get() == this) gd_.set_self(nullptr);
}

void OpenGLRenderer::setShuttingDown(bool on) { gd_.setShutting_down(on); }

bool OpenGLRenderer::update() {
  // On the first call the splash is drawn and the tick reports false. The second call loads the
  // game before its first update, and later calls only update.
  if (!loaded_ && !first_stage_done_) {
    showSplash();
    return false;
  }
  if (!loaded_) loadGame();
  updateGame();
  // A theme atlas the tick gave back and did not load again goes now, before the frame.
  if (ResourceContext* context = render_.context()) context->dropRetiredTextures();
  // The error_code overload swallows every failure. An existing folder is not an error, so this
  // runs harmlessly on each replay tick.
  if (gd_.game_state() == kStateReplay && !gd_.replay_save_dir().empty()) {
    std::error_code ignored;
    std::filesystem::create_directory(gd_.replay_save_dir(), ignored);
  }
  return true;
}

void OpenGLRenderer::showSplash() {
  // These are set before createContext reads shadows_on below.
  gd_.setShadows_on(true);
  gd_.setShadowmaps_on(false);
  initAll();
  // app_ is assigned only after initAll, so the render() inside initAll sees a null app_ and draws
  // just a black clear.
  app_ = services_.resources;
  gd_.setIPad(true);
  app_->createContext(dirs_, gd_.shadows_on());
  // Without its picture the splash stays dark until the game has loaded; nothing else waits on it.
  if (!app_->loadSplash()) gameLog("[ERROR] The splash picture did not load.");
  first_stage_done_ = true;
}

void OpenGLRenderer::loadGame() {
  const bool ok = app_ && app_->loadResources(dirs_.resource, dirs_.save, gd_.shadows_on());
  // The sounds are loaded with the resources, whether or not all of those were there.
  if (app_ && render_.context()) {
    sounds_.loadCharacterVoices(0, dirs_.resource);
    sounds_.loadSounds(dirs_.resource);
  }
  if (ok) {
    // The live volume is capped by the saved one. For example, a live 0.5 with a saved 0.3 becomes
    // 0.3.
    if (gd_.musicVolume() > gd_.music_volume()) gd_.setMusicVolume(gd_.music_volume());
    services_.music->setMusicVolume(gd_.musicVolume());
    registerElementCatalogue(gd_, *app_, worldServices().resources().dataPath());
    registerDebrisModels(*app_);
  } else {
    // The game runs on without the application object. The resource context stays as it
    // is: the music below and every later frame still reach it.
    std::fputs("Could not init game.\n", stdout);
    std::fflush(stdout);
    // With app_ null, render() from now on only clears to black and returns.
    app_ = nullptr;
  }
  sounds_.loadMenuMusic(dirs_.resource);
  sounds_.startMenuMusic();
  // After the menu music starts, the volume is set again to the saved setting.
  services_.music->setMusicVolume(gd_.music_volume());

  // The saved game is loaded before loaded_ is set, so no game update runs on a half-restored
  // state.
  services_.suspended->loadGameState(gd_, worldServices());
  gd_.setGameStarted(true);
  loaded_ = true;
  render();
  gameLog("[INFO] Start-up finished: %d palette entries, game_state %d.", gd_.le_objects_size(), gd_.game_state());
}

void OpenGLRenderer::updateGame() {
  if (!loaded_) return;
  ++game_updates_;
  // The tick services are refreshed every tick. worldServices() is built from render_.context()
  // each time, so a context created since the last tick is picked up.
  tick_services_.shell = &tick_shell_;
  tick_services_.editor = services_.editor;
  tick_services_.touch = services_.touch;
  tick_services_.urlOpener = services_.urlOpener;
  tick_services_.world = worldServices();
  GameTick tick{.services = tick_services_, .beforePhase = {}};
  // beginGameTick must run before runGameUpdate for the same tick value.
  beginGameTick(gd_, tick);
  runGameUpdate(gd_, tick);
}

void OpenGLRenderer::startWorld() {
  // Gravity points along the world's negative x axis, not negative y. Sleeping bodies are allowed.
  world_ = std::make_unique<b2World>(b2Vec2(-9.81f, 0.0f));
  world_->SetAllowSleeping(true);
  // The world keeps only a raw pointer to the listener, so this object owns the listener for the
  // world's whole life.
  contact_listener_ = std::make_unique<myContactListener>(gd_, worldServices());
  world_->SetContactListener(contact_listener_.get());
  gd_.setMyWorld(world_.get());
}

void OpenGLRenderer::computeProjection() {
  const float fov = gd_.le_view_angle();
  // For example, 1024 by 768 gives an aspect of about 1.333, and a view angle of 60 gives a scale
  // of 1.
  const float aspect = static_cast<float>(gd_.screen_max_x()) / static_cast<float>(gd_.screen_max_y());
  const float scale = 60.0f / fov;
  xt::Mat4 perspective;
  xt::Mat4::perspectiveScaled(perspective, fov, aspect, kNearPlane, kFarPlane, scale, scale);
  const float zAxis[3] = {0.0f, 0.0f, 1.0f};
  xt::Mat4 rotation;
  // m_projection_ takes the perspective times a rotation about z, here by angle 0.
  // m_unrotated_plane_projection_ keeps the perspective alone.
  xt::Mat4::makeRotation(rotation, zAxis, 0.0f);
  xt::Mat4 rotated;
  xt::Mat4::multiply(rotated, perspective, rotation);
  std::copy(rotated.m, rotated.m + 16, m_projection_.begin());
  std::copy(perspective.m, perspective.m + 16, m_unrotated_plane_projection_.begin());
}

namespace {

// The pointer, the keys and the riding controls as a new game has them.
void setInputDefaults(GameData& g) {
  // menu touch
  g.setMenu_touch_start_x(INT_MIN);
  // INT_MIN marks each menu touch coordinate as not yet set.
  g.setMenu_touch_start_y(INT_MIN);
  g.setMenu_touch_end_x(INT_MIN);
  g.setMenu_touch_end_y(INT_MIN);
  g.setMenu_touch_prev_x(INT_MIN);
  g.setMenu_touch_prev_y(INT_MIN);
  // keys
  g.setKey_accelerate(0xF700);
  g.setKey_brake(0xF701);
  g.setKey_lean_forward(0xF703);
  g.setKey_lean_backward(0xF702);
  g.setKey_restart('r');
  // controls
  g.setAcc_down(false);
  g.setBrake_down(false);
  g.setLeft_down(false);
  g.setRight_down(false);
  g.setWas_key_down(false);
  g.setKey_up_count(0);
  g.setKey_down_count(0);
  g.setPrevious_key_down_count(0);
}

// The debug switches, the menus' scrolls and the bike's tuning as a new game has them.
void setMenuAndVehicleDefaults(GameData& g) {
  // debug
  g.setSlider_on(false);
  g.setDebug_on(false);
  g.setDebug_box2d_on(false);
  g.setDebug_enviro_on(false);
  g.setLe_view_angle(60.0f);
  g.setPush_cam_enabled(true);
  // menus
  g.setEasy_level_offset(0);
  g.setMedium_level_offset(0);
  g.setHard_level_offset(0);
  g.setExtreme_level_offset(0);
  g.setLe_slots_offset(0);
  g.setDrag_fade(0);
  g.setLeaderboards_on(false);
  g.setAnimate_level_unlock(false);
  g.setLevel_unlock_timer(0);
  g.setLevel_unlock_slot_id(-1);
  g.setLes_max_count(1000);
  // vehicle
  g.setPhv_motor_power(2.35f);
  g.setPhv_lean_force(1.91f);
  g.setPhv_friction(10.0f);
  g.setPhv_weight(0.73f);
  g.setPhv_damping_ratio(0.7f);
  g.setPhv_frequency(5.0f);
  g.setPhv_max_speed(40.0f);
  g.setPhv_bike_weight(1.25f);
  g.setPhv_brake_power(1.0f);
  g.setAccelero_sensitivity(0.5f);
}

// No level, no bike, the live volumes.
void clearLevelAndBodies(GameData& g) {
  // level
  g.setActual_luid(0);
  g.setActual_level_name("");
  g.setEditlevel_creator("");
  g.setEditlevel_editor("");
  // bodies
  g.setEdgeBody(nullptr);
  g.setMotor_front(nullptr);
  g.setMotor_back(nullptr);
  g.setFrontWheelBody(nullptr);
  g.setBackWheelBody(nullptr);
  g.setDriverCollisionBody(nullptr);
  g.setDriverPickupBody(nullptr);
  g.setMainBody(nullptr);
  // sound: the live volumes (the saved settings are music_volume and sfx_volume)
  g.setMusicVolume(0.5f);
  g.setSfxVolume(0.5f);
  g.setIs_skull(false);
}

// The camera's and the editor's start.
void setCameraDefaults(GameData& g) {
  // camera and editor
  g.setMenu_pod_center({0.0f, 0.0f});
  g.setLe_cam_pos({0.0f, 1.0f});
  g.setPhysics_debug_menu_on(false);
  g.setIngame_debug_menu_on(false);
  g.setLe_cam_type(0);
  // le_cam_type was just set to 0, so the previous camera starts as 0 too.
  g.setLe_prev_cam(g.le_cam_type());
  g.setLe_move_down(false);
  g.setLe_rotate_down(false);
  g.setLe_drag_down(false);
}

// What the world's start leaves to set: the shadows, the zoom, the replay.
void setWorldLeftovers(GameData& g) {
  g.setM_speed(0.0f);
  g.setShadow_pos1({});
  g.setShadow_pos2({});
  g.setShadow_pos3({});
  g.setShadow_angle1(0.0f);
  g.setShadow_angle2(0.0f);
  g.setShadow_angle3(0.0f);
  g.setSlow_device(false);
  g.setZooming(0);
  g.setDebug_cam(0);
  // replay
  resetReplay(g);
  // The step is set after resetReplay, so 2 stands whatever the reset writes.
  g.setReplay_step(2);
}

// No screen but the start-up's, no panel open.
void closePanels(GameData& g) {
  g.setSettings_menu_on(false);
  g.setPhysics_debug_menu_on(false);
  g.setIngame_debug_menu_on(false);
  g.setSettings_menu_drag_on(0);
  g.setSettings_pos_y(0.0f);
  g.setStatistics_on(false);
  g.setConfiguration_on(false);
  g.setConfiguration_capture_key(0);
  g.setAbout_on(false);
  g.setDebug_menu_on(false);
  g.setAchievements_on(false);
  g.setGc_leaderboards_on(false);
}

}  // namespace

void OpenGLRenderer::initAll() {
  dirs_ = gameDirectories();
  gameLog("applicationSupportDirectory: '%s'", dirs_.applicationSupport.c_str());
  gameLog("homeDirectory: %s", dirs_.resource.c_str());
  gameLog("macHomeDirectory: %s", dirs_.platformResource.c_str());
  gameLog("saveDirectory: %s", dirs_.save.c_str());

  GameData& g = gd_;
  // start-up
  g.set_self(std::shared_ptr<OpenGLRenderer>(std::shared_ptr<OpenGLRenderer>{}, this));  // not owning
  g.setFirst_draw(true);
  g.setMadness(false);
  setInputDefaults(g);
  setMenuAndVehicleDefaults(g);
  // persistence and progress
  g.initUserPrefs();
  for (std::int32_t luid : kStartLevels) g.unlockLevel(luid);
  g.setStars_total(kTotalStars);
  // The start levels are unlocked first, so the count uses the player's checkpoints with them in
  // place.
  g.setStars_unlocked(g.getUnlockedStarsCount(g.player_checkpoints()));
  clearLevelAndBodies(g);
  // The projection uses the current screen size. resizeWithWidth does not recompute it.
  connectMatrices();
  setCameraDefaults(g);
  // world
  startWorld();
  setWorldLeftovers(g);
  // scenery
  for (std::int32_t i = 0; i < kSwayOffsets; ++i) setSwayOffset(g, i, g.rand_FloatRange(0.0f, 30.0f));
  // state and panels
  g.setGame_state(kStateStartUp);
  closePanels(g);
  startClocksAndSplash();
  // riding
  g.setIsFinished(false);
  g.setIsCrashed(false);
  g.setDriverCreated(false);
  g.setFirst_run(true);
  g.setLe_cam_change_timer(0.0f);
  g.setAcc_down(false);
  g.setBrake_down(false);
  g.setLeft_down(false);
  g.setRight_down(false);
  // layout
  g.setPolaroid_width(polaroidWidth(g.screen_max_y()));
  services_.drawer->initUiMetrics(g);
  services_.drawer->init3dGlobals(g);
}

void OpenGLRenderer::connectMatrices() {
  GameData& g = gd_;
  computeProjection();
  m_view_.fill(0.0f);
  m_view_unscaled_.fill(0.0f);
  m_unrotated_view_.fill(0.0f);
  // GameData receives raw pointers into this object's arrays. The destructor nulls each of them.
  g.setM_projection(m_projection_.data());
  g.setM_unrotated_plane_projection(m_unrotated_plane_projection_.data());
  g.setM_view(m_view_.data());
  g.setM_view_unscaled(m_view_unscaled_.data());
  g.setM_unrotated_view(m_unrotated_view_.data());
}

void OpenGLRenderer::startClocksAndSplash() {
  GameData& g = gd_;
  // animators
  g.setAnimator(std::make_shared<Animations>());
  g.animator()->initAnimations();
  // game_state_start is stamped with the animator's frame here for StartUp, and again for Loading
  // once the first picture is drawn.
  g.setGame_state_start(g.animator()->getFrame());
  g.setIanimator(std::make_shared<Animations>());
  g.ianimator()->initAnimations();
  initHudMessages(g);
  // the first picture
  render();
  g.setGame_state(kStateLoading);
  g.setGame_state_start(g.animator()->getFrame());
}

void OpenGLRenderer::resizeWithWidth(std::int32_t width, std::int32_t height, std::int32_t originX,
                                     std::int32_t originY) {
  if (xt::gl.glViewport) xt::gl.glViewport(0, 0, width, height);
  gd_.setScreen_max_x(width);
  gd_.setScreen_max_y(height);
  gd_.setScreen_origin_x(originX);
  gd_.setScreen_origin_y(originY);
  // The touch space is the screen turned a quarter.
  std::int32_t touchX = height;
  std::int32_t touchY = width;
  if (gd_.iRetina()) {
    touchX /= 2;
    touchY /= 2;
  }
  gd_.setTouch_max_x(touchX);
  gd_.setTouch_max_y(touchY);
  // These static defaults are what the graphics device uses for the screen's size.
  xt::GraphicsDeviceGLES2::defaultWidth = gd_.screen_max_x();
  xt::GraphicsDeviceGLES2::defaultHeight = gd_.screen_max_y();
  gd_.setPolaroid_width(polaroidWidth(gd_.screen_max_y()));
  services_.drawer->initUiMetrics(gd_);
  services_.drawer->init3dGlobals(gd_);
}

void OpenGLRenderer::render() {
  // Once the window closes nothing is cleared or drawn: the resources may be gone.
  if (gd_.shutting_down()) return;
  // Before loading, a non-null app_ gets a black clear plus the splash. A null app_, whether
  // before the splash or after a failed load, gets the black clear alone.
  if (!loaded_ || !app_) {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    clearScreen(black, false);
    if (!app_) return;
    services_.drawer->drawSplash(gd_);
    return;
  }
  // A clear costs a pass over every pixel on a software rasteriser: one a frame is enough.
  if (!services_.drawer->clearsItsFrame(gd_)) {
    float colour[4];
    services_.drawer->clearColor(colour);
    // Here the stencil is cleared as well, with the drawer's own colour.
    clearScreen(colour, true);
  }
  services_.drawer->drawFrame(gd_, services_.world.sound());
}

void OpenGLRenderer::keyDown(std::uint16_t code) {
  addKeyDown(gd_, code);
  // This flag is set even when the key-down list was full and the key was dropped.
  gd_.setWas_key_down(true);
}

void OpenGLRenderer::keyUp(std::uint16_t code) { addKeyUp(gd_, code); }

void OpenGLRenderer::keyTyped(std::uint16_t code) { addTypedKey(gd_, code); }

void OpenGLRenderer::mouseDown(float x, float y, std::int32_t clickCount) { addMouseClick(gd_, x, y, clickCount); }

// A drag is recorded as a single click at the new position, overwriting the one slot.
void OpenGLRenderer::mouseDragged(float x, float y) { addMouseClick(gd_, x, y, 1); }

// Only the count is zeroed; the last position stays in GameData.
void OpenGLRenderer::mouseUp() { resetMouseClickCount(gd_); }
