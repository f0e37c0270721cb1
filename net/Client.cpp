#include "net/Client.h"

#include "net/Bandwidth.h"
#include "net/CloudFilesRequest.h"
#include "net/Cookies.h"
#include "net/Credentials.h"
#include "net/HTTPRequest.h"
#include "net/S3Request.h"
#include "net/Tls.h"
#include "net/Transport.h"

#include <mutex>

namespace net {

namespace {
// Long enough for a loaded machine to let every cancelled request go; a request that has
// not ended by then is reported, not waited for.
constexpr double kStopSeconds = 30.0;
}  // namespace

bool Client::stop() { return HTTPRequest::stopEveryRequest(kStopSeconds); }

bool Client::reset() {
  const bool stopped = stop();
  HTTPRequest::resetClassState();
  ConnectionPool::shared().clear();
  CookieJar::shared().clear();
  {
    std::lock_guard<std::recursive_mutex> lock(SessionCredentialStore::lock());
    SessionCredentialStore::servers().clear();
    SessionCredentialStore::proxies().clear();
  }
  CredentialStorage::shared().clear();
  BandwidthMeter::shared().reset();
  setResolver(nullptr);
  setExtraTrustAnchors({});
  S3Request::setSharedAccessKey("");
  S3Request::setSharedSecretAccessKey("");
  S3Request::setS3Host(S3Request::kDefaultS3Host);
  CloudFilesRequest::forgetAccount();
  return stopped;
}

}  // namespace net
