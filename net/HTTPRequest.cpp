#include "net/HTTPRequest.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <utility>

#include "net/Bandwidth.h"
#include "net/InputStream.h"
#include "net/RequestShared.h"

namespace net {

using namespace request_internal;

namespace {

std::string exceptionName(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return text;
}

// Latin-1 bytes as UTF-8 text.
std::string latin1ToUtf8(const Bytes& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::uint8_t b : bytes) {
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

}  // namespace

// Hands the transport's events to the request, under its lock; what follows a finished
// answer (a redirect) runs once the lock is let go.
class HTTPRequest::StreamClient : public HttpStreamClient {
 public:
  explicit StreamClient(HTTPRequest& request) : request_(request) {}

  void streamReceivedHead(const ResponseHead& head) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_) return;
    request_.last_activity_ = RunLoop::Clock::now();
    request_.readResponseHeaders(head);
    request_.performThrottling();
  }

  void streamReceivedBytes(const std::uint8_t* bytes, std::size_t size) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_) return;
    request_.handleBytes(bytes, size);
    request_.performThrottling();
  }

  void streamEnded() override {
    {
      std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
      if (request_.complete_) return;
      request_.handleStreamComplete();
    }
    request_.afterStreamEvent();
  }

  void streamFailed(ErrorPtr error) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_ && !request_.error_) return;
    request_.handleStreamError(std::move(error));
  }

 private:
  HTTPRequest& request_;
};

namespace {

bool isDeadConnectionError(const ErrorPtr& e) {
  if (!e) return false;
  if (e->domain == kPOSIXErrorDomain) return e->code == EPIPE || e->code == ENOTCONN || e->code == ECONNRESET;
  return e->domain == kCFNetworkErrorDomain && e->code == kCFNetworkConnectionLost;
}

}  // namespace

// ---- making ----

HTTPRequest::HTTPRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
    : client_(std::move(client)) {
  request_method_ = "GET";
  shouldAttemptPersistentConnection = true;
  persistentConnectionTimeoutSeconds = 60.0;
  timeOutSeconds = client_->default_time_out.load();
  setURL(url);
  downloadCache = client_->defaultCache();
}

RequestPtr HTTPRequest::requestWithURL(Client& client, const std::optional<Url>& url) {
  return RequestPtr(new HTTPRequest(client.core(), url));
}

RequestPtr HTTPRequest::requestOfSameClient(const std::string& url) const {
  return RequestPtr(new HTTPRequest(client_, Url::parse(url)));
}

RequestPtr HTTPRequest::makeEmptyCopy() const { return RequestPtr(new HTTPRequest(client_, url_)); }

HTTPRequest::~HTTPRequest() {
  if (stream_) stream_->close();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  if (!complete_ || error_) removeTemporaryDownloadFiles();
  closeDownloadFiles();
  removeTemporaryUploadFile();
  if (connection_info_) {
    // A request that goes while it still holds its connection takes the connection along.
    std::lock_guard<std::recursive_mutex> lock(client_->pool.lock);
    if (connection_info_->request == request_id_) releaseConnectionRecord(false);
  }
  releaseBlocksOnMainThread();
}

std::optional<int> HTTPRequest::connectionID() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (!connection_info_) return std::nullopt;
  return connection_info_->id;
}

void HTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
  request_headers_.set(name, value);
}

void HTTPRequest::failDuringSetUp(ErrorPtr error) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (!setup_error_) setup_error_ = std::move(error);
}

bool HTTPRequest::isCancelled() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return cancelled_;
}

ErrorPtr HTTPRequest::error() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return error_;
}

bool HTTPRequest::isResponseCompressed() const {
  const std::optional<std::string> encoding = response_headers_.get("Content-Encoding");
  return encoding && encoding->find("gzip") != std::string::npos;
}

Bytes HTTPRequest::responseData() const {
  if (inflated_response_data_) return *inflated_response_data_;
  if (isResponseCompressed() && shouldWaitToInflateCompressedResponses) {
    return DataDecompressor::uncompressData(raw_response_data_, nullptr, maxResponseBytesInMemory).value_or(Bytes{});
  }
  return raw_response_data_;
}

std::optional<std::string> HTTPRequest::responseString() const {
  const Bytes data = responseData();
  if (data.empty()) return std::nullopt;
  if (response_encoding_ == kUTF8StringEncoding || response_encoding_ == kASCIIStringEncoding) {
    return std::string(data.begin(), data.end());
  }
  return latin1ToUtf8(data);
}

// ---- running ----

void HTTPRequest::startAsynchronous() {
  queued_ = true;
  client_->queue.add(shared_from_this());
}

void HTTPRequest::start() {
  in_progress_ = true;
  RequestPtr self = shared_from_this();
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    inbox_ = client_->networkLoop().inbox();
    // A running request keeps itself alive: the game may let go of it at any time.
    self_keep_ = self;
  }
  client_->registerLiveRequest(self);
  client_->networkLoop().post([self] {
    self->loop_ = &self->client_->networkLoop();
    self->main();
  });
}

void HTTPRequest::startSynchronous() {
  is_synchronous_ = true;
  in_progress_ = true;
  if (!isCancelled() && !complete_) {
    RunLoop loop;
    {
      std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
      loop_ = &loop;
      inbox_ = loop.inbox();
    }
    main();
    // An attempt answered with a request for credentials, or with a call to retry on a new
    // connection, is followed by another.
    loop.runUntil([this] { return complete_.load() && !retry_pending_ && (error_ || !authentication_needed_); });
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    cancelLoad();
    retired_streams_.clear();
    loop_ = nullptr;
  }
  in_progress_ = false;
}

void HTTPRequest::main() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  try {
    prepareAndStart();
  } catch (const std::exception& e) {
    ErrorPtr inner = requestError(kUnhandledExceptionError, e.what());
    auto outer = std::make_shared<NetError>(*requestError(kUnhandledExceptionError, exceptionName(e), inner));
    outer->failure_reason = e.what();
    failWithError(outer);
  }
}

void HTTPRequest::prepareAndStart() {
  if (error_) {
    complete_ = true;
    markAsFinished();
    return;
  }
  complete_ = false;
  did_use_cached_response_ = false;
  retired_streams_.clear();
  if (setup_error_) return failWithError(setup_error_);
  prepareURLAndSignature();
  if (setup_error_) return failWithError(setup_error_);
  if (!url_) return failWithError(sharedError(kUnableToCreateRequestErrorType));
  // A HEAD twin sends no body of its own.
  if (!is_head_twin_) buildPostBody();
  if (setup_error_) return failWithError(setup_error_);
  if (!have_built_request_headers_) buildRequestHeaders();
  if (answerFromCacheBeforeLoading()) return;
  if (!configureProxies()) return;
  startRequest();
}

void HTTPRequest::buildRequestHeaders() {
  have_built_request_headers_ = true;
  applyCookieHeader();
  if (!request_headers_.has("User-Agent")) {
    const std::optional<std::string> agent = userAgent.empty() ? client_->defaultUserAgent() : userAgent;
    if (agent) addRequestHeader("User-Agent", *agent);
  }
  // The client inflates gzip itself, so it asks for it whatever the caller set.
  if (allowCompressedResponse) addRequestHeader("Accept-Encoding", "gzip");
  if (shouldCompressRequestBody) addRequestHeader("Content-Encoding", "gzip");
  updatePartialDownloadSize();
  if (partial_download_size_ > 0) addRequestHeader("Range", "bytes=" + std::to_string(partial_download_size_) + "-");
  applyAuthorizationHeader();
}

void HTTPRequest::applyCookieHeader() {
  if (useCookiePersistence && url_) {
    for (HTTPCookie& cookie : client_->jar.cookiesForURL(*url_)) requestCookies.push_back(std::move(cookie));
  }
  if (requestCookies.empty()) return;
  std::string header;
  for (const HTTPCookie& cookie : requestCookies) {
    if (!header.empty()) header += "; ";
    header += cookie.name + "=" + cookie.value;
  }
  addRequestHeader("Cookie", header);
}

void HTTPRequest::startRequest() {
  if (cancelled_) return;
  deliverStarted();
  complete_ = false;
  if (redirect_count_ == 0) original_url_ = url_;
  response_status_code_ = 0;
  response_status_message_.clear();
  response_headers_ = HeaderList();
  response_cookies_.clear();
  raw_response_data_.clear();
  inflated_response_data_.reset();
  progress_marks_.last_bytes_read = 0;
  // A body sent again takes back the progress of the attempt before.
  if (progress_marks_.last_bytes_sent > 0) removeUploadProgressSoFar();
  progress_marks_.last_bytes_sent = 0;
  progress_marks_.upload_buffer_size = 0;
  total_bytes_read_ = 0;
  total_bytes_sent_ = 0;
  content_length_ = 0;
  connection_can_be_reused_ = false;
  decompressor_.reset();

  message_built_ = true;
  HttpMessage message;
  message.method = request_method_;
  message.url = *url_;
  message.http10 = use_http_version_one_;
  for (const auto& [name, value] : request_headers_.fields()) message.headers.set(name, value);

  StreamOptions options;
  options.retry_dead_connection = false;  // the request retries itself, counting it
  if (!post_body_file_path_.empty()) {
    auto body = std::make_shared<FileBody>(compressed_post_body_file_path_.empty() ? post_body_file_path_
                                                                                   : compressed_post_body_file_path_);
    if (!body->isOpen()) {
      return failWithError(
          requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + post_body_file_path_));
    }
    options.body = body;
  } else if (!post_body_.empty() || request_method_ == "POST" || request_method_ == "PUT") {
    options.body = std::make_shared<MemoryBody>(compressed_post_body_.empty() ? post_body_ : compressed_post_body_);
  }
  if (options.body) {
    // Every body is read through the bandwidth budget.
    std::weak_ptr<HTTPRequest> weak = weak_from_this();
    options.body = std::make_shared<InputStream>(
        options.body,
        [weak] {
          if (RequestPtr self = weak.lock()) self->performThrottling();
        },
        client_->bandwidth);
  }

  client_->expirePersistentConnections();
  if (url_->host.empty()) shouldAttemptPersistentConnection = false;
  if (shouldAttemptPersistentConnection) {
    takeConnectionRecord();
    options.stream_id = std::to_string(connection_info_->id);
  }
  options.attempt_persistent = shouldAttemptPersistentConnection;
  options.persistent_seconds = persistentConnectionTimeoutSeconds;
  applyTransportSettings(options);
  options.shared = &client_->streams;

  last_activity_ = RunLoop::Clock::now();
  stream_client_ = std::make_unique<StreamClient>(*this);
  stream_ = std::make_unique<HttpStream>(*loop_, std::move(message), std::move(options), stream_client_.get());
  BandwidthMeter* meter = &client_->bandwidth;
  stream_->setReadLimit([meter](std::size_t size) { return meter->maxDownloadReadLength(size); });
  // A pause in force holds a new exchange too, until the budget has room.
  if (meter->isBandwidthThrottled() && meter->isPaused()) stream_->setPaused(true);
  if (status_timer_) loop_->cancelTimer(status_timer_);
  if (overall_start_ == RunLoop::Clock::time_point{}) overall_start_ = RunLoop::Clock::now();
  armStatusTimer();
  stream_->open();
  resetProgressForStart();
}

void HTTPRequest::armStatusTimer() {
  std::weak_ptr<HTTPRequest> weak = weak_from_this();
  status_timer_ = loop_->after(0.25, [weak] {
    if (RequestPtr self = weak.lock()) self->checkRequestStatus();
  });
}

bool timeOutDue(const TimeOutState& s) {
  if (s.paused || s.time_out_seconds <= 0 || s.idle_seconds <= s.time_out_seconds) return false;
  // A body whose first buffer-full is not yet confirmed as sent gets half as long again.
  return s.post_length == 0 || (s.upload_buffer_size != 0 && s.total_bytes_sent > s.upload_buffer_size) ||
         s.idle_seconds > 1.5 * s.time_out_seconds;
}

bool HTTPRequest::shouldTimeOut() const {
  // The whole exchange's deadline holds however steadily the bytes trickle.
  if (overallTimeOutSeconds > 0 && overall_start_ != RunLoop::Clock::time_point{} &&
      std::chrono::duration<double>(RunLoop::Clock::now() - overall_start_).count() > overallTimeOutSeconds) {
    return true;
  }
  if (!stream_) return false;
  TimeOutState state;
  state.idle_seconds = std::chrono::duration<double>(RunLoop::Clock::now() - last_activity_).count();
  state.time_out_seconds = timeOutSeconds;
  state.paused = stream_->paused();
  state.post_length = postLength;
  state.upload_buffer_size = progress_marks_.upload_buffer_size;
  state.total_bytes_sent = total_bytes_sent_;
  return timeOutDue(state);
}

void HTTPRequest::checkRequestStatus() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  status_timer_ = 0;
  if (cancelled_ || complete_ || !loop_) return;
  performThrottling();
  if (shouldTimeOut()) {
    if (numberOfTimesToRetryOnTimeout > retry_count_) {
      ++retry_count_;
      updatePartialDownloadSize();
      if (partial_download_size_ > 0) {
        addRequestHeader("Range", "bytes=" + std::to_string(partial_download_size_) + "-");
      }
      // The connection that went quiet carries nothing more.
      will_retry_ = true;
      retireStream();
      releaseConnectionRecord(false);
      will_retry_ = false;
      startRequest();
      return;
    }
    failWithError(sharedError(kRequestTimedOutErrorType));
    complete_ = true;
    return;
  }
  if (stream_ && postLength != 0) {
    // The bytes themselves were counted against the budget as the body was read.
    const std::uint64_t sent = stream_->bodyBytesSent();
    progress_marks_.last_bytes_sent = total_bytes_sent_;
    if (sent > total_bytes_sent_) last_activity_ = RunLoop::Clock::now();
    total_bytes_sent_ = sent;
  }
  if (stream_) updateProgressIndicators();
  armStatusTimer();
}

void HTTPRequest::afterStreamEvent() {
  // A redirect starts a new attempt; it runs on the next turn of the loop, not while the
  // finished stream's code is still on the stack.
  bool redirect = false;
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    redirect = needs_redirect_ && !error_ && !cancelled_;
    if (!redirect && authentication_needed_ && complete_ && !error_ && !cancelled_) {
      RequestPtr self = shared_from_this();
      inbox_->post([self] { self->attemptToApplyCredentialsAndResume(); });
      return;
    }
  }
  if (!redirect || willAskDelegateToConfirmRedirect()) return;
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  RequestPtr self = shared_from_this();
  inbox_->post([self] { self->performRedirect(); });
}

void HTTPRequest::handleBytes(const std::uint8_t* bytes, std::size_t size) {
  total_bytes_read_ += size;
  client_->bandwidth.incrementBandwidthUsedInLastSecond(size);
  last_activity_ = RunLoop::Clock::now();
  // The body of a redirect, or of a request for credentials, is nobody's answer.
  if (needs_redirect_ || authentication_needed_) return;
  const bool inflateNow = isResponseCompressed() && !shouldWaitToInflateCompressedResponses;
  Bytes inflated;
  if (inflateNow) {
    if (!decompressor_) {
      decompressor_ = std::make_unique<DataDecompressor>();
      // The bounds count inflated bytes: a small body may stand for gigabytes.
      const bool toDelegate = didReceiveDataSelector || data_received_block_;
      if (!downloadDestinationPath.empty() && maxResponseBytesInFile > 0) {
        decompressor_->setOutputLimit(maxResponseBytesInFile);
      } else if (downloadDestinationPath.empty() && !toDelegate) {
        decompressor_->setOutputLimit(maxResponseBytesInMemory);
      }
    }
    ErrorPtr e;
    std::optional<Bytes> out = decompressor_->uncompressBytes(bytes, size, &e);
    if (e) return failWithError(e);
    if (out) inflated = std::move(*out);
  }
  if (didReceiveDataSelector || data_received_block_) {
    deliverData(inflateNow ? std::move(inflated) : Bytes(bytes, bytes + size));
    return;
  }
  if (!downloadDestinationPath.empty()) {
    if (maxResponseBytesInFile > 0 && total_bytes_read_ > maxResponseBytesInFile) {
      return failWithError(connectionFailureError(makeError(
          kCFNetworkErrorDomain, kCFNetworkBadServerResponse,
          "The answer grew past the " + std::to_string(maxResponseBytesInFile) + " bytes this download may write")));
    }
    if (download_fd_ < 0 && !openDownloadFiles()) return;
    if (!writeDownload(download_fd_, download_temp_path_, bytes, size)) return;
    // The inflated copy is what the caller gets: one that could not be written fails the
    // download (writeDownload says so) instead of handing over a file cut short.
    if (inflateNow && !writeDownload(inflated_fd_, inflated_temp_path_, inflated.data(), inflated.size())) return;
    return;
  }
  const std::uint8_t* keep = inflateNow ? inflated.data() : bytes;
  const std::size_t keepSize = inflateNow ? inflated.size() : size;
  if (raw_response_data_.size() + keepSize > maxResponseBytesInMemory) {
    return failWithError(connectionFailureError(makeError(
        kCFNetworkErrorDomain, kCFNetworkBadServerResponse,
        "The answer grew past the " + std::to_string(maxResponseBytesInMemory) + " bytes a request keeps in memory")));
  }
  raw_response_data_.insert(raw_response_data_.end(), keep, keep + keepSize);
}

void HTTPRequest::handleStreamComplete() {
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  status_timer_ = 0;
  progress_marks_.last_bytes_sent = total_bytes_sent_;
  total_bytes_sent_ = stream_ ? stream_->bodyBytesSent() : 0;
  complete_ = true;
  if (content_length_ == 0) content_length_ = total_bytes_read_;
  updateProgressIndicators();
  decompressor_.reset();
  if (authentication_needed_) {
    // The same request goes again with credentials, or fails; afterStreamEvent decides.
    releaseConnectionRecord(true);
    retireStream();
    return;
  }
  ErrorPtr fileError;
  if (!downloadDestinationPath.empty() && !needs_redirect_) {
    if (download_fd_ < 0 && download_temp_path_.empty() && !openDownloadFiles()) return;
    fileError = finishDownloadFile();
  }
  if (!fileError) storeAnswerInCache();
  releaseConnectionRecord(true);
  retireStream();
  if (needs_redirect_) return;
  // A body of ours on disk is let go once the exchange that needed it is over.
  removeTemporaryUploadFile();
  if (fileError) return failWithError(fileError);
  if (ErrorPtr e = inflateWholeResponse()) return failWithError(e);
  requestFinishedOnRequestThread();
  if (!retry_pending_) markAsFinished();
}

void HTTPRequest::handleStreamError(ErrorPtr error) {
  if (error_) {
    cancelLoad();
    return;
  }
  // Only a connection that died before any answer came is worth another try: once part of
  // an answer has been handed on, sending the request again would hand it on twice.
  if (isDeadConnectionError(error) && response_status_code_ == 0 && retryUsingNewConnection()) return;
  failWithError(connectionFailureError(std::move(error)));
}

bool HTTPRequest::retryUsingNewConnection() {
  // Only a request that is running has a loop to start again on.
  if (retry_count_ != 0 || !inbox_) return false;
  will_retry_ = true;
  retireStream();
  closeDownloadFiles();
  releaseConnectionRecord(false);
  will_retry_ = false;
  ++retry_count_;
  retry_pending_ = true;
  // Started on the next turn of the loop: the dead stream is still on the stack.
  RequestPtr self = shared_from_this();
  inbox_->post([self] {
    std::lock_guard<std::recursive_mutex> lock(self->cancelled_lock_);
    self->retry_pending_ = false;
    if (self->cancelled_ || self->error_) return;
    self->startRequest();
  });
  return true;
}

void HTTPRequest::retireStream() {
  if (stream_) {
    stream_->close();
    retired_streams_.push_back(std::move(stream_));
  }
}

ErrorPtr HTTPRequest::inflateWholeResponse() {
  if (!isResponseCompressed() || !shouldWaitToInflateCompressedResponses || !downloadDestinationPath.empty()) {
    return nullptr;
  }
  DataDecompressor codec;
  codec.setOutputLimit(maxResponseBytesInMemory);
  ErrorPtr e;
  std::optional<Bytes> inflated = codec.uncompressBytes(raw_response_data_.data(), raw_response_data_.size(), &e);
  // Past the bound the request fails; a body that is no gzip at all reads as empty, as ever.
  if (e && codec.totalOut() > maxResponseBytesInMemory) return e;
  inflated_response_data_ = inflated && !e ? std::move(*inflated) : Bytes{};
  return nullptr;
}

void HTTPRequest::cancelLoad() {
  stopPACFetch();
  retireStream();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  status_timer_ = 0;
  decompressor_.reset();
  if (!complete_ || error_) removeTemporaryDownloadFiles();
  // A body on disk is still needed while the request waits to go again with credentials.
  if (!will_retry_ && !authentication_needed_) removeTemporaryUploadFile();
}

void HTTPRequest::failWithError(ErrorPtr error) {
  complete_ = true;
  if (downloadCache && (cachePolicy & kFallbackToCacheIfLoadFailsCachePolicy) && !cancelled_ && !error_ &&
      downloadCache->canUseCachedDataForRequest(*this) && useDataFromCache()) {
    return;
  }
  needs_redirect_ = false;
  if (error && error->code != kAuthenticationErrorType && error->code != kTooMuchRedirectionErrorType) {
    releaseConnectionRecord(false);
  }
  retireStream();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  status_timer_ = 0;
  decompressor_.reset();
  removeTemporaryDownloadFiles();
  removeTemporaryUploadFile();
  // A request tells of one failure at most.
  if (cancelled_ || error_) return;
  error_ = std::move(error);
  if (RequestPtr main = is_head_twin_ ? main_request_.lock() : nullptr) {
    // A twin's failure is its main request's: told once, by the main request.
    std::lock_guard<std::recursive_mutex> mainLock(main->cancelled_lock_);
    if (!main->error_) {
      main->error_ = error_;
      main->deliverFailure();
    }
  } else {
    deliverFailure();
  }
  if (in_progress_) markAsFinished();
}

void HTTPRequest::requestFinishedOnRequestThread() {
  if (error_) return;
  ErrorPtr problem = checkFinishedResponse();
  // The answer asked to be sent again on a new connection: the next attempt tells the end.
  if (retry_pending_) return;
  if (problem) return failWithError(problem);
  deliverFinished();
}

void HTTPRequest::markAsFinished() {
  const bool wasFinished = finished_.exchange(true);
  in_progress_ = false;
  if (on_request_thread_end_) std::exchange(on_request_thread_end_, nullptr)(*this);
  if (!wasFinished && queued_) client_->queue.finished();
  if (!wasFinished) client_->forgetLiveRequest(this);
  if (!wasFinished && operation_finished_) {
    std::function<void(HTTPRequest&)> told = operation_finished_;
    told(*this);
  }
  if (self_keep_) {
    // Let go on the next turn of the network loop, not while this call is on the stack.
    client_->networkLoop().post([keep = std::move(self_keep_)] {});
  }
}

void HTTPRequest::cancel() {
  RequestPtr self = shared_from_this();
  std::shared_ptr<RunLoop::Inbox> inbox;
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    inbox = inbox_ ? inbox_ : client_->networkLoop().inbox();
  }
  inbox->post([self] { self->cancelOnRequestThread(); });
}

void HTTPRequest::cancelOnRequestThread() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  // A request waiting for credentials has completed an attempt but not its work.
  if (cancelled_ || (complete_ && (!authentication_needed_ || error_))) return;
  failWithError(sharedError(kRequestCancelledErrorType));
  complete_ = true;
  cancelLoad();
  cancelled_ = true;
}

void HTTPRequest::clearDelegatesAndCancel() {
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    delegate_ = nullptr;
    queue_.reset();
    upload_progress_delegate_ = nullptr;
    download_progress_delegate_ = nullptr;
    releaseBlocksOnMainThread();
  }
  cancel();
}

}  // namespace net
