#include "net/HTTPRequest.h"

#include "net/Bandwidth.h"
#include "net/InputStream.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <utility>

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
      remember(request);
      waiting_.push_back(std::move(request));
    }
    pump();
  }
  // Every request the queue was given that still exists, the waiting ones taken off the
  // queue so that none starts any more.
  std::vector<RequestPtr> takeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RequestPtr> all;
    for (const auto& weak : given_) {
      if (RequestPtr r = weak.lock()) all.push_back(std::move(r));
    }
    given_.clear();
    // Never started, so they hold no place: their end must not give one back.
    for (const RequestPtr& r : waiting_) r->queued_ = false;
    waiting_.clear();
    return all;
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
  // A proxy script request goes first and gets a place of its own, so that the request
  // waiting for it never blocks it by holding the last place.
  void addFirstWithExtraPlace(RequestPtr request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      remember(request);
      ++extra_places_;
      waiting_.push_front(std::move(request));
    }
    pump();
  }
  void removeExtraPlace() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --extra_places_;
    }
    pump();
  }
  int limit() {
    std::lock_guard<std::mutex> lock(mutex_);
    return HTTPRequest::kMaxConcurrentRequests + extra_places_;
  }

 private:
  void pump() {
    std::vector<RequestPtr> starting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (running_ < HTTPRequest::kMaxConcurrentRequests + extra_places_ && !waiting_.empty()) {
        ++running_;
        starting.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
    }
    for (RequestPtr& request : starting) request->start();
  }

  // Under mutex_. Requests that have gone are forgotten as new ones come, so the list
  // stays as long as the requests alive at once.
  void remember(const RequestPtr& request) {
    std::erase_if(given_, [](const std::weak_ptr<HTTPRequest>& w) { return w.expired(); });
    given_.push_back(request);
  }

  std::mutex mutex_;
  std::deque<RequestPtr> waiting_;
  std::vector<std::weak_ptr<HTTPRequest>> given_;
  int running_ = 0;
  int extra_places_ = 0;
};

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

// The persistent-connection pool and its counters, under one recursive lock.
struct PoolState {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<ConnectionRecord>> records;
  int next_connection_number = 0;
  unsigned next_request_id = 0;
};

PoolState& pool() {
  static PoolState* state = new PoolState;  // lives as long as the process
  return *state;
}

std::mutex& sessionCookieLock() {
  static std::mutex lock;
  return lock;
}

std::vector<HTTPCookie>& sessionCookieList() {
  static std::vector<HTTPCookie> list;
  return list;
}

std::mutex& userAgentLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string>& storedUserAgent() {
  static std::optional<std::string> text;
  return text;
}

// The game's name and version as the user agent tells them.
constexpr const char* kGameName = "Rallyvane";
constexpr const char* kGameShortVersion = "1.0";
constexpr const char* kGameBuildVersion = "1.0";

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// A new empty file of a unique name in the temporary folder; its path, or empty.
std::string makeTemporaryFile(const char* stem, int* fd) {
  std::string path = temporaryFolder() + "/" + stem + "-XXXXXX";
  *fd = ::mkostemp(path.data(), O_CLOEXEC);
  return *fd >= 0 ? path : std::string();
}

ErrorPtr posixFileError(const std::string& description, int code) {
  return requestError(kFileManagementError, description, makeError(kPOSIXErrorDomain, code, std::strerror(code)));
}

// Moves a file, copying it when the two paths are on different file systems.
ErrorPtr moveFile(const std::string& from, const std::string& to) {
  const std::string what = "Failed to move file from '" + from + "' to '" + to + "'";
  if (::rename(from.c_str(), to.c_str()) == 0) return nullptr;
  if (errno != EXDEV) return posixFileError(what, errno);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return posixFileError(what, errno);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int code = errno;
    ::close(in);
    return posixFileError(what, code);
  }
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kGzipFileChunkSize]);
  int code = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), kGzipFileChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && code == 0;) {
      const ssize_t w = ::write(out, buffer.get() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) code = errno ? errno : EIO;
      if (w > 0) done += w;
    }
    if (code) break;
  }
  ::close(in);
  if (::close(out) != 0 && code == 0) code = errno;
  if (code) {
    ::unlink(to.c_str());
    return posixFileError(what, code);
  }
  ::unlink(from.c_str());
  return nullptr;
}

bool isDeadConnectionError(const ErrorPtr& e) {
  if (!e) return false;
  if (e->domain == kPOSIXErrorDomain) return e->code == EPIPE || e->code == ENOTCONN || e->code == ECONNRESET;
  return e->domain == kCFNetworkErrorDomain && e->code == kCFNetworkConnectionLost;
}

}  // namespace

// ---- making ----

HTTPRequest::HTTPRequest(const std::optional<Url>& url) {
  request_method_ = "GET";
  shouldAttemptPersistentConnection = true;
  persistentConnectionTimeoutSeconds = 60.0;
  timeOutSeconds = g_default_time_out.load();
  setURL(url);
  downloadCache = defaultCache();
}

RequestPtr HTTPRequest::requestWithURL(const std::optional<Url>& url) { return RequestPtr(new HTTPRequest(url)); }

RequestPtr HTTPRequest::makeEmptyCopy() const { return RequestPtr(new HTTPRequest(url_)); }

HTTPRequest::~HTTPRequest() {
  if (stream_) stream_->close();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  if (!complete_ || error_) removeTemporaryDownloadFiles();
  closeDownloadFiles();
  removeTemporaryUploadFile();
  if (connection_info_) {
    // A request that goes while it still holds its connection takes the connection along.
    std::lock_guard<std::recursive_mutex> lock(pool().lock);
    if (connection_info_->request == request_id_) releaseConnectionRecord(false);
  }
  releaseBlocksOnMainThread();
}

void HTTPRequest::setMainQueue(platform::MainQueue* queue) {
  g_main_queue = queue;
  g_main_thread = std::this_thread::get_id();
}

bool HTTPRequest::isMainThread() { return std::this_thread::get_id() == g_main_thread.load(); }

double HTTPRequest::defaultTimeOutSeconds() { return g_default_time_out; }

void HTTPRequest::setDefaultTimeOutSeconds(double seconds) { g_default_time_out = seconds; }

bool HTTPRequest::cancelAllAsynchronous(double boundSeconds) {
  for (const RequestPtr& request : RequestQueue::shared().takeAll()) request->clearDelegatesAndCancel();
  // The cancellations run on the network thread in the order they were posted; a closure
  // posted after them has run once they all have. Twice, for what the first round posted.
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    int rounds = 0;
  };
  auto done = std::make_shared<Done>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
  for (int round = 1; round <= 2; ++round) {
    networkLoop().post([done] {
      std::lock_guard<std::mutex> lock(done->mutex);
      ++done->rounds;
      done->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    if (!done->changed.wait_until(lock, deadline, [&] { return done->rounds >= round; })) return false;
  }
  return true;
}

int HTTPRequest::runningRequestCount() { return RequestQueue::shared().running(); }

int HTTPRequest::waitingRequestCount() { return RequestQueue::shared().waiting(); }

int HTTPRequest::concurrentRequestLimit() { return RequestQueue::shared().limit(); }

void HTTPRequest::startFirstWithExtraPlace(const RequestPtr& request) {
  request->queued_ = true;
  RequestQueue::shared().addFirstWithExtraPlace(request);
}

void HTTPRequest::releaseExtraPlace() { RequestQueue::shared().removeExtraPlace(); }

std::optional<std::string> HTTPRequest::defaultUserAgentString() {
  std::lock_guard<std::mutex> lock(userAgentLock());
  if (storedUserAgent()) return storedUserAgent();
  utsname system{};
  if (::uname(&system) != 0) return std::nullopt;
  const std::optional<std::string> version = threePartVersion(system.release);
  if (!version) return std::nullopt;
  // The locale as the environment names it, without its encoding ("en_US.UTF-8" -> "en_US").
  std::string locale = "C";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  locale = locale.substr(0, locale.find_first_of(".@"));
  storedUserAgent() =
      userAgentText(kGameName, kGameShortVersion, kGameBuildVersion, "X11", system.sysname, *version, locale);
  return storedUserAgent();
}

void HTTPRequest::setDefaultUserAgentString(const std::string& text) {
  std::lock_guard<std::mutex> lock(userAgentLock());
  storedUserAgent() = text;
}

std::vector<HTTPCookie> HTTPRequest::sessionCookies() {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  return sessionCookieList();
}

void HTTPRequest::setSessionCookies(std::vector<HTTPCookie> cookies) {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  sessionCookieList() = std::move(cookies);
}

void HTTPRequest::addSessionCookie(const HTTPCookie& cookie) {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  std::vector<HTTPCookie>& list = sessionCookieList();
  // A cookie of the same name, domain and path replaces the one kept before.
  std::erase_if(list, [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  list.push_back(cookie);
}

void HTTPRequest::clearSession() {
  {
    std::lock_guard<std::mutex> lock(sessionCookieLock());
    sessionCookieList().clear();
  }
  CookieJar::shared().clear();
  SessionCredentialStore::servers().clear();
  SessionCredentialStore::proxies().clear();
  // What the default cache kept for this session goes with it.
  if (std::shared_ptr<CacheDelegate> cache = defaultCache()) {
    cache->clearCachedResponsesForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
  }
}

std::vector<ConnectionRecord> HTTPRequest::persistentConnectionPool() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  std::vector<ConnectionRecord> copies;
  for (const auto& record : p.records) copies.push_back(*record);
  return copies;
}

void HTTPRequest::expirePersistentConnections() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(p.records, [&](const std::shared_ptr<ConnectionRecord>& record) {
    if (record->request || record->expires > now) return false;
    ConnectionPool::shared().drop(std::to_string(record->id));
    return true;
  });
}

std::optional<int> HTTPRequest::connectionID() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (!connection_info_) return std::nullopt;
  return connection_info_->id;
}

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
  if (response_encoding_ == kUTF8StringEncoding || response_encoding_ == kASCIIStringEncoding) {
    return std::string(data.begin(), data.end());
  }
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
    if (shouldCompressRequestBody) {
      int fd = -1;
      compressed_post_body_file_path_ = makeTemporaryFile("rv-upload-gz", &fd);
      if (fd >= 0) ::close(fd);
      ErrorPtr e;
      if (compressed_post_body_file_path_.empty() ||
          !DataCompressor::compressDataFromFile(post_body_file_path_, compressed_post_body_file_path_, &e)) {
        failDuringSetUp(e ? e : posixFileError("Failed to create file at path '" + temporaryFolder() + "'", errno));
        return;
      }
      postLength = FileBody(compressed_post_body_file_path_).length().value_or(0);
    }
  } else {
    postLength = post_body_.size();
    if (shouldCompressRequestBody && !post_body_.empty()) {
      ErrorPtr e;
      std::optional<Bytes> compressed = DataCompressor::compressData(post_body_, &e);
      if (!compressed) {
        failDuringSetUp(e);
        return;
      }
      compressed_post_body_ = std::move(*compressed);
      postLength = compressed_post_body_.size();
    }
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
  removeFileAtPath(compressed_post_body_file_path_, nullptr);
  compressed_post_body_file_path_.clear();
}

void HTTPRequest::updatePartialDownloadSize() {
  if (!allowResumeForFileDownloads || downloadDestinationPath.empty() || temporaryFileDownloadPath.empty()) return;
  struct stat st {};
  if (::stat(temporaryFileDownloadPath.c_str(), &st) == 0) {
    partial_download_size_ = static_cast<std::uint64_t>(st.st_size);
  } else if (errno != ENOENT) {
    failWithError(
        posixFileError("Failed to get attributes for file at path '" + temporaryFileDownloadPath + "'", errno));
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
    const std::optional<std::string> agent = userAgent.empty() ? defaultUserAgentString() : userAgent;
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
    for (HTTPCookie& cookie : CookieJar::shared().cookiesForURL(*url_)) requestCookies.push_back(std::move(cookie));
  }
  if (requestCookies.empty()) return;
  std::string header;
  for (const HTTPCookie& cookie : requestCookies) {
    if (!header.empty()) header += "; ";
    header += cookie.name + "=" + cookie.value;
  }
  addRequestHeader("Cookie", header);
}

void HTTPRequest::takeConnectionRecord() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  const auto now = std::chrono::steady_clock::now();
  const int port = url_->port_given ? url_->port : 0;
  auto matches = [&](const ConnectionRecord& r) {
    return r.host == url_->host && r.scheme == url_->scheme && r.port == port;
  };
  if (connection_info_) {
    const bool expired = connection_info_->expires <= now && !connection_info_->request;
    if (expired) std::erase(p.records, connection_info_);
    if (expired || !matches(*connection_info_) || connection_info_->request) connection_info_.reset();
  }
  if (!connection_info_) {
    for (const auto& record : p.records) {
      if (!record->request && matches(*record)) connection_info_ = record;  // the last one wins
    }
  }
  if (!connection_info_) {
    connection_info_ = std::make_shared<ConnectionRecord>();
    connection_info_->id = ++p.next_connection_number;
    connection_info_->host = url_->host;
    connection_info_->port = port;
    connection_info_->scheme = url_->scheme;
    p.records.push_back(connection_info_);
  }
  if (request_id_ == 0) request_id_ = ++p.next_request_id;
  connection_info_->request = request_id_;
}

void HTTPRequest::releaseConnectionRecord(bool keep) {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  if (!connection_info_) return;
  connection_info_->request.reset();
  if (keep) {
    const auto seconds = std::chrono::duration<double>(persistentConnectionTimeoutSeconds.load());
    connection_info_->expires =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds);
    return;
  }
  std::erase(p.records, connection_info_);
  ConnectionPool::shared().drop(std::to_string(connection_info_->id));
  connection_info_.reset();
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
    options.body = std::make_shared<InputStream>(options.body, [weak] {
      if (RequestPtr self = weak.lock()) self->performThrottling();
    });
  }

  expirePersistentConnections();
  if (url_->host.empty()) shouldAttemptPersistentConnection = false;
  if (shouldAttemptPersistentConnection) {
    takeConnectionRecord();
    options.stream_id = std::to_string(connection_info_->id);
  }
  options.attempt_persistent = shouldAttemptPersistentConnection;
  options.persistent_seconds = persistentConnectionTimeoutSeconds;
  applyTransportSettings(options);

  last_activity_ = RunLoop::Clock::now();
  stream_client_ = std::make_unique<StreamClient>(*this);
  stream_ = std::make_unique<HttpStream>(*loop_, std::move(message), std::move(options), stream_client_.get());
  stream_->setReadLimit([](std::size_t size) { return BandwidthMeter::shared().maxDownloadReadLength(size); });
  // A pause in force holds a new exchange too, until the budget has room.
  if (BandwidthMeter::shared().isBandwidthThrottled() && BandwidthMeter::shared().isPaused()) stream_->setPaused(true);
  if (status_timer_) loop_->cancelTimer(status_timer_);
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

bool HTTPRequest::shouldTimeOut() const {
  // A stream paused by throttling is quiet on purpose.
  if (!stream_ || stream_->paused() || timeOutSeconds <= 0) return false;
  const double idle = std::chrono::duration<double>(RunLoop::Clock::now() - last_activity_).count();
  if (idle <= timeOutSeconds) return false;
  // A body whose first buffer-full is not yet confirmed as sent gets half as long again.
  return postLength == 0 ||
         (progress_marks_.upload_buffer_size != 0 && total_bytes_sent_ > progress_marks_.upload_buffer_size) ||
         idle > 1.5 * timeOutSeconds;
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

void HTTPRequest::readResponseHeaders(const ResponseHead& head) {
  response_status_code_ = head.status;
  response_status_message_ = head.status_line;
  response_headers_ = head.headers;
  noteAuthenticationChallenge();
  // Only a "not modified" answer lets the cache answer now: any other one is the server's
  // newer answer, and that is what the request gets.
  if (downloadCache && response_status_code_ == 304 && downloadCache->canUseCachedDataForRequest(*this)) {
    downloadCache->updateExpiryForRequest(*this, secondsToCache);
    if (useDataFromCache()) return;
  }
  response_encoding_ = defaultResponseEncoding;
  parseMimeType(response_headers_.get("Content-Type"), nullptr, &response_encoding_);
  response_cookies_ = cookiesFromResponseHeaders(response_headers_, *url_);
  if (useCookiePersistence && !response_cookies_.empty()) {
    CookieJar::shared().setCookies(response_cookies_);
    for (const HTTPCookie& cookie : response_cookies_) addSessionCookie(cookie);
  }
  if (!willRedirect()) {
    // A HEAD twin measures for its main request.
    RequestPtr main = is_head_twin_ ? main_request_.lock() : nullptr;
    HTTPRequest& target = main ? *main : *this;
    const bool resetSize = showAccurateProgress && shouldResetDownloadProgress;
    if (const auto length = response_headers_.get("Content-Length")) {
      const std::uint64_t value = std::strtoull(length->c_str(), nullptr, 0);
      if (main && allowCompressedResponse && value == 20 && resetSize) {
        // 20 bytes is a gzip-encoded nothing: the real size is unknown, so one step it is.
        main->showAccurateProgress = false;
        main->incrementDownloadSizeBy(1);
      } else {
        target.content_length_ = value;
        if (resetSize) target.incrementDownloadSizeBy(target.content_length_ + target.partial_download_size_);
      }
    } else if (resetSize) {
      target.showAccurateProgress = false;
      target.incrementDownloadSizeBy(1);
    }
    const bool inMemory = downloadDestinationPath.empty() && !didReceiveDataSelector && !data_received_block_;
    if (!downloadDestinationPath.empty() && maxResponseBytesInFile > 0 && content_length_ > maxResponseBytesInFile) {
      return failWithError(connectionFailureError(
          makeError(kCFNetworkErrorDomain, kCFNetworkBadServerResponse,
                    "The answer announced " + std::to_string(content_length_) + " bytes, more than the " +
                        std::to_string(maxResponseBytesInFile) + " this download may write")));
    }
    if (inMemory && content_length_ > maxResponseBytesInMemory) {
      return failWithError(connectionFailureError(
          makeError(kCFNetworkErrorDomain, kCFNetworkBadServerResponse,
                    "The answer announced " + std::to_string(content_length_) + " bytes, more than the " +
                        std::to_string(maxResponseBytesInMemory) + " a request keeps in memory")));
    }
  }
  if (shouldAttemptPersistentConnection) {
    const ConnectionReuse reuse = connectionReuseFor(head);
    connection_can_be_reused_ = reuse.reusable;
    if (reuse.reusable && reuse.seconds) persistentConnectionTimeoutSeconds = *reuse.seconds;
    if (stream_) stream_->setConnectionReuse(connection_can_be_reused_, persistentConnectionTimeoutSeconds);
  }
  deliverHeaders();
}

bool HTTPRequest::willRedirect() {
  const int status = response_status_code_;
  const std::optional<std::string> location = response_headers_.get("Location");
  if (!shouldRedirect || !location || (status != 301 && status != 302 && status != 303 && status != 307)) {
    return false;
  }
  deliverRedirected();
  const bool keepMethod = status == 307 || (shouldUseRFC2616RedirectBehaviour && status != 303);
  if (!keepMethod) {
    request_method_ = "GET";
    post_body_.clear();
    postLength = 0;
    // A body written to a file of ours goes now; one the caller named stays theirs.
    removeTemporaryUploadFile();
    post_body_file_path_.clear();
    shouldStreamPostDataFromDisk = false;
    HeaderList kept;
    for (const char* name : {"User-Agent", "Accept"}) {
      if (const auto value = request_headers_.get(name)) kept.set(name, *value);
    }
    request_headers_ = kept;
    have_built_request_headers_ = false;
  }
  redirect_url_ = resolveLocation(*url_, *location);
  if (redirect_url_ && !sameOrigin(*url_, *redirect_url_)) {
    // Credentials are for the server they were given for, never for where it sends us.
    request_headers_.remove("Authorization");
    username.clear();
    password.clear();
    domain.clear();
    forgetServerCredentials();
  }
  needs_redirect_ = true;
  requestCookies.clear();
  return true;
}

bool HTTPRequest::willAskDelegateToConfirmRedirect() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (!delegate_ || !willRedirectSelector || !redirect_url_) return false;
  const Url target = *redirect_url_;
  redirect_url_.reset();
  deliverWillRedirect(target);
  return true;
}

void HTTPRequest::redirectToURL(const std::optional<Url>& url) {
  RequestPtr self = shared_from_this();
  std::shared_ptr<RunLoop::Inbox> inbox;
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    redirect_url_ = url;
    inbox = inbox_ ? inbox_ : networkLoop().inbox();
  }
  inbox->post([self] { self->performRedirect(); });
}

void HTTPRequest::performRedirect() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (cancelled_ || error_) return;
  url_ = redirect_url_;
  redirect_url_.reset();
  complete_ = true;
  needs_redirect_ = false;
  ++redirect_count_;
  if (redirect_count_ >= 6) {
    failWithError(sharedError(kTooMuchRedirectionErrorType));
    complete_ = true;
    return;
  }
  if (url_ && have_built_request_headers_) {
    // The method was kept: its headers stay, but its cookies are the new server's.
    request_headers_.remove("Cookie");
    applyCookieHeader();
  }
  main();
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
  BandwidthMeter::shared().incrementBandwidthUsedInLastSecond(size);
  last_activity_ = RunLoop::Clock::now();
  // The body of a redirect, or of a request for credentials, is nobody's answer.
  if (needs_redirect_ || authentication_needed_) return;
  const bool inflateNow = isResponseCompressed() && !shouldWaitToInflateCompressedResponses;
  Bytes inflated;
  if (inflateNow) {
    if (!decompressor_) decompressor_ = std::make_unique<DataDecompressor>();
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
    if (inflateNow) writeDownload(inflated_fd_, inflated_temp_path_, inflated.data(), inflated.size());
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

bool HTTPRequest::openDownloadFiles() {
  const bool inflateNow = isResponseCompressed() && !shouldWaitToInflateCompressedResponses;
  if (temporaryFileDownloadPath.empty()) {
    temporaryFileDownloadPath = makeTemporaryFile("rv-download", &download_fd_);
  } else {
    // A resumed download goes on where it stopped when the server sent only the rest.
    bool append = false;
    if (allowResumeForFileDownloads && request_headers_.has("Range")) {
      append = response_headers_.has("Content-Range");
      if (!append) partial_download_size_ = 0;
    }
    download_fd_ =
        ::open(temporaryFileDownloadPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  }
  download_temp_path_ = temporaryFileDownloadPath;
  if (download_fd_ < 0) {
    const int code = errno;
    failWithError(posixFileError("Failed to create file at path '" + download_temp_path_ + "'", code));
    return false;
  }
  if (inflateNow) {
    inflated_temp_path_ = makeTemporaryFile("rv-inflated", &inflated_fd_);
    if (inflated_fd_ < 0) {
      const int code = errno;
      failWithError(posixFileError("Failed to create file at path '" + temporaryFolder() + "'", code));
      return false;
    }
  }
  return true;
}

bool HTTPRequest::writeDownload(int fd, const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : EIO;
      failWithError(posixFileError("Failed to write to file at path '" + path + "'", code));
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void HTTPRequest::closeDownloadFiles() {
  for (int* fd : {&download_fd_, &inflated_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void HTTPRequest::removeTemporaryDownloadFiles() {
  closeDownloadFiles();
  if (!download_temp_path_.empty() && !allowResumeForFileDownloads) {
    removeFileAtPath(download_temp_path_, nullptr);
    if (temporaryFileDownloadPath == download_temp_path_) temporaryFileDownloadPath.clear();
  }
  download_temp_path_.clear();
  if (!inflated_temp_path_.empty()) removeFileAtPath(inflated_temp_path_, nullptr);
  inflated_temp_path_.clear();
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

ErrorPtr HTTPRequest::finishDownloadFile() {
  const std::string temp = download_temp_path_;
  const std::string inflatedTemp = inflated_temp_path_;
  const bool synced = download_fd_ < 0 || ::fsync(download_fd_) == 0;
  const int syncCode = errno;
  closeDownloadFiles();
  download_temp_path_.clear();
  inflated_temp_path_.clear();
  if (temporaryFileDownloadPath == temp) temporaryFileDownloadPath.clear();
  if (!synced) {
    removeFileAtPath(temp, nullptr);
    removeFileAtPath(inflatedTemp, nullptr);
    return posixFileError("Failed to write to file at path '" + temp + "'", syncCode);
  }
  if (isResponseCompressed() && shouldWaitToInflateCompressedResponses) {
    ErrorPtr e;
    const bool ok = DataDecompressor::uncompressDataFromFile(temp, downloadDestinationPath, &e);
    removeFileAtPath(temp, nullptr);
    return ok ? nullptr : e;
  }
  if (!inflatedTemp.empty()) {
    ErrorPtr e = moveFile(inflatedTemp, downloadDestinationPath);
    removeFileAtPath(inflatedTemp, nullptr);
    removeFileAtPath(temp, nullptr);
    return e;
  }
  // The finished file replaces the destination.
  ErrorPtr e = moveFile(temp, downloadDestinationPath);
  removeFileAtPath(temp, nullptr);
  return e;
}

bool HTTPRequest::removeFileAtPath(const std::string& path, ErrorPtr* error) {
  if (path.empty()) return true;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (error) *error = posixFileError("Failed to delete file at path '" + path + "'", errno);
  return false;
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
  if (!wasFinished && queued_) RequestQueue::shared().finished();
  if (!wasFinished && operation_finished_) {
    std::function<void(HTTPRequest&)> told = operation_finished_;
    told(*this);
  }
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
  if (is_head_twin_) return;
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
  if (is_head_twin_) return;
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
  if (is_head_twin_) return;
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

void HTTPRequest::deliverRedirected() {
  if (is_head_twin_) return;
  performOnMainThread([](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    Block block = r.request_redirected_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d) d->requestRedirected(r);
    if (block) block();
    if (q) q->requestRedirected(r);
  });
}

void HTTPRequest::deliverWillRedirect(const Url& url) {
  if (is_head_twin_) return;
  performOnMainThread([url](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    RedirectSelector selector = r.willRedirectSelector;
    lock.unlock();
    if (d && selector) (d->*selector)(r, url);
  });
}

void HTTPRequest::deliverData(Bytes data) {
  performOnMainThread([data = std::move(data)](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    DataSelector selector = r.didReceiveDataSelector;
    DataBlock block = r.data_received_block_;
    lock.unlock();
    if (d && selector) {
      (d->*selector)(r, data);
    } else if (block) {
      block(data);
    }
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
  c->upload_progress_delegate_ = upload_progress_delegate_;
  c->download_progress_delegate_ = download_progress_delegate_;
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
  c->shouldCompressRequestBody = shouldCompressRequestBody;
  c->user_info_ = user_info_;
  c->tag_ = tag_;
  c->use_http_version_one_ = use_http_version_one_;
  c->shouldRedirect = shouldRedirect;
  c->validatesSecureCertificate = validatesSecureCertificate;
  c->clientCertificateIdentity = clientCertificateIdentity;
  c->clientCertificates = clientCertificates;
  c->PACurl = PACurl;
  c->shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge;
  c->numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout;
  c->shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour;
  c->shouldAttemptPersistentConnection = shouldAttemptPersistentConnection;
  c->persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  c->didReceiveDataSelector = didReceiveDataSelector;
  c->willRedirectSelector = willRedirectSelector;
  c->userAgent = userAgent;
  c->maxResponseBytesInMemory = maxResponseBytesInMemory;
  c->maxResponseBytesInFile = maxResponseBytesInFile;
  copyFieldsTo(*c);
  return c;
}

RequestPtr HTTPRequest::HEADRequest() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  RequestPtr h = makeEmptyCopy();
  h->request_headers_ = request_headers_;
  h->requestCookies = requestCookies;
  h->useCookiePersistence = useCookiePersistence;
  h->useKeychainPersistence = useKeychainPersistence;
  h->useSessionPersistence = useSessionPersistence;
  h->allowCompressedResponse = allowCompressedResponse;
  h->username = username;
  h->password = password;
  h->domain = domain;
  h->proxyUsername = proxyUsername;
  h->proxyPassword = proxyPassword;
  h->proxyDomain = proxyDomain;
  h->proxyHost = proxyHost;
  h->proxyPort = proxyPort;
  h->proxyType = proxyType;
  h->shouldPresentAuthenticationDialog = shouldPresentAuthenticationDialog;
  h->shouldPresentProxyAuthenticationDialog = shouldPresentProxyAuthenticationDialog;
  h->timeOutSeconds = timeOutSeconds.load();
  h->use_http_version_one_ = use_http_version_one_;
  h->validatesSecureCertificate = validatesSecureCertificate;
  h->PACurl = PACurl;
  h->shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge;
  h->numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout;
  h->shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour;
  h->shouldAttemptPersistentConnection = shouldAttemptPersistentConnection;
  h->persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  h->request_method_ = "HEAD";
  h->main_request_ = weak_from_this();
  h->is_head_twin_ = true;
  // The twin asks for sizes only; what is cached belongs to the main request.
  h->downloadCache.reset();
  return h;
}

}  // namespace net
