/*
 * Turns a request's transfer counts into progress for its bar, its queue and its blocks.
 * progressSignals is the pure part: from a snapshot of the request and the marks it keeps between
 * calls, it returns the signals of one update. updateProgressIndicators takes that snapshot under
 * the client's progress lock, then delivers the signals on the game thread; it reads the queue,
 * bar and blocks under cancelled_lock_ and calls them after releasing it. Size changes travel the
 * same way through incrementSizeBy, and resetProgressForStart grows the upload size before any
 * bytes are counted against it. performThrottling pauses and resumes the stream against the shared
 * bandwidth meter.
 */
#include "net/Progress.h"

#include "net/Bandwidth.h"
#include "net/HTTPRequest.h"
#include "net/RequestShared.h"

namespace net {

std::vector<ProgressSignal> progressSignals(const ProgressInput& in, ProgressMarks& marks, bool isHeadTwin) {
  std::vector<ProgressSignal> out;
  if (isHeadTwin) return out;
  // Inexact progress waits for completion and then signals once; updated_progress, set below,
  // stops every later call.
  if (!in.accurate && (!in.complete || marks.updated_progress)) return out;

  // Upload.
  if (!in.cancelled && in.total_bytes_sent != 0) {
    // Only the first nonzero count that falls short of the whole body is taken as the buffer. A
    // body sent in one go, where sent equals post_length, records none.
    if (marks.upload_buffer_size == 0 && in.total_bytes_sent != in.post_length) {
      // The first buffer-full the system takes is not progress the player can see move:
      // it leaves the size and the bar alike.
      marks.upload_buffer_size = in.total_bytes_sent;
      out.push_back({ProgressSignal::Kind::UploadSizeIncrement, -static_cast<std::int64_t>(marks.upload_buffer_size)});
    }
    std::int64_t amount = 0;
    if (in.accurate) {
      if (in.total_bytes_sent == in.post_length || marks.last_bytes_sent > 0) {
        amount = static_cast<std::int64_t>(in.total_bytes_sent) - static_cast<std::int64_t>(marks.last_bytes_sent);
      }
    } else {
      amount = 1;
      marks.updated_progress = true;
    }
    if (amount != 0) {
      const std::uint64_t buffer = marks.upload_buffer_size;
      // The bar leaves the buffer out of both sides. With post_length 1000, a 256-byte buffer and
      // 600 sent, it shows 344 of 744; the clamps keep a count below the buffer at zero instead of
      // wrapping.
      const std::uint64_t done = in.total_bytes_sent > buffer ? in.total_bytes_sent - buffer : 0;
      const std::uint64_t total = in.post_length > buffer ? in.post_length - buffer : 0;
      out.push_back({ProgressSignal::Kind::BytesSent, amount, done, total, in.post_length});
    }
  }

  // Download.
  if (!in.headers_examined || in.needs_redirect || (in.content_length == 0 && !in.complete)) return out;
  // A resumed download counts what was already on disk: with 400 bytes kept, 600 more expected and
  // 150 read, the bar shows 550 of 1000.
  const std::uint64_t readSoFar = in.total_bytes_read + in.partial_download_size;
  std::int64_t amount = 0;
  if (in.accurate && in.content_length != 0) {
    amount = static_cast<std::int64_t>(readSoFar) - static_cast<std::int64_t>(marks.last_bytes_read);
    // An unchanged count sends nothing and leaves the mark where it is.
    if (amount == 0) return out;
  } else {
    // Without a length the bar cannot move gradually, so this path gives the one inexact step. It
    // is reached only at completion, because the checks above return earlier otherwise.
    amount = 1;
    marks.updated_progress = true;
  }
  const std::uint64_t total = in.content_length + in.partial_download_size;
  out.push_back({ProgressSignal::Kind::BytesReceived, amount, readSoFar, total, total});
  marks.last_bytes_read = readSoFar;
  return out;
}

double progressFraction(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 1.0;
  return static_cast<double>(done) / static_cast<double>(total);
}

// ---- the request's side ----

namespace {
ProgressDelegate* asProgressDelegate(const std::shared_ptr<HTTPRequestDelegate>& queue) {
  // Null when the request has no queue or its queue does not take progress.
  return dynamic_cast<ProgressDelegate*>(queue.get());
}
}  // namespace

ProgressDelegate* HTTPRequest::uploadProgressDelegate() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return upload_progress_delegate_;
}

ProgressDelegate* HTTPRequest::downloadProgressDelegate() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return download_progress_delegate_;
}

void HTTPRequest::setUploadProgressDelegate(ProgressDelegate* delegate) {
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    upload_progress_delegate_ = delegate;
  }
  // The fractions set later run from 0 to 1.
  if (delegate) performOnMainThread([delegate](HTTPRequest&) { delegate->setMaxValue(1.0); });
}

void HTTPRequest::setDownloadProgressDelegate(ProgressDelegate* delegate) {
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    download_progress_delegate_ = delegate;
  }
  if (delegate) performOnMainThread([delegate](HTTPRequest&) { delegate->setMaxValue(1.0); });
}

void HTTPRequest::updateProgressIndicator(ProgressDelegate* indicator, std::uint64_t progress, std::uint64_t total) {
  if (!indicator) return;
  indicator->setDoubleValue(progressFraction(progress, total));
}

void HTTPRequest::updateProgressIndicators() {
  ProgressInput in;
  in.accurate = showAccurateProgress;
  in.complete = complete_;
  in.cancelled = cancelled_;
  in.headers_examined = response_status_code_ != 0;
  in.needs_redirect = needs_redirect_;
  in.total_bytes_sent = total_bytes_sent_;
  in.post_length = postLength;
  in.total_bytes_read = total_bytes_read_;
  in.partial_download_size = partial_download_size_;
  in.content_length = content_length_;
  std::vector<ProgressSignal> signals;
  {
    std::lock_guard<std::recursive_mutex> lock(client_->progress_lock);
    signals = progressSignals(in, progress_marks_, is_head_twin_);
  }
  if (signals.empty()) return;
  // The signals are moved into the posted task and delivered in the order progressSignals produced
  // them, upload before download.
  performOnMainThread([signals = std::move(signals)](HTTPRequest& r) {
    for (const ProgressSignal& s : signals) {
      // The buffer's negative size goes through incrementUploadSizeBy, which posts its own task to
      // reach the queue, the bar and the size block.
      if (s.kind == ProgressSignal::Kind::UploadSizeIncrement) {
        r.incrementUploadSizeBy(s.amount);
        continue;
      }
      std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
      const bool upload = s.kind == ProgressSignal::Kind::BytesSent;
      ProgressDelegate* q = asProgressDelegate(r.queue_);
      // The shared pointer keeps the queue alive while q, a raw pointer into it, is used after the
      // lock is dropped.
      std::shared_ptr<HTTPRequestDelegate> keepQueue = r.queue_;
      ProgressDelegate* d = upload ? r.upload_progress_delegate_ : r.download_progress_delegate_;
      SizeBlock block = upload ? r.bytes_sent_block_ : r.bytes_received_block_;
      // Receivers are called without cancelled_lock_ held. They act on the copies taken above even
      // if the request's delegates change meanwhile.
      lock.unlock();
      if (upload) {
        if (q) q->requestDidSendBytes(r, s.amount);
        if (d) d->requestDidSendBytes(r, s.amount);
      } else {
        if (q) q->requestDidReceiveBytes(r, s.amount);
        if (d) d->requestDidReceiveBytes(r, s.amount);
      }
      // The bar's value is set after both receivers have heard the amount.
      updateProgressIndicator(d, s.done, s.total);
      if (block) block(static_cast<std::uint64_t>(s.amount), s.block_total);
    }
  });
}

void HTTPRequest::incrementDownloadSizeBy(std::int64_t amount) { incrementSizeBy(amount, false); }

void HTTPRequest::incrementUploadSizeBy(std::int64_t amount) { incrementSizeBy(amount, true); }

void HTTPRequest::incrementSizeBy(std::int64_t amount, bool upload) {
  performOnMainThread([amount, upload](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    std::shared_ptr<HTTPRequestDelegate> keepQueue = r.queue_;
    ProgressDelegate* q = asProgressDelegate(r.queue_);
    ProgressDelegate* d = upload ? r.upload_progress_delegate_ : r.download_progress_delegate_;
    AmountBlock block = upload ? r.upload_size_incremented_block_ : r.download_size_incremented_block_;
    lock.unlock();
    for (ProgressDelegate* receiver : {q, d}) {
      if (!receiver) continue;
      if (upload) {
        receiver->requestIncrementUploadSizeBy(r, amount);
      } else {
        receiver->requestIncrementDownloadSizeBy(r, amount);
      }
    }
    if (block) block(amount);
  });
}

void HTTPRequest::removeUploadProgressSoFar() {
  // The amount is taken now, on the calling thread, not when the task runs. It gives back
  // everything counted so far from the queue's sum and the bar, e.g. -600 after 600 bytes sent.
  const std::int64_t amount = -static_cast<std::int64_t>(total_bytes_sent_);
  const std::uint64_t length = postLength;
  performOnMainThread([amount, length](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    std::shared_ptr<HTTPRequestDelegate> keepQueue = r.queue_;
    ProgressDelegate* q = asProgressDelegate(r.queue_);
    ProgressDelegate* d = r.upload_progress_delegate_;
    SizeBlock block = r.bytes_sent_block_;
    lock.unlock();
    if (q) q->requestDidSendBytes(r, amount);
    if (d) d->requestDidSendBytes(r, amount);
    if (d) {
      // Setting the bar holds the same progress lock as the computation of signals.
      std::lock_guard<std::recursive_mutex> progress(r.client_->progress_lock);
      d->setDoubleValue(0.0);
    }
    if (block) block(static_cast<std::uint64_t>(amount), length);
  });
}

// Sets the bars of a request that is about to send and read to their start.
void HTTPRequest::resetProgressForStart() {
  // A HEAD twin never signals progress, so it adds nothing to the sizes either.
  if (is_head_twin_) return;
  if (shouldResetUploadProgress) {
    // Inexact progress adds one byte to match the single step progressSignals will send.
    incrementUploadSizeBy(showAccurateProgress ? static_cast<std::int64_t>(postLength) : 1);
    ProgressDelegate* d = upload_progress_delegate_;
    if (d) performOnMainThread([d](HTTPRequest&) { updateProgressIndicator(d, 0, 1); });
  }
  // A resumed download keeps its bar where it stood.
  if (shouldResetDownloadProgress && partial_download_size_ == 0) {
    ProgressDelegate* d = download_progress_delegate_;
    if (d) performOnMainThread([d](HTTPRequest&) { updateProgressIndicator(d, 0, 1); });
  }
}

// ---- bandwidth ----

void HTTPRequest::performThrottling() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  // Without an open stream there is nothing to pause.
  if (!stream_) return;
  BandwidthMeter& meter = client_->bandwidth;
  meter.measureBandwidthUsage();
  const bool wasPaused = stream_->paused();
  if (meter.isBandwidthThrottled()) {
    // When throttled with no resume date yet, the stream keeps whatever paused state it had.
    if (!meter.throttleResumeDate()) return;
    // Paused until the budget has room again; the status timer wakes it.
    stream_->setPaused(meter.isPaused());
  } else {
    stream_->setPaused(false);
  }
  // A transfer that waited for the budget was quiet on purpose: its time-out counts from
  // the moment it goes on.
  if (wasPaused && !stream_->paused()) last_activity_ = RunLoop::Clock::now();
}

}  // namespace net
