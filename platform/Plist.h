#pragma once
// Property-list values: what the game keeps in dictionaries of level lists, downloaded
// levels and user defaults. A PlistValue is one of none (an absent value, where a lookup
// found nothing), boolean, integer, real, string, data, date, array or dictionary, and copies
// like a value: changing a copy never changes the original.
//
// The number coercions follow the conventions the game was written against: asking any
// value for intValue/floatValue/boolValue/stringValue never fails; a value that has no
// sensible number (none, data, date, containers) answers 0, false or "".
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class PlistValue {
 public:
  enum class Type { None, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

  using Bytes = std::vector<std::uint8_t>;
  using ArrayItems = std::vector<PlistValue>;
  using DictionaryItems = std::map<std::string, PlistValue>;

  // A point in time as seconds since 1 January 2001 00:00:00 UTC, the epoch property
  // lists use for their dates.
  struct DateValue {
    double seconds = 0.0;
    bool operator==(const DateValue&) const = default;
  };

  PlistValue() = default;  // none
  static PlistValue boolean(bool value);
  static PlistValue integer(std::int64_t value);
  static PlistValue real(double value);
  static PlistValue string(std::string value);
  static PlistValue data(Bytes value);
  static PlistValue date(double secondsSince2001);
  static PlistValue array(ArrayItems items = {});
  static PlistValue dictionary(DictionaryItems items = {});

  Type type() const;
  bool isNone() const { return type() == Type::None; }
  bool isNumber() const;  // boolean, integer or real
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Coercions. Numbers convert like C casts, except that reals outside the target range
  // saturate and NaN gives 0. Strings are read from their start: leading white space, an
  // optional sign and the digits (and, for reals, the fraction and exponent) that follow;
  // nothing readable gives 0, and an integer too large saturates. A string's boolValue is
  // true when, after white space, an optional sign and leading zeros, it starts with
  // Y, y, T, t or a digit 1-9.
  std::int32_t intValue() const;
  std::int64_t integerValue() const;
  float floatValue() const;
  double doubleValue() const;
  bool boolValue() const;
  // The string itself; a number as decimal text ("1"/"0" for booleans, the shortest form
  // that reads back for reals); "" for everything else.
  std::string stringValue() const;

  // Raw contents; empty when the value is of another type.
  const Bytes& dataValue() const;
  double dateValue() const;  // seconds since 2001; 0 for other types

  // Arrays and dictionaries: number of members (0 for anything else).
  std::size_t count() const;

  // Arrays. objectAtIndex answers a none value past the end or on a non-array.
  const PlistValue& objectAtIndex(std::size_t index) const;
  // Appends; a none value becomes an empty array first.
  void addObject(PlistValue item);
  const ArrayItems& arrayItems() const;  // empty for non-arrays

  // Dictionaries. objectForKey answers a none value when the key is absent or the value
  // is not a dictionary.
  const PlistValue& objectForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  // Stores a copy under key; a none value becomes an empty dictionary first. Storing a
  // none value removes the key, since a dictionary cannot hold nil.
  void setObject(const std::string& key, PlistValue item);
  void removeObjectForKey(const std::string& key);
  const DictionaryItems& dictionaryItems() const;  // empty for non-dictionaries

  // Deep equality; an integer and a real of the same value are not equal (different types).
  bool operator==(const PlistValue& other) const;

 private:
  // Containers sit behind shared pointers so that a copy is cheap; a writer makes its own
  // copy first when the contents are shared (copy on write).
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<Bytes>,
                               DateValue, std::shared_ptr<ArrayItems>, std::shared_ptr<DictionaryItems>>;
  Storage value_;

  ArrayItems& mutableArray();
  DictionaryItems& mutableDictionary();
};

}  // namespace platform
