#pragma once
// GameData: the one object that holds the whole state of the game — settings, progress,
// statistics, the level being ridden, replays, editor state, input queues and online
// lists. Every part of the game reads and writes it through GameData::instance().
// What the level world and the replays do with it (loading levels, elements, checkpoints,
// the rider, replays) are free functions of game/world taking the GameData they work on.
//
// The fields come from GameData.fields (see GenerateFields.cmake): each has a getter named
// like the field and a setter "set" + the name with its first letter in capitals. A table
// tied to its count is reached only through its bounded API (<table>_append, _at, _size,
// _removeAt, _clear, _capacity): a full table refuses the write and logs. The few tables
// left without one (two-dimensional ones, parallel arrays sharing a count) are public and
// read below their counts brought into range (entriesInUse, entryAt).
//
// The object is tens of megabytes: create it on the heap (instance(), or
// std::make_unique<GameData>() in tests), never on the stack.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/state/GameDataFields.gen.h"
#include "game/state/GameRecords.h"
#include "xt/TinyMTRandom.h"

class DataReader;
class DataWriter;
namespace platform {
class GameService;
}  // namespace platform

// How many entries of a fixed table are in use: its count brought into 0 .. capacity, so a
// count that was stored wrong (or read from a damaged file) never reaches past the table.
template <typename T, std::size_t N>
constexpr std::int32_t entriesInUse(std::int32_t count, const T (&)[N]) {
  return std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(N));
}

// Entry `index` of a table with `count` entries in use; the empty value outside them.
template <typename T, std::size_t N>
T entryAt(const T (&table)[N], std::int32_t count, std::int32_t index) {
  return index >= 0 && index < entriesInUse(count, table) ? table[index] : T{};
}

// The rider's lines, remembered for the whole run so the same line never comes twice in a
// row: the last checkpoint line pick, the last take-off line pick (-1: none yet), the ticks
// before another take-off line may play, and the voices last played at a ragdoll impact
// and at a nitro pick-up (-1: none yet). Per-run state of the game update, not a field of
// the stored game.
struct RiderVoiceMemory {
  std::int32_t checkpointPick = -1;
  std::int32_t takeOffPick = -1;
  std::int32_t takeOffCooldown = 0;
  std::int32_t ragdollVoice = -1;
  std::int32_t nitroVoice = -1;
};

class GameData : public GameDataFields {
 public:
  // One draw: a value in 0 .. 2147483647 (the top bit of a wider one is dropped).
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
  // The game's draws (the world's, the sound's picks, the cards' tilts) come from the
  // seeded generator GameData holds, where rand() once drew them from the C library's
  // hidden, clock-seeded state. It starts from a fixed seed, so a GameData made in a test
  // draws the same numbers on every run; the shell seeds it once when the game starts. (The
  // save files' seeds are not drawn here but with the engine's randomInt, xt/base/LcgRandom.h.)
  void seedRandom(std::uint32_t seed);
  // A source that answers every draw instead (the headless harness's rides from a seed of
  // their own, a test's scripted numbers); an empty one goes back to the generator.
  void setRandomSource(RandomSource source);
  // A random float from a to b, both ends included.
  float rand_FloatRange(float a, float b);
  // One draw: 0 .. 2147483647 (for "draw mod n").
  std::int32_t rand_Int();

  // ---- The rider's lines ---------------------------------------------------------------
  RiderVoiceMemory& riderVoices() { return rider_voices_; }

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

  // ---- Golden figures and the overall score --------------------------------------------
  // The seven figures, in the levels 6, 28, 123, 135, 218, 303 and 305, none found.
  void initGoldenPellinos();
  void setGoldenPellino(std::int32_t index, std::int32_t luid, bool unlocked);  // entry 0-6
  void setGoldenPellino(std::int32_t luid, bool unlocked);                      // the entry of that level, if any
  bool isGoldenPellinoUnlocked(std::int32_t luid) const;
  std::int32_t getUnlockedGoldenPellinoCount() const;
  void resetGoldenPellinos();  // every figure not found; the levels stay
  // The score posted to the leaderboard of a checkpoint mode: per built-in level 3,600,000
  // less its time and unwon goals (locked levels give nothing), 300,000 per figure found.
  std::int32_t calculateOverallScore(std::int32_t mode) const;
  // Writes the progress as a text table with the lifetime statistics under it.
  void saveProgressInfo(const std::string& path) const;

  // ---- Achievement table (what the preferences file and the reset need of it) ---------
  void initAchievements();  // the five identifiers, each at 0 percent
  void addAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted);
  // Sets the record with that identifier; an unknown identifier changes nothing.
  void setAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted);
  // Every record back to 0 percent, and the service's side cleared when signed in.
  void resetAchievements();

  // ---- The game service ------------------------------------------------------------------
  // The service the store talks to; not owned. None set means no service at all.
  void setGameService(platform::GameService* service) { game_service_ = service; }
  platform::GameService* gameService() const { return game_service_; }

  // ---- User preferences file -----------------------------------------------------------
  // Folder of the preferences file (application support + "/qd.games.mac.Rallyvane/Data/")
  // and the paths of the file and of its backup copy.
  static std::string userPrefsFolder();
  static std::string userPrefsPath();
  static std::string userPrefsBackupPath();
  // Writes the file and then its backup; a main file that fails to write leaves both
  // files as they were.
  void saveUserPrefs();
  // The whole file, envelope included, with the given seed.
  void writeUserPrefs(DataWriter& writer, std::uint32_t seed) const;
  // Reads one preferences file: 0 read; -1 unreadable; -2 not our file; -3 too new or
  // damaged; -4 no file; -5 an achievement name that is not text (what came before it
  // stays). On -1 to -4 progress is reset and the first-run values set, without saving:
  // the caller decides when the files may be written again (the backup must be tried
  // first). `retry` is kept for the start-up's second attempt and reads the same entries.
  std::int32_t loadUserPrefs(const std::string& path, bool retry);
  // The same on a file already in memory.
  std::int32_t readUserPrefs(DataReader& reader, bool retry);

  // ---- Progress reset, first-run values, alert actions ---------------------------------
  // Clears all progress back to a first start (the start levels unlocked, goals rebuilt,
  // achievements, figures and statistics cleared) and, with `save`, writes the files.
  void resetGameProgress(bool save = true);
  // The first-run values of every saved setting.
  void init_user_prefs();
  // Runs the action of ui_alert_action confirmed with button 0.
  void handleUiAlertButton(std::int32_t button);
  // What asks the application to quit (alert action 9).
  void setQuitHandler(std::function<void()> handler) { quit_handler_ = std::move(handler); }

  // ---- Save slots and downloaded levels (what the preferences file and alerts need) ----
  // Removes slot `slot` and moves the later slots down one place.
  void removeSaveSlot(std::int32_t slot);
  // Marks slot `slot` approved or not; not approved also drops the slot's level code and
  // creator time, so an edited level must be test-ridden and shared again.
  void setLevelApproved(std::int32_t slot, bool approved);
  // Keeps the better of the slot's creator time (a stored value below 1 counts as none)
  // and `milliseconds`, in whole milliseconds.
  void setSaveSlotCreatorBestTime(std::int32_t slot, float milliseconds);
  // The downloaded levels: dictionaries "id", "ids" (the code as typed), "name",
  // "difficulty" (the level-list tab, 4 = fetched by level code) and "date_downloaded".
  // Appends a copy of an entry unchanged; refused (logged) when the list is full.
  void addLevelToDownloadedList(const platform::PlistValue& entry);
  // Registers an entry: every entry with the same "ids" is replaced in place (keeping its
  // name when the new one has none), else it is appended; with `stamp` the copy is dated
  // now. A full list takes no new entry (logged).
  void addLevelToDownloadedList(const platform::PlistValue& entry, bool stamp);
  // Entries of a difficulty, and their list positions in list order.
  std::int32_t getDownloadedLevelsCount(std::int32_t difficulty) const;
  std::vector<std::int32_t> getDownloadedLevelsIds(std::int32_t difficulty) const;
  // The index-th downloaded level whose "difficulty" is `difficulty`; a none value past
  // the end.
  platform::PlistValue getDownloadedLevel(std::int32_t difficulty, std::int32_t index) const;
  // A copy of the entry at list position `index` with "addded_ago" (how long ago it came,
  // "just now" .. "%d years ago"); a none value outside the list.
  platform::PlistValue getLevelFromDownloadedList(std::int32_t index) const;
  // Remove by list position, or the index-th level of difficulty 4; later entries move
  // down one place; nothing past the end.
  void removeLevelFromDownloadedList(std::int32_t index);
  void removeUnofficialLevelFromDownloadedList(std::int32_t index);
  // Whether some entry has "id" `id`.
  bool isDownloadedLevel(std::int32_t id) const;
  // Newest first; undated entries last.
  void orderDownloadedLevels();
  // The lists of levels the level server offers, one per difficulty 0..4; appends refused
  // (logged) past 1000 entries or for another list.
  void addLevelToOnlineList(std::int32_t list, const platform::PlistValue& attributes);
  std::int32_t getOnlineLevelsCount(std::int32_t list) const;
  platform::PlistValue getLevelFromOnlineList(std::int32_t list, std::int32_t index) const;
  void clearOnlineLevelsList();

  // ==== Start-up loading, achievement progress and leaderboards ==========================
  // ---- Preference loading at start-up ----------------------------------------------------
  // Run once at start-up, after the run-time defaults: sets the signing secret, opens the
  // user defaults (unless a store was already given), prepares the achievement and figure
  // tables and loads the preferences file, falling back to its backup and then to
  // first-run values. The backup is read before anything may overwrite it; when it stands
  // in for a failed main file it is copied back as the main file. Ends with debug off and
  // the goals and star counts rebuilt.
  void initUserPrefs();

  // ---- Achievement progress --------------------------------------------------------------
  // Marks the record with that identifier as confirmed by the service.
  void setAchievementSubmitted(const std::string& identifier);
  // Raises the record's percent (never lowers it); a rise clears `submitted`, 100 or more
  // completes it.
  void updateAchievement(const std::string& identifier, float percent);
  // Completes the star achievements that are due and sends every unconfirmed record to
  // the service when signed in. Leaves the star fields counted for checkpoint mode 1.
  void syncAchievements();
  std::int32_t countAchievementsUnlocked() const;        // records at 100 percent or more
  achievement getAchievement(std::int32_t index) const;  // an empty record outside the table

  // ---- Leaderboards ------------------------------------------------------------------------
  // Boards 0-2 (one per checkpoint mode) of 20 rows, and the global and friends top lists
  // of 10: rows stay in rank order; a full list refuses the entry with a log line.
  void addLeaderboardEntry(std::int32_t board, const std::string& name, std::int32_t rank, const std::string& score);
  leaderboard_item getLeaderboardEntry(std::int32_t board, std::int32_t index) const;
  std::int32_t getLeaderboardCount(std::int32_t board) const;
  void setLeaderboardCount(std::int32_t board, std::int32_t count);
  void addTopTenGlobalLeaderboardEntry(const std::string& name, std::int32_t rank);
  void addTopTenFriendsLeaderboardEntry(const std::string& name, std::int32_t rank);
  std::string getTopTenGlobalLeaderboardEntry(std::int32_t index) const;
  std::int32_t getTopTenGlobalLeaderboardRank(std::int32_t index) const;
  std::string getTopTenFriendsLeaderboardEntry(std::int32_t index) const;
  std::int32_t getTopTenFriendsLeaderboardRank(std::int32_t index) const;
  // Sends the overall score of each checkpoint mode to its leaderboard when signed in.
  void postOverallScore();
  // ==== end of start-up loading, achievement progress and leaderboards ===================

  // ---- Built-in levels ------------------------------------------------------------------
  // Path of a built-in level file among the resources (difficulty 0-3, level number from 1),
  // ".../myResources/Levels/medium_01.dat"; "" for a level that does not exist.
  std::string getFullLevelPath(std::int32_t difficulty, std::int32_t number) const;
  // Title of a built-in level (difficulty 0-3, index 0 = the difficulty's level 1); "" for a
  // level that does not exist.
  std::string getLocalLevelName(std::int32_t difficulty, std::int32_t index) const;

 private:
  RandomSource random_;
  xt::Random generator_;
  RiderVoiceMemory rider_voices_;
  platform::GameService* game_service_ = nullptr;
  std::function<void()> quit_handler_;

  // Index of the luid's record in levels[], or -1.
  int findLevelIndex(std::int32_t luid) const;
  // Index of the luid's record, appending a fresh one when there is none; -1 (logged) when
  // the table is full.
  int findOrAppendLevel(std::int32_t luid);
  // The achievement record with that identifier among those in use, or null.
  achievement* findAchievement(const std::string& identifier);
  // Sets the 13 lifetime statistics to 0.
  void clearStatistics();
};

// ---- Level order, special levels and the next level to offer ----------------------------

// Built-in levels per difficulty (0 easy, 1 medium, 2 hard, 3 extreme): 48, 45, 36, 10;
// 0 outside 0-3.
int levelCountOfDifficulty(int difficulty);
// The level numbers of a difficulty in the order the game offers them; null outside 0-3.
const std::int32_t* levelMenuOrder(int difficulty);
// The 1-based place of level `number` in the menu order of `difficulty` (the number the
// level list and the pause title show); 0 when it is not there.
std::int32_t levelMenuPosition(int difficulty, std::int32_t number);
// Title of built-in level `number` (from 1) of a difficulty, exactly as the menus show it;
// "" for a level that does not exist. The level tools read the titles from here too.
std::string builtInLevelTitle(int difficulty, int number);
// The name a title shows for a level: its own, as it is, or "Level" for a level without one
// (an editor level never named, a shared one that came without, a name of blanks), whose
// title would otherwise be empty or read just "completed".
std::string levelTitleName(const std::string& name);
// The levels unlocked at the start: 1, 2, 3 and 29.
inline constexpr std::int32_t kStartLevels[4] = {1, 2, 3, 29};
inline constexpr int kBuiltInLevelCount = 139;
inline constexpr int kTotalStars = 3 * kBuiltInLevelCount;  // 417

// Each operation below has two forms: one on a given store, and the one the game calls,
// which works on GameData::instance().

// How long ago a downloaded level came, from the whole seconds since (or until) its date:
// "just now", "%d seconds ago", "a minute ago" .. "%d years ago".
std::string downloadedAgeText(std::int64_t seconds);

// True for the levels that open once every star before them in their difficulty is won:
// 7, 14 (easy), 107, 115 (medium), 206, 212 (hard), 303 (extreme).
bool isSpecialLevel(std::int32_t luid, std::int32_t difficulty);
// Stars won in the current checkpoint mode over the first `count` levels of the menu order
// of the difficulty starting at `base` (0, 100, 200, 300). Stores the whole percentage in
// *percent and answers whether all of them are won.
bool difficultyStarProgress(std::int32_t base, std::int32_t count, std::int32_t* percent);
bool difficultyStarProgress(const GameData& data, std::int32_t base, std::int32_t count, std::int32_t* percent);
// Whether hidden level `level` (its number) of difficulty `tab` is uncovered by stars: every
// star of the levels ahead of it in the difficulty's menu order (the cards before it in the
// row) won. The level list's drawing and its taps both ask this, so a card shown uncovered
// is one a tap opens, and a card still showing its percentage is one a tap refuses.
// *percent as for difficultyStarProgress; false (0 %) for a level not in the order.
bool hiddenLevelStarsWon(const GameData& data, std::int32_t tab, std::int32_t level, std::int32_t* percent);
// The next level to offer after `luid` in difficulty d (or from the difficulty's start when
// luid is 100 x d), walking on into medium and hard; see the definition for the rules.
bool findNextLevel(std::int32_t luid, std::int32_t difficulty, std::int32_t* nextLuid, std::int32_t* nextDifficulty,
                   bool* playable, bool includeCompleted);
bool findNextLevel(const GameData& data, std::int32_t luid, std::int32_t difficulty, std::int32_t* nextLuid,
                   std::int32_t* nextDifficulty, bool* playable, bool includeCompleted);

// The scroll offset of a level-list tab (0 easy, 1 medium, 2 hard, anything else extreme).
float levelTabOffset(const GameData& data, std::int32_t tab);
void setLevelTabOffset(GameData& data, std::int32_t tab, float offset);

// ==== Leaderboard loads ==================================================================
// Each asks the game service (only when gc_available and gc_authenticated) and fills the
// store when the answers arrive on the game thread.
// The friends top list of the current checkpoint mode (ranks 1-5).
void loadFriendsTopScores();
void loadFriendsTopScores(GameData& data);
// The global top list of the current checkpoint mode: the player's own rank, the leaders
// and the number of players on the board.
void loadGlobalTopScores();
void loadGlobalTopScores(GameData& data);
// The first 15 rows of a checkpoint mode's board.
void loadLeaderboardPage(std::int32_t mode);
void loadLeaderboardPage(GameData& data, std::int32_t mode);
// ==== end of leaderboard loads ===========================================================

// The release callback for pixel data handed to an image provider: frees it with free().
void releaseData(void* info, const void* data, std::size_t size);
