#pragma once
// The level-finished screen (game state 5 once the race is finished, outside camera mode):
// a darkened backdrop with a lighter centre panel, the title "<level> completed", a praise
// word, a dotted leader line, the tilted new-record plate with the run's time when the run
// equals or beats the best time, the goals with the star award, the star counter and the
// unlock flight (StarAward), the row of buttons with a key hint under each, and the race
// statistics line. Everything fades in from tick 10 to 15 after the finish.
//
// It only draws (and starts the award's sounds): what a click on a button does belongs to
// the touch handlers, which place the buttons as the drawing does, from `levelFinishedButtons`
// and `menuRowButton` (screens/Layout.h).
//
// Render thread only.
#include <array>
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;
class OverlayModels;
class SoundSink;
struct award_sound_latch;
struct ScreenServices;

inline constexpr std::array<const char*, 36> kPraiseWords = {
    "AMAZING!",     "ASTONISHING!", "BEAUTIFUL!",   "BRILLIANT!",  "ELEGANT!",       "EXCELLENT!",
    "EXCITING!",    "FABULOUS!",    "FANTASTIC!",   "FLAWLESS!",   "GRANDIOSE!",     "GORGEOUS!",
    "IMPRESSIVE!",  "INCREDIBLE!",  "MAGNIFICENT!", "MARVELOUS!",  "NOSTALGIC!",     "OPTIMAL!",
    "OUTSTANDING!", "PERFECT!",     "REMARKABLE!",  "SKILLFUL!",   "SOPHISTICATED!", "SPARKLING!",
    "SPECTACULAR!", "SPLENDID!",    "STUPENDOUS!",  "THUNDERING!", "TREMENDOUS!",    "VERY GOOD!",
    "VERY NICE!",   "VICTORIOUS!",  "WELL DONE!",   "WHIMSICAL!",  "WONDERFUL!",     "YOU ROCK!"};
inline constexpr const char* kLeaderLine = ". . . . . . . . . . . . . . . . . . .";
// Heights and widths in screen heights: the praise word's top, the widest the leader line
// may be (0.9 of the 0.8 H centre panel).
inline constexpr float kPraiseWordHeight = 0.915f;
inline constexpr float kLeaderLineWidth = 0.72f;

inline constexpr const char* kLevelListButton = "Menu-Item-LevelList.tga";
inline constexpr const char* kLevelListButtonPressed = "Menu-Item-LevelList-Pressed.tga";
inline constexpr const char* kPlayAgainButton = "Menu-Item-PlayAgain.tga";
inline constexpr const char* kPlayAgainButtonPressed = "Menu-Item-PlayAgain-Pressed.tga";
inline constexpr const char* kNextLevelButton = "Menu-Item-NextLevel.tga";
inline constexpr const char* kNextLevelButtonPressed = "Menu-Item-NextLevel-Pressed.tga";
inline constexpr const char* kUnlockNextButton = "Menu-Item-UnlockNext.tga";
inline constexpr const char* kUnlockNextButtonPressed = "Menu-Item-UnlockNext-Pressed.tga";
inline constexpr const char* kEditLevelButton = "Menu-Item-EditLevel.tga";
inline constexpr const char* kEditLevelButtonPressed = "Menu-Item-EditLevel-Pressed.tga";
inline constexpr const char* kKeyFrameSprite = "Tutorial-ButtonFrame-Mac.tga";
inline constexpr const char* kNewRecordPlate = "Plate-NewRecord.tga";

// The title: "<level> completed", or "Level completed" for a level with no name
// (levelTitleName). A name is shown as it is, never read as a format, cut at the text's
// size.
void composeLevelFinishedTitle(const GameData& gd, OverlayText& out);

// The screen's opacity at `t` ticks after the finish: 0 up to tick 10, rising to 1 at 15.
float levelFinishedFade(std::int32_t t);

// The praise word of a random number from 0 to 0.99: word floor(r x 36); "EXCELLENT!" for a
// number that gives no word of the table (one that is not a number included).
const char* praiseWord(float randomNumber);

// The run's time in milliseconds: the finish time once the race is over, else the race
// clock's.
float levelFinishedRunTime(const GameData& gd);
// Whether the run equals or beats the best time: an editor level's creator time for a test
// ride, else the level record's best for the checkpoint setting. A save slot or checkpoint
// setting that does not exist has no best time to compare with, so no plate.
bool showsNewRecord(const GameData& gd, float runTime);

// One button of the row and the key shown under it.
struct FinishedButton {
  const char* tested = nullptr;  // the sprite whose size is the rectangle hit-tested
  const char* normal = nullptr;
  const char* pressed = nullptr;
  float centreX = 0.0f;
  std::uint16_t key = 0;
  float brightness = 1.0f;  // 100 / 255 for a next-level button that can do nothing
};
// The buttons in the order they are drawn (each placed by `menuRowButton` of its centre and
// sprites): level list and play again for a downloaded level;
// back to the editor, level list and play again for a test ride; next level (or unlock
// next), level list and play again otherwise. Answers how many (2 or 3).
std::int32_t levelFinishedButtons(const GameData& gd, const UiMetrics& m, std::array<FinishedButton, 3>& out);

// The game's screen: the models and the sound of the services.
void drawLevelFinished(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services);
// The same with its models, sound and award-sound memory handed in (the game's is GameData's
// `star_award_sound`).
void drawLevelFinished(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, SoundSink& sound,
                       award_sound_latch& latch);
