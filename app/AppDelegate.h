#pragma once
// The application's launch and quit. At launch the window is handed to GameData and the
// local player signs in to the game service; at quit the game is brought into a state
// that can be saved (a race paused, an editor test ride ended) and saved: the preferences
// once a game has started, and always the suspended race.
//
// Everything runs on the game thread; the shell stops ticking before it calls the quit.
#include <functional>
#include <memory>

#include "app/ShellServices.h"

class GameData;
namespace platform {
class GameService;
class Window;
}  // namespace platform

// The alert box's title when the quit could not keep the game.
inline constexpr const char* kGameNotSavedTitle = "Game Not Saved";

class AppDelegate {
 public:
  // `world` answers the level world's services of the moment (the renderer's, at the save);
  // when not given, the services' own world.
  AppDelegate(GameData& gd, ShellServices services, std::function<WorldServices()> world = {});

  // Hands the window to GameData and starts the sign-in when a game service is there.
  void applicationDidFinishLaunching(std::shared_ptr<platform::Window> window, platform::GameService* service);
  bool isGameCenterAPIAvailable() const;
  void authenticateLocalPlayer();
  // The service's own view of leaderboards and achievements, when it has one.
  void showGameCenter();

  // What the quit request before the termination did about keeping the game.
  enum class QuitSave {
    NotTried,  // nothing yet (a window closed by the system, a test that went away)
    Kept,      // the game is kept
    NotKept,   // it could not be kept, the player was told so and quit all the same
  };
  // The quit: drawing off, the game saved unless the quit request tried already (a game it
  // could not keep is left as it is, with a line in the log), the bike's pointers cleared.
  void applicationWillTerminate(QuitSave save = QuitSave::NotTried);
  // Brings the game into a state that can be kept and keeps it: the preferences once a game
  // has started, and the suspended race. False when the race (or the editor visit) could not
  // be written: the player is told in the game's alert box, which stays up over the game,
  // and the log says so.
  [[nodiscard]] bool save_app_state();

 private:
  GameData& gd_;
  ShellFallbacks fallbacks_;
  ShellServices services_;
  std::function<WorldServices()> world_;
  platform::GameService* service_ = nullptr;
};
