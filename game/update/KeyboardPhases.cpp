// The keys of a tick turned into game actions: starting a race with a new key press,
// restarting after a crash, typing a level code or a level name, the riding controls and
// their replay frames, capturing a configured key, and deleting in the level editor.
#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/KeyRefusals.h"
#include "game/state/LevelCode.h"
#include "game/update/GamePhases.h"
#include "game/update/HudCorners.h"
#include "game/update/InputRecording.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelPalette.h"
#include "game/world/Motorbike.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"

namespace {

constexpr std::uint16_t kDelete = 127;
constexpr std::uint16_t kForwardDelete = 0xF728;
constexpr std::size_t kLevelNameLength = 20;
constexpr std::int32_t kGoCountdownTicks = 25;  // [ticks]
// Ticks after a crash before a key restarts the race: the wreck gets a moment to fall.
constexpr std::int32_t kCrashKeyDelay = 6;  // [ticks]

bool isDeleteKey(std::uint16_t key) { return key == kDelete || key == kForwardDelete; }
bool isAlphanumeric(std::uint16_t key) { return key < 128 && std::isalnum(key); }
bool isLevelNameCharacter(std::uint16_t key) {
  return isAlphanumeric(key) || key == ' ' || key == '!' || key == '?' || key == '*' || key == '&' || key == '#';
}

// A key pressed in this tick that was not already down in the last one.
bool isNewKey(const GameData& gd) {
  return gd.was_key_down() && gd.key_down_count() > 0 && gd.key_down_count() > gd.previous_key_down_count();
}
// The text fields take what was typed, not the keys' codes: the characters the keyboard's
// layout made, with the modifiers each key came with.
bool hasTypedKey(const GameData& gd) { return gd.typed_key_count() > 0; }

// Appends or deletes by one key; anything not allowed is ignored.
void typeInto(std::string& text, std::uint16_t key, std::size_t limit, bool (*allowed)(std::uint16_t)) {
  if (isDeleteKey(key)) {
    if (!text.empty()) text.pop_back();
  } else if (allowed(key) && text.size() < limit) {
    text.push_back(static_cast<char>(key));
  }
}

bool isCodeKey(std::uint16_t key) { return key < 128 && isLevelCodeCharacter(static_cast<char>(key)); }

// The code field takes a code's own characters, either case, up to a whole code. A key it
// refuses leaves the field as it is and says why on the panel; the next key it takes (or a
// delete) clears that.
void typeLevelCode(GameData& gd, std::uint16_t key) {
  std::string code = gd.levelCodeDownload();
  CodeFieldRefusal refusal = kCodeFieldTookKey;
  if (!isDeleteKey(key) && !isCodeKey(key)) {
    refusal = kCodeFieldNotInCodes;
  } else if (!isDeleteKey(key) && code.size() >= kLevelCodeLength) {
    refusal = kCodeFieldFull;
  }
  typeInto(code, key, kLevelCodeLength, isCodeKey);
  gd.setLevelCodeDownload(code);
  gd.setLevel_code_refusal(refusal);
}

void typeLevelName(GameData& gd, std::uint16_t key) {
  std::string name = gd.levelName();
  // A letter that finds the name full is not dropped unseen: the menu says why for a while.
  if (!isDeleteKey(key) && isLevelNameCharacter(key) && name.size() >= kLevelNameLength)
    gd.setLevel_name_refused_at((gd.ianimator() ? gd.ianimator()->getFrame() : 0) + 1);
  typeInto(name, key, kLevelNameLength, isLevelNameCharacter);
  gd.setLevelName(name);
}

void restartRace(GameData& gd, const WorldServices& world) {
  gd.setRace_retry_count(gd.race_retry_count() + 1);
  resetGame(gd, world.sound());
  if (gd.shadows_on()) world.resources().markElementShadowsStale();
}

// The race's first key: controls on, the go countdown, and the moving props wake up.
void startRace(GameData& gd) {
  gd.setRace_starting(false);
  gd.setControls_enabled(true);
  gd.setRace_countdown(false);
  gd.setGo_countdown(true);
  gd.setGo_countdown_length(kGoCountdownTicks);
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto* slot = gd.elements_at(i);
    if (!slot || !*slot) continue;
    const myElement& e = **slot;
    if (!e.dynamic || e.removed || !e.bBody) continue;
    // Loose props of the moving kinds (boxes, planks, tubes, pumpkins, animals) rest where
    // the level put them until the bike or a blast touches them: woken here, a tube left on
    // one of its edges rolls away before the rider arrives, and every ride recorded past
    // such a prop would play out differently.
    if (isMovingPaletteKind(e.type)) continue;
    e.bBody->SetAwake(true);  // also zeroes its sleep time
  }
}

}  // namespace

void handleStartAndTextKeys(GameData& gd, GameTick& tick) {
  if (gd.isFinished() && gd.game_state() == kStatePaused) gd.setGame_state(kStateRiding);

  if (gd.game_state() == kStateRiding && isNewKey(gd)) {
    if (gd.isCrashed()) {
      if (gd.game_crash_timer() >= kCrashKeyDelay && !gd.isFinished() && !gd.camera_mode() &&
          gd.previous_key_down_count() == 0 && gd.key_prev_held_count() == 0) {
        tick.services.world.sound().playMenuClick(gd.sfx_volume(), true);
        restartRace(gd, tick.services.world);
      }
    } else if (!gd.controls_enabled() && !gd.isFinished() && !gd.camera_mode() && gd.key_prev_held_count() == 0) {
      startRace(gd);
    }
  } else if (gd.game_state() == kStateUserLevels && gd.le_download_menu_on() && hasTypedKey(gd)) {
    // Everything typed in the tick, in its order: keys that come close together (a fast
    // typist's rollover, a repeat) share a tick.
    for (std::int32_t i = 0; i < gd.typed_key_count(); ++i) typeLevelCode(gd, getTypedKey(gd, i));
  } else if (gd.game_state() == kStateEditorMenu && !gd.le_sharing_menu_on() && hasTypedKey(gd)) {
    for (std::int32_t i = 0; i < gd.typed_key_count(); ++i) typeLevelName(gd, getTypedKey(gd, i));
  }
}

void applyRidingKeys(GameData& gd, GameTick& tick) {
  if (!gd.isCrashed()) {
    SoundSink& sound = tick.services.world.sound();
    for (std::int32_t i = 0; i < gd.key_down_keys_size(); ++i) {
      const std::uint16_t key = getKeyDown(gd, i);
      if (key == gd.key_accelerate()) {
        gd.setAcc_down(true);
        sound.setEngineThrottleVolume(gd.sfx_volume());
      }
      if (key == gd.key_brake() && !gd.brake_down()) {
        gd.setAcc_down(false);
        gd.setBrake_down(true);
        sound.playEngineDownSound(true, gd.sfx_volume());
      }
      if (key == gd.key_lean_backward()) gd.setLeft_down(true);
      if (key == gd.key_lean_forward()) {
        gd.setLeft_down(false);
        gd.setRight_down(true);
      }
    }
    for (std::int32_t i = 0; i < gd.key_up_keys_size(); ++i) {
      const std::uint16_t key = getKeyUp(gd, i);
      if (key == gd.key_accelerate()) {
        gd.setAcc_down(false);
        sound.playEngineDownSound(true, gd.sfx_volume());
      }
      if (key == gd.key_brake()) gd.setBrake_down(false);
      if (key == gd.key_lean_backward()) gd.setLeft_down(false);
      if (key == gd.key_lean_forward()) gd.setRight_down(false);
    }
  }

  // The HUD's retry button, in the top-left corner, where the HUD draws it.
  if (!gd.isFinished()) {
    const HudRect r = hudCorners(tick).retry.area;
    if (isRectTouched2(gd, r.x, r.y, r.w, r.h)) {
      gd.setAcc_down(false);
      gd.setBrake_down(false);
      gd.setLeft_down(false);
      gd.setRight_down(false);
      restartRace(gd, tick.services.world);
    }
  }

  const std::int32_t step = std::max(1, gd.replay_step());
  const std::int32_t t = gd.game_frame_count();
  if (t % step == 0 || t == 1) {
    addControlsReplayFrame(gd, t, gd.acc_down(), gd.brake_down(), gd.left_down(), gd.right_down(), false);
  }
}

namespace {

// The five configurable keys, in the order of the key set-up rows (row r is entry r - 1).
constexpr const char* kKeyRowNames[5] = {"ACCELERATE", "BRAKE", "LEAN FORWARD", "LEAN BACKWARD", "RESET"};

std::uint16_t boundKey(const GameData& gd, std::size_t row) {
  switch (row) {
    case 0:
      return gd.key_accelerate();
    case 1:
      return gd.key_brake();
    case 2:
      return gd.key_lean_forward();
    case 3:
      return gd.key_lean_backward();
    default:
      return gd.key_restart();
  }
}

void bindKey(GameData& gd, std::size_t row, std::uint16_t key) {
  switch (row) {
    case 0:
      gd.setKey_accelerate(key);
      break;
    case 1:
      gd.setKey_brake(key);
      break;
    case 2:
      gd.setKey_lean_forward(key);
      break;
    case 3:
      gd.setKey_lean_backward(key);
      break;
    default:
      gd.setKey_restart(key);
      break;
  }
}
constexpr std::size_t kRestartRow = 4;

bool isArrowKey(std::uint16_t key) { return key >= 0xF700 && key <= 0xF703; }

// A key as the note names it: a letter or sign as itself, the arrows and the rest by name.
std::string keyNoteName(std::uint16_t key) {
  switch (key) {
    case 0xF700:
      return "UP ARROW";
    case 0xF701:
      return "DOWN ARROW";
    case 0xF702:
      return "LEFT ARROW";
    case 0xF703:
      return "RIGHT ARROW";
    case ' ':
      return "SPACE";
    default:
      break;
  }
  if (key > ' ' && key < 0x7F) return std::string(1, static_cast<char>(std::toupper(key)));
  return "THAT KEY";
}

// One key offered to the open capture; false when the capture goes on waiting.
bool captureKey(GameData& gd, std::uint16_t key) {
  // "p" pauses the game (in either case, as the hot keys take it), so it cannot be a riding
  // key; the capture waits for another, and the page says why the key did nothing.
  if (heldKeyForm(key) == heldKeyForm('p')) {
    gd.setConfiguration_refusal(kKeyCapturePauseKey);
    return false;
  }
  const std::int32_t row = gd.configuration_capture_key();
  gd.setConfiguration_capture_key(0);
  gd.setConfiguration_refusal(kKeyCaptureTookKey);
  if (row < 1 || row > 5) return true;
  const auto r = static_cast<std::size_t>(row - 1);
  // The restart key is never an arrow: the arrows ride. The capture ends without a change,
  // and the page says why.
  if (r == kRestartRow && isArrowKey(key)) {
    gd.setConfiguration_refusal(kKeyCaptureArrowReset);
    return true;
  }
  const std::uint16_t old = boundKey(gd, r);
  // One key does one thing: a key already bound elsewhere changes places with this row's
  // old key, and the note says so. Where that old key cannot go (an arrow to restart), the
  // key is refused and the note says why.
  for (std::size_t other = 0; other < 5; ++other) {
    if (other == r || boundKey(gd, other) != key) continue;
    if (other == kRestartRow && isArrowKey(old)) {
      showFailureAlert(gd, "Key In Use",
                       keyNoteName(key) + " is the " + kKeyRowNames[other] + " key. Choose another key for " +
                           kKeyRowNames[r] + ".");
      return true;
    }
    bindKey(gd, other, old);
    showFailureAlert(gd, "Keys Swapped",
                     keyNoteName(key) + " was the " + kKeyRowNames[other] + " key: " + kKeyRowNames[other] +
                         " is now " + keyNoteName(old) + ".");
    break;
  }
  bindKey(gd, r, key);
  return true;
}

}  // namespace

// The keys of the tick in their order, until one ends the capture: a refused key pressed
// close before another does not take the other with it.
void captureConfiguredKey(GameData& gd, GameTick&) {
  for (std::int32_t i = 0; i < gd.key_down_keys_size(); ++i) {
    const std::uint16_t key = getKeyDown(gd, i);
    if (key != 0 && captureKey(gd, key)) return;
  }
}

void handleEditorDeleteKey(GameData& gd, GameTick& tick) {
  const std::uint16_t key = getKeyDown(gd, 0);
  if (!isDeleteKey(key)) return;
  tick.services.world.sound().playMenuClick(gd.sfx_volume(), true);
  const std::int32_t index = gd.le_selected_element();
  const auto* slot = gd.elements_at(index);
  const std::shared_ptr<myElement> selected = slot ? *slot : nullptr;
  // Start and finish are never deleted; a checkpoint takes its checkpoint with it.
  if (selected && selected->type != 7 && selected->type != 8) {
    if (selected->type == 11 || selected->type == 58) removeCheckpointByPropId(gd, selected->uid);
    removeElement(gd, index, tick.services.world.shadowLink());
    gd.setLe_selected_element(-1);
    gd.setElement_selected_timer(0);
  }
  gd.setLe_keep_element_selected(false);
  recalculateCheckpointsEndPoints(gd, true);
  tick.services.levelEditor().saveChangedRide(gd, tick.services.world);
}
