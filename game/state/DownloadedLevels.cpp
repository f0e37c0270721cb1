// The list of downloaded levels and the lists of levels the level server offers: register,
// find, age, order and remove. Every list has a fixed capacity and is never written past it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "game/state/GameData.h"
#include "xt/base/Log.h"

namespace {

// The tab of the levels fetched by their level code.
constexpr std::int32_t kUnofficialDifficulty = 4;
// The age of an entry that has no date: older than every dated one.
constexpr std::int64_t kUndatedAge = 2147483647;
// Property-list dates count from 1 January 2001.
constexpr double kUnixToReferenceSeconds = 978307200.0;

// Seconds since the property-list reference date, from the system clock: a clock reading of
// 978307200 Unix seconds gives 0.
double nowSince2001() {
  const auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
  return since1970.count() - kUnixToReferenceSeconds;
}

// Whole seconds between the entry's date and now, either way; -1 without a date.
std::int64_t ageOf(const platform::PlistValue& entry, double now) {
  const platform::PlistValue& date = entry.objectForKey("date_downloaded");
  // Entries with no date, or with a key of another type, count as undated.
  if (date.type() != platform::PlistValue::Type::Date) return -1;
  // Truncating before taking the absolute value makes a future date count as an age too: a
  // difference of -90.7 becomes -90, then 90 seconds.
  const double seconds = std::fabs(std::trunc(date.dateValue() - now));
  // A date thousands of years off is as old as the list can tell.
  return seconds < static_cast<double>(kUndatedAge) ? static_cast<std::int64_t>(seconds) : kUndatedAge;
}

// The count is narrowed to int for the %d conversions the callers pass.
std::string counted(const char* format, std::int64_t n) {
  char text[48];
  std::snprintf(text, sizeof text, format, static_cast<int>(n));
  return text;
}

// List position of the index-th entry of a difficulty, or -1.
int positionOf(const GameData& data, std::int32_t difficulty, std::int32_t index) {
  // Example: for difficulties [4, 1, 4], index 1 of difficulty 4 skips position 0, passes position
  // 1 and returns position 2.
  if (index < 0) return -1;
  std::int32_t seen = 0;
  for (int i = 0; i < data.downloaded_levels_size(); ++i) {
    if (data.downloaded_levels_at(i)->objectForKey("difficulty").intValue() != difficulty) continue;
    if (seen == index) return i;
    ++seen;
  }
  return -1;
}

}  // namespace

// Traced: 5400 s gives "an hour ago", 90000 gives "yesterday", 2000000 gives "3 weeks ago"; months
// divide by 30 days and years by 365, so 2678400 s (31 days) reads "1 months ago".
std::string downloadedAgeText(std::int64_t s) {
  if (s < 10) return "just now";
  if (s < 60) return counted("%d seconds ago", s);
  if (s < 120) return "a minute ago";
  if (s < 3600) return counted("%d minutes ago", s / 60);
  if (s < 7200) return "an hour ago";
  if (s < 86400) return counted("%d hours ago", s / 3600);
  if (s < 172800) return "yesterday";
  if (s < 604800) return counted("%d days ago", s / 86400);
  if (s < 2678400) return counted("%d weeks ago", s / 604800);
  if (s < 31536000) return counted("%d months ago", s / 2592000);
  return counted("%d years ago", s / 31536000);
}

void GameData::addLevelToDownloadedList(const platform::PlistValue& entry) {
  // When the list is full the entry is dropped and only a log line records it.
  if (!downloaded_levels_append(entry)) {
    gameLog("[ERROR] downloaded level list full (%d levels), level %d not added", downloaded_levels_capacity,
            entry.objectForKey("id").intValue());
  }
}

// Matching is by the "ids" text, and every matching entry is replaced, not only the first; a
// replacement with an empty name keeps the old name. Only an entry matching none is appended.
void GameData::addLevelToDownloadedList(const platform::PlistValue& entry, bool stamp) {
  platform::PlistValue fresh = entry;
  if (stamp) fresh.setObject("date_downloaded", platform::PlistValue::date(nowSince2001()));
  const std::string ids = entry.objectForKey("ids").stringValue();
  bool matched = false;
  for (platform::PlistValue& old : downloaded_levels_entries()) {
    const std::string oldIds = old.objectForKey("ids").stringValue();
    gameLog("comparing: %s, %s", oldIds.c_str(), ids.c_str());
    if (oldIds != ids) continue;
    gameLog("level already exists, overwriting.");
    platform::PlistValue replacement = fresh;
    if (replacement.objectForKey("name").stringValue().empty()) replacement.setObject("name", old.objectForKey("name"));
    old = std::move(replacement);
    matched = true;
  }
  if (!matched) addLevelToDownloadedList(fresh);
}

std::int32_t GameData::getDownloadedLevelsCount(std::int32_t difficulty) const {
  return static_cast<std::int32_t>(getDownloadedLevelsIds(difficulty).size());
}

// Collects list positions, not the entries' "id" values, of every entry with this difficulty.
std::vector<std::int32_t> GameData::getDownloadedLevelsIds(std::int32_t difficulty) const {
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < downloaded_levels_size(); ++i) {
    if (downloaded_levels_at(i)->objectForKey("difficulty").intValue() == difficulty) ids.push_back(i);
  }
  return ids;
}

platform::PlistValue GameData::getDownloadedLevel(std::int32_t difficulty, std::int32_t index) const {
  const platform::PlistValue* entry = downloaded_levels_at(positionOf(*this, difficulty, index));
  // When the index finds no entry the caller gets an empty value.
  return entry ? *entry : platform::PlistValue();
}

platform::PlistValue GameData::getLevelFromDownloadedList(std::int32_t index) const {
  const platform::PlistValue* entry = downloaded_levels_at(index);
  if (!entry) return {};
  platform::PlistValue copy = *entry;
  const std::int64_t age = ageOf(*entry, nowSince2001());
  // The age text goes under the key "addded_ago", spelled as it stands; undated entries get an
  // empty text.
  copy.setObject("addded_ago", platform::PlistValue::string(age < 0 ? std::string() : downloadedAgeText(age)));
  return copy;
}

void GameData::removeLevelFromDownloadedList(std::int32_t index) { downloaded_levels_removeAt(index); }

void GameData::removeUnofficialLevelFromDownloadedList(std::int32_t index) {
  // The index counts only entries of the unofficial tab and is turned into a list position first.
  downloaded_levels_removeAt(positionOf(*this, kUnofficialDifficulty, index));
}

bool GameData::isDownloadedLevel(std::int32_t id) const {
  for (const platform::PlistValue& entry : downloaded_levels_entries()) {
    if (entry.objectForKey("id").intValue() == id) return true;
  }
  return false;
}

// Every age is measured against the same instant, so the order cannot shift while the sort runs;
// undated entries and entries dated further off than kUndatedAge seconds all rank equal at the
// end.
void GameData::orderDownloadedLevels() {
  const double now = nowSince2001();
  const auto age = [now](const platform::PlistValue& entry) {
    const std::int64_t a = ageOf(entry, now);
    return a < 0 ? kUndatedAge : a;
  };
  // Newest first and undated last; a stable sort keeps entries of equal age as they were.
  std::span<platform::PlistValue> list = downloaded_levels_entries();
  std::stable_sort(list.begin(), list.end(),
                   [&age](const platform::PlistValue& a, const platform::PlistValue& b) { return age(a) < age(b); });
}

void GameData::addLevelToOnlineList(std::int32_t list, const platform::PlistValue& attributes) {
  if (list < 0 || list >= 5) {
    gameLog("[ERROR] no online level list %d, level not added", list);
    return;
  }
  const std::int32_t n = entriesInUse(online_levels_count[list], online_levels[list]);
  // The count in use is checked against the array's size before the write, so a full list refuses
  // the level.
  if (n >= static_cast<std::int32_t>(std::size(online_levels[list]))) {
    gameLog("[ERROR] online level list %d full (%d levels), level not added", list, n);
    return;
  }
  online_levels[list][n] = attributes;
  online_levels_count[list] = n + 1;
}

std::int32_t GameData::getOnlineLevelsCount(std::int32_t list) const {
  // An unknown list number reads as empty rather than failing.
  return list >= 0 && list < 5 ? entriesInUse(online_levels_count[list], online_levels[list]) : 0;
}

platform::PlistValue GameData::getLevelFromOnlineList(std::int32_t list, std::int32_t index) const {
  if (list < 0 || list >= 5) return {};
  return entryAt(online_levels[list], online_levels_count[list], index);
}

void GameData::clearOnlineLevelsList() {
  // Only the counts are reset; the old values stay in the arrays until later additions overwrite
  // them.
  for (std::int32_t& count : online_levels_count) count = 0;
}
