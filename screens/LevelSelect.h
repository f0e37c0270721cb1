#pragma once
// The level selection screen (game state 4): the level list of one difficulty tab as a
// horizontally scrolling row of tilted cards (title, position number, checkpoint-mode
// icons, a tag and three 3D stars per card), the tab's user levels after the built-in
// ones and a "more" card last, the back button, the star balance with its swinging star,
// the star of the level-unlock animation and the difficulty cards.
//
// It only draws: which card a click opens, scrolling and unlocking are the menu actions',
// which must place the cards by the same slot arithmetic (`levelSelectRow`, slot i's left
// edge at offset + i x polaroid_width, user entry k in slot N + k).
//
// Render thread only.
#include <cstdint>
#include <span>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;
struct ScreenServices;

// ---- The built-in levels' kinds -----------------------------------------------------------
// What a built-in level's card looks like beyond its difficulty.
enum LevelKind : std::int32_t {
  kLevelOrdinary = 0,
  kLevelJokerGolden = 1,  // joker level behind the golden-figure cover
  kLevelJokerHero = 2,    // joker level behind the hero's cover
  kLevelContestWinner = 8,
  kLevelFeatured = 9,  // a user level taken into the game
};
// The kind of built-in level `level` (from 1) of difficulty `tab` (0-3); ordinary for a
// level that does not exist.
std::int32_t builtInLevelKind(std::int32_t tab, std::int32_t level);

// ---- The row ---------------------------------------------------------------------------
inline constexpr const char* kLevelSelectBackground = "LevelSelect-Background-01.png";
inline constexpr const char* kLevelSelectBack = "Menu-Item-Back.tga";
inline constexpr const char* kLevelSelectBackPressed = "Menu-Item-Back-Pressed.tga";
inline constexpr const char* kCardShadow = "Card-Shadow.png";
inline constexpr const char* kCardMore = "Card-10-More.png";
inline constexpr const char* kCardTutorial = "Card-00-Tutorial.tga";
inline constexpr const char* kCardJokerHero = "Card-07-Joker-Tolvar.tga";
inline constexpr const char* kCardJokerGolden = "Card-08-Joker-Pellino.tga";
inline constexpr const char* kTagNewLevel = "Card-Tag-NewLevel.png";
inline constexpr const char* kTagFeatured = "Card-Tag-FeaturedUserLevel.tga";
inline constexpr const char* kTagContest = "Card-Tag-ContestWinner.tga";
inline constexpr const char* kIconEmpty = "Menu-Item-Icon-Empty.tga";
inline constexpr const char* kIconGolden = "Menu-Item-Icon-Golden-Pellino.tga";
// The icons of the three checkpoint modes in the order of the row: extra, some, none.
inline constexpr const char* kModeIcons[3] = {"Menu-Item-Icon-Checkpoints-01-Extra.tga",
                                              "Menu-Item-Icon-Checkpoints-02-Some.tga",
                                              "Menu-Item-Icon-Checkpoints-03-None.tga"};
inline constexpr const char* kStarModel = "star.pod";
inline constexpr const char* kEmptyStarModel = "star_empty.pod";

// The cards of the tab being shown.
struct LevelSelectRow {
  std::int32_t tab = -1;
  std::int32_t builtIn = 0;     // N: the tab's built-in levels
  std::int32_t online = 0;      // O: the tab's online entries
  std::int32_t downloaded = 0;  // D: its downloaded entries, counted only when it has no online ones
  std::int32_t slots = 0;       // N + O + D + 1 with the "more" card last; 0 for a tab that is not a list
  float offset = 0.0f;          // the tab's scroll offset, pixels
};
// The row of `menu_levels_tab`. A tab outside 0-3 has no cards; a stored online count is
// brought into its list's 0..1000 entries.
LevelSelectRow levelSelectRow(const GameData& gd);

// What one card of the row shows.
struct LevelCard {
  std::int32_t slot = 0;
  bool builtIn = false;    // one of the tab's own levels
  bool more = false;       // the "more" card that ends the row
  std::int32_t level = 0;  // built-in level number, from 1
  std::int32_t kind = kLevelOrdinary;
  std::int32_t luid = 0;
  OverlayText title;
  bool locked = false;
  bool played = false;
  bool modes[3] = {};  // a best time in the modes extra, some, none (icon order)
  bool golden = false;
  bool percentHidden = false;  // a joker level still behind its cover
  std::int32_t percent = 0;    // of the stars before it, while it is hidden
  bool featured = false;
  bool contest = false;
  std::int32_t starsWon = 0;  // goals won in the current checkpoint setting
  const char* face = kCardMore;
};
// Card `slot` of the row: the built-in levels in the tab's menu order, then user entry k in
// slot N + k, then the "more" card. Only slots 0 .. slots - 1 are cards; any other slot
// answers an empty "more" card.
LevelCard levelCard(const GameData& gd, const LevelSelectRow& row, std::int32_t slot);

// The widest line of a card (title, a joker's share), in card widths: a longer one is
// shrunk to it. Neighbouring cards overlap a little and tilt, so a line reaching nearer
// than this to either edge would lose a letter under the card beside it.
inline constexpr float kCardLineWidth = 0.84f;
// Where a line of a card starts, from the card's centre, for a line `width` wide on a card
// `cardWidth` wide: a twentieth of the card right of centred, but never so far that it ends
// past half the line width right of the centre (a line at full width stands centred).
float cardLineLeft(float width, float cardWidth);

// The round plate every card face carries for its number in its top-left corner (the level
// cards' and the own levels'): centred 40 of the face's 276 pixels in and 34 of its 400
// down, its face 26 pixels across from the centre. For a face `faceWidth` x `faceHeight`
// drawn centred on the origin (y up): the plate's centre, its face's radius and the side of
// the square inside that face which the number keeps to.
struct CardNumberPlate {
  float x = 0.0f, y = 0.0f;
  float radius = 0.0f;
  float square = 0.0f;
};
CardNumberPlate cardNumberPlate(float faceWidth, float faceHeight);
// Card `number` in the middle of its face's plate, shrunk to the square inside it (two
// digits spilled out of it, and a number hung from the plate's corner stood beside it),
// in the text colour set, at most `scale`; flushed with `faceTransform`, which puts the
// face's centre where the card stands and turns it with the card.
void drawCardNumber(OverlayCanvas& canvas, std::int32_t number, float faceWidth, float faceHeight, float scale,
                    const xt::Mat4& faceTransform);

// The resting tilt of slot `slot` (radians) from the card angle table; 0 for a slot past
// the table or before it.
float cardBaseTilt(std::span<const float> angles, std::int32_t slot);

// Where the unlock star stands, how large and how clear, `timer` ticks into the animation
// (held within its 0 to 30 ticks).
struct UnlockStar {
  float x = 0.0f, y = 0.0f;
  float scale = 0.0f;
  float alpha = 1.0f;
};
UnlockStar unlockStar(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t timer);

// The balance star's swing about its vertical axis at the interface clock's `frame`, on a
// screen of ui scale `uiScale`: 20 degrees each way, in whole steps of the turn that moves
// the star's nearest points half a pixel where the swing is fastest. `balanceStarSwingStep`
// counts the steps (a new picture only when it changes), `balanceStarSwingDegrees` is the
// angle drawn.
std::int32_t balanceStarSwingStep(std::int32_t frame, float uiScale);
float balanceStarSwingDegrees(std::int32_t frame, float uiScale);

// ---- 3D stars on the screen ---------------------------------------------------------------
// The star models of the card rows and the balance. The game's are the resource context's
// (every mesh but the outlines, with its own texture); the tests record the draws.
class LevelSelectModels {
 public:
  virtual ~LevelSelectModels() = default;
  // Draws the model loaded under that file name (kStarModel or kEmptyStarModel), moved by
  // `model`, at `opacity`.
  virtual void drawStar(const char* modelFile, const xt::Mat4& model, float opacity) = 0;
};

// ---- The screen ----------------------------------------------------------------------------
// The game's form: the models and card angles of the services.
void drawLevelSelect(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services);
void drawLevelSelect(const GameData& gd, OverlayCanvas& canvas, LevelSelectModels& models,
                     std::span<const float> cardAngles);
