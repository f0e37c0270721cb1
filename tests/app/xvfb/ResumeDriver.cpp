// The first half of the resume test: runs the game's own shell on a virtual display, starts
// a race on a downloaded level once start-up has finished (as the level list would), rides
// it to a pose of its own (a gate passed, a coin taken, the bike moving) and asks to quit
// the way closing the window does, mid-race. The quit pauses the race and keeps it in the
// user defaults. The driver writes the line the real game logs when it resumes that race
// to the file named by its argument; run_resume.sh then starts the real game and looks for
// it. The game's folders come from XDG_DATA_HOME, as for the real game.
#include <box2d/box2d.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/state/SecureDefaults.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelLoader.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "tests/game/world/GeneratedLevel.h"

namespace {

constexpr std::int32_t kOnlineId = 77;

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

std::string levelPath() {
  const std::string id = std::to_string(kOnlineId);
  return platform::documentsDir() + "/downloaded/" + id + "/" + id + ".dat";
}

// A short level with three gates, a coin and a crate.
bool writeLevel() {
  GeneratedLevel level;
  level.start_x = 1.0f;
  level.start_y = 0.7f;
  for (int i = 1; i <= 3; ++i) level.elements.push_back({kElementCheckpoint, 500.0f * i, 80.0f});
  level.elements.push_back({kElementCoin, 300.0f, 90.0f});
  level.elements.push_back({40, 1200.0f, 30.0f});
  std::filesystem::create_directories(std::filesystem::path(levelPath()).parent_path());
  return writeGeneratedLevel(levelPath(), level);
}

// The race as it stands when the player quits: the first gate passed, the first coin
// taken, the bike further on and moving.
bool rideMidRace(GameData& gd, const WorldServices& services) {
  gd.setOnline_level(1);
  gd.setOnline_unofficial_level(0);
  gd.setOnline_level_id(kOnlineId);
  gd.setMenu_levels_tab(4);
  // A downloaded level rides under a luid of its own range, as the download gives it.
  gd.setActual_luid(downloadedLevelLuid(kOnlineId));
  if (loadLevel(gd, services, levelPath(), true, true) != kLevelLoaded || gd.checkpoint_count() != 3) return false;
  checkpoint gate = getCheckpoint(gd, 0);
  gate.checked = true;
  setCheckpoint(gd, 0, gate);
  gd.setLast_checked_checkpoint(0);
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    if (auto e = getElement(gd, i); e && e->type == kElementCoin) {
      addRemovedCoindId(gd, e->uid);
      markElementRemovedById(gd, e->uid);
      break;
    }
  }
  b2Body* frame = gd.mainBody();
  frame->SetTransform(frame->GetPosition() + b2Vec2(0.25f, -3.5f), 0.125f);
  frame->SetLinearVelocity(b2Vec2(0.5f, -6.0f));
  gd.setRace_countdown(false);
  gd.setRace_starting(false);
  gd.setControls_enabled(true);
  gd.setGame_frame_count(240);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string expectedPath = argc > 1 ? argv[1] : "resume_expected.txt";
  // The game's own resources, so the level's props are those the real game builds.
  platform::setResourcesDirOverride(RV_RESOURCES_DIR);

  platform::ManualClock clock;
  GameShell::Options options;
  options.clock = &clock;
  bool raced = false;
  bool quitAsked = false;
  char expected[128] = "";
  GameData& gd = GameData::instance();
  options.afterFrame = [&](GameShell& shell) {
    clock.t += 0.05;
    if (!gd.gameStarted() || quitAsked) return;
    raced = rideMidRace(gd, shell.renderer()->worldServices());
    const b2Vec2 p = gd.mainBody() ? gd.mainBody()->GetPosition() : b2Vec2(0.0f, 0.0f);
    std::snprintf(expected, sizeof expected, "[INFO] Resumed level %d at (%.3f, %.3f), game_state 6.",
                  downloadedLevelLuid(kOnlineId), p.x, p.y);
    check(gd.game_state() == kStateRiding, "the race is running (game_state " + std::to_string(gd.game_state()) + ")");
    quitAsked = true;
    platform::Window::requestQuit();
  };

  check(writeLevel(), "level written to " + levelPath());
  GameShell shell(gd, options);
  const int rc = shell.run();
  check(rc == 0, "the shell quit cleanly");
  check(raced, "a race was started on level " + std::to_string(kOnlineId));
  check(gd.game_state() == kStatePaused, "the quit paused the race");

  // What the quit kept, read back from the file as the next start will.
  platform::UserDefaults stored(platform::UserDefaults::defaultPath());
  QXSecureUserDefaults secure(stored);
  bool valid = false;
  check(secure.secureIntegerForKey("saved", valid) == 1 && valid, "the suspended race is marked saved");
  check(secure.secureIntegerForKey("game_state", valid) == 6, "it is kept as a paused race");
  check(secure.secureIntegerForKey("online_level_id", valid) == kOnlineId, "of level " + std::to_string(kOnlineId));
  check(secure.secureBoolForKey("chkpnt_0_checked", valid) && !secure.secureBoolForKey("chkpnt_1_checked", valid),
        "with its first gate passed");
  check(secure.secureIntegerForKey("removed_coins_count", valid) == 1, "and its coin taken");

  std::ofstream(expectedPath) << expected << "\n";
  std::printf("expected on resume: %s\n", expected);
  return failures == 0 ? 0 : 1;
}
