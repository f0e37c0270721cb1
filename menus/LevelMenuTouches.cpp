// The editor's level menu (state 10) and the player's own levels (state 12) under the
// pointer. A press only plays the click (and starts the row's drag); everything acts on the
// release, on the rectangles the screens draw.
#include "menus/LevelMenuTouches.h"

#include <cmath>
#include <cstdlib>

#include "editor/LevelTest.h"
#include "editor/SaveSlots.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/update/MenuActions.h"
#include "game/world/Animations.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/RaceTeardown.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "menus/MenuTouches.h"
#include "menus/TouchBlocks.h"
#include "screens/LevelSelect.h"
#include "sharing/OnlineLevelPlay.h"
#include "xt/base/Log.h"

namespace {

// A release this far (touch units) along the row from where its press began is no tap.
constexpr float kTapSlop = 10.0f;
// A row still gliding faster than this (pixels a tick) is not tapped.
constexpr float kGlideStill = 0.01f;
constexpr std::int32_t kUserLevelsTab = 4;

// What a handler of these screens works with: the pointer, the screen's metrics and the
// sizes of the pictures, looked up once per event.
struct Screen {
  Screen(const GameData& gd, GameTick& tick, const TouchAt& at)
      : tick(tick),
        at(at),
        sizes(tick),
        angles(tick.services.shell ? tick.services.shell->cardAngles() : std::span<const float>()),
        frame(gd.ianimator() ? gd.ianimator()->getFrame() : 0) {
    m = touchMetrics(gd, at);
  }
  GameTick& tick;
  const TouchAt& at;
  mutable TickSpriteSizes sizes;
  UiMetrics m;
  // The cards lean as drawn: the card angles and the frame their wobble follows.
  std::span<const float> angles;
  std::int32_t frame = 0;
};

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }
void releaseClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), false); }

std::int32_t animatorFrame(const GameData& gd) { return gd.animator() ? gd.animator()->getFrame() : 0; }

void openAlert(GameData& gd, std::int32_t action, const char* title, const char* message, const char* ok,
               const char* cancel) {
  gd.setUi_alert_action(action);
  gd.setUi_alert_title(title);
  gd.setUi_alert_message(message);
  gd.setUi_alert_ok_button_title(ok);
  gd.setUi_alert_cancel_button_title(cancel);
  gd.setUi_alert_on(true);
}

void openWaitBox(GameData& gd) { openAlert(gd, -1, "Sharing Level", "Please Wait...", "", ""); }

// EMAIL FRIEND: no mail can be sent from here, so the code goes on the clipboard with a
// line that tells a friend what to do with it, ready to paste into a mail or a chat; the
// alert says what happened.
void passOnLevelCode(GameData& gd, const GameTick& tick, const std::string& code) {
  const std::string text = levelCodeMessage(code);
  if (tick.services.opener().copyToClipboard(text)) {
    gameLog("[INFO] Level code %s copied to the clipboard", code.c_str());
    gd.setUi_alert_message("The level code " + code + " is on the clipboard: paste it into a mail or a message.");
    openAlert(gd, -1, "Code Copied", gd.ui_alert_message().c_str(), "OK", "");
  } else {
    gameLog("[ERROR] Level code %s: no clipboard to copy it to", code.c_str());
    gd.setUi_alert_message("There is no clipboard here: tell your friends the level code " + code + ".");
    openAlert(gd, -1, "Could Not Copy", gd.ui_alert_message().c_str(), "OK", "");
  }
}

// ---- The level menu (state 10) ------------------------------------------------------------------

// Out of the menu, back to editing the level.
void returnToEditor(GameData& gd) {
  destroyEdgeBody(gd);
  gd.setLe_2fingers_prev({static_cast<float>(gd.menu_touch_start_x()), static_cast<float>(gd.menu_touch_start_y())});
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setLe_can_edit(true);
  gd.setLe_locations_counter(1);
  gd.setLe_sharing_menu_on(false);
  gd.setLe_testing_level(false);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  gd.setGame_state(kStateEditor);
  gd.setGame_state_start(animatorFrame(gd));
}

void chooseTheme(GameData& gd, LevelEditorStore& editor, const WorldServices& world, std::int32_t theme) {
  WorldResources& resources = world.resources();
  const std::int32_t old = gd.level_theme();
  gd.setLevel_theme(theme);
  // Nothing without a world: the level reader sets it when the level is ridden.
  applyLevelGravity(gd);
  resources.unloadThemeResources(old);
  loadLevelTheme(gd, resources);
  editor.saveEditedLevel(gd, world);
}

void nextDifficulty(GameData& gd, LevelEditorStore& editor, const WorldServices& world) {
  gd.setLevelDifficulty((gd.levelDifficulty() + 1) % 4);
  // A level file may have held any number: it starts the cycle again from easy.
  if (gd.levelDifficulty() < 0) gd.setLevelDifficulty(0);
  editor.saveEditedLevel(gd, world);
}

// A copy of the level being edited in a new slot, bound to its own file number; the menu
// stays on the original.
void copyLevel(GameData& gd, LevelEditorStore& editor, const WorldServices& world) {
  const std::int32_t source = gd.actual_les();
  if (!editor::isSlotUsed(gd, source)) {
    gameLog("[ERROR] copy: the edited slot %d is not in use", source);
    return;
  }
  const std::int32_t sourceFile = editor::getSaveSlotFileId(gd, source);
  // A new slot with the smallest free file number, cleared of whatever an earlier level of
  // that number left (its approval, code, best time, progress). A full table says so.
  const std::int32_t copy = editor::newSaveSlot(gd, world.resources());
  if (copy < 0) return;
  // The name the player sees in the menu is the level's; the one it was opened under may
  // be older.
  const std::string shown = gd.levelName().empty() ? gd.actual_level_name() : gd.levelName();
  const std::string keep = gd.levelName();
  gd.setLevelName(editor::distinctLevelCopyName(gd, shown, -1));
  gd.setActual_les(copy);
  editor.saveEditedLevel(gd, world);
  editor::addSaveSlotEditTime(gd, copy, editor::getSaveSlotEditTime(gd, source));
  gd.setLevelName(keep);
  // Back on the original, found by its file number.
  for (std::int32_t i = 0; i < gd.save_slots_size(); ++i) {
    if (editor::getSaveSlotFileId(gd, i) == sourceFile) gd.setActual_les(i);
  }
  gd.saveUserPrefs();
  openAlert(gd, 3, "Level copy created", "The copy of current level was created successfully.", "OK", "");
}

void shareLevel(GameData& gd) {
  if (gd.levelName().empty()) {
    openAlert(gd, 3, "Level name can't be empty", "Please type in level name before sharing.", "OK", "");
    return;
  }
  gd.setLe_sharing_menu_on(true);
}

// Back from the menu to the player's levels, the edited level's card in view.
void leaveMenuToUserLevels(GameData& gd, const GameTick& tick, LevelEditorStore& editor, WorldResources& resources) {
  editor.saveEditedLevel(gd, tick.services.world);
  gd.setMenu_levels_tab(kUserLevelsTab);
  gd.setDrag_fade(0.0f);
  gd.setLe_can_edit(false);
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  resources.unloadThemeResources(gd.level_theme());
  resources.loadCardsAtlas();
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
  gd.setLe_slots_offset(-(static_cast<float>(gd.actual_les()) - 0.25f) * gd.polaroid_width());
  if (!gd.user_music_on()) tick.services.world.sound().playMenuMusic();
  gd.saveUserPrefs();
  gd.setGame_state(kStateUserLevels);
  gd.setGame_state_start(animatorFrame(gd));
}

void sharingPanelEnded(GameData& gd, const GameTick& tick, const Screen& screen, const LevelMenuLayout& layout) {
  const TouchAt& at = screen.at;
  const std::int32_t slot = gd.actual_les();
  const SharingStep step = sharingStep(gd, slot);
  if (step == SharingStep::TestFirst) {
    if (!isPointInRect(gd, at, layout.test.area)) return;
    releaseClick(gd, tick);
    gameLog("[INFO] Testing level.");
    gd.setLe_testing_level(true);
    editor::startLevelTest(gd, tick.services.world);
    return;
  }
  gameLog("[INFO] Sharing level.");
  if (step == SharingStep::ReadyToShare) {
    if (!isPointInRect(gd, at, layout.upload.area)) return;
    releaseClick(gd, tick);
    gameLog("Saving level image and zipping level file..");
    // The share step of the next tick saves, packs and uploads the level.
    gd.setGame_state(kStateSharing);
    return;
  }
  const bool hit = gd.twitter_supported() ? isPointInRect(gd, at, layout.tweet) || isPointInRect(gd, at, layout.mail)
                                          : isPointInRect(gd, at, layout.upload.area);
  if (!hit) return;
  releaseClick(gd, tick);
  passOnLevelCode(gd, tick, editor::getSaveSlotLevelUid(gd, slot));
}

void levelPageEnded(GameData& gd, const GameTick& tick, const Screen& screen, const LevelMenuLayout& layout,
                    WorldResources& resources) {
  const TouchAt& at = screen.at;
  LevelEditorStore& editor = levelEditor(screen.tick);
  if (isPointInRect(gd, at, layout.name)) {
    releaseClick(gd, tick);
    gameLog("level name change!");
    gd.setLevel_name_edits(gd.level_name_edits() + 1);
  }
  for (std::size_t k = 0; k < layout.themes.size(); ++k) {
    if (!isPointInRect(gd, at, layout.themes[k])) continue;
    releaseClick(gd, tick);
    chooseTheme(gd, editor, tick.services.world, kLevelMenuThemes[k]);
    break;
  }
  if (isPointInRect(gd, at, layout.difficulty)) {
    releaseClick(gd, tick);
    nextDifficulty(gd, editor, tick.services.world);
  }
  if (isPointInRect(gd, at, layout.copy)) {
    releaseClick(gd, tick);
    copyLevel(gd, editor, tick.services.world);
  }
  if (isPointInRect(gd, at, layout.share)) {
    releaseClick(gd, tick);
    shareLevel(gd);
  }
  if (isPointInRect(gd, at, layout.quit)) {
    releaseClick(gd, tick);
    leaveMenuToUserLevels(gd, tick, editor, resources);
  }
}

// ---- The user levels (state 12) -----------------------------------------------------------------

bool inAny(const GameData& gd, const TouchAt& at, const std::array<OverlayRect, 4>& rects) {
  for (const OverlayRect& r : rects)
    if (isPointInRect(gd, at, r)) return true;
  return false;
}

void closePanels(GameData& gd) {
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
}

OverlayRect userLevelsListArea(const GameData& gd, const TouchAt& at, bool press) {
  return {0.0f, 0.9f * at.H, at.W, (press && gd.iPad() ? 0.75f : 0.65f) * at.H};
}

// The level code of the panel: fetched and ridden, or refused with an alert that keeps the
// panel open for another try.
void takeTypedCode(GameData& gd, const WorldServices& world) {
  std::string code = gd.levelCodeDownload();
  for (char& c : code)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  gd.setLevelCodeDownload(code);
  gameLog("gd.levelCodeDownload: %s", code.c_str());
  gd.setLevel_codes_taken(gd.level_codes_taken() + 1);
  const TypedCode typed = readTypedLevelCode(code);
  if (!typed.id) {
    openAlert(gd, -1, "Wrong Code Entered", typed.refusal.c_str(), "OK", "");
    return;
  }
  gameLog("Going to download online level %s (%d)", code.c_str(), *typed.id);
  gd.setOnline_unofficial_level(1);
  gd.setOnline_id(*typed.id);
  gd.setOnline_ids(code);
  gd.setOnline_name("");
  gd.setOnline_edit(false);
  playOnlineLevel(gd, world, gd.online_id(), gd.online_edit());
  gd.setMenu_levels_tab(kUserLevelsTab);
  gd.setDrag_fade(0.0f);
  gd.setLes_drag_offset(0.0f);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  closePanels(gd);
}

void reshareEnded(GameData& gd, const GameTick& tick, const Screen& screen, const UserLevelPanels& panels) {
  const TouchAt& at = screen.at;
  if (isPointInRect(gd, at, panels.shareClose.area) || inAny(gd, at, codePanelMargins(screen.m))) {
    releaseClick(gd, tick);
    closePanels(gd);
    return;
  }
  if (gd.twitter_supported()) gameLog("[INFO] Sharing level.");
  const bool tweet = gd.twitter_supported() && isPointInRect(gd, at, panels.shareTweet);
  const bool mail = isPointInRect(gd, at, panels.shareMail);
  if (!tweet && !mail) return;
  releaseClick(gd, tick);
  if (mail) gameLog("[INFO] Sharing level.");
  const std::int32_t slot = gd.le_reshare_slot_id();
  if (slot >= 0 && !hasLevelCode(editor::getSaveSlotLevelUid(gd, slot))) {
    // Never shared: it goes to the server first.
    gameLog("Uploading level..");
    gd.setUploads_started(gd.uploads_started() + 1);
    gd.setUpload_fail_count(0);
    gd.setActual_save_slot_id(slot);
    openWaitBox(gd);
    levelEditor(screen.tick).uploadLevel(gd, screen.tick.services.world, editor::getSaveSlotFileId(gd, slot), slot);
    return;
  }
  passOnLevelCode(gd, tick, gd.le_reshare_code());
}

void editOwnLevel(GameData& gd, std::int32_t slotNumber) {
  gd.setLe_can_edit(true);
  if (!gd.gc_available()) {
    gd.setEditlevel_creator("");
    gd.setEditlevel_editor("");
  }
  gd.setEditlevel_slot_id(slotNumber);
  gd.fadeIn(3);
}

void openFetchedLevel(GameData& gd, const WorldServices& world, std::int32_t k, bool edit) {
  const platform::PlistValue entry = gd.getDownloadedLevel(kUserLevelsTab, k);
  if (entry.isNone()) return;
  gd.setEditlevel_slot_id(k);
  gd.setOnline_unofficial_level(1);
  gd.setLe_can_edit(false);
  gd.setOnline_id(entry.objectForKey("id").intValue());
  gd.setOnline_ids(entry.objectForKey("ids").stringValue());
  gd.setOnline_name("");
  gd.setOnline_edit(edit);
  playOnlineLevel(gd, world, gd.online_id(), gd.online_edit());
  if (edit) gd.setOnline_unofficial_level(0);
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void tapCard(GameData& gd, const Screen& screen, std::int32_t n) {
  const TouchAt& at = screen.at;
  const UserLevelCardKind card = userLevelCardKind(gd, n);
  if (card.kind == UserLevelCardKind::None) return;
  const UserLevelCard c = userLevelCard(gd, screen.m, screen.sizes, screen.angles, n - 1, screen.frame);
  switch (card.kind) {
    case UserLevelCardKind::Menu:
      if (isPointInRect(gd, at, c.create.area)) {
        gameLog("edit");
        editOwnLevel(gd, 0);
      } else if (isPointInRect(gd, at, c.download.area)) {
        gameLog("download");
        gd.setLe_download_menu_on(true);
      }
      break;
    case UserLevelCardKind::Own:
      if (isPointInRect(gd, at, c.upper)) {
        editOwnLevel(gd, card.index + 1);
      } else if (isPointInRect(gd, at, c.lower) && sharingStep(gd, card.index) == SharingStep::Shared) {
        gameLog("share %s", editor::getSaveSlotLevelName(gd, card.index).c_str());
        gd.setLe_reshare_menu_on(true);
        gd.setLe_reshare_slot_id(card.index);
        gd.setLe_reshare_code(upperCase(editor::getSaveSlotLevelUid(gd, card.index)));
      }
      break;
    case UserLevelCardKind::Fetched:
      if (isPointInRect(gd, at, c.upper)) {
        openFetchedLevel(gd, screen.tick.services.world, card.index, false);
      } else if (isPointInRect(gd, at, c.lower)) {
        const std::string ids = gd.getDownloadedLevel(kUserLevelsTab, card.index).objectForKey("ids").stringValue();
        gameLog("reshare %s", ids.c_str());
        gd.setLe_reshare_menu_on(true);
        gd.setLe_reshare_slot_id(-1);
        gd.setLe_reshare_code(upperCase(ids));
      } else if (isPointInRect(gd, at, c.edit.area)) {
        gameLog("EDIT DOWNLOADED!!");
        gd.setDownloaded_edits(gd.downloaded_edits() + 1);
        openFetchedLevel(gd, screen.tick.services.world, card.index, true);
      }
      break;
    case UserLevelCardKind::None:
      break;
  }
}

// The delete buttons of the level cards: the one hit, as a card number, or 0.
std::int32_t deleteHit(const GameData& gd, const Screen& screen) {
  const std::int32_t cards = userLevelCardCount(gd);
  for (std::int32_t n = 2; n <= cards; ++n) {
    const UserLevelCard c = userLevelCard(gd, screen.m, screen.sizes, screen.angles, n - 1, screen.frame);
    if (isPointInRect(gd, screen.at, c.remove.area)) return n;
  }
  return 0;
}

// Asks before a level card goes: an own level by its slot, a fetched one by its place in
// the fetched list.
void askToDelete(GameData& gd, std::int32_t n) {
  const std::int32_t i = n - 2;
  if (editor::isSlotUsed(gd, i)) {
    gd.setActual_les(i);
    gd.setUi_alert_action(1);
  } else {
    gd.setActual_les(i - gd.save_slots_count());
    gd.setUi_alert_action(6);
  }
  openAlert(gd, gd.ui_alert_action(), "CONFIRM", "Do you really want to delete the level?", "YES", "NO");
}

}  // namespace

// ---- The tables ---------------------------------------------------------------------------------

LevelMenuPresses levelMenuPresses(const UiMetrics& m, SpriteSizes& sizes, std::int32_t difficulty) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float s = m.uiScale;
  LevelMenuPresses out;
  const OverlaySize name = sizes.spriteSize(kLevelNameField);
  out.name = {0.55f * W, 0.87f * H, s * name.w, s * name.h};
  float x = 0.1f * W;
  for (std::size_t k = 0; k < out.themes.size(); ++k) {
    const OverlaySize icon = sizes.spriteSize(kThemeIcons[k]);
    out.themes[k] = {x, 0.73f * H, 0.957f * s * icon.w, 0.957f * s * icon.h};
    x += out.themes[k].w;
  }
  OverlaySize d;
  if (difficulty >= 0 && difficulty < 4) d = sizes.spriteSize(kDifficultyIcons[static_cast<std::size_t>(difficulty)]);
  out.difficulty = {0.5f * W + 2.4f * 0.8f * W / 6.0f - 0.5f * s * d.w, 0.87f * H, s * d.w, s * d.h};
  const float uh = s * sizes.spriteSize(kThickButton).h;
  out.copy = {0.5f * W - 0.22f * W / 2.1f, 0.25f * H, 0.22f * W, uh};
  out.share = {0.5f * W + 2.0f * 0.8f * W / 6.0f - 0.11f * W, 0.25f * H, 0.22f * W, uh};
  out.quit = {W / 14.0f + 1.56f * 0.8f * W / 6.0f - 0.11f * W, 0.25f * H, 0.22f * W, uh};
  out.test = {0.2f * W, 0.3f * H, 0.25f * W, 0.2f * H};
  out.stepTwo = {0.55f * W, 0.3f * H, 0.25f * W, 0.2f * H};
  const OverlaySize back = sizes.spriteSize(kMenuBack);
  out.close = {0.025f * W, 0.95f * H, s * back.w, s * back.h};
  const float my = 0.5f * (H - 0.8f * H);
  const float mx = 0.5f * (W - 0.8f * W);
  out.margins = {OverlayRect{0.0f, H, W, my}, OverlayRect{0.0f, H, mx, H}, OverlayRect{0.0f, my, W, my},
                 OverlayRect{W - mx, H, mx, H}};
  return out;
}

std::array<OverlayRect, 4> codePanelMargins(const UiMetrics& m) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float side = 0.5f * (W - 0.6f * W);
  return {OverlayRect{0.0f, H, W, 0.1f * H}, OverlayRect{0.0f, H, side, H}, OverlayRect{0.0f, 0.3f * H, W, 0.3f * H},
          OverlayRect{W - side, H, side, H}};
}

UserLevelCardKind userLevelCardKind(const GameData& gd, std::int32_t n) {
  UserLevelCardKind out;
  const std::int32_t slots = gd.save_slots_count();
  if (n == 1) {
    out.kind = UserLevelCardKind::Menu;
  } else if (n >= 2 && n <= slots + 1) {
    out.kind = UserLevelCardKind::Own;
    out.index = n - 2;
  } else if (n > slots + 1 && n - slots - 2 < fetchedLevelCount(gd)) {
    out.kind = UserLevelCardKind::Fetched;
    out.index = n - slots - 2;
  }
  return out;
}

std::string levelCodeMessage(const std::string& code) {
  return "Ride my Rallyvane level! Open the user levels, press DOWNLOAD and type the code " + code + ".";
}

TypedCode readTypedLevelCode(const std::string& code) {
  TypedCode out;
  if (code.size() != kLevelCodeLength) {
    out.refusal = "Level code must be four characters long.";
    return out;
  }
  out.id = decodeLevelCode(code);
  // 0, 1 and l are left out of codes so that nothing reads as something else: such a code
  // names no level, and no level is fetched for it.
  if (!out.id) out.refusal = "Level codes use the letters a to z without l and the digits 2 to 9.";
  return out;
}

// ---- The handlers -------------------------------------------------------------------------------

void levelMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  Screen screen(gd, tick, at);
  const LevelMenuPresses presses = levelMenuPresses(screen.m, screen.sizes, gd.levelDifficulty());
  bool clicked = false;
  auto click = [&] {
    if (!clicked) pressClick(gd, tick);
    clicked = true;
  };
  if (gd.le_sharing_menu_on()) {
    const bool approved = sharingStep(gd, gd.actual_les()) != SharingStep::TestFirst;
    if (isPointInRect(gd, at, approved ? presses.stepTwo : presses.test)) click();
    if (isPointInRect(gd, at, presses.close)) {
      click();
      gd.setLe_sharing_menu_on(false);
      return;
    }
  } else {
    bool onControl = isPointInRect(gd, at, presses.name) || isPointInRect(gd, at, presses.difficulty) ||
                     isPointInRect(gd, at, presses.copy) || isPointInRect(gd, at, presses.share) ||
                     isPointInRect(gd, at, presses.quit);
    for (const OverlayRect& r : presses.themes) onControl = onControl || isPointInRect(gd, at, r);
    if (onControl) click();
  }
  if (inAny(gd, at, presses.margins)) {
    click();
    returnToEditor(gd);
  }
}

void levelMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  Screen screen(gd, tick, at);
  const LevelMenuLayout layout = levelMenuLayout(gd, screen.m, screen.sizes);
  if (gd.le_sharing_menu_on()) {
    sharingPanelEnded(gd, tick, screen, layout);
  } else {
    levelPageEnded(gd, tick, screen, layout, tick.services.world.resources());
  }
}

void userLevelsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  Screen screen(gd, tick, at);
  const UserLevelPanels panels = userLevelPanels(gd, screen.m, screen.sizes);
  if (gd.le_download_menu_on()) {
    if (isPointInRect(gd, at, panels.codeClose.area) || inAny(gd, at, codePanelMargins(screen.m)) ||
        isPointInRect(gd, at, panels.codeOk.area) || isPointInRect(gd, at, panels.codeField))
      pressClick(gd, tick);
    return;
  }
  if (gd.le_reshare_menu_on()) {
    if (isPointInRect(gd, at, panels.shareClose.area) || inAny(gd, at, codePanelMargins(screen.m)) ||
        isPointInRect(gd, at, panels.codeOk.area))
      pressClick(gd, tick);
    return;
  }
  bool clicked = false;
  if (isPointInRect(gd, at, levelSelectBackButton(screen.m, screen.sizes).area)) {
    pressClick(gd, tick);
    clicked = true;
  }
  if (!gd.le_drag_down()) {
    const std::array<OverlayRect, 5> tabs = levelTabRects(gd, tick, at);
    for (std::size_t i = 0; i < 4; ++i) {
      if (!isPointInRect(gd, at, tabs[i])) continue;
      pressClick(gd, tick);
      clicked = true;
    }
  }
  if (deleteHit(gd, screen) > 0) {
    pressClick(gd, tick);
    clicked = true;
  }
  if (isPointInRect(gd, at, userLevelsListArea(gd, at, true))) {
    if (!clicked) pressClick(gd, tick);
    beginDrag(gd, at);
  }
}

void userLevelsTouchMoved(GameData& gd, GameTick&, const TouchAt& at) {
  // Under a panel the row neither scrolls nor takes taps.
  if (gd.le_download_menu_on() || gd.le_reshare_menu_on()) return;
  const float step = dragStep(gd, at);
  if (gd.le_drag_down()) gd.setLe_slots_offset(gd.le_slots_offset() + step);
}

void userLevelsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  Screen screen(gd, tick, at);
  if (gd.le_download_menu_on()) {
    gd.setLe_drag_down(false);
    if (!at.pressedHere) return;
    const UserLevelPanels panels = userLevelPanels(gd, screen.m, screen.sizes);
    if (isPointInRect(gd, at, panels.codeClose.area) || inAny(gd, at, codePanelMargins(screen.m))) {
      releaseClick(gd, tick);
      closePanels(gd);
    } else if (isPointInRect(gd, at, panels.codeOk.area)) {
      releaseClick(gd, tick);
      takeTypedCode(gd, tick.services.world);
    }
    return;
  }
  if (gd.le_reshare_menu_on()) {
    if (at.pressedHere) reshareEnded(gd, tick, screen, userLevelPanels(gd, screen.m, screen.sizes));
    return;
  }

  if (at.pressedHere) {
    if (isPointInRect(gd, at, levelSelectBackButton(screen.m, screen.sizes).area)) {
      releaseClick(gd, tick);
      gd.setLe_drag_down(false);
      leaveListToMainMenu(gd, tick.services.world.resources());
      return;
    }
    if (!gd.le_drag_down()) {
      const std::array<OverlayRect, 5> tabs = levelTabRects(gd, tick, at);
      for (std::size_t i = 0; i < 4; ++i) {
        if (!isPointInRect(gd, at, tabs[i])) continue;
        releaseClick(gd, tick);
        gd.setLe_drag_down(false);
        tick.services.world.resources().refillRandomTables(gd);
        gd.setMenu_levels_tab(static_cast<std::int32_t>(i));
        gd.setLe_can_edit(false);
        gd.setGame_state(kStateLevelSelect);
        return;
      }
    }
  }
  gd.setLe_drag_down(false);
  if (!at.pressedHere) return;
  if (const std::int32_t n = deleteHit(gd, screen); n > 0) {
    releaseClick(gd, tick);
    askToDelete(gd, n);
    return;
  }
  const OverlayRect list = userLevelsListArea(gd, at, false);
  if (std::fabs(gd.drag_fade()) <= kGlideStill && isPointInRect(gd, at, list)) releaseClick(gd, tick);
  // A press that wandered off along the row is a drag, whatever it ends on.
  if (!(std::fabs(at.x - gd.le_drag_start().y) < kTapSlop)) return;
  const float u = gd.flip_screen() ? static_cast<float>(gd.touch_max_y()) - at.x : at.x;
  const std::int32_t n = userLevelCardAt(gd, u);
  gameLog("clicked on le slot #%d", n);
  if (n < 1) return;
  tapCard(gd, screen, n);
}
