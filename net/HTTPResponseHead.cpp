// A request's response head: its status, headers, cookies and authentication challenges,
// and the redirects it leads to.
#include "net/HTTPRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "net/RequestShared.h"

namespace net {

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
    client_->jar.setCookies(response_cookies_);
    for (const HTTPCookie& cookie : response_cookies_) client_->addSessionCookie(cookie);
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
    // A request that asked for no encoding takes none: a coded body it is sent anyway is
    // refused, not inflated past the bounds its caller set for what it did ask for.
    if (!allowCompressedResponse && hasContentCoding(response_headers_)) {
      return failWithError(connectionFailureError(makeError(kCFNetworkErrorDomain, kCFNetworkBadServerResponse,
                                                            "The answer came with Content-Encoding \"" +
                                                                response_headers_.get("Content-Encoding").value_or("") +
                                                                "\", which this request did not ask for")));
    }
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
  const bool delegateConfirms = delegate_ && willRedirectSelector;
  const bool queueConfirms = queue_ && queue_->respondsToWillRedirect();
  if ((!delegateConfirms && !queueConfirms) || !redirect_url_) return false;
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
    inbox = inbox_ ? inbox_ : client_->networkLoop().inbox();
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

}  // namespace net
