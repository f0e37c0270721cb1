#include "net/InputStream.h"

namespace net {

namespace {
// Reads of every body in the process are cut one at a time, so two bodies never both take
// the same part of the budget.
std::mutex& inputStreamReadLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

InputStream::InputStream(std::shared_ptr<BodySource> stream, std::function<void()> throttle, BandwidthMeter& meter)
    : stream_(std::move(stream)), throttle_(std::move(throttle)), meter_(meter) {}

std::shared_ptr<InputStream> InputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                    std::function<void()> throttle) {
  return std::make_shared<InputStream>(std::make_shared<FileBody>(path), std::move(throttle));
}

std::shared_ptr<InputStream> InputStream::inputStreamWithData(std::vector<std::uint8_t> data,
                                                              std::function<void()> throttle) {
  return std::make_shared<InputStream>(std::make_shared<MemoryBody>(std::move(data)), std::move(throttle));
}

long InputStream::read(std::uint8_t* buffer, std::size_t size) {
  std::size_t n = size;
  bool cut = false;
  {
    std::lock_guard<std::mutex> lock(inputStreamReadLock());
    if (meter_.isBandwidthThrottled()) {
      const unsigned long allowance = meter_.maxUploadReadLength();
      if (allowance <= n) n = allowance == 0 ? 1 : allowance;
      cut = true;
    }
    // What was asked for counts, not what the body had left.
    meter_.incrementBandwidthUsedInLastSecond(n);
  }
  // The request may pause itself now; it takes its own lock, so not under the read lock.
  if (cut && throttle_) throttle_();
  return stream_->read(buffer, n);
}

}  // namespace net
