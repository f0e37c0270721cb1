// The controls of each screen, from the layouts the screens draw by.
#include <algorithm>
#include <memory>
#include <string_view>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/HudCorners.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "screens/Controls.h"
#include "screens/DifficultyCards.h"
#include "screens/EditorLayout.h"
#include "screens/LevelFinished.h"
#include "screens/LevelSelect.h"
#include "screens/PauseMenu.h"
#include "screens/UserLevelsLayout.h"

namespace {

constexpr std::int32_t kEditorTab = 4;

std::int32_t frameOf(const GameData& gd) { return gd.ianimator() ? gd.ianimator()->getFrame() : 0; }

// The part of a rectangle above the screen's bottom edge.
OverlayRect onScreen(const OverlayRect& r) {
  const float bottom = std::max(r.y - r.h, 0.0f);
  return {r.x, r.y, r.w, std::max(r.y - bottom, 0.0f)};
}

// A difficulty card's face: its picture but the see-through rim round the card, about a
// twenty-fifth of its size at the sides and the top.
OverlayRect cardFace(const OverlayRect& picture) {
  return {picture.x + 0.04f * picture.w, picture.y - 0.04f * picture.h, 0.92f * picture.w, 0.96f * picture.h};
}

// Back and the five tabs of both level lists. A tab answers on its card as drawn (the
// chosen one raised, its bubble on its corner) and down to the bottom edge, at the card's
// full height: the row's band reaches under the raised cards, and a press on a tab's label
// must never start a drag there. The editor's card is a tab on the level list; on the user
// levels, which it opens, it does nothing, but a press on it still lands on it and not on
// the row.
void addListHead(ScreenControls& out, const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  const LayoutButton back = levelSelectBackButton(m, sizes);
  out.add(ControlId::ListBack, 0, back.drawn, back.area).picture = kLevelSelectBack;
  const DifficultyCardsLayout shown = difficultyCardsLayout(gd, m, sizes, true, gd.level_difficulty_buttons_offset());
  const float T = shown.cards[0].h;
  for (std::size_t i = 0; i < shown.cards.size(); ++i) {
    const OverlayRect& card = shown.cards[i];
    out.add(ControlId::ListTab, static_cast<std::int32_t>(i), onScreen(unionOf(cardFace(card), shown.bubbles[i])),
            {card.x, T, card.w, T});
  }
  const OverlayRect& editor = shown.editor;
  out.add(ControlId::ListTab, kEditorTab, onScreen(cardFace(editor)), {editor.x, T, editor.w, T});
}

// The band the card rows are dragged in.
OverlayRect rowBand(const GameData& gd, const UiMetrics& m) {
  return {0.0f, 0.9f * m.screenHeight, m.screenWidth, (gd.iPad() ? 0.75f : 0.65f) * m.screenHeight};
}

// A text button's label: the inner part of its bar, where the label is fitted.
OverlayRect labelOf(const OverlayRect& bar) {
  return {bar.x + 0.07f * bar.w, bar.y - 0.15f * bar.h, 0.86f * bar.w, 0.7f * bar.h};
}

// What lies outside a panel: the four margins around it, which close it.
void addOutside(ScreenControls& out, ControlId id, const UiMetrics& m, const OverlayRect& panel) {
  const float W = m.screenWidth, H = m.screenHeight;
  const float right = panel.x + panel.w, bottom = panel.y - panel.h;
  const OverlayRect margins[4] = {
      {0.0f, H, W, H - panel.y}, {0.0f, H, panel.x, H}, {0.0f, bottom, W, bottom}, {right, H, W - right, H}};
  for (const OverlayRect& r : margins) out.add(id, 0, {}, r);
}

}  // namespace

ScreenControls levelListControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                 std::span<const float> cardAngles) {
  ScreenControls out;
  addListHead(out, gd, m, sizes);
  const LevelSelectRow row = levelSelectRow(gd);
  // The row is drawn from its far end: each card lies over the one after it.
  for (std::int32_t slot = 0; slot < row.slots; ++slot) {
    if (!levelCardOnScreen(gd, m, row, slot)) continue;
    const LevelCardPlace card = levelCardPlace(gd, m, row, cardAngles, slot);
    const OverlayRect& face = card.face;
    // Its label: the title's line across the lower part of the face.
    const OverlayRect title{card.centre.x - 0.5f * kCardLineWidth * face.w, card.centre.y - 0.38f * m.cardWidth,
                            kCardLineWidth * face.w, 0.9f * m.baseFontSize};
    out.addTurned(ControlId::LevelCard, slot, title, face, card.centre, card.angle).onRow = true;
  }
  out.add(ControlId::CardRow, 0, {}, rowBand(gd, m)).onRow = true;
  return out;
}

ScreenControls userLevelsControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                  std::span<const float> cardAngles) {
  ScreenControls out;
  const UserLevelPanels panels = userLevelPanels(gd, m, sizes);
  if (gd.le_download_menu_on()) {
    out.add(ControlId::PanelClose, 0, panels.codeClose.drawn, panels.codeClose.area);
    out.add(ControlId::CodeField, 0, panels.codeField);
    out.add(ControlId::CodeOk, 0, panels.codeOk.drawn, panels.codeOk.area);
    addOutside(out, ControlId::PanelOutside, m, panels.codePanel);
    return out;
  }
  if (gd.le_reshare_menu_on()) {
    out.add(ControlId::PanelClose, 0, panels.shareClose.drawn, panels.shareClose.area);
    out.add(ControlId::ShareMail, 0, labelOf(panels.shareMail), panels.shareMail);
    if (gd.twitter_supported()) out.add(ControlId::ShareTweet, 0, {}, panels.shareTweet);
    addOutside(out, ControlId::PanelOutside, m, panels.sharePanel);
    return out;
  }

  addListHead(out, gd, m, sizes);
  const std::int32_t frame = frameOf(gd);
  const std::int32_t cards = userLevelCardCount(gd);
  // Each card lies over the one after it, as drawn.
  for (std::int32_t k = 0; k < cards; ++k) {
    if (!userLevelCardOnScreen(gd, m, k)) continue;
    const UserLevelCard card = userLevelCard(gd, m, sizes, cardAngles, k, frame);
    auto add = [&](ControlId id, const OverlayRect& drawn, const OverlayRect& area) {
      out.addTurned(id, k, drawn, area, card.centre, card.angle).onRow = true;
    };
    if (k == 0) {
      add(ControlId::CreateLevel, card.create.drawn, card.create.area);
      add(ControlId::DownloadCode, card.download.drawn, card.download.area);
      continue;
    }
    // The delete icon stands on the corner, over the card's face and its neighbour's.
    add(ControlId::CardDelete, card.remove.drawn, card.remove.area);
    if (k > gd.save_slots_count()) add(ControlId::CardEdit, card.edit.drawn, card.edit.area);
    add(ControlId::CardUpper, labelOf(card.upper), card.upper);
    add(ControlId::CardLower, labelOf(card.lower), card.lower);
  }
  out.add(ControlId::CardRow, 0, {}, rowBand(gd, m)).onRow = true;
  return out;
}

ScreenControls levelMenuControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  const LevelMenuLayout l = levelMenuLayout(gd, m, sizes);
  if (gd.le_sharing_menu_on()) {
    out.add(ControlId::SharingClose, 0, l.close);
    const SharingStep step = sharingStep(gd, gd.actual_les());
    if (step == SharingStep::TestFirst) out.add(ControlId::TestRide, 0, labelOf(l.test.drawn), l.test.area);
    if (step == SharingStep::Shared && gd.twitter_supported()) {
      out.add(ControlId::SharingTweet, 0, {}, l.tweet);
      out.add(ControlId::SharingMail, 0, labelOf(l.upload.drawn), l.mail);
    } else {
      // Shown dimmed until the test ride: it is there, and does nothing yet.
      out.add(ControlId::Upload, 0, labelOf(l.upload.drawn), l.upload.area);
    }
  } else {
    out.add(ControlId::LevelName, 0, l.name);
    for (std::size_t k = 0; k < l.themes.size(); ++k)
      out.add(ControlId::Theme, static_cast<std::int32_t>(k), l.themes[k]);
    out.add(ControlId::Difficulty, 0, l.difficulty);
    out.add(ControlId::CopyLevel, 0, labelOf(l.copy), l.copy);
    out.add(ControlId::ShareLevel, 0, labelOf(l.share), l.share);
    out.add(ControlId::QuitMenu, 0, labelOf(l.quit), l.quit);
  }
  // The editor's menu button, which opened the menu, and everything beside the panel go
  // back to the editor.
  out.add(ControlId::EditorMenu, 0, l.menuButton);
  addOutside(out, ControlId::MenuOutside, m, l.panel);
  return out;
}

namespace {

// The checkpoint setting of each third of a mode bar, left to right.
constexpr std::int32_t kThirdModes[3] = {1, 0, 2};
constexpr const char* kPortraitSprite = "Store-Selector-Character-Rallyvane.tga";

// A mode bar's three thirds: each is drawn on the third of the chosen setting's picture on
// `bar` and pressed on the same third of the bar with its top at `areaTop` (a fraction of
// H); the setting of each third is its index.
void addModeThirds(ScreenControls& out, ControlId id, const UiMetrics& m, std::int32_t setting, const OverlayRect& bar,
                   float areaTop) {
  const ModeBarPicture shown = modeBarPicture(setting, bar);
  const float third = bar.w / 3.0f;
  for (std::int32_t i = 0; i < 3; ++i) {
    const float x = bar.x + static_cast<float>(i) * third;
    const OverlayRect drawn = shown.picture ? OverlayRect{x, bar.y, third, bar.h} : OverlayRect{};
    out.add(id, kThirdModes[i], drawn, {x, areaTop * m.screenHeight, third, bar.h}).picture = shown.picture;
  }
}

void addMainPage(ScreenControls& out, const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight;
  const MainMenuButtons buttons = mainMenuButtons(m, sizes);
  if (gd.gc_available()) {
    out.add(ControlId::Achievements, 0, buttons.achievements.drawn, buttons.achievements.area).picture =
        kAchievementsButton;
    out.add(ControlId::Leaderboards, 0, buttons.leaderboards.drawn, buttons.leaderboards.area).picture =
        kLeaderboardsButton;
  }
  out.add(ControlId::Options, 0, buttons.options.drawn, buttons.options.area).picture = kOptionsButton;
  out.add(ControlId::Exit, 0, buttons.exit.drawn, buttons.exit.area).picture = kExitButton;
  // Answering from a little above the picture's top, as ever.
  addModeThirds(out, ControlId::CheckpointMode, m, gd.player_checkpoints(), checkpointSwitch(m, sizes), 0.335f);
  // The cards show their top above the bottom edge and answer on their lower 60 % besides.
  const DifficultyCardsLayout cards = difficultyCardsLayout(gd, m, sizes, false, gd.level_difficulty_buttons_offset());
  const float h = cards.cards[0].h;
  for (std::size_t i = 0; i < cards.cards.size(); ++i) {
    const OverlayRect& card = cards.cards[i];
    out.add(ControlId::DifficultyCard, static_cast<std::int32_t>(i),
            onScreen(unionOf(cardFace(card), cards.bubbles[i])), {card.x, 0.6f * h, card.w, 0.6f * h});
  }
  out.add(ControlId::DifficultyCard, kEditorTab, onScreen(cardFace(cards.editor)), onScreen(cards.editor));
  // The rider in the middle of the scene.
  out.add(ControlId::Rider, 0, {}, {0.2f * W, 0.85f * H, 0.6f * W, 0.45f * H});
}

void addCharacterPanel(ScreenControls& out, const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  const float H = m.screenHeight;
  const CharacterPanelButtons buttons = characterPanelButtons(m, sizes);
  const float P = 0.35f * H;
  const float c = buttons.centreX;
  out.add(ControlId::RiderSelect, 0, labelOf(buttons.select), buttons.selectArea);
  out.add(ControlId::RiderBack, 0, buttons.back.drawn, buttons.back.area).picture = kBackButton;
  // The portraits beside the chosen one turn the ring a step; the ring is dragged anywhere
  // in its band.
  float q = m.uiScale * sizes.spriteSize(kPortraitSprite).h;
  if (gd.iRetina()) q *= 2.0f;
  out.add(ControlId::RiderLeft, 0, {}, {c - 1.5f * P, 0.83f * H, P, q}).onRow = true;
  out.add(ControlId::RiderRight, 0, {}, {c + 0.5f * P, 0.83f * H, P, q}).onRow = true;
  out.add(ControlId::Carousel, 0, {}, rowBand(gd, m)).onRow = true;
}

void addPanelBack(ScreenControls& out, const UiMetrics& m, SpriteSizes& sizes) {
  const LayoutButton back = panelBackButton(m, sizes);
  out.add(ControlId::PanelBack, 0, back.drawn, back.area).picture = kBackButton;
}

void addSettingsPanel(ScreenControls& out, const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  addPanelBack(out, m, sizes);
  const float slide = gd.settings_pos_y();
  if (gd.about_on() || gd.statistics_on()) return;
  if (gd.configuration_on()) {
    const std::array<OverlayRect, 5> keys = keySetupButtons(m, sizes, slide);
    for (std::size_t r = 0; r < keys.size(); ++r)
      out.add(ControlId::KeyRow, static_cast<std::int32_t>(r), labelOf(keys[r]), keys[r]);
    return;
  }
  const SettingsPageLayout page = settingsPageLayout(m, sizes, slide);
  for (std::size_t i = 0; i < page.buttons.size(); ++i)
    out.add(ControlId::SettingsButton, static_cast<std::int32_t>(i), labelOf(page.buttons[i]), page.buttons[i]);
  for (std::size_t i = 0; i < page.links.size(); ++i)
    out.add(ControlId::Link, static_cast<std::int32_t>(i), page.links[i]);
  if (gd.debug_menu_on()) return;
  for (std::size_t i = 0; i < page.sliders.size(); ++i) {
    const SliderKnob knob = settingsSliderKnob(gd, m, sizes, static_cast<std::int32_t>(i), slide);
    out.add(ControlId::Slider, static_cast<std::int32_t>(i), knob.drawn, knob.grab);
  }
}

}  // namespace

ScreenControls mainMenuControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  if (gd.achievements_on() || gd.gc_leaderboards_on()) {
    addPanelBack(out, m, sizes);
    if (gd.gc_leaderboards_on())
      addModeThirds(out, ControlId::BoardMode, m, gd.leaderboard_checkpoints(), boardModeBar(m, sizes), kBoardTabsTop);
  } else if (gd.settings_menu_on()) {
    addSettingsPanel(out, gd, m, sizes);
  } else if (gd.character_menu_on()) {
    addCharacterPanel(out, gd, m, sizes);
  } else {
    addMainPage(out, gd, m, sizes);
  }
  return out;
}

ScreenControls alertControls(const GameData& gd, const UiMetrics& m) {
  ScreenControls out;
  const AlertButtons buttons = alertButtons(gd, m);
  for (std::int32_t i = 0; i < buttons.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    out.add(buttons.ok[k] ? ControlId::AlertOk : ControlId::AlertCancel, 0, labelOf(buttons.rects[k]),
            buttons.rects[k]);
  }
  return out;
}

ControlKey pauseRowControl(const GameData& gd, const PauseButton& button) {
  if (button.normal == std::string_view(kPauseLevelList)) return {ControlId::LevelList, 0};
  if (button.normal == std::string_view(kPausePlayAgain)) return {ControlId::PlayAgain, 0};
  // The right-hand button: back to the editor on a test ride, resume on a downloaded level
  // (index 1: the row's, not the corner's), else the next level.
  if (gd.le_can_edit()) return {ControlId::BackToEditor, 0};
  if (gd.online_level() != 0) return {ControlId::Resume, 1};
  return {ControlId::NextLevel, 0};
}

ScreenControls pauseControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  // The HUD's two top icons stay where the rider knows them: resume in the pause's place.
  const HudButtons hud = hudButtons(m, sizes);
  out.add(ControlId::Resume, 0, hud.resume.drawn, hud.resume.area).picture = kHudResumePicture;
  out.add(ControlId::HudRetry, 0, hud.retry.drawn, hud.retry.area).picture = kHudRetryPicture;
  for (const PauseButton& b : pauseMenuButtons(gd, m)) {
    const ControlKey key = pauseRowControl(gd, b);
    const LayoutButton r = menuRowButton(m, sizes, b.centreX, b.normal, b.pressed, b.hitArea);
    out.add(key.id, key.index, r.drawn, r.area).picture = b.normal;
  }
  return out;
}

ScreenControls finishedControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  std::array<FinishedButton, 3> buttons;
  const std::int32_t count = levelFinishedButtons(gd, m, buttons);
  for (std::int32_t i = 0; i < count; ++i) {
    const FinishedButton& b = buttons[static_cast<std::size_t>(i)];
    const std::string_view tested = b.tested;
    const ControlId id = tested == kNextLevelButton   ? ControlId::NextLevel
                         : tested == kEditLevelButton ? ControlId::BackToEditor
                         : tested == kLevelListButton ? ControlId::LevelList
                                                      : ControlId::PlayAgain;
    const LayoutButton r = menuRowButton(m, sizes, b.centreX, b.normal, b.pressed, b.tested);
    out.add(id, 0, r.drawn, r.area).picture = b.normal;
  }
  return out;
}

ScreenControls ridingControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  const HudButtons hud = hudButtons(m, sizes);
  out.add(ControlId::HudRetry, 0, hud.retry.drawn, hud.retry.area).picture = kHudRetryPicture;
  out.add(ControlId::HudPause, 0, hud.pause.drawn, hud.pause.area).picture = kHudPausePicture;
  if (gd.isCrashed()) {
    out.add(ControlId::CrashRestart, 0, hud.crashRestart.drawn, hud.crashRestart.area).picture =
        kHudCrashRestartPicture;
  }
  if (gd.le_can_edit()) out.add(ControlId::RaceEditor, 0, hud.edit.drawn, hud.edit.area).picture = kHudEditPicture;
  return out;
}

ScreenControls editorControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  ScreenControls out;
  const EditorLayout l = editorLayout(m, sizes, gd.le_snap_on());
  // The selected element's buttons. The start and the finish cannot be deleted: no delete
  // is drawn for them, but its place still answers (it saves the level as it is).
  const std::shared_ptr<myElement> selected = getElement(gd, gd.le_selected_element());
  out.add(ControlId::EditorTestRide, 0, l.testRide.drawn, l.testRide.area).picture = kEditorTestRide;
  out.add(ControlId::EditorMenu, 0, l.menu.drawn, l.menu.area).picture = kEditorMenu;
  if (gd.le_selected_element() >= 0) {
    const bool shown = selected && selected->type != kElementStart && selected->type != kElementFinish;
    out.add(ControlId::EditorDelete, 0, shown ? l.remove.drawn : OverlayRect{}, l.remove.area).picture =
        shown ? kEditorDelete : nullptr;
  }
  out.add(ControlId::EditorSnap, 0, l.snap.drawn, l.snap.area).picture =
      gd.le_snap_on() ? kEditorSnapOn : kEditorSnapOff;
  out.add(ControlId::EditorLocations, 0, l.locations.drawn, l.locations.area).picture = kEditorLocations;
  out.add(ControlId::EditorZoom, 0, l.zoom.drawn, l.zoom.area).picture = kEditorZoom;
  out.add(ControlId::Palette, 0, {}, l.strip);
  if (selected && selected->can_change_texture)
    out.add(ControlId::EditorTexture, 0, l.texture.drawn, l.texture.area).picture = kEditorTexture;
  return out;
}

ScreenControls screenControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                              std::span<const float> cardAngles) {
  // An alert box takes every press.
  if (gd.ui_alert_on()) return alertControls(gd, m);
  switch (gd.game_state()) {
    case kStateMainMenu:
      return mainMenuControls(gd, m, sizes);
    case kStateLevelSelect:
      return levelListControls(gd, m, sizes, cardAngles);
    case kStateRiding:
      return gd.isFinished() ? finishedControls(gd, m, sizes) : ridingControls(gd, m, sizes);
    case kStatePaused:
      return pauseControls(gd, m, sizes);
    case kStateEditor:
      return editorControls(gd, m, sizes);
    case kStateEditorMenu:
      return levelMenuControls(gd, m, sizes);
    case kStateUserLevels:
      return userLevelsControls(gd, m, sizes, cardAngles);
    default:
      return {};
  }
}
