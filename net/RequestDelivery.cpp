#include "net/HTTPRequest.h"
#include "net/RequestShared.h"

#include <cstdio>
#include <thread>

// Who hears of a request (delegate, queue, blocks) and what it tells them, always on the
// game thread; its locked accessors; and its copies: the whole copy and the HEAD twin that
// measures for it.
namespace net {

// ---- the target and who hears of it ----

std::optional<Url> HTTPRequest::url() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return url_;
}

void HTTPRequest::setURL(const std::optional<Url>& url) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (url == url_) return;
  url_ = url;
  // What was built and asked for the old URL is nothing to the new one.
  message_built_ = false;
  request_authentication_.reset();
  proxy_authentication_.reset();
  redirect_url_.reset();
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

// ---- delivery on the game thread ----

platform::MainQueue* HTTPRequest::mainQueue() const { return client_->main_queue.load(); }

bool HTTPRequest::isMainThread() const { return client_->isMainThread(); }

void HTTPRequest::performOnMainThread(std::function<void(HTTPRequest&)> call) {
  if (client_->isMainThread()) {
    call(*this);
    return;
  }
  platform::MainQueue* queue = client_->main_queue.load();
  if (!queue) {
    if (!client_->delivery_stopped)
      std::fprintf(stderr, "[ERROR] HTTP request event dropped: no main queue to deliver it\n");
    return;
  }
  RequestPtr self = shared_from_this();
  queue->post([self, call = std::move(call)] { call(*self); });
}

// Started, finished and failed are told alike: the delegate's chosen operation, the block,
// then the queue. A failure already recorded silences a start.
void HTTPRequest::deliverStep(RequestSelector HTTPRequest::*selector, Block HTTPRequest::*block,
                              void (HTTPRequestDelegate::*queueCall)(HTTPRequest&), bool unlessFailed) {
  performOnMainThread([selector, block, queueCall, unlessFailed](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (unlessFailed && r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    RequestSelector chosen = r.*selector;
    Block told = r.*block;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && chosen) (d->*chosen)(r);
    if (told) told();
    if (q) (q.get()->*queueCall)(r);
  });
}

void HTTPRequest::deliverStarted() {
  if (is_head_twin_) return;
  deliverStep(&HTTPRequest::didStartSelector, &HTTPRequest::started_block_, &HTTPRequestDelegate::requestStarted, true);
}

void HTTPRequest::deliverHeaders() {
  if (is_head_twin_) return;
  performOnMainThread([headers = response_headers_](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    HeadersSelector selector = r.didReceiveResponseHeadersSelector;
    HeadersBlock block = r.headers_received_block_;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && selector) (d->*selector)(r, headers);
    if (block) block(headers);
    if (q) q->requestDidReceiveResponseHeaders(r, headers);
  });
}

void HTTPRequest::deliverFinished() {
  if (is_head_twin_) return;
  deliverStep(&HTTPRequest::didFinishSelector, &HTTPRequest::completion_block_, &HTTPRequestDelegate::requestFinished,
              false);
}

void HTTPRequest::deliverFailure() {
  deliverStep(&HTTPRequest::didFailSelector, &HTTPRequest::failure_block_, &HTTPRequestDelegate::requestFailed, false);
}

void HTTPRequest::deliverRedirected() {
  if (is_head_twin_) return;
  performOnMainThread([](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    Block block = r.request_redirected_block_;
    lock.unlock();
    // The queue hears of the redirect only when it is asked to confirm it.
    if (d) d->requestRedirected(r);
    if (block) block();
  });
}

void HTTPRequest::deliverWillRedirect(const Url& url) {
  if (is_head_twin_) return;
  performOnMainThread([url](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_) return;
    HTTPRequestDelegate* d = r.delegate_;
    RedirectSelector selector = r.willRedirectSelector;
    std::shared_ptr<HTTPRequestDelegate> q = r.queue_;
    lock.unlock();
    if (d && selector) (d->*selector)(r, url);
    if (q && q->respondsToWillRedirect()) q->requestWillRedirectToURL(r, url);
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
    // Both hear of the bytes: the delegate's operation and the block.
    if (d && selector) (d->*selector)(r, data);
    if (block) block(data);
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
  platform::MainQueue* queue = client_->main_queue.load();
  if (queue && !client_->isMainThread()) queue->post([blocks] {});
}

// ---- copying ----

void HTTPRequest::copyFieldsTo(HTTPRequest& c, CopyPurpose purpose) const {
  // What a HEAD twin shares with the request it measures for.
  c.request_headers_ = request_headers_;
  c.requestCookies = requestCookies;
  c.useCookiePersistence = useCookiePersistence;
  c.useKeychainPersistence = useKeychainPersistence;
  c.useSessionPersistence = useSessionPersistence;
  c.allowCompressedResponse = allowCompressedResponse;
  c.username = username;
  c.password = password;
  c.domain = domain;
  c.proxyUsername = proxyUsername;
  c.proxyPassword = proxyPassword;
  c.proxyDomain = proxyDomain;
  c.proxyHost = proxyHost;
  c.proxyPort = proxyPort;
  c.proxyType = proxyType;
  c.shouldPresentAuthenticationDialog = shouldPresentAuthenticationDialog;
  c.shouldPresentProxyAuthenticationDialog = shouldPresentProxyAuthenticationDialog;
  c.timeOutSeconds = timeOutSeconds.load();
  c.use_http_version_one_ = use_http_version_one_;
  c.validatesSecureCertificate = validatesSecureCertificate;
  // A server that asks the request for a certificate asks its twin too.
  c.clientCertificateIdentity = clientCertificateIdentity;
  c.clientCertificates = clientCertificates;
  c.PACurl = PACurl;
  c.shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge;
  c.numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout;
  c.shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour;
  c.shouldAttemptPersistentConnection = shouldAttemptPersistentConnection;
  c.persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  if (purpose == CopyPurpose::kHeadTwin) return;
  // The rest of what the caller set.
  c.delegate_ = delegate_;
  c.request_method_ = request_method_;
  c.post_body_ = post_body_;
  c.shouldStreamPostDataFromDisk = shouldStreamPostDataFromDisk;
  c.post_body_file_path_ = post_body_file_path_;
  c.downloadDestinationPath = downloadDestinationPath;
  c.temporaryFileDownloadPath = temporaryFileDownloadPath;
  c.upload_progress_delegate_ = upload_progress_delegate_;
  c.download_progress_delegate_ = download_progress_delegate_;
  c.postLength = postLength;
  c.haveBuiltPostBody = haveBuiltPostBody;
  c.didStartSelector = didStartSelector;
  c.didFinishSelector = didFinishSelector;
  c.didFailSelector = didFailSelector;
  c.shouldResetDownloadProgress = shouldResetDownloadProgress;
  c.shouldResetUploadProgress = shouldResetUploadProgress;
  c.showAccurateProgress = showAccurateProgress;
  c.defaultResponseEncoding = defaultResponseEncoding;
  c.allowResumeForFileDownloads = allowResumeForFileDownloads;
  c.user_info_ = user_info_;
  c.tag_ = tag_;
  c.shouldRedirect = shouldRedirect;
  // The bounds the caller set on what a server may send hold for the copy too.
  c.overallTimeOutSeconds = overallTimeOutSeconds.load();
  c.maxResponseBytesInMemory = maxResponseBytesInMemory;
  c.maxResponseBytesInFile = maxResponseBytesInFile;
  // Everything else (the queue, the blocks, the headers, data and redirect selectors, the
  // cache settings, the user agent, the body's compression) is a new request's.
}

RequestPtr HTTPRequest::copy() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  RequestPtr c = makeEmptyCopy();
  copyFieldsTo(*c, CopyPurpose::kWhole);
  return c;
}

RequestPtr HTTPRequest::HEADRequest() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  RequestPtr h = makeEmptyCopy();
  copyFieldsTo(*h, CopyPurpose::kHeadTwin);
  h->request_method_ = "HEAD";
  h->main_request_ = weak_from_this();
  h->is_head_twin_ = true;
  // The twin asks for sizes only; what is cached belongs to the main request.
  h->downloadCache.reset();
  return h;
}

}  // namespace net
