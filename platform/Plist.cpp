/*
 * Implements PlistValue, a tagged value holding none, a boolean, a 64-bit integer, a real, a
 * string, shared bytes, a date, or a shared array or dictionary. Copies of a value share its
 * bytes, array or dictionary. mutableArray and mutableDictionary copy a shared container before
 * any change, so changing one copy never shows in another. The typed getters convert leniently
 * between kinds and give zero or empty results for the rest, and lookups that find nothing return
 * one static none value.
 */
#include "platform/Plist.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace platform {

namespace {

const PlistValue& noneValue() {
  static const PlistValue none;
  return none;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the integer at the start of text (after white space, with an optional sign),
// saturating when it does not fit; 0 when there is none.
std::int64_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  // Only one sign is taken: "+-5" stops at the '-' and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  bool saturated = false;
  // After saturation the remaining digits are still read but no longer change the value. Reading
  // stops at the first non-digit, so "12abc" gives 12.
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (saturated) continue;
    // Accumulate towards the sign so that the most negative value still fits.
    if (negative) {
      // The bound is checked before multiplying, so the step cannot overflow. With value
      // -922337203685477580 and digit 8, (min + 8) / 10 equals that same value, so the step is
      // taken and gives exactly the minimum; digit 9 would saturate.
      if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
        value = std::numeric_limits<std::int64_t>::min();
        saturated = true;
      } else {
        value = value * 10 - digit;
      }
    } else {
      // This mirrors the negative bound: with value 922337203685477580, digit 7 lands exactly on
      // the maximum and digit 8 saturates.
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
        value = std::numeric_limits<std::int64_t>::max();
        saturated = true;
      } else {
        value = value * 10 + digit;
      }
    }
  }
  return value;
}

// Reads the decimal number at the start of text: sign, digits, fraction, exponent.
double leadingReal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The sign is kept apart and applied at the end, because from_chars does not accept a leading
  // '+'.
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // At least one digit must appear before or after the point: ".5" reads 0.5, but "." and "e5"
  // give 0.
  if (digits == 0) return 0.0;
  std::size_t end = i;
  // An exponent counts only when digits follow it, so "2e" and "2e+" both read as 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data() + start, text.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond double's range: strtod gives the saturated (or vanished) value.
    const std::string part(text.data() + start, text.data() + end);
    // strtod returns infinity for an overflow, and 0 or a tiny value for an underflow. This copy
    // gives it a NUL-terminated string holding just the number.
    value = std::strtod(part.c_str(), nullptr);
  }
  return negative ? -value : value;
}

template <typename Int>
Int saturatingCast(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  // For int64 the maximum rounds up to 2^63 as a double, so a value equal to hi would not fit; the
  // >= test catches it before the cast.
  if (value <= lo) return std::numeric_limits<Int>::min();
  if (value >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

}  // namespace

PlistValue PlistValue::boolean(bool value) {
  PlistValue v;
  v.value_ = value;
  return v;
}
PlistValue PlistValue::integer(std::int64_t value) {
  PlistValue v;
  v.value_ = value;
  return v;
}
PlistValue PlistValue::real(double value) {
  PlistValue v;
  v.value_ = value;
  return v;
}
PlistValue PlistValue::string(std::string value) {
  PlistValue v;
  v.value_ = std::move(value);
  return v;
}
PlistValue PlistValue::data(Bytes value) {
  PlistValue v;
  v.value_ = std::make_shared<Bytes>(std::move(value));
  return v;
}
PlistValue PlistValue::date(double secondsSince2001) {
  PlistValue v;
  v.value_ = DateValue{secondsSince2001};
  return v;
}
PlistValue PlistValue::array(ArrayItems items) {
  PlistValue v;
  v.value_ = std::make_shared<ArrayItems>(std::move(items));
  return v;
}
PlistValue PlistValue::dictionary(DictionaryItems items) {
  PlistValue v;
  // A dictionary cannot hold nil: drop none values given at construction.
  for (auto it = items.begin(); it != items.end();) {
    // erase returns the next iterator, so the walk stays valid while it removes entries.
    it = it->second.isNone() ? items.erase(it) : std::next(it);
  }
  v.value_ = std::make_shared<DictionaryItems>(std::move(items));
  return v;
}

PlistValue::Type PlistValue::type() const {
  // The index follows the order of the variant's alternatives, which the get_if calls below also
  // name by type; reordering the alternatives would break this mapping.
  switch (value_.index()) {
    case 0:
      return Type::None;
    case 1:
      return Type::Boolean;
    case 2:
      return Type::Integer;
    case 3:
      return Type::Real;
    case 4:
      return Type::String;
    case 5:
      return Type::Data;
    case 6:
      return Type::Date;
    case 7:
      return Type::Array;
    default:
      return Type::Dictionary;
  }
}

bool PlistValue::isNumber() const {
  const Type t = type();
  return t == Type::Boolean || t == Type::Integer || t == Type::Real;
}

std::int64_t PlistValue::integerValue() const {
  // A real is cut toward zero with saturation (2.9 gives 2, 1e300 gives the maximum). A string
  // reads its leading integer. Data, dates and containers give 0.
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i;
  if (const auto* d = std::get_if<double>(&value_)) return saturatingCast<std::int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&value_)) return leadingInteger(*s);
  return 0;
}

std::int32_t PlistValue::intValue() const {
  // Reals and strings saturate at the 32-bit limits, so "5000000000" gives 2147483647.
  if (const auto* d = std::get_if<double>(&value_)) return saturatingCast<std::int32_t>(*d);
  if (const auto* s = std::get_if<std::string>(&value_)) {
    const std::int64_t v = leadingInteger(*s);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  }
  // A wide integer keeps its low 32 bits, as a C cast does.
  return static_cast<std::int32_t>(integerValue());
}

double PlistValue::doubleValue() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1.0 : 0.0;
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  if (const auto* s = std::get_if<std::string>(&value_)) return leadingReal(*s);
  return 0.0;
}

float PlistValue::floatValue() const {
  // An integer goes straight to float, rounding once instead of twice through double.
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<float>(*i);
  return static_cast<float>(doubleValue());
}

bool PlistValue::boolValue() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i != 0;
  if (const auto* d = std::get_if<double>(&value_)) return *d != 0.0;
  if (const auto* s = std::get_if<std::string>(&value_)) {
    // Leading space, one sign and leading zeros are skipped, and the next character decides.
    // "yes", "True" and "007" are true; "0", "-0", "0.5" and "no" are false.
    std::size_t i = 0;
    while (i < s->size() && isSpace((*s)[i])) ++i;
    if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-')) ++i;
    while (i < s->size() && (*s)[i] == '0') ++i;
    if (i >= s->size()) return false;
    const char c = (*s)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  return false;
}

std::string PlistValue::stringValue() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? "1" : "0";
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value_)) {
    // Infinities and NaN get fixed words. Other reals use to_chars' shortest form that reads back
    // to the same double, so 0.1 gives "0.1".
    if (std::isnan(*d)) return "nan";
    if (std::isinf(*d)) return *d > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return std::string(buffer, result.ptr);
  }
  return std::string();
}

const PlistValue::Bytes& PlistValue::dataValue() const {
  static const Bytes empty;
  // Wrong kinds get a static empty value, so the returned reference stays valid after the call.
  if (const auto* p = std::get_if<std::shared_ptr<Bytes>>(&value_)) return **p;
  return empty;
}

double PlistValue::dateValue() const {
  if (const auto* d = std::get_if<DateValue>(&value_)) return d->seconds;
  return 0.0;
}

std::size_t PlistValue::count() const {
  if (const auto* a = std::get_if<std::shared_ptr<ArrayItems>>(&value_)) return (*a)->size();
  if (const auto* d = std::get_if<std::shared_ptr<DictionaryItems>>(&value_)) return (*d)->size();
  return 0;
}

const PlistValue& PlistValue::objectAtIndex(std::size_t index) const {
  const ArrayItems& items = arrayItems();
  return index < items.size() ? items[index] : noneValue();
}

const PlistValue::ArrayItems& PlistValue::arrayItems() const {
  static const ArrayItems empty;
  if (const auto* a = std::get_if<std::shared_ptr<ArrayItems>>(&value_)) return **a;
  return empty;
}

// On a value that is not an array, mutableArray first replaces it with an empty array, so adding
// to a string turns it into a one-item array.
void PlistValue::addObject(PlistValue item) { mutableArray().push_back(std::move(item)); }

const PlistValue& PlistValue::objectForKey(const std::string& key) const {
  const DictionaryItems& items = dictionaryItems();
  const auto it = items.find(key);
  return it == items.end() ? noneValue() : it->second;
}

bool PlistValue::hasKey(const std::string& key) const { return dictionaryItems().count(key) != 0; }

void PlistValue::setObject(const std::string& key, PlistValue item) {
  // Setting none removes the key, so a dictionary never holds none, as the constructor also
  // ensures. On a non-dictionary, mutableDictionary first turns the value into an empty
  // dictionary.
  if (item.isNone()) {
    removeObjectForKey(key);
    return;
  }
  mutableDictionary()[key] = std::move(item);
}

void PlistValue::removeObjectForKey(const std::string& key) {
  // The isDictionary check keeps a removal from turning another kind into an empty dictionary.
  if (!isDictionary() || !hasKey(key)) return;
  mutableDictionary().erase(key);
}

const PlistValue::DictionaryItems& PlistValue::dictionaryItems() const {
  static const DictionaryItems empty;
  if (const auto* d = std::get_if<std::shared_ptr<DictionaryItems>>(&value_)) return **d;
  return empty;
}

PlistValue::ArrayItems& PlistValue::mutableArray() {
  auto* a = std::get_if<std::shared_ptr<ArrayItems>>(&value_);
  // A use_count above one means another copy shares this array, so it is copied before the caller
  // changes it.
  if (!a) {
    value_ = std::make_shared<ArrayItems>();
    a = std::get_if<std::shared_ptr<ArrayItems>>(&value_);
  } else if (a->use_count() > 1) {
    *a = std::make_shared<ArrayItems>(**a);
  }
  return **a;
}

PlistValue::DictionaryItems& PlistValue::mutableDictionary() {
  auto* d = std::get_if<std::shared_ptr<DictionaryItems>>(&value_);
  if (!d) {
    value_ = std::make_shared<DictionaryItems>();
    d = std::get_if<std::shared_ptr<DictionaryItems>>(&value_);
  } else if (d->use_count() > 1) {
    *d = std::make_shared<DictionaryItems>(**d);
  }
  return **d;
}

bool PlistValue::operator==(const PlistValue& other) const {
  // Different kinds are never equal, so integer 1 and real 1.0 differ. Data, arrays and
  // dictionaries compare their contents, not the shared pointers.
  if (value_.index() != other.value_.index()) return false;
  switch (type()) {
    case Type::None:
      return true;
    case Type::Boolean:
      return std::get<bool>(value_) == std::get<bool>(other.value_);
    case Type::Integer:
      return std::get<std::int64_t>(value_) == std::get<std::int64_t>(other.value_);
    case Type::Real:
      return std::get<double>(value_) == std::get<double>(other.value_);
    case Type::String:
      return std::get<std::string>(value_) == std::get<std::string>(other.value_);
    case Type::Data:
      return dataValue() == other.dataValue();
    case Type::Date:
      return std::get<DateValue>(value_) == std::get<DateValue>(other.value_);
    case Type::Array:
      return arrayItems() == other.arrayItems();
    case Type::Dictionary:
      return dictionaryItems() == other.dictionaryItems();
  }
  return false;
}

}  // namespace platform
