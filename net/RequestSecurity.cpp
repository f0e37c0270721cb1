// The request's side of TLS, proxies on the stream, and credentials: finding them, applying
// them to the same message and sending it again, remembering the ones that work and
// forgetting the ones a server refuses.
#include <cstdio>
#include <mutex>

#include "net/HTTPRequest.h"
#include "net/RequestShared.h"

namespace net {

namespace {

std::string pairedDomain(std::string* user) {
  const std::size_t slash = user->find('\\');
  if (slash == std::string::npos || user->find('\\', slash + 1) != std::string::npos) return {};
  std::string domain = user->substr(0, slash);
  *user = user->substr(slash + 1);
  return domain;
}

}  // namespace

// The twin fields of server and proxy authentication, so one procedure serves both.
struct HTTPRequest::AuthSide {
  bool proxy;
  std::shared_ptr<AuthenticationChallenge>& authentication;
  CredentialsPtr& credentials;
  int& retry_count;
  std::string& scheme;
  std::optional<std::string>& realm;
  SessionCredentialStore& store;
};

HTTPRequest::AuthSide HTTPRequest::side(bool proxy) {
  if (proxy) {
    return {true,
            proxy_authentication_,
            proxy_credentials_,
            proxy_authentication_retry_count_,
            proxy_authentication_scheme_,
            proxy_authentication_realm_,
            client_->proxy_credentials};
  }
  return {false,
          request_authentication_,
          request_credentials_,
          authentication_retry_count_,
          authentication_scheme_,
          authentication_realm_,
          client_->server_credentials};
}

// ---- accessors ----

int HTTPRequest::authenticationNeeded() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return authentication_needed_;
}
int HTTPRequest::authenticationRetryCount() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return authentication_retry_count_;
}
int HTTPRequest::proxyAuthenticationRetryCount() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return proxy_authentication_retry_count_;
}
std::string HTTPRequest::authenticationScheme() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return authentication_scheme_;
}
std::optional<std::string> HTTPRequest::authenticationRealm() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return authentication_realm_;
}
std::string HTTPRequest::proxyAuthenticationScheme() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return proxy_authentication_scheme_;
}
std::optional<std::string> HTTPRequest::proxyAuthenticationRealm() const {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  return proxy_authentication_realm_;
}

// ---- the stream's TLS and proxy ----

void HTTPRequest::applyTransportSettings(StreamOptions& options) {
  if (url_->scheme == "https") {
    options.tls.validates_certificate = validatesSecureCertificate;
    options.tls.identity = clientCertificateIdentity;
    options.tls.extra_certificates = clientCertificates;
  }
  if (proxyHost.empty() || proxyPort == 0 || proxyType == kProxyTypeNone) return;
  if (proxyType.empty()) proxyType = kProxyTypeHTTP;
  options.proxy.host = proxyHost;
  options.proxy.port = static_cast<std::uint16_t>(proxyPort);
  if (proxyType == kProxyTypeSOCKS4 || proxyType == kProxyTypeSOCKS4a) {
    options.proxy.type = proxyType == kProxyTypeSOCKS4 ? ProxySettings::Type::Socks4 : ProxySettings::Type::Socks4a;
    options.proxy.socks_username = proxyUsername;  // SOCKS4's user id
    return;
  }
  if (proxyType == kProxyTypeSOCKS) {
    options.proxy.type = ProxySettings::Type::Socks;
    options.proxy.socks_username = proxyUsername;
    options.proxy.socks_password = proxyPassword;
    return;
  }
  options.proxy.type = ProxySettings::Type::Http;
  options.proxy.tls = proxyType == kProxyTypeHTTPS;
  if (proxy_authorization_.empty() && useSessionPersistence) {
    // Credentials this proxy took before go with the first attempt.
    if (std::optional<SessionCredentialEntry> entry = findSessionAuthenticationCredentials(true)) {
      if (entry->authentication) {
        proxy_authentication_ = std::make_shared<AuthenticationChallenge>(*entry->authentication);
        const int attempts = proxy_authentication_retry_count_;
        if (!applyCredentials(true, entry->credentials)) {
          client_->proxy_credentials.remove(entry->credentials);
          proxy_authentication_.reset();
        }
        proxy_authentication_retry_count_ = attempts;  // nothing was asked yet
      }
    }
  }
  options.proxy.authorization = proxy_authorization_;
}

// ---- before any challenge ----

void HTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& pass) {
  addRequestHeader("Authorization", basicAuthorization(user, pass));
  authentication_scheme_ = kAuthenticationSchemeBasic;
}

void HTTPRequest::applyAuthorizationHeader() {
  if (!shouldPresentCredentialsBeforeChallenge || request_headers_.has("Authorization")) return;
  if (!username.empty() && !password.empty() && authentication_scheme_ == kAuthenticationSchemeBasic) {
    addBasicAuthenticationHeaderWithUsername(username, password);
    return;
  }
  if (!useSessionPersistence) return;
  std::optional<SessionCredentialEntry> entry = findSessionAuthenticationCredentials(false);
  if (!entry) return;
  if (!entry->authentication) {
    addBasicAuthenticationHeaderWithUsername(entry->credentials->username, entry->credentials->password);
    return;
  }
  // The entry's challenge is a snapshot shared by every request: each takes its own copy.
  // Credentials that go unasked and are refused count as sent, so the refusal is seen.
  request_authentication_ = std::make_shared<AuthenticationChallenge>(*entry->authentication);
  const int attempts = authentication_retry_count_;
  if (applyCredentials(false, entry->credentials)) {
    authentication_scheme_ = entry->scheme;
  } else {
    client_->server_credentials.remove(entry->credentials);
    request_authentication_.reset();
  }
  authentication_retry_count_ = attempts;  // nothing was asked yet
}

// ---- answers ----

void HTTPRequest::noteAuthenticationChallenge() {
  const int status = response_status_code_;
  authentication_needed_ = status == 401 ? 1 : status == 407 ? 2 : 0;
  if (authentication_needed_) {
    // Credentials sent with the last attempt and asked for again were refused (or, for a
    // stale Digest nonce, only need the new nonce).
    AuthSide s = side(authentication_needed_ == 2);
    if (s.authentication) s.authentication->judgeLaterResponse(status, response_headers_);
    return;
  }
  if (!request_authentication_ && authentication_scheme_ == kAuthenticationSchemeBasic && !username.empty() &&
      !password.empty() && useSessionPersistence) {
    // An unchallenged Basic header that worked is remembered for the server.
    SessionCredentialEntry entry;
    entry.credentials = std::make_shared<Credentials>(Credentials{username, password, ""});
    entry.url = url_;
    entry.scheme = kAuthenticationSchemeBasic;
    client_->server_credentials.store(std::move(entry));
  }
}

void HTTPRequest::forgetServerCredentials() {
  // What was asked and answered for one server is nothing to another.
  request_authentication_.reset();
  request_credentials_.reset();
  authentication_scheme_.clear();
  authentication_realm_.reset();
}

// ---- after a challenge ----

void HTTPRequest::attemptToApplyCredentialsAndResume() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  attemptToApplyCredentialsAndResume(authentication_needed_ == 2);
}

void HTTPRequest::attemptToApplyCredentialsAndResume(bool proxy) {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (error_ || cancelled_) return;
  AuthSide s = side(proxy);
  if (!s.authentication) {
    s.authentication = AuthenticationChallenge::fromResponse(response_status_code_, response_headers_);
    if (s.authentication) s.scheme = s.authentication->method();
  }
  if (!s.authentication) {
    cancelLoad();
    return failWithError(requestError(kInternalErrorWhileApplyingCredentialsType,
                                      "Failed to get authentication object from response headers"));
  }
  s.realm.reset();
  if (!s.authentication->requiresAccountDomain()) s.realm = s.authentication->realm();
  // However the credentials come, a request stops asking after a few refusals.
  const bool exhausted = s.retry_count >= kMaxAuthenticationAttempts;

  if (!s.authentication->isValid() && s.authentication->invalidReason() != kAuthenticationBadUserName &&
      s.authentication->invalidReason() != kAuthenticationBadPassword) {
    // A method we cannot answer: nobody is asked.
    s.authentication.reset();
    cancelLoad();
    return failWithError(sharedError(kAuthenticationErrorType));
  }
  if (!s.authentication->isValid()) {
    // The credentials sent were refused.
    s.authentication.reset();
    std::lock_guard<std::recursive_mutex> prompt(client_->credential_prompt_lock);
    if (!proxy && s.credentials && s.credentials->username == url_->user && s.credentials->password == url_->password) {
      url_credentials_refused_ = true;
    }
    s.store.remove(s.credentials);
    s.credentials.reset();
    if (error_ || cancelled_) return;
    if (!exhausted) {
      // Another stored entry, or whoever can be asked, answers a fresh reading of the challenge.
      s.authentication = AuthenticationChallenge::fromResponse(response_status_code_, response_headers_);
      if (useSessionPersistence && s.authentication) {
        if (std::optional<SessionCredentialEntry> entry = findSessionAuthenticationCredentials(proxy);
            entry && applyCredentials(proxy, entry->credentials)) {
          return startRequest();
        }
      }
      if (willAskDelegateForCredentials(proxy)) return;
    }
    cancelLoad();
    return failWithError(sharedError(kAuthenticationErrorType));
  }

  if (exhausted) return failWithError(sharedError(kAuthenticationErrorType));
  if (s.credentials) {
    // Sent before and not refused (a stale nonce): the same credentials go again.
    const bool ntlmAgain = s.scheme == kAuthenticationSchemeNTLM && s.retry_count > 1;
    if (!ntlmAgain && applyCredentials(proxy, s.credentials)) return startRequest();
    if (s.scheme == kAuthenticationSchemeNTLM && s.retry_count == 2) {
      return failWithError(sharedError(kAuthenticationErrorType));
    }
    return failWithError(
        requestError(kInternalErrorWhileApplyingCredentialsType, proxy ? "Failed to apply proxy credentials to request"
                                                                       : "Failed to apply credentials to request"));
  }
  if (!s.authentication->requiresUserNameAndPassword()) {
    // A method that needs no password (Negotiate) is not one we can answer.
    return failWithError(sharedError(kAuthenticationErrorType));
  }
  std::lock_guard<std::recursive_mutex> prompt(client_->credential_prompt_lock);
  if (error_ || cancelled_) return;
  if (useSessionPersistence) {
    if (std::optional<SessionCredentialEntry> entry = findSessionAuthenticationCredentials(proxy);
        entry && applyCredentials(proxy, entry->credentials)) {
      return startRequest();
    }
  }
  if (CredentialsPtr found = findCredentials(proxy)) {
    if (applyCredentials(proxy, found)) return startRequest();
    return failWithError(
        requestError(kInternalErrorWhileApplyingCredentialsType, proxy ? "Failed to apply proxy credentials to request"
                                                                       : "Failed to apply credentials to request"));
  }
  if (willAskDelegateForCredentials(proxy)) return;
  failWithError(sharedError(kAuthenticationErrorType));
}

bool HTTPRequest::applyCredentials(bool proxy, const CredentialsPtr& credentials) {
  AuthSide s = side(proxy);
  ++s.retry_count;
  if (!credentials || !s.authentication || !url_) return false;
  std::string method = request_method_;
  std::string uri = url_->path;
  if (proxy && url_->scheme == "https") {
    method = "CONNECT";
    uri = url_->host + ":" + std::to_string(url_->port);
  } else if (proxy) {
    uri = url_->scheme + "://" + url_->hostHeader() + url_->path;
  }
  const std::optional<std::string> value = s.authentication->authorizationFor(*credentials, method, uri);
  if (!value) {
    s.store.remove(credentials);
    return false;
  }
  if (proxy) {
    proxy_authorization_ = *value;
  } else {
    request_headers_.set("Authorization", *value);
  }
  const std::string realm = s.realm.value_or("");
  if (useKeychainPersistence) {
    const ProtectionSpace space = proxy ? ProtectionSpace{true, proxyHost, proxyPort, "", realm}
                                        : ProtectionSpace{false, url_->host, url_->port, url_->scheme, realm};
    // A credential that could not be kept for good still answers this challenge (and stays
    // in the session store below); the store has logged why it was not kept.
    if (!client_->saved_credentials.setDefaultCredential(space, *credentials)) {
      std::fprintf(stderr, "[ERROR] credentials for %.200s kept for this session only\n", space.host.c_str());
    }
  }
  if (useSessionPersistence) {
    SessionCredentialEntry entry;
    entry.authentication = std::make_shared<AuthenticationChallenge>(*s.authentication);  // a snapshot
    entry.credentials = credentials;
    entry.scheme = s.scheme;
    if (proxy) {
      entry.host = proxyHost;
      entry.port = proxyPort;
    } else {
      entry.url = url_;
      entry.realm = s.realm;
    }
    s.store.store(std::move(entry));
  }
  s.credentials = credentials;
  return true;
}

CredentialsPtr HTTPRequest::findCredentials(bool proxy) {
  AuthSide s = side(proxy);
  Credentials found;
  const auto take = [&](const std::string& user, const std::string& pass) {
    if (found.username.empty() || found.password.empty()) {
      if (!user.empty() && !pass.empty()) {
        found.username = user;
        found.password = pass;
      }
    }
  };
  const std::string realm = s.realm.value_or("");
  // A HEAD twin borrows what its main request holds now, which its owner or the delegate
  // may have set since the twin was made.
  Credentials main;
  if (RequestPtr mainRequest = this->mainRequest()) {
    std::lock_guard<std::recursive_mutex> mainLock(mainRequest->cancelled_lock_);
    main.username = proxy ? mainRequest->proxyUsername : mainRequest->username;
    main.password = proxy ? mainRequest->proxyPassword : mainRequest->password;
  }
  if (!proxy) {
    // What the URL carries comes first, then the main request's, then what the request was
    // given. Once the URL's password has been refused it is passed over, so a delegate's
    // answer is not shadowed by it.
    if (!url_credentials_refused_) take(url_->user, url_->password);
    take(main.username, main.password);
    take(username, password);
    if (useKeychainPersistence && (found.username.empty() || found.password.empty())) {
      if (std::optional<Credentials> saved = client_->saved_credentials.defaultCredential(
              ProtectionSpace{false, url_->host, url_->port, url_->scheme, realm})) {
        take(saved->username, saved->password);
      }
    }
  } else {
    take(main.username, main.password);
    take(proxyUsername, proxyPassword);
    if (s.scheme == kAuthenticationSchemeNTLM) take(username, password);
    if (found.username.empty() || found.password.empty()) {
      if (std::optional<Credentials> saved =
              client_->saved_credentials.defaultCredential(ProtectionSpace{true, proxyHost, proxyPort, "", realm})) {
        take(saved->username, saved->password);
      }
    }
  }
  if (found.username.empty() || found.password.empty()) return nullptr;
  if (s.authentication && s.authentication->requiresAccountDomain()) {
    const std::string& own = proxy ? proxyDomain : domain;
    if (!own.empty()) {
      found.domain = own;
    } else {
      found.domain = pairedDomain(&found.username);
      if (found.domain.empty() && proxy) found.domain = domain;
    }
  }
  return std::make_shared<Credentials>(found);
}

std::optional<SessionCredentialEntry> HTTPRequest::findSessionAuthenticationCredentials(bool proxy) {
  std::lock_guard<std::recursive_mutex> guard(client_->session_credential_lock);
  if (proxy) {
    for (const SessionCredentialEntry& e : client_->proxy_credentials.entries()) {
      if (e.host == proxyHost && e.port == proxyPort) return e;
    }
    return std::nullopt;
  }
  // A request that carries its own user and password (set, or written into its URL) takes
  // only those: never what another user left in the store for the same server.
  std::string ownUser = username, ownPassword = password;
  if (ownUser.empty() || ownPassword.empty()) {
    ownUser = url_->user;
    ownPassword = url_->password;
  }
  const bool hasOwn = !ownUser.empty() && !ownPassword.empty();
  std::optional<SessionCredentialEntry> close;
  for (const SessionCredentialEntry& e : client_->server_credentials.entries()) {
    if (!e.url || !e.credentials) continue;
    const bool exact = *e.url == *url_;
    if (!exact) {
      if (close) continue;
      const bool samePort = (!e.url->port_given && !url_->port_given) ||
                            (url_->port_given && e.url->port_given && e.url->port == url_->port);
      if (e.url->host != url_->host || !samePort || e.url->scheme != url_->scheme) continue;
    }
    if (authentication_realm_ && e.realm && *e.realm != *authentication_realm_) continue;
    if (hasOwn && (e.credentials->username != ownUser || e.credentials->password != ownPassword)) continue;
    if (exact) return e;
    close = e;
  }
  return close;
}

// ---- asking ----

bool HTTPRequest::willAskDelegateForCredentials(bool proxy) {
  if (is_synchronous_) return false;
  HTTPRequestDelegate* asked = delegate_ ? delegate_ : queue_.get();
  const bool responds =
      asked && (proxy ? asked->respondsToProxyAuthenticationNeeded() : asked->respondsToAuthenticationNeeded());
  const bool hasBlock =
      proxy ? static_cast<bool>(proxy_authentication_needed_block_) : static_cast<bool>(authentication_needed_block_);
  if (!responds && !hasBlock) return false;
  performOnMainThread([proxy](HTTPRequest& r) {
    std::unique_lock<std::recursive_mutex> lock(r.cancelled_lock_);
    if (r.error_ || r.cancelled_) return;
    HTTPRequestDelegate* d = r.delegate_ ? r.delegate_ : r.queue_.get();
    std::shared_ptr<HTTPRequestDelegate> keepQueue = r.queue_;
    Block block = proxy ? r.proxy_authentication_needed_block_ : r.authentication_needed_block_;
    lock.unlock();
    if (d && (proxy ? d->respondsToProxyAuthenticationNeeded() : d->respondsToAuthenticationNeeded())) {
      if (proxy) {
        d->proxyAuthenticationNeededForRequest(r);
      } else {
        d->authenticationNeededForRequest(r);
      }
    } else if (block) {
      block();
    }
  });
  return true;
}

// The delegate answers from any thread; the answer is worked on the request's own.
void HTTPRequest::retryUsingSuppliedCredentials() {
  postToRequestThread([](HTTPRequest& r) {
    bool afresh = false;
    {
      std::lock_guard<std::recursive_mutex> lock(r.cancelled_lock_);
      // The delegate gave the request a new URL: it starts again from the beginning.
      afresh = !r.message_built_ && !r.error_ && !r.cancelled_;
    }
    if (afresh) return r.main();
    r.attemptToApplyCredentialsAndResume();
  });
}

void HTTPRequest::cancelAuthentication() {
  postToRequestThread([](HTTPRequest& r) { r.failAuthentication(); });
}

void HTTPRequest::postToRequestThread(std::function<void(HTTPRequest&)> work) {
  RequestPtr self = shared_from_this();
  std::shared_ptr<RunLoop::Inbox> inbox;
  {
    std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
    if (!inbox_) return;
    inbox = inbox_;
  }
  inbox->post([self, work = std::move(work)] { work(*self); });
}

void HTTPRequest::failAuthentication() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  failWithError(sharedError(kAuthenticationErrorType));
}

}  // namespace net
