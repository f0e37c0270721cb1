// Which proxy a request takes: the caller's, or the system's settings for its URL, which
// may name a proxy script that is fetched (over HTTP, or read from a file) and run first,
// each step an event of the request's loop: the loop's other requests go on meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "net/HTTPRequest.h"
#include "net/ProxyScript.h"
#include "net/RequestShared.h"

namespace net {

void HTTPRequest::takeProxy(const ProxyDescription& proxy) {
  if (proxy.type == kProxyTypeNone || proxy.host.empty()) return;  // direct
  proxyHost = proxy.host;
  proxyPort = proxy.port;
  proxyType = proxy.type;
  // Credentials written into the proxy setting are for that proxy.
  if (proxyUsername.empty() && !proxy.username.empty()) {
    proxyUsername = proxy.username;
    proxyPassword = proxy.password;
  }
}

bool HTTPRequest::configureProxies() {
  if (isPACFileRequest) return true;
  if (!proxyHost.empty() || proxyPort != 0) return true;
  if (PACurl.empty()) {
    const std::optional<std::vector<ProxyDescription>> proxies = client_->proxies.proxiesForURL(*url_);
    if (!proxies) {
      failWithError(requestError(kInternalErrorWhileBuildingRequestType,
                                 "Unable to obtain information on proxy servers needed for request"));
      return false;
    }
    if (proxies->empty()) return true;
    const ProxyDescription& first = proxies->front();
    if (first.type != kProxyTypeAutoConfigurationURL) {
      takeProxy(first);
      return true;
    }
    PACurl = first.script_url;
  }
  fetchPACFile();
  return false;
}

void HTTPRequest::fetchPACFile() {
  std::string scheme = PACurl.substr(0, PACurl.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "file") {
    std::string path = PACurl.substr(5);
    if (path.rfind("//", 0) == 0) path.erase(0, path.find('/', 2));  // "file://host/path"
    pac_fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pac_fd_ < 0) return startRequest();  // no script: direct
    pac_file_data_.clear();
    std::weak_ptr<HTTPRequest> weak = weak_from_this();
    pac_watch_ = loop_->watch(pac_fd_, POLLIN, [weak](short) {
      if (RequestPtr self = weak.lock()) self->readPACFile();
    });
    // A script that never ends (a pipe nobody writes) is given up after the time-out.
    pac_timer_ = loop_->after(timeOutSeconds, [weak] {
      if (RequestPtr self = weak.lock()) self->timeOutPACRead();
    });
    return;
  }
  if (scheme != "http" && scheme != "https") return startRequest();
  RequestPtr script(new HTTPRequest(client_, Url::parse(PACurl)));
  script->isPACFileRequest = true;
  script->timeOutSeconds = timeOutSeconds.load();
  if (is_synchronous_) {
    script->startSynchronous();
    return runPACScript(script->error() ? std::nullopt : script->responseString());
  }
  pac_file_request_ = script;
  std::weak_ptr<HTTPRequest> weak = weak_from_this();
  script->on_request_thread_end_ = [weak](HTTPRequest& done) {
    if (RequestPtr self = weak.lock()) self->finishedDownloadingPACFile(done);
  };
  pac_limit_raised_ = true;
  startFirstWithExtraPlace(script);
}

void HTTPRequest::readPACFile() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (pac_fd_ < 0) return;
  char buffer[16384];
  const ssize_t n = ::read(pac_fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n < 0) return endPACFileRead(false);
  if (n == 0) return endPACFileRead(true);
  if (pac_file_data_.size() + static_cast<std::size_t>(n) > kMaxProxyScriptBytes) return endPACFileRead(false);
  pac_file_data_.append(buffer, static_cast<std::size_t>(n));
}

void HTTPRequest::timeOutPACRead() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  pac_timer_ = 0;
  if (pac_fd_ >= 0) endPACFileRead(false);
}

void HTTPRequest::endPACFileRead(bool atEnd) {
  if (pac_timer_) loop_->cancelTimer(pac_timer_);
  pac_timer_ = 0;
  if (pac_watch_) loop_->unwatch(pac_watch_);
  pac_watch_ = 0;
  ::close(pac_fd_);
  pac_fd_ = -1;
  // Text in UTF-8 or, failing that, Latin-1: both read the same for the ASCII a script is.
  std::optional<std::string> script;
  if (atEnd) script = std::move(pac_file_data_);
  pac_file_data_.clear();
  if (cancelled_ || error_) return;
  runPACScript(script);
}

void HTTPRequest::runPACScript(const std::optional<std::string>& script) {
  if (!script || !url_) return startRequest();
  // The script runs while the loop carries every other request; the answer comes as an
  // event of the loop's like any other.
  std::weak_ptr<HTTPRequest> weak = weak_from_this();
  pac_script_ = std::make_shared<ProxyScriptEvaluation>(*loop_, *script, *url_, client_->proxies.scriptLimits(),
                                                        [weak](std::optional<ProxyList> proxies) {
                                                          if (RequestPtr self = weak.lock())
                                                            self->scriptAnswered(proxies);
                                                        });
}

void HTTPRequest::scriptAnswered(const std::optional<ProxyList>& proxies) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  pac_script_.reset();
  if (proxies && !proxies->empty()) takeProxy(proxies->front());
  if (cancelled_ || error_) return;
  startRequest();
}

void HTTPRequest::finishedDownloadingPACFile(HTTPRequest& scriptRequest) {
  // On the network thread, in the script request's own end: the rest runs on the next turn.
  std::optional<std::string> text;
  if (!scriptRequest.error_) text = scriptRequest.responseString();
  postToRequestThread([text](HTTPRequest& self) {
    std::lock_guard<std::recursive_mutex> lock(self.cancelled_lock_);
    if (!self.pac_file_request_) return;  // given up in the meantime
    self.stopPACFetch();
    if (self.cancelled_ || self.error_) return;
    self.runPACScript(text);
  });
}

void HTTPRequest::stopPACFetch() {
  // A script still running is killed.
  pac_script_.reset();
  if (pac_fd_ >= 0) {
    if (pac_timer_ && loop_) loop_->cancelTimer(pac_timer_);
    if (pac_watch_ && loop_) loop_->unwatch(pac_watch_);
    pac_timer_ = pac_watch_ = 0;
    ::close(pac_fd_);
    pac_fd_ = -1;
    pac_file_data_.clear();
  }
  if (pac_file_request_) {
    RequestPtr script = std::move(pac_file_request_);
    script->on_request_thread_end_ = nullptr;
    if (!script->isFinished()) script->cancel();
  }
  // The extra place the script had is given back once, however the wait ends.
  if (pac_limit_raised_) {
    pac_limit_raised_ = false;
    releaseExtraPlace();
  }
}

}  // namespace net
