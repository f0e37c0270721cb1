// The keyboard phases: starting and restarting a race, typing a level code and a level
// name, the riding controls with their replay frames, and capturing a configured key.
#include <box2d/box2d.h>

#include "game/state/GameStates.h"
#include "game/state/KeyRefusals.h"
#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "game/world/Animations.h"
#include "game/world/myElement.h"
#include "tests/game/update/RidingTestSupport.h"

namespace ridingtest {
namespace {

constexpr std::uint16_t kUpKey = 0xF700, kDownKey = 0xF701, kLeftKey = 0xF702, kRightKey = 0xF703;

class KeyboardPhasesTest : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    gd->setKey_accelerate(kUpKey);
    gd->setKey_brake(kDownKey);
    gd->setKey_lean_backward(kLeftKey);
    gd->setKey_lean_forward(kRightKey);
    gd->setKey_restart('r');
    gd->setGame_state(kStateRiding);
  }
  void press(std::uint16_t key) {
    addKeyDown(*gd, key);
    gd->setWas_key_down(true);
  }
  void release(std::uint16_t key) { addKeyUp(*gd, key); }
  // A key that types `c` (a delete key: 127 or 0xF728), as the shell hands it over: the
  // key's press and what it typed.
  void type(std::uint16_t c) {
    press(c);
    addTypedKey(*gd, c);
  }
  // The keyboard's share of a tick, then the end of the tick's input.
  void tick() {
    handleStartAndTextKeys(*gd, t);
    if (gd->game_state() == kStateRiding && gd->controls_enabled() && !gd->camera_mode()) applyRidingKeys(*gd, t);
    if (gd->game_state() == kStateMainMenu && gd->configuration_on() && gd->configuration_capture_key() != 0 &&
        gd->key_down_count() > 0) {
      captureConfiguredKey(*gd, t);
    }
    gd->setKey_prev_held_count(gd->key_held_count());
    resetKeyDown(*gd);
    resetKeyUp(*gd);
    gd->setWas_key_down(false);
  }
  GameTick t = tickWith(services);
};

TEST_F(KeyboardPhasesTest, ARaceStartsOnlyOnANewKeyAndWakesItsMovingProps) {
  buildGroundAndBike();
  // A loose prop, asleep.
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = b2Vec2(0.5f, -3.0f);
  def.awake = false;
  auto crate = std::make_shared<myElement>();
  crate->dynamic = true;
  crate->bBody = world->CreateBody(&def);
  ASSERT_TRUE(gd->elements_append(crate));

  // Held from before the race (say, from the menu): no start.
  addKeyHeld(*gd, kUpKey);
  gd->setKey_prev_held_count(1);
  press(kUpKey);
  handleStartAndTextKeys(*gd, t);
  EXPECT_FALSE(gd->controls_enabled());
  gd->setKey_prev_held_count(0);
  removeKeyHeld(*gd, kUpKey);
  release(kUpKey);
  tick();
  tick();

  press(kUpKey);
  tick();
  EXPECT_TRUE(gd->controls_enabled());
  EXPECT_FALSE(gd->race_starting());
  EXPECT_FALSE(gd->race_countdown());
  EXPECT_TRUE(gd->go_countdown());
  EXPECT_EQ(gd->go_countdown_length(), 25);
  EXPECT_TRUE(crate->bBody->IsAwake());
  EXPECT_TRUE(gd->acc_down());  // the same key rides at once
  EXPECT_EQ(sound.calls.back(), "throttle 0.5");
}

TEST_F(KeyboardPhasesTest, AfterACrashKeysWaitSixTicksThenRestartWithARetry) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  gd->setIsCrashed(true);
  for (std::int32_t timer = 0; timer < 6; ++timer) {
    gd->setGame_crash_timer(timer);
    press('x');
    tick();
    release('x');
    tick();
    EXPECT_TRUE(gd->isCrashed()) << timer;
  }
  EXPECT_EQ(gd->race_retry_count(), 0);
  gd->setGame_crash_timer(6);
  press('x');
  tick();
  EXPECT_FALSE(gd->isCrashed());
  EXPECT_FALSE(gd->controls_enabled());  // the restarted race waits for its own key
  // Counted, then zeroed again: with no checkpoint checked the race starts over from the
  // level start, where the retries start over too.
  EXPECT_EQ(gd->race_retry_count(), 0);
  EXPECT_EQ(sound.count("click 0.5 1"), 1);

  // A finished race ignores the retry.
  gd->setIsCrashed(true);
  gd->setIsFinished(true);
  release('x');
  tick();
  press('x');
  tick();
  EXPECT_TRUE(gd->isCrashed());
  EXPECT_EQ(sound.count("click 0.5 1"), 1);
}

// A drawing side whose only picture is the HUD's retry button, 60 x 40 points.
struct RetryButtonPicture : TickShell {
  bool spriteSize(const std::string& name, float& w, float& h) override {
    if (name != "button_restart.tga") return false;
    w = 60.0f;
    h = 40.0f;
    return true;
  }
};

// The HUD's retry button restarts the race from its checkpoint where the HUD draws it: the
// top-left corner a tenth larger than the picture (0 to 66 across, down to 44 from the top
// at this size) and the picture itself, which stands a hundredth of the width in from the
// edge (15.4 to 75.4 across).
TEST_F(KeyboardPhasesTest, TheHudRetryButtonAnswersOnItsCornerAndOnItsPicture) {
  buildGroundAndBike();
  RetryButtonPicture picture;
  t.services.shell = &picture;
  gd->setScreen_max_x(1536);
  gd->setScreen_max_y(768);  // interface scale 1
  gd->setTouch_max_x(768);
  gd->setTouch_max_y(1536);
  beginGameTick(*gd, t);
  struct Case {
    float x, y;  // window points, origin bottom left
    bool retries;
  };
  for (const Case& c : {Case{5.0f, 763.0f, true}, Case{70.0f, 750.0f, true}, Case{60.0f, 726.0f, true},
                        Case{80.0f, 750.0f, false}, Case{30.0f, 700.0f, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    gd->setControls_enabled(true);
    gd->mouse_clicks[0] = {c.x, c.y};
    gd->setMouse_click_count(1);
    applyRidingKeys(*gd, t);
    // A restarted race waits for its own key.
    EXPECT_EQ(gd->controls_enabled(), !c.retries);
  }
  gd->setMouse_click_count(0);
}

TEST_F(KeyboardPhasesTest, LeanKeysInOneTickByOrderAndTheReleases) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  press(kLeftKey);
  press(kRightKey);
  tick();
  EXPECT_FALSE(gd->left_down());
  EXPECT_TRUE(gd->right_down());

  release(kRightKey);
  tick();
  EXPECT_FALSE(gd->right_down());
  press(kRightKey);
  press(kLeftKey);
  tick();
  EXPECT_TRUE(gd->left_down());
  EXPECT_TRUE(gd->right_down());

  // Brake takes the throttle off; releasing accelerate drops the engine.
  press(kUpKey);
  tick();
  press(kDownKey);
  tick();
  EXPECT_FALSE(gd->acc_down());
  EXPECT_TRUE(gd->brake_down());
  release(kDownKey);
  release(kLeftKey);
  tick();
  EXPECT_FALSE(gd->brake_down());
  EXPECT_FALSE(gd->left_down());
  EXPECT_EQ(sound.count("engine-down 1 0.5"), 1);

  // Crashed: the keys do nothing.
  gd->setIsCrashed(true);
  press(kUpKey);
  tick();
  EXPECT_FALSE(gd->acc_down());
}

TEST_F(KeyboardPhasesTest, ControlsFramesFollowTheReplayStep) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  gd->setReplay_step(3);
  for (std::int32_t frame = 0; frame <= 7; ++frame) {
    gd->setGame_frame_count(frame);
    if (frame == 2) press(kUpKey);
    tick();
  }
  std::vector<std::int32_t> times;
  for (std::int32_t i = 0; i < gd->replay_controls_size(); ++i) times.push_back(gd->replay_controls_at(i)->frame_time);
  EXPECT_EQ(times, (std::vector<std::int32_t>{0, 1, 3, 6}));
  EXPECT_FALSE(gd->replay_controls_at(1)->acc_down);
  EXPECT_TRUE(gd->replay_controls_at(2)->acc_down);
  EXPECT_FALSE(gd->replay_controls_at(2)->reset_game);
}

TEST_F(KeyboardPhasesTest, LevelCodeAndLevelNameTyping) {
  struct Case {
    GameState state;
    const char* typed;
    const char* expected;
    std::int32_t refusal;  // the code field's, after the last key
  };
  // "\x7f" is Delete. The code field takes only a code's characters, at most four, and says
  // why it refused the last key; the next key it takes, or a delete, clears that.
  const Case cases[] = {
      {kStateUserLevels, "ab1", "ab", kCodeFieldNotInCodes},
      {kStateUserLevels, "ab1c", "abc", kCodeFieldTookKey},
      {kStateUserLevels, "a0", "a", kCodeFieldNotInCodes},
      {kStateUserLevels, "al", "a", kCodeFieldNotInCodes},
      {kStateUserLevels, "a ", "a", kCodeFieldNotInCodes},
      {kStateUserLevels, "a-", "a", kCodeFieldNotInCodes},
      {kStateUserLevels, "\xe9", "", kCodeFieldNotInCodes},
      {kStateUserLevels, "ABcd", "ABcd", kCodeFieldTookKey},
      {kStateUserLevels, "WXYZ", "WXYZ", kCodeFieldTookKey},
      {kStateUserLevels, "zZ", "zZ", kCodeFieldTookKey},
      {kStateUserLevels, "aL", "a", kCodeFieldNotInCodes},
      {kStateUserLevels, "ab2cd", "ab2c", kCodeFieldFull},
      {kStateUserLevels, "zzzzAB4V", "zzzz", kCodeFieldFull},
      {kStateUserLevels, "abcde\x7f", "abc", kCodeFieldTookKey},
      {kStateUserLevels,
       "\x7f\x7f"
       "a",
       "a", kCodeFieldTookKey},
      {kStateUserLevels,
       "abc\x7f"
       "d",
       "abd", kCodeFieldTookKey},
      {kStateEditorMenu, "Hi #1 & ok!?*-.", "Hi #1 & ok!?*", kCodeFieldTookKey},
      {kStateEditorMenu, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", kCodeFieldTookKey},
      {kStateEditorMenu, "\x7f", "", kCodeFieldTookKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gd->setGame_state(c.state);
    gd->setLe_download_menu_on(true);
    gd->setLevelCodeDownload("");
    gd->setLevel_code_refusal(kCodeFieldTookKey);
    gd->setLevelName("");
    for (const char* p = c.typed; *p; ++p) {
      type(static_cast<std::uint16_t>(static_cast<unsigned char>(*p)));
      tick();
    }
    EXPECT_EQ(c.state == kStateUserLevels ? gd->levelCodeDownload() : gd->levelName(), c.expected);
    EXPECT_EQ(gd->level_code_refusal(), c.refusal);
  }
  // Keys typed close together share a tick: every one of them is typed, in order.
  for (const GameState state : {kStateUserLevels, kStateEditorMenu}) {
    gd->setGame_state(state);
    gd->setLevelCodeDownload("");
    gd->setLevelName("");
    for (const char key : {'a', 'b', 'c', '\x7f', 'd'}) type(static_cast<std::uint16_t>(key));
    tick();
    EXPECT_EQ(state == kStateUserLevels ? gd->levelCodeDownload() : gd->levelName(), "abd");
  }
  // Forward delete works too; the sharing panel stops the name.
  gd->setLevelName("ab");
  type(0xF728);
  tick();
  EXPECT_EQ(gd->levelName(), "a");
  gd->setLe_sharing_menu_on(true);
  type('z');
  tick();
  EXPECT_EQ(gd->levelName(), "a");
}

// The fields take what the keyboard typed, not the keys' codes: a key's code carries the
// modifiers as SDL last knew them (late, when keys come close together) and a US keyboard's
// letter, while the text is what the layout made of that very key. Bursts arrive whole.
TEST_F(KeyboardPhasesTest, TheTextFieldsTakeWhatWasTypedNotTheKeyCodes) {
  for (const GameState state : {kStateUserLevels, kStateEditorMenu}) {
    SCOPED_TRACE(state);
    const bool code = state == kStateUserLevels;
    gd->setGame_state(state);
    gd->setLe_download_menu_on(true);
    gd->setLe_sharing_menu_on(false);
    gd->setLevelCodeDownload("");
    gd->setLevelName("");
    auto field = [&] { return code ? gd->levelCodeDownload() : gd->levelName(); };
    // Shift was let go before u, but SDL's modifiers still said Shift: the key came as 'U'.
    press('U');
    addTypedKey(*gd, 'u');
    press('A');
    addTypedKey(*gd, 'A');
    tick();
    EXPECT_EQ(field(), "uA");
    // A key that typed nothing (a shifted digit's code on its own, an arrow) types nothing.
    press('3');
    press(kLeftKey);
    tick();
    EXPECT_EQ(field(), "uA");
    // Ten deletes in one tick (a burst of Backspaces) all delete.
    gd->setLevelCodeDownload("abcd");
    gd->setLevelName("Dune RunXXXXXXXXXX");
    for (int i = 0; i < 10; ++i) type(127);
    tick();
    EXPECT_EQ(field(), code ? "" : "Dune Run");
  }
  // A German keyboard's "?" (Shift and the key right of 0, whose code is ß) is a "?".
  gd->setGame_state(kStateEditorMenu);
  gd->setLevelName("Zug");
  press(0xDF);
  addTypedKey(*gd, '?');
  tick();
  EXPECT_EQ(gd->levelName(), "Zug?");
}

// A letter the full name cannot take is refused where the player sees it: the level menu is
// told the interface clock's frame (plus one) it came at. Letters that fit, letters the name
// never takes and Delete say nothing.
TEST_F(KeyboardPhasesTest, AFullNameTellsOfTheLetterItRefused) {
  gd->setGame_state(kStateEditorMenu);
  gd->setIanimator(std::make_shared<Animations>());
  gd->ianimator()->setFrame(40);
  gd->setLevelName("abcdefghijklmnopqrs");
  for (const std::uint16_t key : {std::uint16_t('t'), std::uint16_t('%'), std::uint16_t(0x7F), std::uint16_t('t')}) {
    type(key);
    tick();
  }
  EXPECT_EQ(gd->levelName(), "abcdefghijklmnopqrst");
  EXPECT_EQ(gd->level_name_refused_at(), 0);
  gd->ianimator()->setFrame(75);
  type('u');
  tick();
  EXPECT_EQ(gd->levelName(), "abcdefghijklmnopqrst");
  EXPECT_EQ(gd->level_name_refused_at(), 76);
}

TEST_F(KeyboardPhasesTest, CapturingAConfiguredKey) {
  gd->setGame_state(kStateMainMenu);
  gd->setConfiguration_on(true);
  gd->setConfiguration_capture_key(1);
  press('p');  // the pause key: the capture stays open, and the page says why
  tick();
  EXPECT_EQ(gd->configuration_capture_key(), 1);
  EXPECT_EQ(gd->configuration_refusal(), kKeyCapturePauseKey);
  press('w');
  tick();
  EXPECT_EQ(gd->key_accelerate(), 'w');
  EXPECT_EQ(gd->configuration_capture_key(), 0);
  EXPECT_EQ(gd->configuration_refusal(), kKeyCaptureTookKey);

  // The pause key and another close behind it, in one tick: the other is taken, not lost.
  gd->setConfiguration_capture_key(1);
  press('p');
  press('e');
  press('f');
  tick();
  EXPECT_EQ(gd->key_accelerate(), 'e');
  EXPECT_EQ(gd->configuration_capture_key(), 0);
  EXPECT_EQ(gd->configuration_refusal(), kKeyCaptureTookKey);
  gd->setKey_accelerate('w');

  gd->setConfiguration_capture_key(5);
  press(kLeftKey);  // an arrow is no restart key, but the capture closes, saying why
  tick();
  EXPECT_EQ(gd->key_restart(), 'r');
  EXPECT_EQ(gd->configuration_capture_key(), 0);
  EXPECT_EQ(gd->configuration_refusal(), kKeyCaptureArrowReset);

  const std::pair<std::int32_t, std::uint16_t> slots[] = {{2, 's'}, {3, 'd'}, {4, 'a'}, {5, 'q'}};
  for (const auto& [slot, key] : slots) {
    gd->setConfiguration_capture_key(slot);
    press(key);
    tick();
  }
  EXPECT_EQ(gd->key_brake(), 's');
  EXPECT_EQ(gd->key_lean_forward(), 'd');
  EXPECT_EQ(gd->key_lean_backward(), 'a');
  EXPECT_EQ(gd->key_restart(), 'q');
}

struct RecordingEditor : LevelEditorStore {
  void setLevelApproved(GameData&, std::int32_t slot, bool approved) override {
    calls.push_back("approved " + std::to_string(slot) + (approved ? " 1" : " 0"));
  }
  SaveLevelResult saveLevel(GameData&, const WorldServices&, bool thumbnail, bool zip) override {
    calls.push_back(std::string("save ") + (thumbnail ? "1" : "0") + (zip ? "1" : "0"));
    return SaveLevelResult{true, true, true};
  }
  std::vector<std::string> calls;
};

TEST_F(KeyboardPhasesTest, EditorDeleteKeepsStartAndFinishButStillSavesUnapproved) {
  RecordingEditor editor;
  t.services.editor = &editor;
  gd->setGame_state(kStateEditor);
  gd->setActual_les(3);
  for (std::int32_t type : {7, 8, 40}) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    ASSERT_TRUE(gd->elements_append(e));
  }
  for (std::int32_t selected : {0, 1}) {
    gd->setLe_selected_element(selected);
    gd->setLe_keep_element_selected(true);
    press(127);
    handleEditorDeleteKey(*gd, t);
    tick();
    EXPECT_EQ(gd->elements_size(), 3);
    EXPECT_EQ(gd->le_selected_element(), selected);
    EXPECT_FALSE(gd->le_keep_element_selected());
  }
  gd->setLe_selected_element(2);
  press('a');  // a letter deletes nothing
  handleEditorDeleteKey(*gd, t);
  tick();
  EXPECT_EQ(gd->elements_size(), 3);
  press(0xF728);
  handleEditorDeleteKey(*gd, t);
  EXPECT_EQ(gd->elements_size(), 2);
  EXPECT_EQ(gd->le_selected_element(), -1);
  EXPECT_EQ(sound.count("click 0.5 1"), 3);
  const std::vector<std::string> expected = {"approved 3 0", "save 00",      "approved 3 0",
                                             "save 00",      "approved 3 0", "save 00"};
  EXPECT_EQ(editor.calls, expected);
}

}  // namespace
}  // namespace ridingtest
