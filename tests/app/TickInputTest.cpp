// The window's input reaching the ticks: every press and release a player makes is seen by
// a tick of its own, however quickly the two came, through the shell's queue, the renderer's
// recording and the game's touch emulation.
#include <climits>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "app/TickInput.h"
#include "game/update/InputRecording.h"

namespace shelltest {
namespace {

using platform::InputEvent;
using Kind = InputEvent::Kind;

InputEvent down(float x, float y, std::int32_t clicks = 1) { return {Kind::MouseDown, 0, x, y, clicks}; }
InputEvent up(float x, float y) { return {Kind::MouseUp, 0, x, y, 0}; }
InputEvent drag(float x, float y) { return {Kind::MouseDragged, 0, x, y, 1}; }
InputEvent keyDown(std::uint16_t k) { return {Kind::KeyDown, k}; }
InputEvent keyUp(std::uint16_t k) { return {Kind::KeyUp, k}; }

// What the touch handlers are handed, tick by tick.
struct TouchLog : TouchHandlers {
  std::vector<std::string>* seen = nullptr;
  std::int64_t tick = 0;
  void touchBegan(GameData& gd, GameTick&) override {
    seen->push_back(std::to_string(tick) + " began " + std::to_string(gd.menu_touch_start_x()) + "," +
                    std::to_string(gd.menu_touch_start_y()) + (gd.double_tap() ? " double" : ""));
  }
  void touchEnded(GameData& gd, GameTick&) override {
    seen->push_back(std::to_string(tick) + " ended " + std::to_string(gd.menu_touch_end_x()) + "," +
                    std::to_string(gd.menu_touch_end_y()));
  }
};

// A window point (origin bottom left) in the touch space of the 1440 x 900 screen.
std::string at(int x, int y) { return std::to_string(900 - y) + "," + std::to_string(1440 - x); }

class TickInputTest : public ShellFixture {
 protected:
  // Runs the game's ticks with `batches[i]` arriving from the window before tick i + 1 (an
  // empty batch: nothing came), and on until nothing waits; what the touch handlers saw,
  // and for the key 'p' every tick it was held in and every tick it was queued going up.
  std::vector<std::string> run(const std::vector<std::vector<InputEvent>>& batches) {
    std::vector<std::string> seen;
    TouchLog touches;
    touches.seen = &seen;
    ShellServices s = services();
    s.touch = &touches;
    OpenGLRenderer r(*gd_, s, 0);
    r.resizeWithWidth(1440, 900, 0, 0);
    r.update();
    r.update();
    TickInput input;
    for (std::size_t i = 0; i < batches.size() || input.waiting() > 0; ++i) {
      if (i < batches.size()) input.add(batches[i]);
      std::vector<InputEvent> share;
      input.takeForTick(share);
      recordInput(r, share);
      touches.tick = static_cast<std::int64_t>(i) + 1;
      if (isKeyHeld(*gd_, 'p')) seen.push_back(std::to_string(i + 1) + " p held");
      for (std::int32_t k = 0; k < gd_->key_up_keys_size(); ++k) {
        if (getKeyUp(*gd_, k) == 'p') seen.push_back(std::to_string(i + 1) + " p up");
      }
      r.update();
      if (i > 200) ADD_FAILURE() << "input still waiting after 200 ticks";
      if (i > 200) break;
    }
    return seen;
  }
};

TEST_F(TickInputTest, EveryPressAndReleaseIsSeenByATickOfItsOwnInOrder) {
  struct Case {
    const char* what;
    std::vector<std::vector<InputEvent>> batches;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"a click whose press and release come between the same two ticks",
       {{down(100, 200), up(100, 200)}},
       {"1 began " + at(100, 200), "2 ended " + at(100, 200)}},
      {"a release that comes before the next tick: the press is not undone unseen",
       {{down(100, 200)}, {}, {up(100, 200)}},
       {"1 began " + at(100, 200), "3 ended " + at(100, 200)}},
      {"press, release and press again in one batch: three changes, in their order",
       {{down(100, 200), up(100, 200), down(300, 400)}, {}, {}, {up(300, 400)}},
       {"1 began " + at(100, 200), "2 ended " + at(100, 200), "3 began " + at(300, 400), "4 ended " + at(300, 400)}},
      {"a double click in one batch: two taps, the second a double tap",
       {{down(50, 60), up(50, 60), down(50, 60, 2), up(50, 60)}},
       {"1 began " + at(50, 60), "2 ended " + at(50, 60), "3 began " + at(50, 60) + " double",
        "4 ended " + at(50, 60)}},
      {"a quick drag: it begins where the press was and ends where the pointer was let go",
       {{down(100, 200), drag(150, 200), drag(200, 200), up(200, 200)}},
       {"1 began " + at(100, 200), "3 ended " + at(200, 200)}},
      {"a key tapped between two ticks: one tick sees it held, the next sees it go up",
       {{keyDown('p'), keyUp('p')}},
       {"1 p held", "2 p up"}},
      {"a key tapped twice between two ticks",
       {{keyDown('p'), keyUp('p'), keyDown('p'), keyUp('p')}},
       {"1 p held", "2 p up", "3 p held", "4 p up"}},
      {"a key held over several ticks and its auto-repeat: no tick waits",
       {{keyDown('p')}, {keyDown('p'), keyDown('p')}, {keyUp('p')}},
       {"1 p held", "2 p held", "3 p up"}},
      {"a key and a click in one batch: each keeps its place",
       {{keyDown('p'), down(10, 20), keyUp('p'), up(10, 20)}},
       {"1 p held", "1 began " + at(10, 20), "2 p up", "2 ended " + at(10, 20)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.batches), c.seen) << c.what;
  }
}

// What the text fields are given, tick by tick: every character typed and every delete, in
// the order typed, however close together they came, and no tick given more than the game
// keeps for one.
TEST_F(TickInputTest, EveryTypedCharacterReachesATickInOrder) {
  auto typedKey = [](std::uint16_t k) { return InputEvent{Kind::Typed, k}; };
  // Ten Backspaces in a burst, as SDL reports them on X: one press, nine repeats, each
  // with its delete, and one release.
  std::vector<InputEvent> backspaces;
  for (int i = 0; i < 10; ++i) {
    backspaces.push_back(keyDown(127));
    backspaces.push_back(typedKey(127));
  }
  backspaces.push_back(keyUp(127));
  // Ten X's in a burst, each pressed and let go; then far more characters than a tick keeps.
  std::vector<InputEvent> letters, flood;
  for (int i = 0; i < 10; ++i) {
    letters.insert(letters.end(), {keyDown('X'), typedKey('X'), keyUp('X')});
  }
  for (int i = 0; i < 100; ++i) flood.push_back(typedKey(static_cast<std::uint16_t>('a' + i % 26)));
  struct Case {
    const char* what;
    std::vector<InputEvent> batch;
  };
  const Case cases[] = {{"ten Backspaces in a burst", backspaces},
                        {"ten letters in a burst", letters},
                        {"a hundred characters at once", flood}};
  for (const Case& c : cases) {
    std::vector<std::uint16_t> want;
    for (const InputEvent& e : c.batch) {
      if (e.kind == Kind::Typed) want.push_back(e.key);
    }
    OpenGLRenderer r(*gd_, services(), 0);
    r.resizeWithWidth(1440, 900, 0, 0);
    r.update();
    r.update();
    TickInput input;
    input.add(c.batch);
    std::vector<std::uint16_t> seen;
    for (int tick = 0; tick < 200 && input.waiting() > 0; ++tick) {
      std::vector<InputEvent> share;
      input.takeForTick(share);
      recordInput(r, share);
      EXPECT_LE(gd_->typed_key_count(), static_cast<std::int32_t>(TickInput::kMaxTypedPerTick)) << c.what;
      for (std::int32_t i = 0; i < gd_->typed_key_count(); ++i) seen.push_back(getTypedKey(*gd_, i));
      r.update();
      EXPECT_EQ(gd_->typed_key_count(), 0) << c.what << ": a tick's typing outlived it";
    }
    EXPECT_EQ(seen, want) << c.what;
  }
}

TEST_F(TickInputTest, AFloodOfClicksIsNotHeldBackForEver) {
  std::vector<InputEvent> flood;
  for (int i = 0; i < 500; ++i) {
    flood.push_back(down(10, 10));
    flood.push_back(up(10, 10));
  }
  TickInput input;
  input.add(flood);
  std::vector<InputEvent> taken;
  int ticks = 0;
  while (input.waiting() > 0 && ticks < 1000) {
    input.takeForTick(taken);
    EXPECT_LE(input.waiting(), TickInput::kMaxWaiting);
    ++ticks;
  }
  EXPECT_EQ(taken, flood);
  // Past the bound the oldest go together; the last ones are still one a tick.
  EXPECT_EQ(ticks, static_cast<int>(TickInput::kMaxWaiting) + 1);
}

}  // namespace
}  // namespace shelltest
