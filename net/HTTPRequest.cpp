#include "net/HTTPRequest.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <thread>
#include <typeinfo>

namespace net {

namespace {

std::atomic<platform::MainQueue*> g_main_queue{nullptr};
std::atomic<std::thread::id> g_main_thread{};
std::atomic<double> g_default_time_out{10.0};

// The one network thread: made on first use, never ended, its loop carrying every
// asynchronous request.
RunLoop& networkLoop() {
  static RunLoop* loop = [] {
    auto* made = new RunLoop;
    std::thread([made] {
      for (;;) made->runOnce();
    }).detach();
    return made;
  }();
  return *loop;
}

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

// The shared operation queue: at most four requests run at once; a request counts as
// running from its start until it is finished.
class RequestQueue {
 public:
  static RequestQueue& shared() {
    static RequestQueue* queue = new RequestQueue;
    return *queue;
  }
  void add(RequestPtr request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(std::move(request));
    }
    pump();
  }
  void finished() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    pump();
  }
  int running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }
  int waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(waiting_.size());
  }

 private:
  void pump() {
    std::vector<RequestPtr> starting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (running_ < HTTPRequest::kMaxConcurrentRequests && !waiting_.empty()) {
        ++running_;
        starting.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
    }
    for (RequestPtr& request : starting) request->start();
  }

  std::mutex mutex_;
  std::deque<RequestPtr> waiting_;
  int running_ = 0;
};

// Hands the transport's events to the request, under its lock.
class HTTPRequest::StreamClient : public HttpStreamClient {
 public:
  explicit StreamClient(HTTPRequest& request) : request_(request) {}

  void streamReceivedHead(const ResponseHead& head) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_) return;
    request_.last_activity_ = RunLoop::Clock::now();
    request_.response_status_code_ = head.status;
    request_.response_status_message_ = head.status_line;
    request_.response_headers_ = head.headers;
    request_.deliverHeaders();
    if (!request_.downloadDestinationPath.empty() && !request_.openDownloadFile()) return;
  }

  void streamReceivedBytes(const std::uint8_t* bytes, std::size_t size) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_) return;
    request_.last_activity_ = RunLoop::Clock::now();
    request_.total_bytes_read_ += size;
    if (request_.download_fd_ >= 0) {
      std::size_t done = 0;
      while (done < size) {
        const ssize_t n = ::write(request_.download_fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          const int code = errno;
          request_.failWithError(requestError(kFileManagementError,
                                              "Failed to write to file at path '" + request_.download_temp_path_ + "'",
                                              makeError(kPOSIXErrorDomain, code, std::strerror(code))));
          return;
        }
        done += static_cast<std::size_t>(n);
      }
      return;
    }
    request_.raw_response_data_.insert(request_.raw_response_data_.end(), bytes, bytes + size);
  }

  void streamEnded() override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    if (request_.complete_) return;
    request_.total_bytes_sent_ = request_.stream_ ? request_.stream_->bodyBytesSent() : 0;
    request_.cancelLoad();
    if (request_.download_fd_ >= 0 || !request_.download_temp_path_.empty()) {
      if (ErrorPtr e = request_.finishDownloadFile()) return request_.failWithError(e);
    }
    request_.complete_ = true;
    request_.requestFinishedOnRequestThread();
    request_.markAsFinished();
  }

  void streamFailed(ErrorPtr error) override {
    std::lock_guard<std::recursive_mutex> lock(request_.cancelled_lock_);
    request_.failWithError(requestError(kConnectionFailureErrorType, "A connection failure occurred", error));
  }

 private:
  HTTPRequest& request_;
};

// ---- making ----

HTTPRequest::HTTPRequest(const std::optional<Url>& url) {
  request_method_ = "GET";
  shouldAttemptPersistentConnection = true;
  persistentConnectionTimeoutSeconds = 60.0;
  timeOutSeconds = g_default_time_out.load();
  setURL(url);
}

RequestPtr HTTPRequest::requestWithURL(const std::optional<Url>& url) { return RequestPtr(new HTTPRequest(url)); }

RequestPtr HTTPRequest::makeEmptyCopy() const { return RequestPtr(new HTTPRequest(url_)); }

HTTPRequest::~HTTPRequest() {
  if (stream_) stream_->close();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  if (download_fd_ >= 0) ::close(download_fd_);
  removeTemporaryUploadFile();
  releaseBlocksOnMainThread();
}

void HTTPRequest::setMainQueue(platform::MainQueue* queue) {
  g_main_queue = queue;
  g_main_thread = std::this_thread::get_id();
}

bool HTTPRequest::isMainThread() { return std::this_thread::get_id() == g_main_thread.load(); }

double HTTPRequest::defaultTimeOutSeconds() { return g_default_time_out; }

void HTTPRequest::setDefaultTimeOutSeconds(double seconds) { g_default_time_out = seconds; }

int HTTPRequest::runningRequestCount() { return RequestQueue::shared().running(); }

int HTTPRequest::waitingRequestCount() { return RequestQueue::shared().waiting(); }

// ---- accessors ----

std::optional<Url> HTTPRequest::url() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return url_;
}

void HTTPRequest::setURL(const std::optional<Url>& url) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (url == url_) return;
  url_ = url;
}

std::string HTTPRequest::requestMethod() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return request_method_;
}

void HTTPRequest::setRequestMethod(const std::string& method) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (method == request_method_) return;
  request_method_ = method;
  if (method == "POST" || method == "PUT" || !post_body_.empty() || !post_body_file_path_.empty()) {
    shouldAttemptPersistentConnection = false;
  }
}

HTTPRequestDelegate* HTTPRequest::delegate() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return delegate_;
}

void HTTPRequest::setDelegate(HTTPRequestDelegate* delegate) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  delegate_ = delegate;
}

std::shared_ptr<HTTPRequestDelegate> HTTPRequest::queue() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return queue_;
}

void HTTPRequest::setQueue(std::shared_ptr<HTTPRequestDelegate> queue) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  queue_ = std::move(queue);
}

#define RV_BLOCK_SETTER(setter, type, field)                     \
  void HTTPRequest::setter(type b) {                             \
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_); \
    field = std::move(b);                                        \
  }
RV_BLOCK_SETTER(setStartedBlock, Block, started_block_)
RV_BLOCK_SETTER(setHeadersReceivedBlock, HeadersBlock, headers_received_block_)
RV_BLOCK_SETTER(setCompletionBlock, Block, completion_block_)
RV_BLOCK_SETTER(setFailedBlock, Block, failure_block_)
RV_BLOCK_SETTER(setDataReceivedBlock, DataBlock, data_received_block_)
RV_BLOCK_SETTER(setRequestRedirectedBlock, Block, request_redirected_block_)
RV_BLOCK_SETTER(setBytesReceivedBlock, SizeBlock, bytes_received_block_)
RV_BLOCK_SETTER(setBytesSentBlock, SizeBlock, bytes_sent_block_)
RV_BLOCK_SETTER(setDownloadSizeIncrementedBlock, AmountBlock, download_size_incremented_block_)
RV_BLOCK_SETTER(setUploadSizeIncrementedBlock, AmountBlock, upload_size_incremented_block_)
RV_BLOCK_SETTER(setAuthenticationNeededBlock, Block, authentication_needed_block_)
RV_BLOCK_SETTER(setProxyAuthenticationNeededBlock, Block, proxy_authentication_needed_block_)
#undef RV_BLOCK_SETTER

void HTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
  request_headers_.set(name, value);
}

void HTTPRequest::setPostBody(Bytes body) { post_body_ = std::move(body); }

void HTTPRequest::appendPostData(const Bytes& data) { appendPostData(data.data(), data.size()); }

void HTTPRequest::appendPostData(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return;
  if (!shouldStreamPostDataFromDisk) {
    post_body_.insert(post_body_.end(), bytes, bytes + size);
    return;
  }
  if (post_body_write_fd_ < 0) {
    const char* folder = std::getenv("TMPDIR");
    std::string temp = std::string(folder && *folder ? folder : "/tmp") + "/rv-upload-XXXXXX";
    post_body_write_fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (post_body_write_fd_ < 0) {
      const int code = errno;
      failDuringSetUp(requestError(kInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      return;
    }
    post_body_temp_path_ = temp;
    post_body_file_path_ = temp;
  }
  while (size > 0) {
    const ssize_t n = ::write(post_body_write_fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = errno;
      failDuringSetUp(requestError(kFileManagementError,
                                   "Failed to write to file at path '" + post_body_temp_path_ + "'",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      return;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool HTTPRequest::appendPostDataFromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failDuringSetUp(requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + path));
    return false;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kGzipFileChunkSize]);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kGzipFileChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      failDuringSetUp(requestError(kFileManagementError, "Failed to read file at path '" + path + "'",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      ok = false;
      break;
    }
    if (n == 0) break;
    appendPostData(buffer.get(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

std::string HTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {"zip", "application/zip"},   {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"png", "image/png"},
      {"txt", "text/plain"},        {"xml", "text/xml"},        {"plist", "application/xml"}, {"html", "text/html"},
      {"json", "application/json"}, {"gz", "application/gzip"}, {"caf", "audio/x-caf"},       {"mp3", "audio/mpeg"},
  };
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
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
  if (isResponseCompressed() && shouldWaitToInflateCompressedResponses) {
    return DataDecompressor::uncompressData(raw_response_data_, nullptr).value_or(Bytes{});
  }
  return raw_response_data_;
}

std::optional<std::string> HTTPRequest::responseString() const {
  const Bytes data = responseData();
  if (data.empty()) return std::nullopt;
  int encoding = defaultResponseEncoding;
  if (const auto type = response_headers_.get("Content-Type")) {
    std::string lower = *type;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("charset=utf-8") != std::string::npos) encoding = kUTF8StringEncoding;
  }
  if (encoding == kUTF8StringEncoding) return std::string(data.begin(), data.end());
  return latin1ToUtf8(data);
}

// ---- running ----

void HTTPRequest::startAsynchronous() {
  queued_ = true;
  RequestQueue::shared().add(shared_from_this());
}

void HTTPRequest::start() {
  in_progress_ = true;
  RequestPtr self = shared_from_this();
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    inbox_ = networkLoop().inbox();
    // A running request keeps itself alive: the game may let go of it at any time.
    self_keep_ = self;
  }
  networkLoop().post([self] {
    self->loop_ = &networkLoop();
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
    loop.runUntil([this] { return complete_.load(); });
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

void HTTPRequest::buildPostBody() {
  if (haveBuiltPostBody) return;
  if (post_body_write_fd_ >= 0) {
    ::close(post_body_write_fd_);
    post_body_write_fd_ = -1;
  }
  if (!post_body_file_path_.empty()) {
    FileBody probe(post_body_file_path_);
    if (!probe.isOpen()) {
      failDuringSetUp(
          requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + post_body_file_path_));
      return;
    }
    postLength = probe.length().value_or(0);
  } else {
    postLength = post_body_.size();
  }
  if (postLength > 0) {
    // A body makes the request a POST, unless its method already carries one.
    if (request_method_ == "GET" || request_method_ == "HEAD" || request_method_ == "DELETE") {
      setRequestMethod("POST");
    }
    addRequestHeader("Content-Length", std::to_string(postLength));
  }
  haveBuiltPostBody = true;
}

void HTTPRequest::removeTemporaryUploadFile() {
  if (post_body_write_fd_ >= 0) {
    ::close(post_body_write_fd_);
    post_body_write_fd_ = -1;
  }
  if (!post_body_temp_path_.empty()) {
    ::unlink(post_body_temp_path_.c_str());
    if (post_body_file_path_ == post_body_temp_path_) post_body_file_path_.clear();
    post_body_temp_path_.clear();
  }
}

void HTTPRequest::prepareAndStart() {
  if (error_) {
    complete_ = true;
    markAsFinished();
    return;
  }
  complete_ = false;
  retired_streams_.clear();
  if (setup_error_) return failWithError(setup_error_);
  buildRequestHeaders();
  if (setup_error_) return failWithError(setup_error_);
  if (!url_) return failWithError(sharedError(kUnableToCreateRequestErrorType));
  if (!original_url_) original_url_ = url_;
  buildPostBody();
  if (setup_error_) return failWithError(setup_error_);
  startRequest();
}

void HTTPRequest::startRequest() {
  if (url_->scheme != "http") {
    // Secure connections join the transport later; until then they cannot be made.
    return failWithError(requestError(kInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection"));
  }
  HttpMessage message;
  message.method = request_method_;
  message.url = *url_;
  message.http10 = use_http_version_one_;
  for (const auto& [name, value] : request_headers_.fields()) message.headers.set(name, value);
  // The client inflates gzip itself, so it asks for it whatever the caller set.
  if (allowCompressedResponse) message.headers.set("Accept-Encoding", "gzip");

  StreamOptions options;
  options.attempt_persistent = shouldAttemptPersistentConnection;
  options.persistent_seconds = persistentConnectionTimeoutSeconds;
  options.stream_id = shouldAttemptPersistentConnection ? "shared" : "";
  if (!post_body_file_path_.empty()) {
    auto body = std::make_shared<FileBody>(post_body_file_path_);
    if (!body->isOpen()) {
      return failWithError(
          requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + post_body_file_path_));
    }
    options.body = body;
  } else if (!post_body_.empty() || request_method_ == "POST" || request_method_ == "PUT") {
    options.body = std::make_shared<MemoryBody>(post_body_);
  }

  response_status_code_ = 0;
  response_status_message_.clear();
  response_headers_ = HeaderList();
  raw_response_data_.clear();
  total_bytes_read_ = 0;
  last_activity_ = RunLoop::Clock::now();
  deliverStarted();

  stream_client_ = std::make_unique<StreamClient>(*this);
  stream_ = std::make_unique<HttpStream>(*loop_, std::move(message), std::move(options), stream_client_.get());
  armStatusTimer();
  stream_->open();
}

void HTTPRequest::armStatusTimer() {
  std::weak_ptr<HTTPRequest> weak = weak_from_this();
  status_timer_ = loop_->after(0.25, [weak] {
    if (RequestPtr self = weak.lock()) self->checkTimeout();
  });
}

void HTTPRequest::checkTimeout() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  status_timer_ = 0;
  if (complete_ || !loop_) return;
  const double idle = std::chrono::duration<double>(RunLoop::Clock::now() - last_activity_).count();
  if (timeOutSeconds > 0 && idle >= timeOutSeconds) return failWithError(sharedError(kRequestTimedOutErrorType));
  armStatusTimer();
}

bool HTTPRequest::openDownloadFile() {
  if (download_fd_ >= 0) {
    ::close(download_fd_);
    download_fd_ = -1;
  }
  download_temp_path_ =
      temporaryFileDownloadPath.empty() ? downloadDestinationPath + ".download" : temporaryFileDownloadPath;
  download_fd_ = ::open(download_temp_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (download_fd_ < 0) {
    const int code = errno;
    failWithError(requestError(kFileManagementError, "Failed to create file at path '" + download_temp_path_ + "'",
                               makeError(kPOSIXErrorDomain, code, std::strerror(code))));
    return false;
  }
  return true;
}

ErrorPtr HTTPRequest::finishDownloadFile() {
  const std::string temp = download_temp_path_;
  download_temp_path_.clear();
  if (download_fd_ >= 0) {
    const bool synced = ::fsync(download_fd_) == 0;
    ::close(download_fd_);
    download_fd_ = -1;
    if (!synced) {
      const int code = errno;
      return requestError(kFileManagementError, "Failed to write to file at path '" + temp + "'",
                          makeError(kPOSIXErrorDomain, code, std::strerror(code)));
    }
  }
  if (isResponseCompressed() && shouldWaitToInflateCompressedResponses) {
    ErrorPtr e;
    const bool ok = DataDecompressor::uncompressDataFromFile(temp, downloadDestinationPath, &e);
    ::unlink(temp.c_str());
    return ok ? nullptr : e;
  }
  // The finished file replaces the destination in one step.
  if (::rename(temp.c_str(), downloadDestinationPath.c_str()) != 0) {
    const int code = errno;
    return requestError(kFileManagementError,
                        "Failed to move file from '" + temp + "' to '" + downloadDestinationPath + "'",
                        makeError(kPOSIXErrorDomain, code, std::strerror(code)));
  }
  return nullptr;
}

void HTTPRequest::cancelLoad() {
  if (stream_) {
    stream_->close();
    retired_streams_.push_back(std::move(stream_));
  }
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  status_timer_ = 0;
  removeTemporaryUploadFile();
}

void HTTPRequest::failWithError(ErrorPtr error) {
  complete_ = true;
  if (error && error->code != kAuthenticationErrorType && error->code != kTooMuchRedirectionErrorType) cancelLoad();
  // What was downloaded so far stays on disk; only the file is closed.
  if (download_fd_ >= 0) {
    ::close(download_fd_);
    download_fd_ = -1;
  }
  // A request tells of one failure at most.
  if (cancelled_ || error_) return;
  error_ = std::move(error);
  deliverFailure();
  if (in_progress_) markAsFinished();
}

void HTTPRequest::requestFinishedOnRequestThread() {
  if (error_) return;
  if (ErrorPtr problem = checkFinishedResponse()) return failWithError(problem);
  deliverFinished();
}

void HTTPRequest::markAsFinished() {
  const bool wasFinished = finished_.exchange(true);
  in_progress_ = false;
  if (!wasFinished && queued_) RequestQueue::shared().finished();
  if (self_keep_) {
    // Let go on the next turn of the network loop, not while this call is on the stack.
    networkLoop().post([keep = std::move(self_keep_)] {});
  }
}

void HTTPRequest::cancel() {
  RequestPtr self = shared_from_this();
  std::shared_ptr<RunLoop::Inbox> inbox;
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    inbox = inbox_ ? inbox_ : networkLoop().inbox();
  }
  inbox->post([self] { self->cancelOnRequestThread(); });
}

void HTTPRequest::cancelOnRequestThread() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (cancelled_ || complete_) return;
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
    releaseBlocksOnMainThread();
  }
  cancel();
}

// ---- delivery on the game thread ----

void HTTPRequest::performOnMainThread(std::function<void(HTTPRequest&)> call) {
  if (isMainThread()) {
    call(*this);
    return;
  }
  platform::MainQueue* queue = g_main_queue.load();
  if (!queue) {
    std::fprintf(stderr, "[ERROR] HTTP request event dropped: no main queue to deliver it\n");
    return;
  }
  RequestPtr self = shared_from_this();
  queue->post([self, call = std::move(call)] { call(*self); });
}

void HTTPRequest::deliverStarted() {
  performOnMainThread([](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    RequestSelector selector = r.didStartSelector;
    Block block = r.started_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && selector) (d->*selector)(r);
    if (block) block();
    if (q) q->requestStarted(r);
  });
}

void HTTPRequest::deliverHeaders() {
  performOnMainThread([headers = response_headers_](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    HeadersBlock block = r.headers_received_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d) d->requestReceivedResponseHeaders(r, headers);
    if (block) block(headers);
    if (q) q->requestReceivedResponseHeaders(r, headers);
  });
}

void HTTPRequest::deliverFinished() {
  performOnMainThread([](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    HTTPRequestDelegate* d = r.delegate_;
    RequestSelector selector = r.didFinishSelector;
    Block block = r.completion_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && selector) (d->*selector)(r);
    if (block) block();
    if (q) q->requestFinished(r);
  });
}

void HTTPRequest::deliverFailure() {
  performOnMainThread([](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    HTTPRequestDelegate* d = r.delegate_;
    RequestSelector selector = r.didFailSelector;
    Block block = r.failure_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && selector) (d->*selector)(r);
    if (block) block();
    if (q) q->requestFailed(r);
  });
}

void HTTPRequest::releaseBlocksOnMainThread() {
  // What the blocks hold belongs to the game; it is let go on the game thread.
  auto blocks = std::make_shared<std::vector<std::function<void()>>>();
  auto keep = [&](auto& field) {
    if (field) {
      auto moved = std::make_shared<std::decay_t<decltype(field)>>(std::move(field));
      blocks->push_back([moved] {});
      field = nullptr;
    }
  };
  keep(started_block_);
  keep(headers_received_block_);
  keep(completion_block_);
  keep(failure_block_);
  keep(data_received_block_);
  keep(request_redirected_block_);
  keep(bytes_received_block_);
  keep(bytes_sent_block_);
  keep(download_size_incremented_block_);
  keep(upload_size_incremented_block_);
  keep(authentication_needed_block_);
  keep(proxy_authentication_needed_block_);
  if (blocks->empty()) return;
  platform::MainQueue* queue = g_main_queue.load();
  if (queue && !isMainThread()) queue->post([blocks] {});
}

// ---- copying ----

RequestPtr HTTPRequest::copy() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  RequestPtr c = makeEmptyCopy();
  c->delegate_ = delegate_;
  c->request_method_ = request_method_;
  c->post_body_ = post_body_;
  c->shouldStreamPostDataFromDisk = shouldStreamPostDataFromDisk;
  c->post_body_file_path_ = post_body_file_path_;
  c->request_headers_ = request_headers_;
  c->requestCookies = requestCookies;
  c->useCookiePersistence = useCookiePersistence;
  c->useKeychainPersistence = useKeychainPersistence;
  c->useSessionPersistence = useSessionPersistence;
  c->allowCompressedResponse = allowCompressedResponse;
  c->downloadDestinationPath = downloadDestinationPath;
  c->temporaryFileDownloadPath = temporaryFileDownloadPath;
  c->username = username;
  c->password = password;
  c->domain = domain;
  c->proxyUsername = proxyUsername;
  c->proxyPassword = proxyPassword;
  c->proxyDomain = proxyDomain;
  c->proxyHost = proxyHost;
  c->proxyPort = proxyPort;
  c->proxyType = proxyType;
  c->shouldPresentAuthenticationDialog = shouldPresentAuthenticationDialog;
  c->shouldPresentProxyAuthenticationDialog = shouldPresentProxyAuthenticationDialog;
  c->postLength = postLength;
  c->haveBuiltPostBody = haveBuiltPostBody;
  c->didStartSelector = didStartSelector;
  c->didFinishSelector = didFinishSelector;
  c->didFailSelector = didFailSelector;
  c->timeOutSeconds = timeOutSeconds.load();
  c->shouldResetDownloadProgress = shouldResetDownloadProgress;
  c->shouldResetUploadProgress = shouldResetUploadProgress;
  c->showAccurateProgress = showAccurateProgress;
  c->defaultResponseEncoding = defaultResponseEncoding;
  c->allowResumeForFileDownloads = allowResumeForFileDownloads;
  c->user_info_ = user_info_;
  c->tag_ = tag_;
  c->use_http_version_one_ = use_http_version_one_;
  c->shouldRedirect = shouldRedirect;
  c->validatesSecureCertificate = validatesSecureCertificate;
  c->PACurl = PACurl;
  c->shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge;
  c->numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout;
  c->shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour;
  c->shouldAttemptPersistentConnection = shouldAttemptPersistentConnection;
  c->persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  copyFieldsTo(*c);
  return c;
}

}  // namespace net
