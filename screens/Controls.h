#pragma once
// What the pointer can press on the screen shown, as data: every control a screen draws,
// with what is drawn of it (its picture and its label: what a player aims at) and the area
// that answers for it. The screens draw their pressed looks and the click handlers act by
// the same list, so a control answers wherever it is drawn and nowhere another control is.
//
// The list is in the order the pointer finds the controls: where two areas overlap, the one
// listed first takes the press (a tab over the card row under it, a card over the card
// behind it). A control of a tilted card is turned with it: its rectangles are in the
// card's own frame, turned by `angle` about `pivot`.
//
// Rectangles as in Layout.h: overlay pixels, origin bottom left, placed by the top-left
// corner and hanging down from it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screens/Layout.h"

class GameData;
struct PauseButton;

enum class ControlId : std::uint8_t {
  // The alert box.
  AlertOk,
  AlertCancel,
  // The level lists (states 4 and 12): back, the five tabs (index 0-3 the difficulties, 4
  // the editor's card), a level card (index: its slot) and the row they are dragged in.
  ListBack,
  ListTab,
  LevelCard,
  CardRow,
  // The user levels' cards (index: the card, 0 the menu card) and their panels.
  CreateLevel,
  DownloadCode,
  CardUpper,  // "PLAY/EDIT", "PLAY"
  CardLower,  // "SHARE", "RESHARE"
  CardEdit,   // a fetched level's edit icon
  CardDelete,
  PanelClose,
  CodeField,
  CodeOk,
  ShareMail,
  ShareTweet,
  PanelOutside,  // beside a panel: closes it
  // The editor's level menu (state 10) and its sharing panel.
  LevelName,
  Theme,  // index: the icon, 0-5
  Difficulty,
  CopyLevel,
  ShareLevel,
  QuitMenu,
  MenuOutside,
  SharingClose,
  TestRide,
  Upload,  // "SHARE LEVEL", "EMAIL FRIEND"
  SharingTweet,
  SharingMail,
  // The main menu (state 3) and its panels.
  Options,
  Exit,
  Achievements,
  Leaderboards,
  DifficultyCard,  // index 0-3, 4 the editor's card
  Rider,
  CheckpointMode,  // index: the setting of the bar's third
  RiderBack,
  RiderLeft,
  RiderRight,
  RiderSelect,
  Carousel,
  PanelBack,       // the settings, achievements and leaderboards panels' BACK
  BoardMode,       // index: the setting of the tab's third
  Slider,          // index 0-3
  SettingsButton,  // index 0-5: key set-up, reset, ghost, statistics, shadows, about
  Link,            // index 0-2
  KeyRow,          // index 0-4
  // Riding (state 5), its finish and the pause (state 6).
  HudRetry,
  HudPause,
  CrashRestart,
  RaceEditor,
  NextLevel,
  BackToEditor,
  PlayAgain,
  LevelList,
  Resume,
  // The level editor (state 9).
  EditorMenu,
  EditorZoom,
  EditorSnap,
  EditorLocations,
  EditorTestRide,
  EditorDelete,
  EditorTexture,
  Palette,
};

// How many controls there are: every id lies below.
inline constexpr std::size_t kControlIdCount = static_cast<std::size_t>(ControlId::Palette) + 1;

// Its name, for messages: each control's own, "?" past the ids.
const char* controlName(ControlId id);

struct ScreenControl {
  ControlId id{};
  std::int32_t index = 0;
  // What is drawn of it; 0 x 0 where nothing is (the band a row is dragged in, a panel's
  // outside).
  OverlayRect drawn;
  // Where the pointer presses it: at least what is drawn.
  OverlayRect area;
  // Turned controls: both rectangles are in a frame turned by `angle` (radians,
  // counter-clockwise) about `pivot`.
  OverlayPoint pivot;
  float angle = 0.0f;
  // It lies on the card row: a press on it also starts the row's drag.
  bool onRow = false;
  // The picture it is drawn with at rest, where what is drawn of it is a picture of its own
  // (a sprite button); null for a label, a card or nothing drawn.
  const char* picture = nullptr;

  bool is(ControlId what) const { return id == what; }
  bool is(ControlId what, std::int32_t i) const { return id == what && index == i; }
};

// A control's id with its index: which control, wherever it lies.
struct ControlKey {
  ControlId id{};
  std::int32_t index = 0;
};

// Whether `c` (a control found under the pointer, or null) is that control.
inline bool isControl(const ScreenControl* c, ControlId id, std::int32_t index = 0) { return c && c->is(id, index); }
inline bool isControl(const ScreenControl* c, ControlKey key) { return isControl(c, key.id, key.index); }

class ScreenControls {
 public:
  // Adds a control answering on its drawn extent and on `area`, whichever is larger: a
  // control never ignores a press on what is drawn of it.
  ScreenControl& add(ControlId id, std::int32_t index, const OverlayRect& drawn, const OverlayRect& area);
  ScreenControl& add(ControlId id, std::int32_t index, const OverlayRect& drawn) {
    return add(id, index, drawn, drawn);
  }
  // A control turned with its card.
  ScreenControl& addTurned(ControlId id, std::int32_t index, const OverlayRect& drawn, const OverlayRect& area,
                           OverlayPoint pivot, float angle);

  // The control under the pointer (touch units: from the top edge, from the left edge, as
  // `hitTestRect` takes them): the first listed whose area holds it; null for none.
  const ScreenControl* at(const GameData& gd, float fromTop, float fromLeft) const;
  // The frame's pointer (the metrics' pointer).
  const ScreenControl* underPointer(const GameData& gd, const UiMetrics& m) const {
    return at(gd, m.pointerFromTop, m.pointerFromLeft);
  }
  // Whether the pointer lies on this control's area, whatever lies over it.
  static bool holds(const GameData& gd, const ScreenControl& c, float fromTop, float fromLeft);

  const ScreenControl* find(ControlId id, std::int32_t index = 0) const;
  std::span<const ScreenControl> all() const { return list_; }

 private:
  std::vector<ScreenControl> list_;
};

// ---- The screens' controls -------------------------------------------------------------------
// Each at the metrics' size, from the sizes of the pictures and the game's fields, as the
// screen draws them; `cardAngles` tilt the cards of a row (the services' table).

// The level list (state 4): back, the five tabs, the cards reaching onto the screen (nearest
// first) and the row's band.
ScreenControls levelListControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                 std::span<const float> cardAngles);
// The user levels (state 12): under the code panel its back, field, OK and outside; under
// the reshare panel its back, buttons and outside; else back, the tabs, each card's buttons
// and delete icon and the row's band.
ScreenControls userLevelsControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                  std::span<const float> cardAngles);
// The editor's level menu (state 10): the level page's controls or the sharing panel's,
// the editor's menu button and the outside of the panel.
ScreenControls levelMenuControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// The main menu (state 3): an open panel's controls (achievements, leaderboards, settings,
// the riders), else the menu's own.
ScreenControls mainMenuControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// The alert box's buttons.
ScreenControls alertControls(const GameData& gd, const UiMetrics& m);
// The pause screen (state 6): the HUD's resume and retry, and the row.
ScreenControls pauseControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// The control of a button of the pause screen's row (one of `pauseMenuButtons`).
ControlKey pauseRowControl(const GameData& gd, const PauseButton& button);
// The level-finished screen's row.
ScreenControls finishedControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// The race's HUD (state 5): retry, pause, the crashed rider's restart, a test ride's edit.
ScreenControls ridingControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// The level editor (state 9): its buttons, the selected element's and the palette strip.
ScreenControls editorControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
// Whatever the screen shown offers: the alert box's buttons while one is open, else the
// controls of `game_state` and its panels.
ScreenControls screenControls(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                              std::span<const float> cardAngles);
