// Loading the player's preferences once at start-up, with its fallbacks: the main file,
// then its backup copy, then the first-run values.
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/state/SecureDefaults.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"
#include "xt/base/Log.h"

namespace {

// The result of a preferences load whose achievement names were not text: what came
// before them was read, and the backup is read with the retry flag.
constexpr std::int32_t kBadAchievementName = -5;

}  // namespace

void GameData::initUserPrefs() {
  // The suspended race is read with signed entries: the secret must be in place first.
  if (!QXSecureUserDefaults::hasSecret()) QXSecureUserDefaults::setSecret(QXSecureUserDefaults::kGameSecret);
  if (!prefs()) setPrefs(std::make_shared<platform::UserDefaults>());

  levels_count = 0;
  initAchievements();
  initGoldenPellinos();

  const std::string mainPath = userPrefsPath();
  const std::string backupPath = userPrefsBackupPath();
  gameLog("user_prefs_file: %s", mainPath.c_str());

  const auto backUpMainFile = [&]() {
    if (platform::pathExists(backupPath)) return;
    if (!platform::copyFile(mainPath, backupPath)) {
      gameLog("[ERROR] Error backing up user_prefs.dat file! Error: %s", "the copy could not be written");
    }
  };

  const std::int32_t r = loadUserPrefs(mainPath, false);
  if (r == 0) {
    backUpMainFile();
  } else {
    // Nothing may be written until the backup has been read: a save now would replace the
    // one good copy of the player's progress with the reset state.
    resetGameProgress(false);
    init_user_prefs();
    const std::int32_t r2 = loadUserPrefs(backupPath, r == kBadAchievementName);
    if (r2 != 0) {
      // Neither file holds usable progress: start afresh, and keep that on disk as the
      // reset always has.
      resetGameProgress(false);
      init_user_prefs();
      saveUserPrefs();
    } else if (!platform::copyFile(backupPath, mainPath)) {
      // The backup stands in for the damaged main file; it goes back in its place so the
      // next start reads it first.
      gameLog("[ERROR] Error restoring user_prefs.dat from its backup!");
    }
  }

  setDebug_on(false);
  initLevelGoals();
  countStarsUnlocked(player_checkpoints());
}
