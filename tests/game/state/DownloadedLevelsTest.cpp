// The downloaded-level list: registration by code, counts and positions by difficulty, age
// texts, ordering, removal, and the fixed capacity of every list.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/LevelCode.h"
#include "platform/Plist.h"
#include "xt/base/Log.h"

namespace {

using platform::PlistValue;

// "ids" is the code that registration matches on and "id" the number stored with it. Difficulty
// defaults to 4, the one the counting tests query.
PlistValue entry(std::int32_t id, const std::string& ids, const std::string& name, std::int32_t difficulty = 4) {
  PlistValue e = PlistValue::dictionary();
  e.setObject("id", PlistValue::integer(id));
  e.setObject("ids", PlistValue::string(ids));
  e.setObject("name", PlistValue::string(name));
  e.setObject("difficulty", PlistValue::integer(difficulty));
  return e;
}

// Subtracts a fixed offset so the result is on the same scale as the PlistValue::date values that
// the age texts and ordering compare with now.
double nowSince2001() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 978307200.0;
}

// "c7", "level 7": the number appended, since GCC 12 at -O3 takes a string put in front of
// another for an overlapping copy and stops a warnings-as-errors build.
std::string numbered(const char* prefix, std::int32_t n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

// Dated secondsAgo before now, so a negative value lies in the future. The code is "c<id>" and the
// name "level <id>".
PlistValue datedEntry(std::int32_t id, double secondsAgo) {
  PlistValue e = entry(id, numbered("c", id), numbered("level ", id));
  e.setObject("date_downloaded", PlistValue::date(nowSince2001() - secondsAgo));
  return e;
}

// Reads the stored list entry itself, not the copy that getLevelFromDownloadedList returns.
std::string name(const GameData& gd, std::int32_t i) {
  return gd.downloaded_levels_at(i)->objectForKey("name").stringValue();
}

TEST(DownloadedLevels, RegisteringACodeAgainReplacesItsEntryInPlaceAndKeepsItsName) {
  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  gd.addLevelToDownloadedList(entry(7, "abcd", "Hill"), true);
  gd.addLevelToDownloadedList(entry(8, "efgh", "Dale"), true);
  // Same code "abcd": entry 0 is replaced where it stands, id 7 becomes 70 and the size stays 2.
  // The empty name leaves "Hill", and the true stamp adds a date.
  gd.addLevelToDownloadedList(entry(70, "abcd", ""), true);
  ASSERT_EQ(gd.downloaded_levels_size(), 2);
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("id").intValue(), 70);
  EXPECT_EQ(name(gd, 0), "Hill");
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("date_downloaded").type(), PlistValue::Type::Date);
  // With stamp false the new name is taken and the entry loses its date.
  gd.addLevelToDownloadedList(entry(70, "abcd", "Hill II"), false);
  EXPECT_EQ(name(gd, 0), "Hill II");
  // Without a stamp the registration carries no date of its own.
  EXPECT_TRUE(gd.downloaded_levels_at(0)->objectForKey("date_downloaded").isNone());
  // isDownloadedLevel looks up the id, so 7 is gone once 70 has replaced it.
  EXPECT_TRUE(gd.isDownloadedLevel(8));
  EXPECT_FALSE(gd.isDownloadedLevel(7));
}

TEST(DownloadedLevels, CountsPositionsAndEntriesByDifficulty) {
  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  // Ids 0, 2 and 4 have difficulty 4.
  const std::int32_t difficulties[] = {4, 1, 4, 2, 4};
  for (std::int32_t i = 0; i < 5; ++i) gd.addLevelToDownloadedList(entry(i, numbered("c", i), "n", difficulties[i]));
  EXPECT_EQ(gd.getDownloadedLevelsCount(4), 3);
  EXPECT_EQ(gd.getDownloadedLevelsCount(3), 0);
  EXPECT_EQ(gd.getDownloadedLevelsIds(4), (std::vector<std::int32_t>{0, 2, 4}));
  // getDownloadedLevel(d, k) gives the k-th entry of difficulty d in list order: k = 1 gives id 2.
  EXPECT_EQ(gd.getDownloadedLevel(4, 1).objectForKey("id").intValue(), 2);
  EXPECT_TRUE(gd.getDownloadedLevel(4, 3).isNone());  // k equal to the count
  EXPECT_TRUE(gd.getDownloadedLevel(4, -1).isNone());

  gd.removeLevelFromDownloadedList(5);  // past the end: nothing
  // The position here counts among difficulty-4 entries only. Those hold positions 0..2, so 3
  // removes nothing, while 1 removes id 2.
  gd.removeUnofficialLevelFromDownloadedList(3);
  EXPECT_EQ(gd.downloaded_levels_size(), 5);
  gd.removeUnofficialLevelFromDownloadedList(1);  // the entry of id 2
  // Here the position is in the whole list: id 0 goes, leaving ids 1, 3 and 4.
  gd.removeLevelFromDownloadedList(0);
  ASSERT_EQ(gd.downloaded_levels_size(), 3);
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("id").intValue(), 1);
  EXPECT_EQ(gd.downloaded_levels_at(2)->objectForKey("id").intValue(), 4);
}

TEST(DownloadedLevels, AgeTexts) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "just now"},         {9, "just now"},           {10, "10 seconds ago"},      {59, "59 seconds ago"},
      {90, "a minute ago"},    {120, "2 minutes ago"},    {3599, "59 minutes ago"},    {3600, "an hour ago"},
      {7200, "2 hours ago"},   {129600, "yesterday"},     {172800, "2 days ago"},      {604799, "6 days ago"},
      {604800, "1 weeks ago"}, {3456000, "1 months ago"}, {31535999, "12 months ago"}, {31536000, "1 years ago"},
  };
  // Boundaries traced: 9 s is "just now" and 10 s starts seconds. 129600 s (36 h) is "yesterday",
  // 604800 s (7 days) starts weeks, 3456000 s (40 days) starts months and 31536000 s (365 days)
  // starts years.
  for (const auto& c : cases) EXPECT_EQ(downloadedAgeText(c.seconds), c.text) << c.seconds;

  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  gd.addLevelToDownloadedList(datedEntry(1, 90.0));
  gd.addLevelToDownloadedList(datedEntry(2, 36 * 3600.0));
  gd.addLevelToDownloadedList(datedEntry(3, 40 * 86400.0));
  // -90 s counts as 90 s, which gives "a minute ago".
  gd.addLevelToDownloadedList(datedEntry(4, -90.0));  // a date in the future counts by its distance
  gd.addLevelToDownloadedList(entry(5, "nodate", "n"));
  const char* expected[] = {"a minute ago", "yesterday", "1 months ago", "a minute ago", ""};
  for (std::int32_t i = 0; i < 5; ++i) {
    // The key is "addded_ago", spelled as the store writes it. An entry without a date gets an
    // empty text.
    EXPECT_EQ(gd.getLevelFromDownloadedList(i).objectForKey("addded_ago").stringValue(), expected[i]) << i;
    // The list itself keeps no age text.
    EXPECT_TRUE(gd.downloaded_levels_at(i)->objectForKey("addded_ago").isNone());
  }
  // Position 5 is past the end and reads as none.
  EXPECT_TRUE(gd.getLevelFromDownloadedList(5).isNone());
}

TEST(DownloadedLevels, OrderingPutsTheNewestFirstAndUndatedLast) {
  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  gd.addLevelToDownloadedList(entry(1, "a", "n"));
  gd.addLevelToDownloadedList(datedEntry(2, 5000.0));
  gd.addLevelToDownloadedList(datedEntry(3, 50.0));
  gd.addLevelToDownloadedList(datedEntry(4, -100000.0));
  gd.orderDownloadedLevels();
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < gd.downloaded_levels_size(); ++i)
    ids.push_back(gd.downloaded_levels_at(i)->objectForKey("id").intValue());
  // Ages 50 s, 5000 s and 100000 s (the future one) come in that order, then the undated entry, as
  // if ranked by distance from now.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 2, 4, 1}));
}

TEST(DownloadedLevels, AFullListTakesNoMoreButStillRefreshesItsEntries) {
  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  std::vector<std::string> log;
  // The sink holds a reference to log, so it is reset below before log goes out of scope.
  setGameLogSink([&log](const std::string& line) { log.push_back(line); });
  for (std::int32_t i = 0; i < GameData::downloaded_levels_capacity; ++i) {
    gd.addLevelToDownloadedList(entry(i, numbered("c", i), "n"));
  }
  // A new code on a full list is refused and logged as "list full".
  gd.addLevelToDownloadedList(entry(5000, "zzzz", "new"), true);
  EXPECT_EQ(gd.downloaded_levels_size(), GameData::downloaded_levels_capacity);
  EXPECT_FALSE(gd.isDownloadedLevel(5000));
  // A known code is still replaced in place. Codes were added in order, so "c999" sits at position
  // 999.
  gd.addLevelToDownloadedList(entry(6000, "c999", "again"), true);
  EXPECT_EQ(name(gd, 999), "again");
  setGameLogSink({});
  bool refused = false;
  for (const auto& line : log) refused = refused || line.find("list full") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST(DownloadedLevels, OnlineListsAreBoundedAndAnUnknownListTakesNothing) {
  const auto store = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *store;
  const PlistValue level = PlistValue::dictionary({{"difficulty", PlistValue::string("Hard")}});
  gd.addLevelToOnlineList(3, level);
  gd.addLevelToOnlineList(5, level);
  // Only list 3 gets this entry: list 5 and list -1 take nothing.
  gd.addLevelToOnlineList(-1, level);
  EXPECT_EQ(gd.getOnlineLevelsCount(3), 1);
  EXPECT_EQ(gd.getLevelFromOnlineList(3, 0).objectForKey("difficulty").stringValue(), "Hard");
  EXPECT_TRUE(gd.getLevelFromOnlineList(3, 1).isNone());
  EXPECT_EQ(gd.getOnlineLevelsCount(5), 0);
  // The 1001st add is dropped, leaving 1000.
  for (int i = 0; i < 1001; ++i) gd.addLevelToOnlineList(0, level);
  EXPECT_EQ(gd.getOnlineLevelsCount(0), 1000);
  gd.clearOnlineLevelsList();
  EXPECT_EQ(gd.getOnlineLevelsCount(0), 0);
  EXPECT_EQ(gd.getOnlineLevelsCount(3), 0);
}

TEST(DownloadedLevels, EveryIdACodeCanNameGetsALuidOfItsOwn) {
  // Sample ids across the code's range, including 0 and the last valid id.
  const std::int32_t ids[] = {0, 1, 48, 145, 310, 400, 401, 1400, 1999, 2000, kLevelCodeIdCount - 1};
  for (std::int32_t id : ids) {
    const std::int32_t luid = downloadedLevelLuid(id);
    EXPECT_TRUE(isDownloadedLevelLuid(luid)) << id;
    EXPECT_FALSE(isEditorLevelLuid(luid)) << id;
    EXPECT_GE(luid, kFirstSharedLevelId) << id;
  }
  EXPECT_NE(downloadedLevelLuid(1), downloadedLevelLuid(2));
  // Ids outside 0..kLevelCodeIdCount-1 map to -1.
  EXPECT_EQ(downloadedLevelLuid(-1), -1);
  EXPECT_EQ(downloadedLevelLuid(kLevelCodeIdCount), -1);
}

}  // namespace
