#pragma once
// One HTTP exchange. The game makes a request for a URL, sets what it wants on it and
// starts it; the request then runs on the one network thread of the process (or, started
// synchronously, on its caller's thread) and tells its delegate, blocks and queue on the
// game thread, through the main-thread queue, that it started, received headers, finished
// or failed. A request tells of at most one of finished or failed. Failures are error
// values on the request (domain "HTTPRequestErrorDomain"), never exceptions.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/Cookies.h"
#include "net/Credentials.h"
#include "net/DownloadCache.h"
#include "net/GzipCodec.h"
#include "net/HTTPRequestError.h"
#include "net/HttpFields.h"
#include "net/HttpHead.h"
#include "net/Progress.h"
#include "net/Proxies.h"
#include "net/Tls.h"
#include "net/Transport.h"
#include "net/Url.h"
#include "platform/MainQueue.h"
#include "platform/Plist.h"

namespace net {

class Client;
struct ClientCore;
class ProxyScriptEvaluation;
class HTTPRequest;
using RequestPtr = std::shared_ptr<HTTPRequest>;

// What a request tells its delegate. Every operation is optional: the defaults do nothing.
// The delegate is not owned by the request; it must outlive it or be cleared with
// `clearDelegatesAndCancel` first.
class HTTPRequestDelegate {
 public:
  virtual ~HTTPRequestDelegate() = default;
  virtual void requestStarted(HTTPRequest&) {}
  virtual void requestDidReceiveResponseHeaders(HTTPRequest&, const HeaderList&) {}
  virtual void requestWillRedirectToURL(HTTPRequest&, const Url&) {}
  // Whether this object, as a request's queue, confirms redirects itself (a request then
  // waits for `redirectToURL`); a delegate confirms them through `willRedirectSelector`.
  virtual bool respondsToWillRedirect() const { return false; }
  virtual void requestRedirected(HTTPRequest&) {}
  virtual void requestFinished(HTTPRequest&) {}
  virtual void requestFailed(HTTPRequest&) {}
  virtual void requestDidReceiveData(HTTPRequest&, const Bytes&) {}
  // Credentials for a server (or a proxy) that asked for them. A delegate that can answer
  // says so; it is then asked on the game thread and answers whenever it likes by setting
  // the request's username and password (or proxy ones) and calling
  // `retryUsingSuppliedCredentials`, or by calling `cancelAuthentication`.
  virtual bool respondsToAuthenticationNeeded() const { return false; }
  virtual void authenticationNeededForRequest(HTTPRequest&) {}
  virtual bool respondsToProxyAuthenticationNeeded() const { return false; }
  virtual void proxyAuthenticationNeededForRequest(HTTPRequest&) {}
};

// The delegate operation a request sends for its start, finish and failure, and the one
// for the answer's headers; nullptr sends nothing.
using RequestSelector = void (HTTPRequestDelegate::*)(HTTPRequest&);
using HeadersSelector = void (HTTPRequestDelegate::*)(HTTPRequest&, const HeaderList&);
// The delegate operation that takes the body as it arrives (the request then keeps none of
// it), and the one that confirms a redirect; nullptr, the default, means the delegate does
// neither.
using DataSelector = void (HTTPRequestDelegate::*)(HTTPRequest&, const Bytes&);
using RedirectSelector = void (HTTPRequestDelegate::*)(HTTPRequest&, const Url&);

// One persistent connection as the pool records it. `port` is 0 when the URL gives none;
// `request` is the id of the request using it, absent while it is idle; an idle record may
// be reused until `expires`.
struct ConnectionRecord {
  int id = 0;
  std::string host;
  int port = 0;
  std::string scheme;
  std::optional<unsigned> request;
  std::chrono::steady_clock::time_point expires{};
};

// What the time-out rule of a running attempt looks at.
struct TimeOutState {
  double idle_seconds = 0;  // since the last byte read or sent (or the attempt's start)
  double time_out_seconds = 0;
  bool paused = false;  // waiting for the bandwidth budget: quiet on purpose
  std::uint64_t post_length = 0;
  std::uint64_t upload_buffer_size = 0;  // the first buffer-full the system took of the body
  std::uint64_t total_bytes_sent = 0;
};
// Whether the attempt has been idle too long: longer than its time-out, or, while a body's
// first buffer-full is not yet confirmed as sent, half as long again.
bool timeOutDue(const TimeOutState& state);

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
 public:
  using Block = std::function<void()>;
  using HeadersBlock = std::function<void(const HeaderList&)>;
  using DataBlock = std::function<void(const Bytes&)>;
  using SizeBlock = std::function<void(std::uint64_t size, std::uint64_t total)>;
  using AmountBlock = std::function<void(std::int64_t amount)>;

  // A new request of `client` for `url` (nullopt: the request will fail with code 5 when it
  // runs). The client must outlive the request's work.
  static RequestPtr requestWithURL(Client& client, const std::optional<Url>& url);
  static RequestPtr requestWithURL(Client& client, const std::string& url) {
    return requestWithURL(client, Url::parse(url));
  }
  virtual ~HTTPRequest();

  static constexpr int kMaxConcurrentRequests = 4;
  // The game thread's queue of the request's client, and whether the caller runs on that
  // thread.
  platform::MainQueue* mainQueue() const;
  bool isMainThread() const;
  // A new request of this request's client for `url`: how a reply's follow-up is made.
  RequestPtr requestOfSameClient(const std::string& url) const;
  // The state of the client the request was made for (the request code's own business).
  ClientCore& clientCore() const { return *client_; }
  const std::shared_ptr<ClientCore>& clientCoreHandle() const { return client_; }
  // True when the file is gone or never was; a removal that fails gives code 8.
  static bool removeFileAtPath(const std::string& path, ErrorPtr* error);

  // ---- running ----
  void startAsynchronous();
  void startSynchronous();
  void cancel();
  void clearDelegatesAndCancel();
  RequestPtr copy() const;

  // ---- target ----
  std::optional<Url> url() const;
  void setURL(const std::optional<Url>& url);
  const std::optional<Url>& originalURL() const { return original_url_; }
  std::string requestMethod() const;
  void setRequestMethod(const std::string& method);
  bool useHTTPVersionOne() const { return use_http_version_one_; }
  void setUseHTTPVersionOne(bool value) { use_http_version_one_ = value; }

  // ---- caller's data ----
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const platform::PlistValue& userInfo() const { return user_info_; }
  void setUserInfo(platform::PlistValue info) { user_info_ = std::move(info); }

  // ---- delegation ----
  HTTPRequestDelegate* delegate() const;
  void setDelegate(HTTPRequestDelegate* delegate);
  std::shared_ptr<HTTPRequestDelegate> queue() const;
  void setQueue(std::shared_ptr<HTTPRequestDelegate> queue);
  RequestSelector didStartSelector = &HTTPRequestDelegate::requestStarted;
  HeadersSelector didReceiveResponseHeadersSelector = &HTTPRequestDelegate::requestDidReceiveResponseHeaders;
  RequestSelector didFinishSelector = &HTTPRequestDelegate::requestFinished;
  RequestSelector didFailSelector = &HTTPRequestDelegate::requestFailed;
  DataSelector didReceiveDataSelector = nullptr;
  RedirectSelector willRedirectSelector = nullptr;
  // Follows a redirect the delegate was asked to confirm, to `url` or another; any thread.
  void redirectToURL(const std::optional<Url>& url);

  void setStartedBlock(Block b);
  void setHeadersReceivedBlock(HeadersBlock b);
  void setCompletionBlock(Block b);
  void setFailedBlock(Block b);
  void setDataReceivedBlock(DataBlock b);
  void setRequestRedirectedBlock(Block b);
  void setBytesReceivedBlock(SizeBlock b);
  void setBytesSentBlock(SizeBlock b);
  void setDownloadSizeIncrementedBlock(AmountBlock b);
  void setUploadSizeIncrementedBlock(AmountBlock b);
  void setAuthenticationNeededBlock(Block b);
  void setProxyAuthenticationNeededBlock(Block b);

  // ---- message ----
  void addRequestHeader(const std::string& name, const std::string& value);
  const HeaderList& requestHeaders() const { return request_headers_; }
  void setPostBody(Bytes body);
  // Adds to the body: in memory, or (with shouldStreamPostDataFromDisk) to a temporary file
  // that is removed when the request ends.
  void appendPostData(const Bytes& data);
  void appendPostData(const std::uint8_t* bytes, std::size_t size);
  // Copies a file into the body in 262144-byte pieces; false (and the request failed) when
  // it cannot be read.
  bool appendPostDataFromFile(const std::string& path);
  // The MIME type registered for the path's extension; "application/octet-stream" for others.
  static std::string mimeTypeForFileAtPath(const std::string& path);
  const Bytes& postBody() const { return post_body_; }
  void setPostBodyFilePath(const std::string& path) { post_body_file_path_ = path; }
  const std::string& postBodyFilePath() const { return post_body_file_path_; }
  bool shouldStreamPostDataFromDisk = false;
  std::uint64_t postLength = 0;
  bool haveBuiltPostBody = false;

  // ---- settings (plain values) ----
  std::atomic<double> timeOutSeconds{10.0};
  // The whole exchange, from its start to its last byte, may take no longer than this; 0
  // bounds nothing. A server that sends a byte now and then keeps timeOutSeconds at bay,
  // never this: past it the request fails as timed out.
  std::atomic<double> overallTimeOutSeconds{0.0};
  std::atomic<double> persistentConnectionTimeoutSeconds{60.0};
  bool shouldAttemptPersistentConnection = true;
  bool shouldPresentCredentialsBeforeChallenge = true;
  bool shouldRedirect = true;
  bool showAccurateProgress = true;
  bool shouldResetDownloadProgress = true;
  bool shouldResetUploadProgress = true;
  bool allowCompressedResponse = true;
  bool shouldWaitToInflateCompressedResponses = true;
  int defaultResponseEncoding = kISOLatin1StringEncoding;
  bool shouldPresentProxyAuthenticationDialog = true;
  bool shouldPresentAuthenticationDialog = false;
  bool useSessionPersistence = true;
  bool useCookiePersistence = true;
  bool useKeychainPersistence = false;
  bool validatesSecureCertificate = true;
  // A download that fails keeps `temporaryFileDownloadPath`; the next request with the same
  // paths asks for the rest ("Range") and appends it when the server sends only that.
  bool allowResumeForFileDownloads = false;
  // The body goes gzip-compressed, with "Content-Encoding: gzip".
  bool shouldCompressRequestBody = false;
  bool shouldUseRFC2616RedirectBehaviour = false;
  int numberOfTimesToRetryOnTimeout = 0;
  std::string downloadDestinationPath;
  std::string temporaryFileDownloadPath;
  std::string username, password, domain;
  std::string proxyUsername, proxyPassword, proxyDomain, proxyHost, proxyType, PACurl;
  int proxyPort = 0;
  // Cookies sent with this request only; a redirect forgets them.
  std::vector<HTTPCookie> requestCookies;
  // Replaces the default user agent for this request.
  std::string userAgent;
  // An answer kept in memory may not grow past this: a larger announced length, or a body
  // that grows past it, fails the request instead of the game's memory.
  std::uint64_t maxResponseBytesInMemory = 256ull * 1024 * 1024;
  // The same bound for an answer written to `downloadDestinationPath`; 0 bounds nothing.
  // A larger announced length, or a body that grows past it, fails the request and its
  // partial file goes.
  std::uint64_t maxResponseBytesInFile = 0;

  // ---- security, proxies and credentials (RequestSecurity.cpp) ----
  // A client certificate for servers that ask for one, and the chain sent after it.
  std::optional<TlsIdentity> clientCertificateIdentity;
  std::vector<std::string> clientCertificates;
  // This request fetches a proxy script for another: it never goes through a proxy.
  bool isPACFileRequest = false;
  // 0 none, 1 the server asked for credentials (401), 2 the proxy did (407).
  int authenticationNeeded() const;
  int authenticationRetryCount() const;
  int proxyAuthenticationRetryCount() const;
  std::string authenticationScheme() const;
  std::optional<std::string> authenticationRealm() const;
  std::string proxyAuthenticationScheme() const;
  std::optional<std::string> proxyAuthenticationRealm() const;
  // For the delegate, from any thread: go on with the credentials now set, or give up
  // (code 3).
  void retryUsingSuppliedCredentials();
  void retryUsingSuppliedProxyCredentials() { retryUsingSuppliedCredentials(); }
  void cancelAuthentication();
  void addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& pass);
  // Credentials applied at most this often per request (server and proxy each): a wrong
  // password supplied again and again ends in code 3 instead of asking for ever.
  static constexpr int kMaxAuthenticationAttempts = 5;

  // ---- run state ----
  bool inProgress() const { return in_progress_; }
  bool complete() const { return complete_; }
  bool isFinished() const { return finished_; }
  bool isCancelled() const;
  bool isSynchronous() const { return is_synchronous_; }
  ErrorPtr error() const;

  // ---- answer ----
  int responseStatusCode() const { return response_status_code_; }
  const std::string& responseStatusMessage() const { return response_status_message_; }
  const HeaderList& responseHeaders() const { return response_headers_; }
  const Bytes& rawResponseData() const { return raw_response_data_; }
  std::uint64_t totalBytesRead() const { return total_bytes_read_; }
  std::uint64_t totalBytesSent() const { return total_bytes_sent_; }
  bool isResponseCompressed() const;
  // The length the answer announced, or the bytes read when it announced none.
  std::uint64_t contentLength() const { return content_length_; }
  // The answer's text encoding: its charset, else `defaultResponseEncoding`.
  int responseEncoding() const { return response_encoding_; }
  const std::vector<HTTPCookie>& responseCookies() const { return response_cookies_; }
  int redirectCount() const { return redirect_count_; }
  // Attempts made again, after a time-out or over a fresh connection; never reset.
  int retryCount() const { return retry_count_; }
  bool connectionCanBeReused() const { return connection_can_be_reused_; }
  // Bytes of a resumed download already on disk when the request started.
  std::uint64_t partialDownloadSize() const { return partial_download_size_; }
  // The number of the pooled connection the request last used; nullopt when none.
  std::optional<int> connectionID() const;
  // The body, inflated when it came gzip-encoded (never past maxResponseBytesInMemory: a
  // body inflating further fails the request).
  Bytes responseData() const;
  // The body as UTF-8 text, read in the answer's encoding; nullopt when there is none.
  std::optional<std::string> responseString() const;

  // ---- progress and bandwidth (Progress.cpp) ----
  // Progress bars are not owned, like the delegate; each is set to run from 0 to 1.
  ProgressDelegate* uploadProgressDelegate() const;
  void setUploadProgressDelegate(ProgressDelegate* delegate);
  ProgressDelegate* downloadProgressDelegate() const;
  void setDownloadProgressDelegate(ProgressDelegate* delegate);
  // Tells the receivers what moved since the last time (the request's thread).
  void updateProgressIndicators();
  void incrementDownloadSizeBy(std::int64_t amount);
  void incrementUploadSizeBy(std::int64_t amount);
  // An upload starting again first takes back what it had sent.
  void removeUploadProgressSoFar();
  // Sets a bar (on the game thread, where every bar moves).
  static void updateProgressIndicator(ProgressDelegate* indicator, std::uint64_t progress, std::uint64_t total);
  // Pauses the transfer while the client's budget is spent and resumes it after.
  void performThrottling();

  // ---- HEAD twin and queues ----
  // A HEAD request that learns this one's sizes for its progress; it tells nothing itself.
  // Requests whose URL and signature come from fields of their own give those to it too
  // (`copyFieldsTo`).
  RequestPtr HEADRequest();
  RequestPtr mainRequest() const { return main_request_.lock(); }
  // Higher runs first in a `NetworkQueue`.
  int queuePriority = 0;

  // ---- download cache (DownloadCache.cpp) ----
  static RequestPtr requestWithURL(Client& client, const std::string& url, std::shared_ptr<CacheDelegate> cache,
                                   int policy = 0);
  std::shared_ptr<CacheDelegate> downloadCache;
  int cachePolicy = kUseDefaultCachePolicy;
  int cacheStoragePolicy = kCacheForSessionDurationCacheStoragePolicy;
  double secondsToCache = 0;
  bool didUseCachedResponse() const { return did_use_cached_response_; }

 protected:
  HTTPRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url);

  // Builds the body before the message; form requests build their form here. An exception
  // thrown while the request is prepared ends it with code 10.
  virtual void buildPostBody();
  // Runs on the request's thread just before the URL is checked and the message built:
  // requests whose URL and signature depend on their fields at run time make them here.
  virtual void prepareURLAndSignature() {}
  // Looks at a complete answer before the request tells it finished; an error returned
  // makes the request fail with it instead.
  virtual ErrorPtr checkFinishedResponse() { return nullptr; }
  // Sends the request again, once, on a new connection (the one it used is closed and
  // dropped from the pool); false when it has already been retried. Called from
  // checkFinishedResponse, the answer that asked for it is then nobody's.
  bool retryUsingNewConnection();
  // A new request of the same class for `copy` and `HEADRequest`.
  virtual RequestPtr makeEmptyCopy() const;
  // What a copy takes of this request: all the caller set (`copy`), or the part a HEAD twin
  // shares (headers, cookies, credentials, proxy, TLS and connection settings, and what
  // its URL and signature are made from). Each class copies its own fields after its base's.
  enum class CopyPurpose { kWhole, kHeadTwin };
  virtual void copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const;
  // Fails the request with a problem found while it was being set up by its owner, before
  // a delegate may have been set: the failure is told when the request runs.
  void failDuringSetUp(ErrorPtr error);

 private:
  class StreamClient;
  friend class StreamClient;
  friend class RequestQueue;
  friend class NetworkQueue;
  friend class Client;
  friend struct ClientCore;

  // Ends the request whatever it waits for: a cancellation told when it still can be.
  void stopOnRequestThread();

  void start();
  void main();
  void prepareAndStart();
  void startRequest();
  void failWithError(ErrorPtr error);

  // Proxies and proxy scripts (RequestProxies.cpp).
  bool configureProxies();
  void fetchPACFile();
  void readPACFile();
  void timeOutPACRead();
  void endPACFileRead(bool atEnd);
  // Runs the script for the URL (nullopt: none) and then starts the request, with the proxy
  // it names or direct.
  void runPACScript(const std::optional<std::string>& script);
  void scriptAnswered(const std::optional<std::vector<ProxyDescription>>& proxies);
  void finishedDownloadingPACFile(HTTPRequest& scriptRequest);
  void stopPACFetch();
  void takeProxy(const ProxyDescription& proxy);
  // The client queue's extra place for a script request (RequestShared.cpp, beside the queue).
  void startFirstWithExtraPlace(const RequestPtr& request);
  void releaseExtraPlace();
  // Security, credentials and the proxy on the stream (RequestSecurity.cpp).
  struct AuthSide;
  AuthSide side(bool proxy);
  void applyTransportSettings(StreamOptions& options);
  void applyAuthorizationHeader();
  void noteAuthenticationChallenge();
  void forgetServerCredentials();
  void attemptToApplyCredentialsAndResume();
  void attemptToApplyCredentialsAndResume(bool proxy);
  [[nodiscard]] bool applyCredentials(bool proxy, const CredentialsPtr& credentials);
  CredentialsPtr findCredentials(bool proxy);
  std::optional<SessionCredentialEntry> findSessionAuthenticationCredentials(bool proxy);
  bool willAskDelegateForCredentials(bool proxy);
  void failAuthentication();
  void postToRequestThread(std::function<void(HTTPRequest&)> work);
  void requestFinishedOnRequestThread();
  void markAsFinished();
  void cancelOnRequestThread();
  void cancelLoad();
  void armStatusTimer();
  void checkRequestStatus();
  bool shouldTimeOut() const;
  void buildRequestHeaders();
  void applyCookieHeader();
  void readResponseHeaders(const ResponseHead& head);
  bool willRedirect();
  bool willAskDelegateToConfirmRedirect();
  void performRedirect();
  void handleBytes(const std::uint8_t* bytes, std::size_t size);
  void handleStreamComplete();
  void handleStreamError(ErrorPtr error);
  void retireStream();
  void takeConnectionRecord();
  void releaseConnectionRecord(bool keep);
  void afterStreamEvent();
  [[nodiscard]] bool openDownloadFiles();
  [[nodiscard]] bool writeDownload(int fd, const std::string& path, const std::uint8_t* bytes, std::size_t size);
  void closeDownloadFiles();
  void removeTemporaryDownloadFiles();
  void removeTemporaryUploadFile();
  void updatePartialDownloadSize();
  ErrorPtr finishDownloadFile();
  // Inflates a whole gzip body kept in memory; the error when it inflates past the bound.
  ErrorPtr inflateWholeResponse();

  // Runs `call` on the game thread: directly when already there, else through the queue.
  void performOnMainThread(std::function<void(HTTPRequest&)> call);
  void deliverStep(RequestSelector HTTPRequest::*selector, Block HTTPRequest::*block,
                   void (HTTPRequestDelegate::*queueCall)(HTTPRequest&), bool unlessFailed);
  void deliverStarted();
  void deliverHeaders();
  void deliverFinished();
  void deliverFailure();
  void deliverRedirected();
  void deliverWillRedirect(const Url& url);
  void deliverData(Bytes data);
  void releaseBlocksOnMainThread();

  // Credentials and proxy scripts.
  int authentication_needed_ = 0;
  std::shared_ptr<AuthenticationChallenge> request_authentication_, proxy_authentication_;
  CredentialsPtr request_credentials_, proxy_credentials_;
  int authentication_retry_count_ = 0, proxy_authentication_retry_count_ = 0;
  std::string authentication_scheme_, proxy_authentication_scheme_;
  std::optional<std::string> authentication_realm_, proxy_authentication_realm_;
  std::string proxy_authorization_;  // goes to the proxy alone
  RequestPtr pac_file_request_;
  std::shared_ptr<ProxyScriptEvaluation> pac_script_;
  int pac_fd_ = -1;
  RunLoop::Id pac_watch_ = 0, pac_timer_ = 0;
  std::string pac_file_data_;
  bool pac_limit_raised_ = false;
  // Run on the request's own thread when it has finished or failed (a script request tells
  // the request waiting for it there, not through the game thread).
  std::function<void(HTTPRequest&)> on_request_thread_end_;
  // Progress, the cache and queues (Progress.cpp, DownloadCache.cpp, NetworkQueue.cpp).
  void resetProgressForStart();
  void incrementSizeBy(std::int64_t amount, bool upload);
  bool answerFromCacheBeforeLoading();
  bool useDataFromCache();
  void storeAnswerInCache();
  ProgressDelegate* upload_progress_delegate_ = nullptr;
  ProgressDelegate* download_progress_delegate_ = nullptr;
  ProgressMarks progress_marks_;
  std::weak_ptr<HTTPRequest> main_request_;
  bool is_head_twin_ = false;
  bool did_use_cached_response_ = false;
  // Told once when the request is finished, whoever ran it (a queue of the caller's).
  std::function<void(HTTPRequest&)> operation_finished_;

  std::shared_ptr<ClientCore> client_;
  mutable std::recursive_mutex cancelled_lock_;
  std::optional<Url> url_;
  std::optional<Url> original_url_;
  std::string request_method_ = "GET";
  bool use_http_version_one_ = false;
  int tag_ = 0;
  platform::PlistValue user_info_;
  HTTPRequestDelegate* delegate_ = nullptr;
  std::shared_ptr<HTTPRequestDelegate> queue_;

  Block started_block_, completion_block_, failure_block_, request_redirected_block_;
  Block authentication_needed_block_, proxy_authentication_needed_block_;
  HeadersBlock headers_received_block_;
  DataBlock data_received_block_;
  SizeBlock bytes_received_block_, bytes_sent_block_;
  AmountBlock download_size_incremented_block_, upload_size_incremented_block_;

  HeaderList request_headers_;
  Bytes post_body_;
  std::string post_body_file_path_;
  std::string post_body_temp_path_;  // the body written to disk by this request
  int post_body_write_fd_ = -1;
  ErrorPtr setup_error_;

  std::atomic<bool> in_progress_{false};
  std::atomic<bool> complete_{false};
  std::atomic<bool> finished_{false};
  bool cancelled_ = false;
  bool is_synchronous_ = false;
  bool queued_ = false;
  ErrorPtr error_;

  RunLoop* loop_ = nullptr;
  std::shared_ptr<RunLoop::Inbox> inbox_;
  RequestPtr self_keep_;
  std::unique_ptr<StreamClient> stream_client_;
  std::unique_ptr<HttpStream> stream_;
  // Streams already closed; kept until the request runs again or goes, because a stream
  // ends by calling the request while its own code is still on the stack.
  std::vector<std::unique_ptr<HttpStream>> retired_streams_;
  RunLoop::Id status_timer_ = 0;
  RunLoop::Clock::time_point last_activity_{};
  RunLoop::Clock::time_point overall_start_{};  // the first start; retries count against it
  int download_fd_ = -1;
  std::string download_temp_path_;
  int inflated_fd_ = -1;
  std::string inflated_temp_path_;
  std::unique_ptr<DataDecompressor> decompressor_;
  // Bytes written to the download files since their writeback was last started.
  static constexpr std::uint64_t kDownloadWritebackStep = 8ull << 20;
  std::uint64_t unsynced_download_bytes_ = 0;

  bool have_built_request_headers_ = false;
  // An attempt's message has been made; a new URL drops it, and credentials supplied then
  // start the request afresh.
  bool message_built_ = false;
  // The user and password of the URL were refused: the ones supplied later go instead.
  bool url_credentials_refused_ = false;
  bool needs_redirect_ = false;
  std::optional<Url> redirect_url_;
  int redirect_count_ = 0;
  int retry_count_ = 0;
  bool will_retry_ = false;
  // A retry has been posted and has not started yet: the answer that asked for it is neither
  // told as finished nor as failed.
  bool retry_pending_ = false;
  bool connection_can_be_reused_ = false;
  std::shared_ptr<ConnectionRecord> connection_info_;
  unsigned request_id_ = 0;
  std::uint64_t content_length_ = 0;
  std::uint64_t partial_download_size_ = 0;
  Bytes compressed_post_body_;
  std::string compressed_post_body_file_path_;
  int response_encoding_ = kISOLatin1StringEncoding;
  std::vector<HTTPCookie> response_cookies_;

  int response_status_code_ = 0;
  std::string response_status_message_;
  HeaderList response_headers_;
  Bytes raw_response_data_;
  // A gzip body kept whole, inflated within maxResponseBytesInMemory on the request's thread
  // when it ends, so the game thread reading responseData() never inflates anything.
  std::optional<Bytes> inflated_response_data_;
  std::uint64_t total_bytes_read_ = 0;
  std::uint64_t total_bytes_sent_ = 0;
};

}  // namespace net
