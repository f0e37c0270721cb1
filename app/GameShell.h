#pragma once
// The process shell: the window with its GL context, the one renderer, the frame loop, the
// game service, and the quit. One loop on the game thread does everything, in order:
// read the window's events (input is recorded, a resize followed), run what other threads
// handed back, then one frame of the frame loop (the ticks that are due and one draw).
// A quit request ends the loop first, so no tick runs while the game is saved.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/FrameLoop.h"
#include "app/ScaledLayout.h"
#include "app/ShellServices.h"
#include "app/TickInput.h"
#include "game/world/LevelFileWriter.h"
#include "platform/Window.h"

class AppDelegate;
class GameAudio;
class GameData;
class OpenGLRenderer;

class GameShell {
 public:
  struct Options {
    platform::WindowConfig window;
    // The frame loop's clock; null for the machine's monotonic clock.
    platform::Clock* clock = nullptr;
    ShellServices services;
    // The game's sound on the default device (installed for the run, refilled by the loop);
    // false leaves whatever sound and resource loader are installed.
    bool sound = true;
    // Called after every frame of the loop, with the frame just shown. Test drivers look
    // at the picture here or ask to quit.
    std::function<void(GameShell&)> afterFrame;
    // Whether the frame now ending is drawn, once start-up has finished (unset: every one).
    // A driver that takes its pictures with a drawing of its own has the frames on the way
    // ticked but not drawn: on a software rasteriser a drawing is most of a frame's time.
    std::function<bool()> drawsFrame;
    // At most this many frames a second (0: as many as the display or the game's own pace
    // allows). Set from RALLYVANE_MAX_FPS: a virtual display's tests keep a journey's
    // pictures and timing while the software renderer stops drawing as fast as it can.
    int maxFramesPerSecond = 0;
    // The whole-game tests' channel (app/TestChannel.h): the folder of its pipes, or empty
    // for none. With it the game's time is its ticks, and the test says when they run.
    std::string testChannel;
  };

  GameShell(GameData& gd, Options options);
  ~GameShell();

  // Opens the window and runs the game until a quit request; 0 after a clean quit, 1 when
  // the window could not be opened.
  int run();

  // The running parts (null outside run()).
  OpenGLRenderer* renderer() { return renderer_.get(); }
  platform::Window* window() { return window_.get(); }
  const FrameLoop* frameLoop() const { return loop_.get(); }

  // Switches between full screen and the window; drawing pauses while the window changes.
  void myToggleFullScreen();

 private:
  class View;
  class Running;
  void seedTheGame();
  // The window with its GL entry points; false (logged) when it could not be opened.
  bool openWindow();
  // The run's parts go, the window last.
  void closeDown();
  // Input from the window (or a test's channel), in window points from the bottom left:
  // kept for the ticks, in the layout's points.
  void queueInput(std::vector<platform::InputEvent> events);
  // Right before a tick: its share of the input, recorded.
  void recordInputForTick();
  // The layout follows the window's drawable.
  void reshape();

  GameData& gd_;
  Options options_;
  std::shared_ptr<platform::Window> window_;
  std::unique_ptr<GameAudio> audio_;
  // The editor's level files are written in the background; declared before the renderer,
  // so it outlives everything that hands it files and writes what waits when it goes.
  LevelFileWriter levelFiles_;
  std::unique_ptr<OpenGLRenderer> renderer_;
  std::unique_ptr<View> view_;
  std::unique_ptr<FrameLoop> loop_;
  TickInput input_;
  LayoutFit fit_;
  ScaledLayoutFrame scaled_frame_;
};

// The game as the entry point runs it; with a test channel's folder when a test drives it.
int runGame(const std::string& testChannel = {});
