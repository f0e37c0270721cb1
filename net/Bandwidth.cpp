/*
 * Keeps a byte budget per one-second measuring period under lock_: requests add what they move,
 * measureBandwidthUsage closes a period once its end has passed and sets a resume time after an
 * overrun, and the read-length methods turn what is left into read sizes. takeUploadShare holds
 * share_lock_ while it asks for an allowance and counts it, so two uploads cannot spend the same
 * remainder.
 */
#include "net/Bandwidth.h"

namespace net {

BandwidthMeter::BandwidthMeter(Now now) : now_(std::move(now)) {}

std::size_t BandwidthMeter::takeUploadShare(std::size_t wanted, bool* cut) {
  std::lock_guard<std::mutex> lock(share_lock_);
  std::size_t n = wanted;
  *cut = false;
  if (isBandwidthThrottled()) {
    const unsigned long allowance = maxUploadReadLength();
    // With a maximum of 1000 and 900 used, the allowance is 100, so a wanted 500 becomes 100; an
    // allowance of 0 still lets one byte through. cut is set whenever throttling is on, even when
    // wanted fit.
    if (allowance <= n) n = allowance == 0 ? 1 : allowance;
    *cut = true;
  }
  // What was asked for counts, not what the body had left.
  incrementBandwidthUsedInLastSecond(n);
  return n;
}

void BandwidthMeter::setClock(Now now) {
  std::lock_guard<std::mutex> lock(lock_);
  now_ = std::move(now);
}

void BandwidthMeter::reset() {
  std::lock_guard<std::mutex> lock(lock_);
  max_per_second_ = 0;
  used_this_second_ = 0;
  history_.clear();
  period_end_.reset();
  resume_date_.reset();
  average_ = 0;
}

bool BandwidthMeter::isBandwidthThrottled() {
  std::lock_guard<std::mutex> lock(lock_);
  return max_per_second_ != 0;
}

unsigned long BandwidthMeter::maxBandwidthPerSecond() {
  std::lock_guard<std::mutex> lock(lock_);
  return max_per_second_;
}

void BandwidthMeter::setMaxBandwidthPerSecond(unsigned long bytes) {
  std::lock_guard<std::mutex> lock(lock_);
  max_per_second_ = bytes;
}

void BandwidthMeter::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
  std::lock_guard<std::mutex> lock(lock_);
  used_this_second_ += bytes;
}

void BandwidthMeter::recordBandwidthUsage() {
  std::lock_guard<std::mutex> lock(lock_);
  recordLocked();
}

void BandwidthMeter::recordLocked() {
  const TimePoint t_now = now();
  if (used_this_second_ == 0) {
    // A quiet period: the average starts again from the next busy one.
    history_.clear();
  } else {
    // One entry goes for every whole second that passed unrecorded.
    double t = period_end_ ? std::chrono::duration<double>(*period_end_ - t_now).count() : -1.0;
    // t is the seconds left in the period just ended, negative when it ended in the past: 2.5 s
    // late gives t = -2.5, and the three oldest entries go (t then -1.5, -0.5, 0.5). The size test
    // keeps at most kHistoryLength entries after the push.
    while (!history_.empty() && (t < 0 || history_.size() >= kHistoryLength)) {
      history_.pop_front();
      t += 1.0;
    }
  }
  history_.push_back(used_this_second_);
  period_end_ = t_now + std::chrono::seconds(1);
  used_this_second_ = 0;
  unsigned long long sum = 0;
  for (unsigned long entry : history_) sum += entry;
  // The entry just pushed keeps the size at one or more, so the division never sees zero.
  average_ = static_cast<unsigned long>(sum / history_.size());
}

unsigned long BandwidthMeter::averageBandwidthUsedPerSecond() {
  std::lock_guard<std::mutex> lock(lock_);
  return average_;
}

void BandwidthMeter::measureBandwidthUsage() {
  std::lock_guard<std::mutex> lock(lock_);
  // A recording always sets period_end_, so the dereference below has a value.
  if (!period_end_ || *period_end_ <= now()) recordLocked();
  if (max_per_second_ != 0 && used_this_second_ > max_per_second_) {
    // Over by 500 of a 1000 maximum, requests pause half a second past the period's end.
    const double pause = static_cast<double>(used_this_second_ - max_per_second_) / max_per_second_;
    resume_date_ = *period_end_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause));
  }
}

unsigned long BandwidthMeter::maxUploadReadLength() {
  std::lock_guard<std::mutex> lock(lock_);
  // A read may take a quarter of the maximum, less near the limit: max 1000 with 900 used gives
  // 100, with 1000 or more used gives 0.
  unsigned long allowance = max_per_second_ / 4;
  if (max_per_second_ != 0 && used_this_second_ + allowance > max_per_second_) {
    allowance = used_this_second_ >= max_per_second_ ? 0 : max_per_second_ - used_this_second_;
  }
  // With nothing left, or the period over, the resume time becomes the period's end, which
  // isPaused treats as past once that end has come.
  if (allowance == 0 || !period_end_ || *period_end_ <= now()) resume_date_ = period_end_;
  return allowance;
}

std::size_t BandwidthMeter::maxDownloadReadLength(std::size_t bufferSize) {
  std::lock_guard<std::mutex> lock(lock_);
  if (max_per_second_ == 0) return bufferSize;
  const std::int64_t remaining =
      static_cast<std::int64_t>(max_per_second_) - static_cast<std::int64_t>(used_this_second_);
  std::size_t size = bufferSize;
  if (remaining < 0) {
    size = 1;
  } else if (static_cast<std::uint64_t>(remaining / 4) <= size) {
    // Max 1000 with 200 used leaves 800, so a read may take 200 bytes, or the whole buffer if
    // smaller; over the limit it takes one byte, so no read asks for zero.
    size = static_cast<std::size_t>(remaining / 4);
  }
  return size == 0 ? 1 : size;
}

bool BandwidthMeter::isPaused() {
  std::lock_guard<std::mutex> lock(lock_);
  return resume_date_ && *resume_date_ > now();
}

unsigned long BandwidthMeter::bandwidthUsedThisSecond() {
  std::lock_guard<std::mutex> lock(lock_);
  return used_this_second_;
}

std::vector<unsigned long> BandwidthMeter::bandwidthHistory() {
  std::lock_guard<std::mutex> lock(lock_);
  return {history_.begin(), history_.end()};
}

std::optional<BandwidthMeter::TimePoint> BandwidthMeter::measurementPeriodEnd() {
  std::lock_guard<std::mutex> lock(lock_);
  return period_end_;
}

std::optional<BandwidthMeter::TimePoint> BandwidthMeter::throttleResumeDate() {
  std::lock_guard<std::mutex> lock(lock_);
  return resume_date_;
}

}  // namespace net
