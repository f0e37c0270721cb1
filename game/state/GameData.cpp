// The store itself, its random draws and its small shared operations: time texts, fades,
// the contact queue, ordinals and angle wrapping.
#include "game/state/GameData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "xt/base/Log.h"

GameData::GameData() = default;
GameData::~GameData() = default;

GameData& GameData::instance() {
  // Created on first use under the language's guarantee for local statics: two threads
  // asking at once get the same object. Never destroyed; it lives as long as the game.
  static GameData* const theOne = new GameData();
  return *theOne;
}

// ---- Random draws ------------------------------------------------------------------------

void GameData::seedRandom(std::uint32_t seed) { generator_.seed(seed); }

void GameData::setRandomSource(RandomSource source) { random_ = std::move(source); }

std::int32_t GameData::rand_Int() {
  return static_cast<std::int32_t>((random_ ? random_() : generator_.nextU32()) & 0x7fffffffu);
}

float GameData::rand_FloatRange(float a, float b) {
  const std::uint32_t draw = static_cast<std::uint32_t>(rand_Int());
  // In single precision on purpose: the top draws round up to exactly 1, so b can come out.
  const float r = static_cast<float>(draw) * (1.0f / 2147483648.0f);
  return r * (b - a) + a;
}

// ---- Time texts --------------------------------------------------------------------------

namespace {

// A race time split into whole minutes and the seconds left over. The time is rounded to
// whole milliseconds first, so that the seconds never print as 60.000 (59999.6 ms reads
// 01:00.000) and never as 010.000.
struct MinutesSeconds {
  long long minutes;
  float seconds;
};

MinutesSeconds splitMilliseconds(float t) {
  float a = std::fabs(t);
  if (std::isnan(a)) a = 0.0f;
  // About 31 years; keeps the integer arithmetic below far from overflow.
  a = std::min(a, 1.0e12f);
  const long long ms = static_cast<long long>(std::round(a));
  const long long minutes = ms / 60000;
  const float seconds = static_cast<float>(ms - minutes * 60000) / 1000.0f;
  return {minutes, seconds};
}

std::string formatNumber(const char* fmt, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, value);
  return buffer;
}

std::string formatInt(const char* fmt, long long value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, value);
  return buffer;
}

}  // namespace

std::string GameData::intToTime(float milliseconds) const {
  const bool negative = milliseconds < 0.0f;
  const MinutesSeconds ms = splitMilliseconds(milliseconds);
  std::string text;
  if (ms.minutes < 1) {
    text = "00:";
  } else {
    if (ms.minutes <= 9) text = "0";
    text += formatInt("%lld:", ms.minutes);
  }
  if (ms.seconds < 10.0f) text += "0";
  text += formatNumber("%3.3f", ms.seconds);
  return negative ? "- " + text : text;
}

std::string GameData::intToTimeDiff(float milliseconds) const {
  const MinutesSeconds ms = splitMilliseconds(milliseconds);
  std::string text;
  if (ms.minutes >= 1) {
    if (ms.minutes <= 9) text = "0";
    text += formatInt("%lld:", ms.minutes);
    if (ms.seconds < 10.0f) text += "0";
  }
  text += formatNumber("%3.3f", ms.seconds);
  if (milliseconds > 0.0f) return "+" + text;
  if (milliseconds < 0.0f) return "-" + text;
  return text;
}

std::string GameData::secsToTime(float seconds) const {
  float s = std::isfinite(seconds) ? seconds : 0.0f;
  // Keeps the hours within an int (about 100,000 years).
  s = std::clamp(s, -3.6e12f, 3.6e12f);
  const int hours = static_cast<int>(std::floor(s / 3600.0f));
  const float rest = s - static_cast<float>(hours) * 3600.0f;
  const int minutes = static_cast<int>(std::floor(rest / 60.0f));
  const int secs = static_cast<int>(rest - static_cast<float>(minutes) * 60.0f);

  // Each field shows at least two digits; hours and minutes below 1 show as "00".
  auto field = [](long long value) { return formatInt(value <= 9 ? "0%lld" : "%lld", value); };
  return (hours <= 0 ? std::string("00") : field(hours)) + ":" + (minutes <= 0 ? std::string("00") : field(minutes)) +
         ":" + field(secs);
}

std::string GameData::ordinalNumberFormat(std::int32_t n) const {
  const char* suffix = "th";
  if ((n / 10) % 10 != 1) {
    switch (n % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return formatInt("%lld", n) + suffix;
}

// ---- Fades -------------------------------------------------------------------------------

void GameData::fadeIn(std::int32_t action) {
  setFade_in(true);
  setFade_out(false);
  setFade_timer(0);
  setFade_function(action);
  // There are five loading pictures, 0 to 4; the draw can reach 5 exactly, which would name
  // a picture that does not exist.
  setLoading_pic(std::min(static_cast<std::int32_t>(rand_FloatRange(0.0f, 5.0f)), 4));
  setRandom_number(rand_FloatRange(0.0f, 0.99f));
}

void GameData::fadeOut() {
  setFade_in(false);
  setFade_out(true);
  setFade_timer(0);
  setFade_function(0);
}

// ---- Contacts ----------------------------------------------------------------------------

void GameData::addContact(std::int32_t uid) {
  for (std::int32_t i = 0; i < contacts_size(); ++i) {
    if (contacts_at(i)->uid == uid) return;
  }
  // The queue keeps at most 99 objects per step; the last slot stays free.
  if (contacts_size() < contacts_capacity - 1) contacts_append(econtact{uid});
}

econtact GameData::getContact(std::int32_t index) const {
  const econtact* c = contacts_at(index);
  return c ? *c : econtact{};
}

void GameData::clearContacts() { contacts_clear(); }

// ---- Angles ------------------------------------------------------------------------------

float GameData::normalizeAngleRad(float radians) const {
  const double twoPi = 6.283185307179586;
  if (radians >= 0.0f && static_cast<double>(radians) <= twoPi) return radians;
  // The quotient goes through single precision before the floor; the rest is double.
  const float quotient = static_cast<float>(static_cast<double>(radians) / twoPi);
  const double turns = std::floor(quotient);
  return static_cast<float>(static_cast<double>(radians) - twoPi * turns);
}

float GameData::normalizeAngleDeg(float degrees) const {
  float a = degrees;
  if (a < 0.0f || a > 360.0f) a = a - 360.0f * std::floor(a / 360.0f);
  if (a < 0.0f) a = a + 360.0f;
  return a;
}

// ---- Image data release ------------------------------------------------------------------

void releaseData(void* /*info*/, const void* data, std::size_t /*size*/) {
  gameLog("releaseData");
  std::free(const_cast<void*>(data));
}

void rvTableFull(const char* table, std::int32_t capacity) {
  gameLog("[ERROR] table %s full (%d entries), entry not added", table, capacity);
}

float levelTabOffset(const GameData& data, std::int32_t tab) {
  switch (tab) {
    case 0:
      return data.easy_level_offset();
    case 1:
      return data.medium_level_offset();
    case 2:
      return data.hard_level_offset();
    default:
      return data.extreme_level_offset();
  }
}

void setLevelTabOffset(GameData& data, std::int32_t tab, float offset) {
  switch (tab) {
    case 0:
      data.setEasy_level_offset(offset);
      break;
    case 1:
      data.setMedium_level_offset(offset);
      break;
    case 2:
      data.setHard_level_offset(offset);
      break;
    default:
      data.setExtreme_level_offset(offset);
      break;
  }
}
