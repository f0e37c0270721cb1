#pragma once
// The wrapper around every request body: it forwards reads to the body it holds, but under
// a bandwidth maximum cuts each read to what the budget allows (a quarter of it at most,
// never less than one byte) and counts what it asked for against the budget.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Bandwidth.h"
#include "net/Transport.h"

namespace net {

class InputStream : public BodySource {
 public:
  // `throttle` is the request's throttling step, run after a cut read; it may be empty.
  InputStream(std::shared_ptr<BodySource> stream, std::function<void()> throttle, BandwidthMeter& meter);
  static std::shared_ptr<InputStream> inputStreamWithFileAtPath(const std::string& path, std::function<void()> throttle,
                                                                BandwidthMeter& meter);
  static std::shared_ptr<InputStream> inputStreamWithData(std::vector<std::uint8_t> data,
                                                          std::function<void()> throttle, BandwidthMeter& meter);

  std::optional<std::uint64_t> length() const override { return stream_->length(); }
  long read(std::uint8_t* buffer, std::size_t size) override;
  bool rewind() override { return stream_->rewind(); }
  const std::shared_ptr<BodySource>& stream() const { return stream_; }

 private:
  std::shared_ptr<BodySource> stream_;
  std::function<void()> throttle_;
  BandwidthMeter& meter_;
};

}  // namespace net
