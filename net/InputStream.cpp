/*
 * Wraps a request body so each read first asks the bandwidth meter how many bytes it may take.
 * When the meter cuts the read, the request's throttle step runs before the wrapped body is read.
 */
#include "net/InputStream.h"

namespace net {

InputStream::InputStream(std::shared_ptr<BodySource> stream, std::function<void()> throttle, BandwidthMeter& meter)
    : stream_(std::move(stream)), throttle_(std::move(throttle)), meter_(meter) {}

std::shared_ptr<InputStream> InputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                    std::function<void()> throttle,
                                                                    BandwidthMeter& meter) {
  return std::make_shared<InputStream>(std::make_shared<FileBody>(path), std::move(throttle), meter);
}

std::shared_ptr<InputStream> InputStream::inputStreamWithData(std::vector<std::uint8_t> data,
                                                              std::function<void()> throttle, BandwidthMeter& meter) {
  return std::make_shared<InputStream>(std::make_shared<MemoryBody>(std::move(data)), std::move(throttle), meter);
}

long InputStream::read(std::uint8_t* buffer, std::size_t size) {
  bool cut = false;
  // n can be smaller than size. The result is the wrapped body's own, for at most n bytes.
  const std::size_t n = meter_.takeUploadShare(size, &cut);
  // The request may pause itself now; it takes its own lock, so not under the meter's.
  if (cut && throttle_) throttle_();
  return stream_->read(buffer, n);
}

}  // namespace net
