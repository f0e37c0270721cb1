#pragma once
// GameData: the one object that holds the whole state of the game — settings, progress,
// statistics, the level being ridden, replays, editor state, input queues and online
// lists. Every part of the game reads and writes it through GameData::instance().
//
// The fields come from GameData.fields (see GenerateFields.cmake): each has a getter named
// like the field and a setter "set" + the name with its first letter in capitals; tables
// are fixed arrays with a separate count, public, and bounded before every write.
//
// The object is tens of megabytes: create it on the heap (instance(), or
// std::make_unique<GameData>() in tests), never on the stack.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/state/GameDataFields.gen.h"
#include "game/state/GameRecords.h"

class GameData : public GameDataFields {
 public:
  // Draws like the C library's rand(): a value in 0 .. 2147483647.
  using RandomSource = std::function<std::uint32_t()>;

  GameData();
  ~GameData();
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  // The one game-wide object, created on first use (safe from any thread) and kept until
  // the process ends.
  static GameData& instance();

#include "game/state/GameDataAccessors.gen.inc"

  // ---- Random draws --------------------------------------------------------------------
  // Replaces the generator behind rand_FloatRange; an empty source goes back to rand().
  void setRandomSource(RandomSource source);
  // A random float from a to b, both ends included.
  float rand_FloatRange(float a, float b);

  // ---- Time texts, fades, contacts, ordinals, angles -----------------------------------
  // Race time in milliseconds as "MM:SS.sss", "- " in front when negative.
  std::string intToTime(float milliseconds) const;
  // Signed difference in milliseconds: "+1.234", "-01:05.432", "0.000".
  std::string intToTimeDiff(float milliseconds) const;
  // Duration in seconds as "HH:MM:SS".
  std::string secsToTime(float seconds) const;
  // n with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 21st.
  std::string ordinalNumberFormat(std::int32_t n) const;

  // Starts the screen fade-in; the game loop runs `action` when it completes. Also picks
  // the loading picture and the praise word for the screens to come.
  void fadeIn(std::int32_t action);
  void fadeOut();

  // The queue of level objects touched during one physics step: a uid is queued once, and
  // at most 99 are kept. The game loop reads it below econtact_count and clears it.
  void addContact(std::int32_t uid);
  econtact getContact(std::int32_t index) const;  // an empty record outside the table
  void clearContacts();

  float normalizeAngleRad(float radians) const;  // into 0 .. 2 pi
  float normalizeAngleDeg(float degrees) const;  // into 0 .. 360 (360 stays 360)

  // ---- Level progress ------------------------------------------------------------------
  // Records in levels[] are found by luid; a luid has at most one record. Operations that
  // append refuse (with a log line) once the table is full.
  void addBestTime(std::int32_t milliseconds);
  void addLevelGoal(std::int32_t mode, std::int32_t luid, std::int32_t goal, std::int32_t type, float value);
  void unlockLevel(std::int32_t luid);
  level_info getActualLevelInfo();  // appends a fresh record when actual_luid has none
  void setActualLevelInfo(const level_info& info);
  level_info getLevelInfo(std::int32_t luid) const;  // a fresh record when none, not stored
  void setLevelInfo(std::int32_t luid, const level_info& info);
  // Clears every record, deletes the levels' replay files and empties the table.
  void resetLevelInfos();
  // The record of a level nobody has ridden.
  static level_info freshLevelInfo(std::int32_t luid);

  // ---- Goals and stars -----------------------------------------------------------------
  // Writes the built-in goals of all 139 levels into their records (every mode).
  void initLevelGoals();
  // Stars won in `mode` over every record, locked and user levels included.
  std::int32_t getUnlockedStarsCount(std::int32_t mode) const;
  // Recounts stars_unlocked and the per-difficulty counts: stars of unlocked built-in
  // levels only.
  void countStarsUnlocked(std::int32_t mode);

  // ---- Served by the level world and the replays (implemented there) -------------------
  // Appends a checkpoint at a position in world units.
  void addCheckpoint(GamePoint position, float angle, std::int32_t propUid, std::int32_t type);
  // Gives the element a uid (largest existing uid, at least propCount, plus one), keeps it
  // and counts it in propCount; returns the uid.
  std::int32_t addElement(std::shared_ptr<myElement> element);
  void clearCheckpoints();
  // Builds the ragdoll rider: origin, torso, head, then for the right arm, left arm, right
  // leg and left leg the two segment positions, the joint anchor and the two angles.
  void createDriver(bool flag, GamePoint origin, GamePoint torsoPosition, float torsoAngle,
                    GamePoint headPosition, float headAngle,
                    GamePoint armR1, GamePoint armR2, GamePoint armRAnchor, float armRAngle1, float armRAngle2,
                    GamePoint armL1, GamePoint armL2, GamePoint armLAnchor, float armLAngle1, float armLAngle2,
                    GamePoint legR1, GamePoint legR2, GamePoint legRAnchor, float legRAngle1, float legRAngle2,
                    GamePoint legL1, GamePoint legL2, GamePoint legLAnchor, float legLAngle1, float legLAngle2);
  void createPellino();
  checkpoint getCheckpoint(std::int32_t index) const;
  void setCheckpoint(std::int32_t index, const checkpoint& record);
  std::shared_ptr<myElement> getElementById(std::int32_t uid) const;
  // Path of a built-in level file (difficulty tab 0-3, level number from 1).
  std::string getFullLevelPath(std::int32_t difficulty, std::int32_t level) const;
  // Name of a built-in level (difficulty 0-3, index 0 = the difficulty's level 1); "" for
  // a difficulty outside 0-3.
  std::string getLocalLevelName(std::int32_t difficulty, std::int32_t index) const;
  // Clears the world and builds the level from the file; 0 on success, else the level
  // file's error code.
  std::int32_t loadLevel(const std::string& path, std::int32_t a, std::int32_t b);
  std::string loadLevelName(const std::string& path) const;
  std::int32_t loadReplay(std::int32_t luid, std::int32_t ghost);
  void markElementRemovedById(std::int32_t uid);
  void orderCheckpoints();
  void recalculateCheckpointsEndPoints(bool allElements);
  void prepareLevelShadows();
  void processLevelFileError(std::int32_t code);
  void saveLevelState();
  void saveReplay(std::int32_t luid);
  void set_loadlevel_a_file_path(const std::string& path);

 private:
  RandomSource random_;

  // Index of the luid's record in levels[], or -1.
  int findLevelIndex(std::int32_t luid) const;
  // Index of the luid's record, appending a fresh one when there is none; -1 (logged) when
  // the table is full.
  int findOrAppendLevel(std::int32_t luid);
  // levels_count brought into the table's range, whatever was stored in it.
  int levelsInUse() const;
};

// ---- Level order, special levels and the next level to offer ----------------------------

// Built-in levels per difficulty (0 easy, 1 medium, 2 hard, 3 extreme): 48, 45, 36, 10;
// 0 outside 0-3.
int levelCountOfDifficulty(int difficulty);
// The level numbers of a difficulty in the order the game offers them; null outside 0-3.
const std::int32_t* levelMenuOrder(int difficulty);
// The levels unlocked at the start: 1, 2, 3 and 29.
inline constexpr std::int32_t kStartLevels[4] = {1, 2, 3, 29};
inline constexpr int kBuiltInLevelCount = 139;
inline constexpr int kTotalStars = 3 * kBuiltInLevelCount;  // 417

// Each operation below has two forms: one on a given store, and the one the game calls,
// which works on GameData::instance().

// True for the levels that open once every star before them in their difficulty is won:
// 7, 14 (easy), 107, 115 (medium), 206, 212 (hard), 303 (extreme).
bool isSpecialLevel(std::int32_t luid, std::int32_t difficulty);
// Stars won in the current checkpoint mode over the first `count` levels of the menu order
// of the difficulty starting at `base` (0, 100, 200, 300). Stores the whole percentage in
// *percent and answers whether all of them are won.
bool difficultyStarProgress(std::int32_t base, std::int32_t count, std::int32_t* percent);
bool difficultyStarProgress(const GameData& data, std::int32_t base, std::int32_t count,
                            std::int32_t* percent);
// The next level to offer after `luid` in difficulty d (or from the difficulty's start when
// luid is 100 x d), walking on into medium and hard; see the definition for the rules.
bool findNextLevel(std::int32_t luid, std::int32_t difficulty, std::int32_t* nextLuid,
                   std::int32_t* nextDifficulty, bool* playable, bool includeCompleted);
bool findNextLevel(const GameData& data, std::int32_t luid, std::int32_t difficulty,
                   std::int32_t* nextLuid, std::int32_t* nextDifficulty, bool* playable,
                   bool includeCompleted);

// The release callback for pixel data handed to an image provider: frees it with free().
void releaseData(void* info, const void* data, std::size_t size);
