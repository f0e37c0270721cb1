#pragma once
// The whole-game tests' way into the running game, opened only when a test starts the game
// with "--test-channel <folder>" (and only in a build made with RV_TEST_CHANNEL, the test
// builds). The folder holds two named pipes the test made: "cmd", where the test writes one
// command a line, and "reply", where the game answers each with one line ("ok ..." or
// "error ...").
//
// With the channel the game's time is its ticks: the frame loop's clock advances a fixed
// number of ticks a frame (`pace`, 5 unless the test says otherwise: six frames a second of game), however long a frame
// takes to draw, and the game waits, drawn and still, for the test's next command whenever
// it has answered the last. A test sends input stamped for a tick ("press at tick 120"); the
// game hands it to the same translation and recording an SDL event gets, right before that
// tick runs. Then the test asks the game to run until something holds ("game_state=4"), and
// gets the tick where it first held at a frame's end. A loaded machine only makes this
// slower: what the game sees, tick by tick, is the same on every run.
//
// tests/app/xvfb/README.md lists the commands.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/ScaledLayout.h"
#include "platform/Clock.h"
#include "platform/Input.h"

class GameData;
union SDL_Event;

// The frame loop's clock while a test drives the game: each frame is `pace` ticks after the
// one before, whatever the wall clock says. The second frame comes half a tick early, so
// every frame from then on carries half a tick over and runs exactly `pace` ticks.
class TickClock final : public platform::Clock {
 public:
  double now() override;
  void setPace(int ticksPerFrame) { pace_ = ticksPerFrame; }
  int pace() const { return pace_; }

 private:
  int pace_ = 5;
  int calls_ = 0;
  double now_ = 0.0;
};

class TestChannel {
 public:
  // What the channel needs of the shell.
  struct Shell {
    // Ticks run so far.
    std::function<std::int64_t()> ticks;
    // Start-up has finished (the renderer's second tick has run).
    std::function<bool()> loaded;
    // The window's height in points, for SDL's top-left origin.
    std::function<std::int32_t()> windowHeight;
    // Where the screens' layout lies in the window (scaled in a window below the minimum
    // size); none: the window's own.
    std::function<LayoutFit()> layoutFit;
    // Input events as the window's own would reach the game.
    std::function<void(const std::vector<platform::InputEvent>&)> deliver;
    // What the window shows, as the shell logs it ("game state 4, tab 1, settings.").
    std::function<std::string()> screen;
    // What the window shows at rest, as the shell logs it ("game_state 5, finished.").
    std::function<std::string()> shown;
    // The gain the music stream plays at as the sound device holds it ("0.70"); "none"
    // without a stream.
    std::function<std::string()> musicGain;
    // Asks the game to quit as closing its window does.
    std::function<void()> requestQuit;
    // Whether the game's HTTP client has a request under way or waiting; none: never.
    std::function<bool()> networkBusy;
  };

  TestChannel(GameData& gd, TickClock& clock, Shell shell);
  ~TestChannel();
  TestChannel(const TestChannel&) = delete;
  TestChannel& operator=(const TestChannel&) = delete;

  // Opens the folder's pipes; false (with `error`) when they are not there.
  [[nodiscard]] bool open(const std::string& folder, std::string* error);

  // At a frame's end (and before the first): answers what has come true, then reads and
  // carries out commands, waiting for the next as long as none asks the game to run on.
  // False when the channel is gone (the test ended): the game then quits.
  bool betweenFrames();

  // Right before tick `tick` runs: the input stamped for it, through `input`.
  void beforeTick(std::int64_t tick, platform::Input& input);

  // One command line, as the pipe brings it; answers the reply line. Public for the
  // unit tests, which drive the channel without pipes.
  std::string command(const std::string& line);
  // Whether the last command asked the game to run on (a wait not yet met, run, quit).
  bool running() const { return running_; }
  // After a frame: whether a running wait or run is over; its reply then. While it goes on
  // and the network is busy, the frame is held to the wall clock's pace (see the .cpp).
  std::optional<std::string> frameEnded();
  // Whether the frame now ending is one the test may look at: the one a command's answer
  // follows (the test takes its pictures between commands, of the window as it was left).
  // The frames run through on the way to it need not be drawn.
  bool looksAtThisFrame() const { return !running_ || quitting_ || outcome().has_value(); }

  // A field's value as the channel shows it ("4", "1", "Level Shared"); nothing for a name
  // it does not know.
  std::optional<std::string> value(const std::string& name) const;

 private:
  struct Stamped {
    std::int64_t tick;
    std::vector<SDL_Event> events;
  };
  struct Condition {
    std::string name;
    std::string op;  // "=", "!=", ">", "<", ">=", "<=", "~" (the whole value matches)
    std::string value;
    // The expression of "~", made once for the whole wait: it is matched at every frame's
    // end; none when it is no valid expression (the condition then never holds).
    std::shared_ptr<const std::regex> pattern;
  };

  // The reply a running wait or run has at the end of this frame; none while it goes on.
  std::optional<std::string> outcome() const;

  std::string at(std::int64_t tick, const std::vector<std::string>& words, std::size_t from);
  std::string text(std::int64_t tick, const std::string& what);
  std::string wait(const std::vector<std::string>& words, std::size_t from);
  std::optional<std::int64_t> tickOf(const std::string& word) const;
  bool holds(const Condition& c) const;
  std::string describe(const std::vector<Condition>& conditions) const;
  void stamp(std::int64_t tick, const SDL_Event& event);
  bool keyEvent(const std::string& name, bool down, SDL_Event& event, std::string* error) const;

  GameData& gd_;
  TickClock& clock_;
  Shell shell_;
  int cmd_fd_ = -1;
  int reply_fd_ = -1;
  std::string pending_;
  std::deque<std::string> lines_;
  std::map<std::int64_t, std::vector<SDL_Event>> stamped_;
  // The pointer's button as the stamped events left it, for moves.
  bool button_down_ = false;
  bool running_ = false;
  bool quitting_ = false;
  // A wait under way: its conditions and its last tick; a run: its end.
  std::vector<Condition> waiting_for_;
  std::int64_t until_tick_ = 0;
  bool run_ = false;
};

// The channel's folder a command line asks for: "--test-channel <folder>"; empty when none.
// Anything else on the command line is left alone.
std::string testChannelFolder(int argc, const char* const* argv);
