// The bandwidth budget against a clock the test moves itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "net/Bandwidth.h"
#include "net/InputStream.h"

namespace {

using net::BandwidthMeter;
using namespace std::chrono_literals;

// The meter reads time only through the callable from source(), so advance() moves its notion of
// "now" without sleeping; the lambda captures this, so each FakeClock is declared before its meter
// and outlives it.
struct FakeClock {
  BandwidthMeter::TimePoint now = BandwidthMeter::TimePoint{} + 1000s;
  BandwidthMeter::Now source() {
    return [this] { return now; };
  }
  // duration_cast truncates the fractional seconds to the clock's tick, so a step smaller than one
  // tick is lost.
  void advance(std::chrono::duration<double> d) {
    now += std::chrono::duration_cast<BandwidthMeter::Clock::duration>(d);
  }
};

// Negative when b lies before a.
double secondsBetween(BandwidthMeter::TimePoint a, BandwidthMeter::TimePoint b) {
  return std::chrono::duration<double>(b - a).count();
}

TEST(Bandwidth, UsingMoreThanTheMaximumPausesUntilTheExcessIsPaidAfterThePeriod) {
  struct Case {
    unsigned long max, used;
    double pause_after_period_end;  // negative: no pause
  };
  // The pause is the excess paid back at the maximum rate, counted from the period end: 1500 used
  // of 1000 leaves 500 over, which takes 0.5 s at 1000 B/s, and 3000 used leaves 2000 over, which
  // takes 2.0 s.
  const Case cases[] = {
      {1000, 1500, 0.5},
      {1000, 3000, 2.0},
      {1000, 1000, -1},  // exactly the budget is not over it
      {0, 50000, -1},    // no maximum never throttles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max << " B/s with " << c.used << " B used");
    FakeClock clock;
    BandwidthMeter meter(clock.source());
    meter.setMaxBandwidthPerSecond(c.max);
    // The first measurement opens a one-second period from the current time.
    meter.measureBandwidthUsage();  // the first period starts
    const auto end = *meter.measurementPeriodEnd();
    EXPECT_DOUBLE_EQ(secondsBetween(clock.now, end), 1.0);
    // The usage lands 0.3 s into the period, before it ends.
    clock.advance(0.3s);
    meter.incrementBandwidthUsedInLastSecond(c.used);
    meter.measureBandwidthUsage();
    if (c.pause_after_period_end < 0) {
      EXPECT_FALSE(meter.throttleResumeDate());
      EXPECT_FALSE(meter.isPaused());
    } else {
      ASSERT_TRUE(meter.throttleResumeDate());
      EXPECT_NEAR(secondsBetween(end, *meter.throttleResumeDate()), c.pause_after_period_end, 1e-6);
      EXPECT_TRUE(meter.isPaused());
      // The period end is 0.7 s away, the pause runs past it, and 1 ms more steps just beyond the
      // resume date.
      clock.advance(std::chrono::duration<double>(0.7 + c.pause_after_period_end + 0.001));
      EXPECT_FALSE(meter.isPaused());
    }
    // Being throttled depends only on a maximum being set, not on a pause being in force.
    EXPECT_EQ(meter.isBandwidthThrottled(), c.max != 0);
  }
}

TEST(Bandwidth, ABodyReadTakesAQuarterOfTheBudgetAtMostAndAtLeastOneByte) {
  struct Case {
    unsigned long max, used;
    std::size_t asked, given;
  };
  // A read gets the smaller of what was asked, what is left and a quarter of the maximum, but
  // never less than one byte: 900 of 1000 used leaves 100, under the quarter of 250; with nothing
  // used the 250 cap applies; with 1000 or more used the one-byte floor applies; with no maximum
  // the whole 4096 asked is given.
  const Case cases[] = {
      {1000, 900, 4096, 100}, {1000, 1000, 4096, 1}, {1000, 1200, 4096, 1},
      {1000, 0, 4096, 250},   {1000, 0, 100, 100},   {0, 5000, 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max << " B/s, " << c.used << " used, " << c.asked << " asked");
    FakeClock clock;
    BandwidthMeter meter(clock.source());
    meter.setMaxBandwidthPerSecond(c.max);
    meter.measureBandwidthUsage();
    meter.incrementBandwidthUsedInLastSecond(c.used);
    std::vector<std::uint8_t> body(8192, 'x');
    int throttled = 0;
    // The lambda counts how often the stream asks the request to throttle itself.
    net::InputStream stream(
        std::make_shared<net::MemoryBody>(body), [&] { ++throttled; }, meter);
    std::vector<std::uint8_t> buffer(c.asked);
    EXPECT_EQ(stream.read(buffer.data(), buffer.size()), static_cast<long>(c.given));
    // What was asked for is counted, and the request is asked to throttle itself.
    EXPECT_EQ(meter.bandwidthUsedThisSecond(), c.used + c.given);
    EXPECT_EQ(throttled, c.max != 0 ? 1 : 0);
  }
}

TEST(Bandwidth, ASpentBudgetSetsTheResumeDateToThePeriodEnd) {
  FakeClock clock;
  BandwidthMeter meter(clock.source());
  meter.setMaxBandwidthPerSecond(1000);
  meter.measureBandwidthUsage();
  meter.incrementBandwidthUsedInLastSecond(1000);
  // With the budget exactly spent, an upload may read nothing until the period ends.
  EXPECT_EQ(meter.maxUploadReadLength(), 0u);
  EXPECT_EQ(meter.throttleResumeDate(), meter.measurementPeriodEnd());
}

TEST(Bandwidth, AnswerReadsAreCutToAQuarterOfWhatIsLeft) {
  struct Case {
    unsigned long max, used;
    std::size_t buffer, read;
  };
  // Here the read is a quarter of what is left, floored at one byte: 8192 minus 8000 leaves 192, a
  // quarter is 48; 8190 used leaves 2, a quarter rounds to 0 and becomes 1; a huge maximum or none
  // at all lets the whole buffer through.
  const Case cases[] = {
      {8192, 0, 16384, 2048}, {8192, 8000, 16384, 48},    {8192, 8190, 16384, 1},
      {8192, 9000, 16384, 1}, {1 << 30, 0, 16384, 16384}, {0, 0, 16384, 16384},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    BandwidthMeter meter(clock.source());
    meter.setMaxBandwidthPerSecond(c.max);
    meter.incrementBandwidthUsedInLastSecond(c.used);
    EXPECT_EQ(meter.maxDownloadReadLength(c.buffer), c.read) << c.max << " " << c.used;
  }
}

// With the quiet start there are nine entries, 0 then 101 to 808, and only the last six are kept.
TEST(Bandwidth, TheHistoryKeepsTheLatestSixBusyPeriodsAndTheirIntegerMean) {
  FakeClock clock;
  BandwidthMeter meter(clock.source());
  meter.measureBandwidthUsage();
  for (unsigned long period = 1; period <= 8; ++period) {
    meter.incrementBandwidthUsedInLastSecond(period * 101);
    clock.advance(1s);
    meter.measureBandwidthUsage();
  }
  const std::vector<unsigned long> expected = {303, 404, 505, 606, 707, 808};
  EXPECT_EQ(meter.bandwidthHistory(), expected);
  // Integer division drops the half: 3333 / 6 is 555.
  EXPECT_EQ(meter.averageBandwidthUsedPerSecond(), (303u + 404 + 505 + 606 + 707 + 808) / 6);  // 555
}

TEST(Bandwidth, AnIdlePeriodEmptiesTheHistory) {
  FakeClock clock;
  BandwidthMeter meter(clock.source());
  meter.measureBandwidthUsage();
  for (unsigned long used : {500ul, 700ul}) {
    meter.incrementBandwidthUsedInLastSecond(used);
    clock.advance(1s);
    meter.measureBandwidthUsage();
  }
  // The quiet start counts as a period of its own.
  EXPECT_EQ(meter.bandwidthHistory(), (std::vector<unsigned long>{0, 500, 700}));
  // (0 + 500 + 700) / 3 is 400.
  EXPECT_EQ(meter.averageBandwidthUsedPerSecond(), 400u);
  clock.advance(1s);
  meter.measureBandwidthUsage();  // nothing used in that period
  // A period with nothing used replaces the whole history with a single 0 rather than appending to
  // it.
  EXPECT_EQ(meter.bandwidthHistory(), std::vector<unsigned long>{0});
  EXPECT_EQ(meter.averageBandwidthUsedPerSecond(), 0u);
  meter.incrementBandwidthUsedInLastSecond(900);
  clock.advance(1s);
  meter.measureBandwidthUsage();
  EXPECT_EQ(meter.bandwidthHistory(), (std::vector<unsigned long>{0, 900}));
}

TEST(Bandwidth, SecondsThatPassedUnrecordedDropOneEntryEach) {
  FakeClock clock;
  BandwidthMeter meter(clock.source());
  meter.measureBandwidthUsage();
  for (unsigned long used : {100ul, 200ul, 300ul, 400ul}) {
    meter.incrementBandwidthUsedInLastSecond(used);
    clock.advance(1s);
    meter.measureBandwidthUsage();
  }
  meter.incrementBandwidthUsedInLastSecond(500);
  clock.advance(3.5s);  // the period ended 2.5 s ago
  meter.measureBandwidthUsage();
  // Before this measurement the history held 0, 100, 200, 300 and 400; the 500 is appended and
  // three of those six entries are dropped for the time that passed unrecorded.
  EXPECT_EQ(meter.bandwidthHistory(), (std::vector<unsigned long>{300, 400, 500}));
}

}  // namespace
