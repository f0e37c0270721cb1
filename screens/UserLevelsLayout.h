#pragma once
// Where the player's own levels put what can be pressed: the editor's level menu with its
// sharing panel (game state 10), and the user levels screen (game state 12) with its card
// row and its two panels. The drawing places its quads with these and the click handlers
// test the same rectangles; where the game presses a control on another area than the one
// drawn (the sharing steps, the delete icon, the card buttons), `area` says so. The press
// areas of the level menu and the panels' margins are the click handlers' own.
//
// Rectangles as in Layout.h: overlay pixels, origin bottom left, placed by the top-left
// corner and hanging down from it.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screens/Layout.h"
#include "xt/Mat4.h"

class GameData;

// ---- Sprites ---------------------------------------------------------------------------------
inline constexpr const char* kLevelMenuPanel = "Level-Editor-Pause-Background.png";
inline constexpr const char* kLevelMenuButton = "button_pause.tga";
inline constexpr const char* kLevelNameField = "Level-Editor-LevelName-InputArea.png";
inline constexpr const char* kStepOneIcon = "Level-Editor-No1.png";
inline constexpr const char* kStepTwoIcon = "Level-Editor-No2.png";
inline constexpr const char* kStepDoneIcon = "Level-Editor-OK-Sign.png";
inline constexpr const char* kMenuBack = "Menu-Item-Back.tga";
inline constexpr const char* kMenuBackPressed = "Menu-Item-Back-Pressed.tga";
inline constexpr const char* kCardUser = "Card-05-User.tga";
// The card face's number plate alone, laid over a thumbnail.
inline constexpr const char* kCardNumberPlate = "Card-Number-Plate.png";
inline constexpr const char* kCardUserMenu = "Card-06-UserMenu.tga";
inline constexpr const char* kTagMyLevel = "Card-Tag-MyLevel.png";
inline constexpr const char* kTagDownloaded = "Card-Tag-Downloaded.png";
inline constexpr const char* kCreateButton = "Button-Create.tga";
inline constexpr const char* kCreateButtonPressed = "Button-Create-Pressed.tga";
inline constexpr const char* kDownloadButton = "Button-Download.tga";
inline constexpr const char* kDownloadButtonPressed = "Button-Download-Pressed.tga";
inline constexpr const char* kDeleteIcon = "le_icon_delete2.png";
inline constexpr const char* kEditIcon = "le_icon_edit.png";
inline constexpr const char* kCodeOkButton = "Menu-Item-Download.tga";
inline constexpr const char* kCodeOkButtonPressed = "Menu-Item-Download-Pressed.tga";

// The themes of the level menu's icon row, left to right: the moon (5) stands before the
// hard rocks (4).
inline constexpr std::array<std::int32_t, 6> kLevelMenuThemes = {0, 1, 2, 3, 5, 4};
inline constexpr std::array<const char*, 6> kThemeIcons = {
    "Level-Editor-Theme-GreenHills.tga", "Level-Editor-Theme-ColdMountains.tga", "Level-Editor-Theme-Desert.tga",
    "Level-Editor-Theme-BlueNight.tga",  "Level-Editor-Theme-HardRocks.tga",     "Level-Editor-Theme-Moon.tga"};
inline constexpr std::array<const char*, 4> kDifficultyIcons = {
    "Level-Editor-Difficulty-Easy.tga", "Level-Editor-Difficulty-Medium.tga", "Level-Editor-Difficulty-Hard.tga",
    "Level-Editor-Difficulty-Extreme.tga"};

// Whether a save slot's level code names a shared level: the server's code, not the empty
// text, "0" or "(null)" that a slot never shared holds.
bool hasLevelCode(const std::string& code);

// ---- The level menu (state 10) ----------------------------------------------------------------
// What the sharing panel offers for the slot: a test ride first, then the upload, then the
// code to pass on.
enum class SharingStep { TestFirst, ReadyToShare, Shared };
SharingStep sharingStep(const GameData& gd, std::int32_t slot);

// The editor's menu button, in the top-right corner as in the editor: it closes the menu.
OverlayRect levelMenuButton(const UiMetrics& m, SpriteSizes& sizes);
// The menu's panel: 1.2 H wide and 0.9 H high, in the middle of the screen, or moved left
// as far as it must to stay a hundredth of H clear of the menu button, but never past the
// screen's left edge (at 4:3 the button covered the panel's top-right corner). Everything
// on the panel is laid out about its middle.
OverlayRect levelMenuPanel(const UiMetrics& m, SpriteSizes& sizes);

struct LevelMenuLayout {
  // The panel and the menu button beside it.
  OverlayRect panel, menuButton;
  // The level page: the name field, the inside of its border that its text and cursor keep
  // to, and the line under it that says when the name is full.
  OverlayRect name, nameText, nameFull;
  std::array<OverlayRect, 6> themes{};  // icon k shows theme kLevelMenuThemes[k]
  OverlayRect difficulty;
  OverlayRect copy, share, quit;  // "BACKUP", "SHARE", "QUIT"
  // The sharing panel: the back sprite that closes it, the column centres of the two steps,
  // and the steps' buttons as drawn (`drawn`) and as released on (`area`). `upload` is the
  // second step's one button ("SHARE LEVEL", or "EMAIL FRIEND" once shared); `tweet` and
  // `mail` are the areas of the shared step when tweets are offered.
  OverlayRect close;
  float stepOne = 0.0f, stepTwo = 0.0f;
  LayoutButton test, upload;
  OverlayRect tweet, mail;
};
// The level menu at the screen's size. The theme icons are sized from their own pictures,
// the difficulty from the picture of `levelDifficulty` (0 x 0 outside 0-3).
LevelMenuLayout levelMenuLayout(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);

// ---- The user levels (state 12) --------------------------------------------------------------
// Levels fetched by their code (downloaded levels of tab 4).
std::int32_t fetchedLevelCount(const GameData& gd);
// The cards of the row: the menu card, one per used save slot, one per fetched level.
std::int32_t userLevelCardCount(const GameData& gd);

// Card k of the row (0 the menu card, 1 .. slots the own levels, then the fetched ones):
// where it stands and leans, and its controls. The controls are given in the card's own
// frame, as if it stood upright about its centre: the drawing turns them with `transform`,
// and the pointer is turned back by `angle` to test them.
struct UserLevelCard {
  std::int32_t k = 0;
  OverlayPoint centre;
  float angle = 0.0f;  // radians
  xt::Mat4 transform = xt::Mat4::identity;
  float P = 0.0f;  // card slot width (polaroid_width)
  float C = 0.0f;  // card height
  // The menu card's two buttons, centred above and below the card's centre.
  LayoutButton create, download;
  // A level card's two label buttons (upper "PLAY/EDIT" or "PLAY", lower "SHARE" or
  // "RESHARE") and their size, its tag ("MY LEVEL", "DOWNLOADED") hanging from the top
  // edge, the delete icon in the picture window's top-right corner under the tag (pressed
  // on a square half as large again) and a fetched level's edit icon on the top edge
  // (pressed on a label button's size). The delete icon stays on its own card's face: on
  // the corner it reached over the next card's number plate.
  float bw = 0.0f, bh = 0.0f;
  OverlayRect upper, lower;
  OverlayRect tag;
  LayoutButton remove;
  LayoutButton edit;
};
// The picture window of a level card's face, in the card's own frame (its centre at the
// origin, upright): 18 of the face's 276 pixels in from either side, from 18 to 196 of its
// 400 pixels down from its top. A thumbnail fills it.
OverlayRect userLevelPictureWindow(const UserLevelCard& card);
UserLevelCard userLevelCard(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                            std::span<const float> cardAngles, std::int32_t k, std::int32_t frame);
// Whether card k reaches onto the screen: only those are drawn and pressed.
bool userLevelCardOnScreen(const GameData& gd, const UiMetrics& m, std::int32_t k);

// The grey field a level code is shown on in both panels, 0.2 W by 0.09 H under 0.75 H, in
// the middle: drawn there and pressed there.
OverlayRect codeFieldFace(const UiMetrics& m);

// The two panels over the row: the code entry and the reshare of a code.
struct UserLevelPanels {
  LayoutButton codeClose;  // the back sprite of the code entry
  OverlayRect codeField;   // the box the typed code stands in
  LayoutButton codeOk;     // the download button that takes the code
  LayoutButton shareClose;
  OverlayRect shareMail;   // "EMAIL FRIEND"
  OverlayRect shareTweet;  // only with tweets
  // The panels as drawn: a tap beyond its panel closes it.
  OverlayRect codePanel;
  OverlayRect sharePanel;
};
UserLevelPanels userLevelPanels(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes);
