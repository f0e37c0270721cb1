/*
 * Pins down how PlistValue converts between kinds and how its containers behave. A table fixes the
 * int, float, bool and string reading of numbers, booleans, strings, none, dates and data,
 * including clamping and partial string parses. Dictionaries and arrays are checked for none on
 * missing keys or indexes, for not holding none values, and for copies that change without
 * touching the original.
 */
#include "platform/Plist.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using platform::PlistValue;

namespace {

TEST(PlistValue, NumbersCoerceLikeTheGameExpects) {
  struct Case {
    PlistValue value;
    std::int32_t i;
    float f;
    bool b;
    const char* s;
  };
  // Each row gives the expected intValue, floatValue, boolValue and stringValue. Reals truncate
  // toward zero (2.75 gives 2, -2.75 gives -2), and 1e20 clamps to the int32 maximum. Strings read
  // a leading number and ignore the rest, so "3.5e2x" gives int 3 but float 350. As booleans,
  // "yes" is true although its number is 0, while "000" and "" are false.
  const Case cases[] = {
      {PlistValue::integer(42), 42, 42.0f, true, "42"},
      {PlistValue::integer(-7), -7, -7.0f, true, "-7"},
      {PlistValue::real(2.75), 2, 2.75f, true, "2.75"},
      {PlistValue::real(-2.75), -2, -2.75f, true, "-2.75"},
      {PlistValue::real(1e20), 2147483647, 1e20f, true, "1e+20"},
      {PlistValue::real(std::nan("")), 0, std::nanf(""), true, "nan"},
      {PlistValue::boolean(true), 1, 1.0f, true, "1"},
      {PlistValue::boolean(false), 0, 0.0f, false, "0"},
      {PlistValue::string("  -15abc"), -15, -15.0f, true, "  -15abc"},
      {PlistValue::string("3.5e2x"), 3, 350.0f, true, "3.5e2x"},
      {PlistValue::string("99999999999"), 2147483647, 99999999999.0f, true, "99999999999"},
      {PlistValue::string("yes"), 0, 0.0f, true, "yes"},
      {PlistValue::string("000"), 0, 0.0f, false, "000"},
      {PlistValue::string(""), 0, 0.0f, false, ""},
      {PlistValue(), 0, 0.0f, false, ""},
      {PlistValue::date(3600.0), 0, 0.0f, false, ""},
      {PlistValue::data({1, 2}), 0, 0.0f, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(c.value.intValue(), c.i);
    // NaN never compares equal, so that row is checked with isnan instead.
    if (std::isnan(c.f)) {
      EXPECT_TRUE(std::isnan(c.value.floatValue()));
    } else {
      EXPECT_FLOAT_EQ(c.value.floatValue(), c.f);
    }
    EXPECT_EQ(c.value.boolValue(), c.b);
    EXPECT_EQ(c.value.stringValue(), c.s);
  }
  // integerValue keeps all 64 bits, a string below the int64 range clamps to its minimum, and an
  // exponent past the double range reads as infinity.
  EXPECT_EQ(PlistValue::integer(std::int64_t{1} << 40).integerValue(), std::int64_t{1} << 40);
  EXPECT_EQ(PlistValue::string("-99999999999999999999").integerValue(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(PlistValue::string("1e999").doubleValue(), std::numeric_limits<double>::infinity());
}

TEST(PlistValue, DictionariesAnswerNoneForMissingKeysAndCopyOnWrite) {
  PlistValue entry = PlistValue::dictionary();
  entry.setObject("id", PlistValue::integer(1234));
  entry.setObject("name", PlistValue::string("Hill"));
  entry.setObject("gone", PlistValue());  // a dictionary holds no nil
  EXPECT_EQ(entry.count(), 2u);
  EXPECT_EQ(entry.objectForKey("id").intValue(), 1234);
  EXPECT_TRUE(entry.objectForKey("missing").isNone());
  EXPECT_TRUE(PlistValue::integer(3).objectForKey("id").isNone());

  // Changes to the copy must leave entry as it was, which the checks on entry below confirm;
  // assigning entry back makes the two equal again.
  PlistValue copy = entry;
  copy.setObject("name", PlistValue::string("Valley"));
  copy.removeObjectForKey("id");
  EXPECT_EQ(entry.objectForKey("name").stringValue(), "Hill");
  EXPECT_EQ(entry.objectForKey("id").intValue(), 1234);
  EXPECT_EQ(copy.count(), 1u);
  EXPECT_FALSE(copy == entry);
  copy = entry;
  EXPECT_TRUE(copy == entry);
}

TEST(PlistValue, ArraysGrowFromNoneAndStayOutOfRangeSafe) {
  // A default value is none, and the first addObject makes it an array.
  PlistValue list;
  list.addObject(PlistValue::integer(1));
  list.addObject(PlistValue::real(1.0));
  EXPECT_TRUE(list.isArray());
  EXPECT_EQ(list.count(), 2u);
  // Index 5 is past the two elements, so it yields none instead of failing.
  EXPECT_TRUE(list.objectAtIndex(5).isNone());
  // An integer and a real of the same value are different property-list values.
  EXPECT_FALSE(list.objectAtIndex(0) == list.objectAtIndex(1));
  PlistValue copy = list;
  copy.addObject(PlistValue::string("x"));
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(PlistValue::date(10.5).dateValue(), 10.5);
  EXPECT_EQ(PlistValue::data({9, 8}).dataValue(), (PlistValue::Bytes{9, 8}));
}

}  // namespace
