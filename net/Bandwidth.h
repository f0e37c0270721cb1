#pragma once
// The process-wide bandwidth budget every request runs through: the bytes read and sent in
// the current one-second measuring period, a short history of earlier periods with its
// mean, and, when a maximum is set, the time until which requests stay paused. The clock
// can be replaced, so the arithmetic is checked against a clock the test moves itself.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace net {

class BandwidthMeter {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Now = std::function<TimePoint()>;

  // At most this many periods stay in the history after each recording.
  static constexpr std::size_t kHistoryLength = 6;

  explicit BandwidthMeter(Now now = nullptr);
  // nullptr puts the steady clock back.
  void setClock(Now now);
  // Forgets every period, the maximum and any pause.
  void reset();

  // How much of `wanted` bytes a body sends now, counted as used at once; `cut` when the
  // budget cut it. Bodies take their shares one at a time, so two never take the same part.
  std::size_t takeUploadShare(std::size_t wanted, bool* cut);
  // 0 means no throttling.
  bool isBandwidthThrottled();
  unsigned long maxBandwidthPerSecond();
  void setMaxBandwidthPerSecond(unsigned long bytes);
  void incrementBandwidthUsedInLastSecond(unsigned long bytes);
  // Closes the current period into the history and starts the next.
  void recordBandwidthUsage();
  unsigned long averageBandwidthUsedPerSecond();
  // Records the period when it is over and, over the maximum, sets the resume time.
  void measureBandwidthUsage();
  // How much of a request body one read may take now.
  unsigned long maxUploadReadLength();
  // How much one read of an answer may take now, given the buffer it would fill.
  std::size_t maxDownloadReadLength(std::size_t bufferSize);
  // True while a pause is in force (its resume time lies ahead).
  bool isPaused();

  unsigned long bandwidthUsedThisSecond();
  std::vector<unsigned long> bandwidthHistory();
  std::optional<TimePoint> measurementPeriodEnd();
  std::optional<TimePoint> throttleResumeDate();

 private:
  TimePoint now() const { return now_ ? now_() : Clock::now(); }
  void recordLocked();

  std::mutex lock_;
  std::mutex share_lock_;
  Now now_;
  unsigned long max_per_second_ = 0;
  unsigned long used_this_second_ = 0;
  std::deque<unsigned long> history_;
  std::optional<TimePoint> period_end_;
  std::optional<TimePoint> resume_date_;
  unsigned long average_ = 0;
};

}  // namespace net
