#pragma once
// One HTTP exchange. The game makes a request for a URL, sets what it wants on it and
// starts it; the request then runs on the one network thread of the process (or, started
// synchronously, on its caller's thread) and tells its delegate, blocks and queue on the
// game thread, through the main-thread queue, that it started, received headers, finished
// or failed. A request tells of at most one of finished or failed. Failures are error
// values on the request (domain "HTTPRequestErrorDomain"), never exceptions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/GzipCodec.h"
#include "net/HTTPRequestError.h"
#include "net/HttpHead.h"
#include "net/Transport.h"
#include "net/Url.h"
#include "platform/MainQueue.h"
#include "platform/Plist.h"

namespace net {

class HTTPRequest;
using RequestPtr = std::shared_ptr<HTTPRequest>;

// What a request tells its delegate. Every operation is optional: the defaults do nothing.
// The delegate is not owned by the request; it must outlive it or be cleared with
// `clearDelegatesAndCancel` first.
class HTTPRequestDelegate {
 public:
  virtual ~HTTPRequestDelegate() = default;
  virtual void requestStarted(HTTPRequest&) {}
  virtual void requestReceivedResponseHeaders(HTTPRequest&, const HeaderList&) {}
  virtual void requestWillRedirectToURL(HTTPRequest&, const Url&) {}
  virtual void requestRedirected(HTTPRequest&) {}
  virtual void requestFinished(HTTPRequest&) {}
  virtual void requestFailed(HTTPRequest&) {}
  virtual void requestDidReceiveData(HTTPRequest&, const Bytes&) {}
};

// The delegate operation a request sends for its start, finish and failure; nullptr sends
// nothing.
using RequestSelector = void (HTTPRequestDelegate::*)(HTTPRequest&);

// ISO Latin-1, the text encoding of an answer that names none.
inline constexpr int kISOLatin1StringEncoding = 5;
inline constexpr int kUTF8StringEncoding = 4;

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
 public:
  using Block = std::function<void()>;
  using HeadersBlock = std::function<void(const HeaderList&)>;
  using DataBlock = std::function<void(const Bytes&)>;
  using SizeBlock = std::function<void(std::uint64_t size, std::uint64_t total)>;
  using AmountBlock = std::function<void(std::int64_t amount)>;

  // A new request for `url` (nullopt: the request will fail with code 5 when it runs).
  static RequestPtr requestWithURL(const std::optional<Url>& url);
  static RequestPtr requestWithURL(const std::string& url) { return requestWithURL(Url::parse(url)); }
  virtual ~HTTPRequest();

  // ---- class-wide ----
  // The game thread's queue; the thread calling this is the game thread from then on.
  static void setMainQueue(platform::MainQueue* queue);
  static bool isMainThread();
  static double defaultTimeOutSeconds();
  static void setDefaultTimeOutSeconds(double seconds);
  // How many requests of the shared queue run now, and how many wait.
  static int runningRequestCount();
  static int waitingRequestCount();
  static constexpr int kMaxConcurrentRequests = 4;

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
  RequestSelector didFinishSelector = &HTTPRequestDelegate::requestFinished;
  RequestSelector didFailSelector = &HTTPRequestDelegate::requestFailed;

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
  bool allowResumeForFileDownloads = false;
  bool shouldUseRFC2616RedirectBehaviour = false;
  int numberOfTimesToRetryOnTimeout = 0;
  std::string downloadDestinationPath;
  std::string temporaryFileDownloadPath;
  std::string username, password, domain;
  std::string proxyUsername, proxyPassword, proxyDomain, proxyHost, proxyType, PACurl;
  int proxyPort = 0;
  std::vector<std::string> requestCookies;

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
  // The body, inflated when it came gzip-encoded.
  Bytes responseData() const;
  // The body as UTF-8 text, read in the answer's encoding; nullopt when there is none.
  std::optional<std::string> responseString() const;

 protected:
  explicit HTTPRequest(const std::optional<Url>& url);
  // Builds the body before the message; form requests build their form here. An exception
  // thrown while the request is prepared ends it with code 10.
  virtual void buildPostBody();
  // Runs on the request's thread just before the URL is checked and the message built:
  // requests whose URL and signature depend on their fields at run time make them here.
  virtual void buildRequestHeaders() {}
  // Looks at a complete answer before the request tells it finished; an error returned
  // makes the request fail with it instead.
  virtual ErrorPtr checkFinishedResponse() { return nullptr; }
  // A new request of the same class for `copy`, and the fields of the class copied onto it.
  virtual RequestPtr makeEmptyCopy() const;
  virtual void copyFieldsTo(HTTPRequest&) const {}
  // Fails the request with a problem found while it was being set up by its owner, before
  // a delegate may have been set: the failure is told when the request runs.
  void failDuringSetUp(ErrorPtr error);

 private:
  class StreamClient;
  friend class StreamClient;
  friend class RequestQueue;

  void start();
  void main();
  void prepareAndStart();
  void startRequest();
  void failWithError(ErrorPtr error);
  void requestFinishedOnRequestThread();
  void markAsFinished();
  void cancelOnRequestThread();
  void cancelLoad();
  void armStatusTimer();
  void checkTimeout();
  bool openDownloadFile();
  void removeTemporaryUploadFile();
  ErrorPtr finishDownloadFile();

  // Runs `call` on the game thread: directly when already there, else through the queue.
  void performOnMainThread(std::function<void(HTTPRequest&)> call);
  void deliverStarted();
  void deliverHeaders();
  void deliverFinished();
  void deliverFailure();
  void releaseBlocksOnMainThread();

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
  int download_fd_ = -1;
  std::string download_temp_path_;

  int response_status_code_ = 0;
  std::string response_status_message_;
  HeaderList response_headers_;
  Bytes raw_response_data_;
  std::uint64_t total_bytes_read_ = 0;
  std::uint64_t total_bytes_sent_ = 0;
};

}  // namespace net
