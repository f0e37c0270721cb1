#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"

namespace {

struct TextCase {
  float input;
  const char* expected;
};

TEST(TimeTexts, RaceTimes) {
  auto gd = newStore();
  const TextCase cases[] = {
      {65432.0f, "01:05.432"},
      {5000.0f, "00:05.000"},
      {754321.0f, "12:34.321"},
      {-5000.0f, "- 00:05.000"},
      {6000000.0f, "100:00.000"},
      {0.0f, "00:00.000"},
      // Rounded to whole milliseconds before splitting: no "00:60.000", no "010.000".
      {59999.6f, "01:00.000"},
      {9999.7f, "00:10.000"},
      {119999.6f, "02:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(gd->intToTime(c.input), c.expected) << c.input;
}

TEST(TimeTexts, TimeDifferences) {
  auto gd = newStore();
  const TextCase cases[] = {
      {1234.0f, "+1.234"},      {-65432.0f, "-01:05.432"}, {0.0f, "0.000"},       {-0.0f, "0.000"},
      {60000.0f, "+01:00.000"}, {-5000.0f, "-5.000"},      {12345.0f, "+12.345"}, {59999.6f, "+01:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(gd->intToTimeDiff(c.input), c.expected) << c.input;
}

TEST(TimeTexts, Durations) {
  auto gd = newStore();
  const TextCase cases[] = {
      {0.0f, "00:00:00"},       {59.0f, "00:00:59"}, {3725.0f, "01:02:05"},
      {360000.0f, "100:00:00"}, {59.9f, "00:00:59"}, {36000.0f, "10:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(gd->secsToTime(c.input), c.expected) << c.input;
}

TEST(TimeTexts, OrdinalNumbers) {
  auto gd = newStore();
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},     {11, "11th"},   {12, "12th"}, {13, "13th"},
      {21, "21st"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {0, "0th"},
  };
  for (const auto& [n, expected] : cases) EXPECT_EQ(gd->ordinalNumberFormat(n), expected) << n;
}

TEST(Contacts, AUidIsQueuedOnceAndTheQueueStopsAt99) {
  auto gd = newStore();
  gd->addContact(42);
  gd->addContact(42);
  EXPECT_EQ(gd->econtact_count(), 1);
  EXPECT_EQ(gd->getContact(0).uid, 42);

  gd->clearContacts();
  for (int uid = 1000; uid < 1200; ++uid) gd->addContact(uid);
  EXPECT_EQ(gd->econtact_count(), 99);
  EXPECT_EQ(gd->getContact(98).uid, 1098);
  EXPECT_EQ(gd->getContact(99).uid, 0);   // the last slot stays free
  EXPECT_EQ(gd->getContact(100).uid, 0);  // outside the table: an empty record
  EXPECT_EQ(gd->getContact(-1).uid, 0);

  gd->clearContacts();
  EXPECT_EQ(gd->econtact_count(), 0);
  gd->addContact(1098);  // the same uid may come again in the next step
  EXPECT_EQ(gd->econtact_count(), 1);
}

TEST(Angles, DegreesWrapIntoZeroTo360) {
  auto gd = newStore();
  const std::pair<float, float> cases[] = {
      {720.0f, 0.0f}, {-90.0f, 270.0f}, {360.0f, 360.0f}, {0.0f, 0.0f}, {450.0f, 90.0f}, {-720.0f, 0.0f},
  };
  for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(gd->normalizeAngleDeg(in), out) << in;
}

TEST(Angles, RadiansWrapIntoZeroToTwoPi) {
  auto gd = newStore();
  const float twoPi = 6.2831855f;
  EXPECT_FLOAT_EQ(gd->normalizeAngleRad(1.0f), 1.0f);
  EXPECT_NEAR(gd->normalizeAngleRad(-1.0f), twoPi - 1.0f, 1e-6);
  EXPECT_NEAR(gd->normalizeAngleRad(7.0f), 7.0f - twoPi, 1e-6);
  EXPECT_NEAR(gd->normalizeAngleRad(-3.0f * twoPi + 0.5f), 0.5f, 1e-5);
}

TEST(Fades, FadeInRemembersTheActionAndPicksALoadingPicture) {
  auto gd = newStore();
  gd->setFade_out(true);
  gd->setFade_timer(12);
  // Half way up the range, then a middle draw for the praise word.
  gd->setRandomSource(scriptedDraws({1u << 30, 1u << 30}));
  gd->fadeIn(2);
  EXPECT_TRUE(gd->fade_in());
  EXPECT_FALSE(gd->fade_out());
  EXPECT_EQ(gd->fade_timer(), 0);
  EXPECT_EQ(gd->fade_function(), 2);
  EXPECT_EQ(gd->loading_pic(), 2);
  EXPECT_FLOAT_EQ(gd->random_number(), 0.495f);

  gd->fadeOut();
  EXPECT_FALSE(gd->fade_in());
  EXPECT_TRUE(gd->fade_out());
  EXPECT_EQ(gd->fade_timer(), 0);
  EXPECT_EQ(gd->fade_function(), 0);
}

TEST(Fades, TheHighestDrawStillNamesAnExistingLoadingPicture) {
  auto gd = newStore();
  // The largest draw rounds to exactly 1 in single precision, so the range's top comes out.
  gd->setRandomSource(scriptedDraws({0x7fffffffu}));
  EXPECT_EQ(gd->rand_FloatRange(0.0f, 5.0f), 5.0f);
  gd->fadeIn(1);
  EXPECT_EQ(gd->loading_pic(), 4);
  EXPECT_FLOAT_EQ(gd->random_number(), 0.99f);
}

// GameData's draws: a fresh store draws the same numbers on every run (tests never depend on
// a clock), two stores given the same seed draw the same sequence and one other than the
// fixed start's, and a source set in its place answers every draw until it is taken away
// again, when the draws go on from the seeded generator where they stood.
TEST(Random, GameDrawsStartFixedFollowTheirSeedOrASource) {
  auto draws = [](GameData& gd) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(gd.rand_Int());
    return out;
  };
  auto fresh = newStore(), other = newStore();
  const std::vector<std::int32_t> first = draws(*fresh);
  EXPECT_EQ(draws(*other), first);
  for (std::int32_t d : first) EXPECT_GE(d, 0);

  auto seeded = newStore(), same = newStore();
  seeded->seedRandom(12345);
  same->seedRandom(12345);
  const std::vector<std::int32_t> sequence = draws(*seeded);
  EXPECT_NE(sequence, first);
  EXPECT_EQ(draws(*same), sequence);

  same->setRandomSource(scriptedDraws({0xFFFFFFFFu}));
  EXPECT_EQ(same->rand_Int(), 0x7fffffff);
  same->setRandomSource({});
  EXPECT_EQ(draws(*same), draws(*seeded));
}

TEST(Random, FloatRangeScalesTheDraw) {
  auto gd = newStore();
  gd->setRandomSource(scriptedDraws({0u, 1u << 29, 3u << 29}));
  EXPECT_EQ(gd->rand_FloatRange(2.0f, 4.0f), 2.0f);
  EXPECT_EQ(gd->rand_FloatRange(2.0f, 4.0f), 2.5f);
  EXPECT_EQ(gd->rand_FloatRange(4.0f, 2.0f), 2.5f);  // reversed bounds count down from a
}

TEST(ReleaseData, FreesTheBufferAndLogs) {
  LogCapture log;
  releaseData(nullptr, std::malloc(16), 16);
  EXPECT_TRUE(log.contains("releaseData"));
}

}  // namespace

TEST(SmallOps, CountUpStopsAtTheEndsOfTheIntRange) {
  struct Case {
    std::int32_t total;
    std::int64_t n;
    std::int32_t expected;
  } cases[] = {{0, 1, 1},
               {41, 5, 46},
               {INT32_MAX - 1, 1, INT32_MAX},
               {INT32_MAX, 1, INT32_MAX},
               {INT32_MAX, 1000000000, INT32_MAX},
               {INT32_MIN, -1, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(countUp(c.total, c.n), c.expected) << c.total << " + " << c.n;
}
