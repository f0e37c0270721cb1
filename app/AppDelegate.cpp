#include "app/AppDelegate.h"

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/RaceTransitions.h"
#include "game/world/Animations.h"
#include "game/world/LevelState.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "platform/GameService.h"
#include "platform/Window.h"
#include "xt/base/Log.h"

namespace {

// The bike's bodies and joints are forgotten, not destroyed: the world stays as it is.
void clearBikePointers(GameData& gd) {
  gd.setFrontWheelBody(nullptr);
  gd.setBackWheelBody(nullptr);
  gd.setDriverCollisionBody(nullptr);
  gd.setDriverPickupBody(nullptr);
  gd.setMainBody(nullptr);
  gd.setMotor_front(nullptr);
  gd.setMotor_back(nullptr);
  gd.setEdgeBody(nullptr);
}

void quietEngine(GameData& gd, SoundSink& sound) {
  sound.stopEngineSound();
  sound.playEngineDownSound(false, gd.sfx_volume());
}

}  // namespace

AppDelegate::AppDelegate(GameData& gd, ShellServices services, std::function<WorldServices()> world)
    : gd_(gd), services_(withGameServices(services, fallbacks_)), world_(std::move(world)) {}

void AppDelegate::applicationDidFinishLaunching(std::shared_ptr<platform::Window> window,
                                                platform::GameService* service) {
  gameLog("applicationDidFinishLaunching");
  gd_.setMac_window(std::move(window));
  service_ = service;
  gd_.setGameService(service);
  if (isGameCenterAPIAvailable()) {
    gameLog("[INFO] GC may be available.");
    authenticateLocalPlayer();
  } else {
    gameLog("[INFO] GC NOT available.");
    gd_.setGc_available(false);
    gd_.setGc_authenticated(false);
  }
}

bool AppDelegate::isGameCenterAPIAvailable() const { return service_ && service_->isAvailable(); }

void AppDelegate::authenticateLocalPlayer() {
  platform::GameService* service = service_;
  GameData* gd = &gd_;
  // The answer comes on the game thread, when the loop drains the main queue.
  service->authenticate([gd, service](const platform::GameServiceResult& error) {
    if (!error && service->isAuthenticated()) {
      gd->setGc_available(true);
      gd->setGc_authenticated(true);
      loadFriendsTopScores(*gd);
      loadGlobalTopScores(*gd);
      gameLog("LOCAL PLAYER AUTHENTICATED");
      gameLog("[INFO] GC player: %s", service->localPlayer().alias.c_str());
    } else {
      gameLog("error: %s", error ? error->description.c_str() : "not signed in");
      gd->setGc_available(false);
      gd->setGc_authenticated(false);
      gameLog("NO GameCenter after all!");
    }
  });
}

void AppDelegate::showGameCenter() {
  if (!service_ || !service_->showServiceView()) {
    gameLog("[INFO] The game service has no view of its own; the game's panels show its lists.");
  }
}

void AppDelegate::applicationWillTerminate(QuitSave save) {
  gameLog("applicationWillTerminate");
  gd_.setShutting_down(true);
  // Nothing more can be told on the way out: the failure is in the log.
  if (save == QuitSave::NotTried) static_cast<void>(save_app_state());
  // The same save again would fail the same way: the player has read that it failed.
  if (save == QuitSave::NotKept) gameLog("[ERROR] The game quits without being kept for the next start.");
  // The last edit's level file may still be on its way to the disk (a failed write is
  // logged; there is nothing more to do about it on the way out).
  static_cast<void>((world_ ? world_() : services_.world).finishLevelWrites());
  clearBikePointers(gd_);
}

bool AppDelegate::save_app_state() {
  GameData& g = gd_;
  const WorldServices world = world_ ? world_() : services_.world;
  const std::int32_t state = g.game_state();
  const bool testRide = (state == kStateRiding || state == kStatePaused) && g.le_can_edit();
  if (state == kStateRiding && !g.le_can_edit()) {
    // A race in progress is kept as a paused one.
    clearEditorSelection(g);
    g.setCamera_mode(false);
    g.setGame_state(kStatePaused);
    quietEngine(g, world.sound());
  } else if (testRide || state == kStateEditor) {
    if (testRide) {
      // Back from the test ride to the editor, as its back control does.
      g.setIsCrashed(false);
      g.setDriverCreated(false);
      g.setLe_cam_change_timer(0.0f);
      releaseRidingControls(g);
      restoreLevelState(g);
      g.setGame_frame_count(0);
      g.setNitro_fuel_amount(0.0f);
      g.setCamera_mode(false);
      clearEditorSelection(g);
      closeDebugOverlays(g);
      g.setLe_cam_type(g.le_prev_cam());
      g.setLe_locations_counter(1);
      g.setLe_testing_level(false);
      g.setLe_sharing_menu_on(false);
      g.setOnline_level(0);
      g.setOnline_unofficial_level(0);
      clearBikePointers(g);
      closeDebugOverlays(g);
      g.setLe_cam_type(g.le_prev_cam());
      world.resources().loadLevelEditorAtlas();
      g.setGame_state(kStateEditor);
      resetReplay(g);
    }
    g.setGame_state(kStateEditorMenu);
    if (g.animator()) g.animator()->initAnimations();
    quietEngine(g, world.sound());
  }
  if (g.gameStarted()) g.saveUserPrefs();
  if (services_.suspended->saveGameState(g, world)) return true;
  gameLog("[ERROR] The game could not be kept for the next start; the player is told.");
  showFailureAlert(g, kGameNotSavedTitle,
                   "The game could not write its save, so it will not start here next time. Quit again to "
                   "leave all the same.");
  return false;
}
