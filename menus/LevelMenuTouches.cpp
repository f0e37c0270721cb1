// The editor's level menu (state 10) and the player's own levels (state 12) under the
// pointer. A press only plays the click (and starts the row's drag); everything acts on the
// release, on the rectangles the screens draw.
#include "menus/LevelMenuTouches.h"

#include <cmath>
#include <cstdlib>

#include "editor/LevelSave.h"
#include "editor/LevelTest.h"
#include "editor/SaveSlots.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/KeyRefusals.h"
#include "game/state/LevelCode.h"
#include "game/state/PointerHitTest.h"
#include "game/update/MenuActions.h"
#include "game/world/Animations.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/RaceTeardown.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "menus/MenuTouches.h"
#include "menus/TouchBlocks.h"
#include "platform/GameService.h"
#include "screens/Controls.h"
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
      : tick(tick), at(at), sizes(tick), m(touchMetrics(gd, at)) {}
  GameTick& tick;
  const TouchAt& at;
  mutable TickSpriteSizes sizes;
  UiMetrics m;
};

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }
void releaseClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), false); }

std::int32_t animatorFrame(const GameData& gd) { return gd.animator() ? gd.animator()->getFrame() : 0; }

void openWaitBox(GameData& gd) { showWaitAlert(gd, "Sharing Level", "Please Wait..."); }

// EMAIL FRIEND: no mail can be sent from here, so the code goes on the clipboard with a
// line that tells a friend what to do with it, ready to paste into a mail or a chat; the
// alert says what happened.
void passOnLevelCode(GameData& gd, const GameTick& tick, const std::string& code) {
  const std::string text = levelCodeMessage(code);
  if (tick.services.opener().copyToClipboard(text)) {
    gameLog("[INFO] Level code %s copied to the clipboard", code.c_str());
    showFailureAlert(gd, "Code Copied",
                     "The level code " + code + " is on the clipboard: paste it into a mail or a message.");
  } else {
    gameLog("[ERROR] Level code %s: no clipboard to copy it to", code.c_str());
    showFailureAlert(gd, "Could Not Copy",
                     "There is no clipboard here: tell your friends the level code " + code + ".");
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

// A level that has a thumbnail (it was shared) is photographed again as a share
// photographs it, the level alone on the screen: its card in the user levels shows it in
// the theme it has now, not the one it had when it was shared.
void photographAgain(GameData& gd, GameTick& tick) {
  if (!editor::hasThumbnail(gd, gd.actual_les())) return;
  const std::int32_t state = gd.game_state();
  gd.setGame_state(kStateSharing);
  tick.services.tickShell().drawFrameNow();
  gd.setGame_state(state);
  if (!editor::saveSlotThumbnail(gd, gd.actual_les()))
    gameLog("[ERROR] The thumbnail of save slot %d was not taken again.", gd.actual_les());
}

void chooseTheme(GameData& gd, LevelEditorStore& editor, GameTick& tick, std::int32_t theme) {
  const WorldServices& world = tick.services.world;
  WorldResources& resources = world.resources();
  const std::int32_t old = gd.level_theme();
  gd.setLevel_theme(theme);
  // Nothing without a world: the level reader sets it when the level is ridden.
  applyLevelGravity(gd);
  resources.unloadThemeResources(old);
  loadLevelTheme(gd, resources);
  if (theme != old) photographAgain(gd, tick);
  // Only the moon rides differently: its gravity is weaker, so a test ride under the other
  // gravity proves nothing of the jumps. Every other theme changes only the scenery, and
  // the test ride, its level code and its creator time stay.
  if (levelGravity(theme) != levelGravity(old)) {
    editor.saveChangedRide(gd, world);
  } else {
    editor.saveEditedLevel(gd, world);
  }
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
  showAlert(gd, 3, "Level copy created", "The copy of current level was created successfully.", "OK", "");
}

void shareLevel(GameData& gd) {
  if (gd.levelName().empty()) {
    showAlert(gd, 3, "Level name can't be empty", "Please type in level name before sharing.", "OK", "");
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

void sharingPanelEnded(GameData& gd, const GameTick& tick, const ScreenControl& hit) {
  const std::int32_t slot = gd.actual_les();
  const SharingStep step = sharingStep(gd, slot);
  if (step == SharingStep::TestFirst) {
    if (!hit.is(ControlId::TestRide)) return;
    releaseClick(gd, tick);
    gameLog("[INFO] Testing level.");
    gd.setLe_testing_level(true);
    editor::startLevelTest(gd, tick.services.world);
    return;
  }
  gameLog("[INFO] Sharing level.");
  if (step == SharingStep::ReadyToShare) {
    if (!hit.is(ControlId::Upload)) return;
    releaseClick(gd, tick);
    gameLog("Saving level image and zipping level file..");
    // The share step of the next tick saves, packs and uploads the level.
    gd.setGame_state(kStateSharing);
    return;
  }
  if (!hit.is(ControlId::Upload) && !hit.is(ControlId::SharingTweet) && !hit.is(ControlId::SharingMail)) return;
  releaseClick(gd, tick);
  passOnLevelCode(gd, tick, editor::getSaveSlotLevelUid(gd, slot));
}

void levelPageEnded(GameData& gd, const GameTick& tick, const Screen& screen, const ScreenControl& hit,
                    WorldResources& resources) {
  LevelEditorStore& editor = levelEditor(screen.tick);
  switch (hit.id) {
    case ControlId::LevelName:
      releaseClick(gd, tick);
      gameLog("level name change!");
      gd.setLevel_name_edits(gd.level_name_edits() + 1);
      break;
    case ControlId::Theme:
      releaseClick(gd, tick);
      chooseTheme(gd, editor, screen.tick, kLevelMenuThemes[static_cast<std::size_t>(hit.index)]);
      break;
    case ControlId::Difficulty:
      releaseClick(gd, tick);
      nextDifficulty(gd, editor, tick.services.world);
      break;
    case ControlId::CopyLevel:
      releaseClick(gd, tick);
      copyLevel(gd, editor, tick.services.world);
      break;
    case ControlId::ShareLevel:
      releaseClick(gd, tick);
      shareLevel(gd);
      break;
    case ControlId::QuitMenu:
      releaseClick(gd, tick);
      leaveMenuToUserLevels(gd, tick, editor, resources);
      break;
    default:
      break;
  }
}

// ---- The user levels (state 12) -----------------------------------------------------------------

void closePanels(GameData& gd) {
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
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
    showFailureAlert(gd, "Wrong Code Entered", typed.refusal);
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

// The code panel opens on an empty field: a code typed before (one that failed, or one
// already fetched) would fill it and turn every key away.
void openCodePanel(GameData& gd) {
  gd.setLevelCodeDownload("");
  gd.setLevel_code_refusal(kCodeFieldTookKey);
  gd.setLe_download_menu_on(true);
}

void reshareEnded(GameData& gd, const GameTick& tick, const Screen& screen, const ScreenControl* hit) {
  if (hit && (hit->is(ControlId::PanelClose) || hit->is(ControlId::PanelOutside))) {
    releaseClick(gd, tick);
    closePanels(gd);
    return;
  }
  if (gd.twitter_supported()) gameLog("[INFO] Sharing level.");
  const bool tweet = hit && hit->is(ControlId::ShareTweet);
  const bool mail = hit && hit->is(ControlId::ShareMail);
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
  // The player at work is the level's maker (an existing level's file then names its own
  // creator) and its last editor: the name the game service shows for them, or none. What
  // the last level loaded left in these names (a built-in level's "Rallyvane") must not be
  // saved with the player's level and shown to whoever downloads it.
  const platform::GameService* service = gd.gameService();
  const std::string player =
      gd.gc_available() && service && service->isAuthenticated() ? service->localPlayer().alias : std::string();
  gd.setEditlevel_creator(player);
  gd.setEditlevel_editor(player);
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

// The card (1 the menu card) whose slot of the row lies under the pointer, for a tap on the
// row between the cards' buttons; 0 off the row's left end or for no pointer.
std::int32_t cardAlongRow(const GameData& gd, const TouchAt& at) {
  const double x = pointerPixel(gd, at.d, at.x, gd.flip_screen()).x;
  const double P = gd.polaroid_width();
  const double n = std::floor((x - static_cast<double>(gd.le_slots_offset())) / P) + 1.0;
  // Past the row's left end, on a row of no width or with no pointer (not a number): none.
  return n >= 1.0 && n <= 1e6 ? static_cast<std::int32_t>(n) : 0;
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A control of a card: the card number n counts from 1 at the menu card.
void tapCard(GameData& gd, const Screen& screen, const ScreenControl& hit) {
  const UserLevelCardKind card = userLevelCardKind(gd, hit.index + 1);
  switch (card.kind) {
    case UserLevelCardKind::Menu:
      if (hit.is(ControlId::CreateLevel)) {
        gameLog("edit");
        editOwnLevel(gd, 0);
      } else if (hit.is(ControlId::DownloadCode)) {
        gameLog("download");
        openCodePanel(gd);
      }
      break;
    case UserLevelCardKind::Own:
      if (hit.is(ControlId::CardUpper)) {
        editOwnLevel(gd, card.index + 1);
      } else if (hit.is(ControlId::CardLower) && sharingStep(gd, card.index) == SharingStep::Shared) {
        gameLog("share %s", editor::getSaveSlotLevelName(gd, card.index).c_str());
        gd.setLe_reshare_menu_on(true);
        gd.setLe_reshare_slot_id(card.index);
        gd.setLe_reshare_code(upperCase(editor::getSaveSlotLevelUid(gd, card.index)));
      }
      break;
    case UserLevelCardKind::Fetched:
      if (hit.is(ControlId::CardUpper)) {
        openFetchedLevel(gd, screen.tick.services.world, card.index, false);
      } else if (hit.is(ControlId::CardLower)) {
        const std::string ids = gd.getDownloadedLevel(kUserLevelsTab, card.index).objectForKey("ids").stringValue();
        gameLog("reshare %s", ids.c_str());
        gd.setLe_reshare_menu_on(true);
        gd.setLe_reshare_slot_id(-1);
        gd.setLe_reshare_code(upperCase(ids));
      } else if (hit.is(ControlId::CardEdit)) {
        gameLog("EDIT DOWNLOADED!!");
        gd.setDownloaded_edits(gd.downloaded_edits() + 1);
        openFetchedLevel(gd, screen.tick.services.world, card.index, true);
      }
      break;
    case UserLevelCardKind::None:
      break;
  }
}

// Asks before a level card goes: an own level by its slot, a fetched one by its place in
// the fetched list.
void askToDelete(GameData& gd, std::int32_t n) {
  const std::int32_t i = n - 2;
  const bool own = editor::isSlotUsed(gd, i);
  gd.setActual_les(own ? i : i - gd.save_slots_count());
  showConfirmAlert(gd, own ? 1 : 6, "CONFIRM", "Do you really want to delete the level?");
}

}  // namespace

// ---- The tables ---------------------------------------------------------------------------------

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
  const ScreenControls controls = levelMenuControls(gd, screen.m, screen.sizes);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  pressClick(gd, tick);
  // These act on the press: the sharing panel's back closes the panel alone, and beside
  // the panel (or on the menu's own button) the menu gives way to the editor.
  if (hit->is(ControlId::SharingClose)) {
    gd.setLe_sharing_menu_on(false);
  } else if (hit->is(ControlId::MenuOutside) || hit->is(ControlId::EditorMenu)) {
    returnToEditor(gd);
  }
}

void levelMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  Screen screen(gd, tick, at);
  const ScreenControls controls = levelMenuControls(gd, screen.m, screen.sizes);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  if (gd.le_sharing_menu_on()) {
    sharingPanelEnded(gd, tick, *hit);
  } else {
    levelPageEnded(gd, tick, screen, *hit, tick.services.world.resources());
  }
}

void userLevelsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  Screen screen(gd, tick, at);
  const ScreenControls controls = userLevelsControls(gd, screen.m, screen.sizes, tickCardAngles(tick));
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  pressClick(gd, tick);
  // Under a panel there is no row to drag.
  if (hit->onRow) beginDrag(gd, at);
}

void userLevelsTouchMoved(GameData& gd, GameTick&, const TouchAt& at) {
  // Under a panel the row neither scrolls nor takes taps.
  if (gd.le_download_menu_on() || gd.le_reshare_menu_on()) return;
  const float step = dragStep(gd, at);
  if (gd.le_drag_down()) gd.setLe_slots_offset(gd.le_slots_offset() + step);
}

void userLevelsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  Screen screen(gd, tick, at);
  // Buttons act only for a press made on this screen as it is drawn now.
  ScreenControls controls;
  const ScreenControl* hit = nullptr;
  if (at.pressedHere) {
    controls = userLevelsControls(gd, screen.m, screen.sizes, tickCardAngles(tick));
    hit = controls.at(gd, at.d, at.x);
  }
  if (gd.le_download_menu_on()) {
    gd.setLe_drag_down(false);
    if (!hit) return;
    if (hit->is(ControlId::PanelClose) || hit->is(ControlId::PanelOutside)) {
      releaseClick(gd, tick);
      closePanels(gd);
    } else if (hit->is(ControlId::CodeOk)) {
      releaseClick(gd, tick);
      takeTypedCode(gd, tick.services.world);
    }
    return;
  }
  if (gd.le_reshare_menu_on()) {
    if (at.pressedHere) reshareEnded(gd, tick, screen, hit);
    return;
  }

  if (hit && hit->is(ControlId::ListBack)) {
    releaseClick(gd, tick);
    gd.setLe_drag_down(false);
    leaveListToMainMenu(gd, tick.services.world.resources());
    return;
  }
  // A drag of the row that ends on a tab switches nothing. The editor's card shows this
  // screen: it takes the release and does nothing more.
  if (hit && hit->is(ControlId::ListTab) && !gd.le_drag_down()) {
    gd.setLe_drag_down(false);
    if (hit->index >= kUserLevelsTab) return;
    releaseClick(gd, tick);
    tick.services.world.resources().refillRandomTables(gd);
    gd.setMenu_levels_tab(hit->index);
    gd.setLe_can_edit(false);
    gd.setGame_state(kStateLevelSelect);
    return;
  }
  gd.setLe_drag_down(false);
  if (!hit || !hit->onRow) return;
  if (hit->is(ControlId::CardDelete)) {
    releaseClick(gd, tick);
    askToDelete(gd, hit->index + 1);
    return;
  }
  if (std::fabs(gd.drag_fade()) <= kGlideStill) releaseClick(gd, tick);
  // A press that wandered off along the row is a drag, whatever it ends on.
  if (!(std::fabs(at.x - gd.le_drag_start().y) < kTapSlop)) return;
  gameLog("clicked on le slot #%d", hit->is(ControlId::CardRow) ? cardAlongRow(gd, at) : hit->index + 1);
  tapCard(gd, screen, *hit);
}
