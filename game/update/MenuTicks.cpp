// The cases of the game update for the menus, the level editor and sharing: the sliding
// difficulty buttons and lists, the character panel, the editing clock and the one-tick
// start of an upload.
#include <cmath>
#include <cstdint>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "xt/base/Log.h"

namespace {

// Where the difficulty buttons rest: in the main menu, and over the level lists.
constexpr float kButtonsMainMenu = 0.49f;
constexpr float kButtonsLevelLists = 0.88f;

// The character panel: a card is this share of the screen height wide; a fling below this
// speed (pixels per tick) lets the panel settle on a card.
constexpr float kCharacterCardWidth = 0.35f;
constexpr float kCharacterFlingMin = 5.0f;
// The characters on the cards, from the first card on.
constexpr std::int32_t kCardCharacters[6] = {5, 1, 4, 3, 2, 0};

// A level list flung by less than this per tick stops; past either end it springs back by
// a sixth of the overshoot per tick.
constexpr float kListFlingMin = 0.01f;
constexpr float kFlingDecay = 1.5f;
constexpr float kSpringBack = 1.2f;
// Beyond the last user level the list may show a little more than one card.
constexpr float kUserListTail = 1.1f;
constexpr std::int32_t kUserLevelsTab = 4;

constexpr std::int32_t kUnlockAnimationTicks = 31;

// True modulo: the card index of any offset, left of the first card included.
std::int32_t cardIndex(float offset, float w) {
  const float card = std::floor((offset - w / 2.0f) / w);
  float m = std::fmod(card, 6.0f);
  if (m < 0.0f) m += 6.0f;
  const auto i = static_cast<std::int32_t>(m);
  return i > 5 ? 5 : i;
}

void slideCharacterPanel(GameData& gd) {
  const float w = static_cast<float>(gd.screen_max_y()) * kCharacterCardWidth;
  // No screen yet: there is no card to settle on or to select.
  if (!(w > 0.0f)) return;
  float offset = gd.character_menu_offset();
  if (!gd.le_drag_down()) {
    float fling = gd.drag_fade();
    if (std::fabs(fling) >= kCharacterFlingMin) offset += fling;
    fling /= kFlingDecay;
    gd.setDrag_fade(fling);
    if (std::fabs(fling) < kCharacterFlingMin) {
      const float rem = offset - std::floor(offset / w) * w;
      if (rem > 0.05f) offset += rem > w / 2.0f ? (w - rem) / 3.0f : -rem / 3.0f;
    }
    gd.setCharacter_menu_offset(offset);
  }
  // An offset gone wild (a huge drag) selects nothing rather than a made-up card.
  if (!std::isfinite(offset)) return;
  gd.setPlayer_character(kCardCharacters[cardIndex(offset, w)]);
}

void buttonsTowardLevelLists(GameData& gd) {
  const float offset = gd.level_difficulty_buttons_offset();
  gd.setLevel_difficulty_buttons_offset(offset < kButtonsLevelLists ? offset + (kButtonsLevelLists - offset) / 3.0f
                                                                    : kButtonsLevelLists);
}

// Moves a list by what is left of the fling, which then dies away.
void fling(GameData& gd, float& offset) {
  const float speed = gd.drag_fade();
  if (std::fabs(speed) < kListFlingMin) return;
  offset += speed;
  gd.setDrag_fade(speed / kFlingDecay);
}

// Springs a list back over its first card, and over its last when it shows less than
// `limit` pixels of cards.
void springBack(float& offset, float limit) {
  if (offset > 0.0f) offset = std::floor(offset / kSpringBack);
  if (offset < -limit) offset = std::floor((offset + limit) / kSpringBack) - limit;
}

}  // namespace

void slideDifficultyButtons(GameData& gd, GameTick&) {
  const float offset = gd.level_difficulty_buttons_offset();
  gd.setLevel_difficulty_buttons_offset(offset > kButtonsMainMenu ? offset - (offset - kButtonsMainMenu) / 3.0f
                                                                  : kButtonsMainMenu);
  if (gd.character_menu_on()) slideCharacterPanel(gd);
}

void animateLevelList(GameData& gd, GameTick&) {
  if (gd.animate_level_unlock()) {
    gd.setLevel_unlock_timer(gd.level_unlock_timer() + 1);
    if (gd.level_unlock_timer() >= kUnlockAnimationTicks) {
      gd.setLevel_unlock_timer(0);
      gd.setAnimate_level_unlock(false);
      gd.setLevel_unlock_slot_id(-1);
    }
  }
  buttonsTowardLevelLists(gd);
  const std::int32_t tab = gd.menu_levels_tab();
  // Only the four difficulty tabs are lists of this screen.
  if (gd.le_drag_down() || tab < 0 || tab > 3) return;
  float offset = levelTabOffset(gd, tab);
  fling(gd, offset);
  const std::int32_t online = getOnlineLevelsCount(gd, tab + 1);
  const std::int32_t extra = online > 0 ? online : getDownloadedLevelsCount(gd, tab);
  const auto cards = static_cast<float>(levelCountOfDifficulty(tab) + extra + 1);
  springBack(offset, cards * gd.polaroid_width() - static_cast<float>(gd.screen_max_x()));
  setLevelTabOffset(gd, tab, offset);
}

void slideUserLevelLists(GameData& gd, GameTick&) {
  buttonsTowardLevelLists(gd);
  if (gd.le_drag_down()) return;
  float offset = gd.le_slots_offset();
  fling(gd, offset);
  if (gd.menu_levels_tab() == kUserLevelsTab) {
    const auto cards = static_cast<float>(getDownloadedLevelsCount(gd, kUserLevelsTab) + gd.save_slots_count());
    springBack(offset, (cards + kUserListTail) * gd.polaroid_width() - static_cast<float>(gd.screen_max_x()));
  }
  gd.setLe_slots_offset(offset);
}

void addEditorTime(GameData& gd, GameTick&) { addSaveSlotEditTime(gd, gd.actual_les(), 1.0f / 30.0f); }

void shareLevelTick(GameData& gd, GameTick& tick) {
  // The thumbnail is grabbed from the screen: it must show the level now.
  tick.services.tickShell().drawFrameNow();
  LevelEditorStore& editor = levelEditor(tick);
  const SaveLevelResult saved = editor.saveLevel(gd, tick.services.world, true, true);
  gd.saveUserPrefs();
  gd.setGame_state(kStateEditorMenu);
  if (!saved.ok()) {
    // The files on disk are an older save's: uploading them would share a level the
    // player no longer has under this one's name.
    gameLog("[ERROR] shareLevelTick: save slot %d not saved; nothing uploaded", gd.actual_les());
    gd.setUi_alert_progress_on(false);
    showFailureAlert(gd, "Upload Failed", saved.cause());
    return;
  }
  gameLog("Uploading level..");
  gd.setUploads_started(gd.uploads_started() + 1);
  gd.setUpload_fail_count(0);
  gd.setActual_save_slot_id(gd.actual_les());
  showWaitAlert(gd, "Sharing Level", "Please Wait...");
  editor.uploadLevel(gd, tick.services.world, getSaveSlotFileId(gd, gd.actual_save_slot_id()),
                     gd.actual_save_slot_id());
}
