#pragma once
// Upload and download progress: what a request tells its progress receivers (a progress
// bar, its queue, its blocks), always on the game thread, and the arithmetic that decides
// it, kept apart from the request so a table can check it without a server.
#include <cstdint>
#include <vector>

namespace net {

class HTTPRequest;

// A receiver of progress: a bar with a maximum and a value, a queue summing requests, or
// both. Every operation is optional; the defaults do nothing.
class ProgressDelegate {
 public:
  virtual ~ProgressDelegate() = default;
  virtual void requestDidReceiveBytes(HTTPRequest&, std::int64_t /*amount*/) {}
  virtual void requestDidSendBytes(HTTPRequest&, std::int64_t /*amount*/) {}
  virtual void requestIncrementDownloadSizeBy(HTTPRequest&, std::int64_t /*amount*/) {}
  virtual void requestIncrementUploadSizeBy(HTTPRequest&, std::int64_t /*amount*/) {}
  virtual void setMaxValue(double) {}
  virtual void setDoubleValue(double) {}
};

// What a request knows of its transfer when it signals progress.
struct ProgressInput {
  bool accurate = true;  // showAccurateProgress
  bool complete = false;
  bool cancelled = false;
  bool headers_examined = false;
  bool needs_redirect = false;
  std::uint64_t total_bytes_sent = 0;
  std::uint64_t post_length = 0;
  std::uint64_t total_bytes_read = 0;
  std::uint64_t partial_download_size = 0;
  std::uint64_t content_length = 0;
};

// What the request remembers between signals.
struct ProgressMarks {
  std::uint64_t last_bytes_sent = 0;
  std::uint64_t last_bytes_read = 0;
  std::uint64_t upload_buffer_size = 0;
  bool updated_progress = false;  // the one inexact step was signalled
};

struct ProgressSignal {
  enum class Kind { UploadSizeIncrement, BytesSent, BytesReceived };
  Kind kind;
  std::int64_t amount = 0;
  // The bar's position as done of total, and the total the block hears.
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t block_total = 0;
  bool operator==(const ProgressSignal&) const = default;
};

// The signals of one update, upload first, and the marks moved on. A HEAD twin signals
// nothing (its main request does); inexact progress signals once, at completion.
std::vector<ProgressSignal> progressSignals(const ProgressInput& in, ProgressMarks& marks, bool isHeadTwin);

// A progress bar's value for done of total: 1 for an empty total, so a finished empty
// transfer shows full instead of dividing by zero.
double progressFraction(std::uint64_t done, std::uint64_t total);

}  // namespace net
