#include "server/ObjectStore.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <thread>

#include "net/S3Request.h"
#include "net/Transport.h"
#include "platform/MainQueue.h"

namespace levelserver {

namespace {

constexpr double kRequestTimeOutSeconds = 60;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A value for the query of a redirect, every byte but the unreserved ones escaped.
std::string queryValue(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

std::string hostOf(const std::string& endpoint) { return endpoint.substr(0, endpoint.rfind(':')); }

template <typename Request>
Request prepared(Request request, const ObjectStoreSettings& s) {
  request->accessKey = s.accessKey;
  request->secretAccessKey = s.secretKey;
  request->timeOutSeconds = kRequestTimeOutSeconds;
  request->numberOfTimesToRetryOnTimeout = 1;
  return request;
}

bool ran(const net::RequestPtr& request) {
  request->startSynchronous();
  return !request->error();
}

}  // namespace

// The requests tell what happens to them through a queue meant for the game's thread;
// the server has no such thread, so one of its own drains it.
struct ObjectStore::Delivery {
  platform::MainQueue queue;
  std::atomic<bool> stopping{false};
  std::thread thread;

  Delivery() {
    std::atomic<bool> ready{false};
    thread = std::thread([this, &ready] {
      net::HTTPRequest::setMainQueue(&queue);
      ready = true;
      while (!stopping) {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      queue.drain();
    });
    while (!ready) std::this_thread::yield();
  }
  ~Delivery() {
    stopping = true;
    thread.join();
  }
};

ObjectStore::ObjectStore(ObjectStoreSettings settings) : settings_(std::move(settings)) {
  if (settings_.publicBase.empty()) settings_.publicBase = "http://" + settings_.endpoint;
  while (endsWith(settings_.publicBase, "/")) settings_.publicBase.pop_back();
}

ObjectStore::~ObjectStore() = default;

bool ObjectStore::open(std::string& error) {
  if (settings_.endpoint.empty() || settings_.bucket.empty()) {
    error = "the object store needs an endpoint and a bucket";
    return false;
  }
  delivery_ = std::make_unique<Delivery>();
  net::S3Request::setS3Host(settings_.endpoint);
  net::S3Request::setSharedAccessKey(settings_.accessKey);
  net::S3Request::setSharedSecretAccessKey(settings_.secretKey);
  // The bucket is addressed as "<bucket>.<host>". A store on a private network seldom has
  // a name server that knows every such name: those the system cannot find are the
  // store's own host.
  const std::string suffix = "." + hostOf(settings_.endpoint);
  net::setResolver([suffix](const std::string& host, std::uint16_t port) {
    net::ResolveResult result = net::systemResolve(host, port);
    if (result.addresses.empty() && endsWith(host, suffix) && host.size() > suffix.size()) {
      result = net::systemResolve(host.substr(host.size() - suffix.size() + 1), port);
    }
    return result;
  });

  // Made when missing; a bucket that is already ours answers the listing.
  const net::S3BucketRequestPtr make =
      prepared(net::S3BucketRequest::PUTRequestWithBucket(settings_.bucket), settings_);
  ran(make);
  const net::S3BucketRequestPtr list = prepared(net::S3BucketRequest::requestWithBucket(settings_.bucket), settings_);
  list->maxResultCount = 1;
  if (!ran(list)) {
    const net::ErrorPtr e = list->error() ? list->error() : make->error();
    error = "cannot use the bucket " + settings_.bucket + " at " + settings_.endpoint + ": " +
            (e ? e->description : std::string("no answer"));
    return false;
  }
  return true;
}

bool ObjectStore::put(const std::string& key, const std::string& path, const char* contentType) {
  const net::S3ObjectRequestPtr request =
      prepared(net::S3ObjectRequest::PUTRequestForFile(path, settings_.bucket, key), settings_);
  request->mimeType = contentType;
  return ran(request) && request->responseStatusCode() == 200;
}

ObjectStore::Got ObjectStore::get(const std::string& key, std::string& bytes) {
  const net::S3ObjectRequestPtr request =
      prepared(net::S3ObjectRequest::requestWithBucket(settings_.bucket, key), settings_);
  if (!ran(request)) return request->responseStatusCode() == 404 ? Got::Missing : Got::Failed;
  if (request->responseStatusCode() != 200) return Got::Failed;
  const net::Bytes data = request->responseData();
  bytes.assign(data.begin(), data.end());
  return Got::Found;
}

bool ObjectStore::remove(const std::string& key) {
  const net::S3ObjectRequestPtr request =
      prepared(net::S3ObjectRequest::DELETERequestWithBucket(settings_.bucket, key), settings_);
  return ran(request) || request->responseStatusCode() == 404;
}

std::string ObjectStore::presignedUrl(const std::string& key, std::int64_t seconds) const {
  const std::string resource = "/" + settings_.bucket + net::S3Request::stringByURLEncodingForS3Path(key);
  // Swift's S3 layer reads a "+" of the query as a space even when it comes escaped, and
  // the Base64 of a signature holds one two times in five. A signature without one is a
  // second or two of validity away: the expiry moves on until it gives one.
  std::int64_t expires = static_cast<std::int64_t>(std::time(nullptr)) + seconds;
  std::string signature;
  for (int attempt = 0; attempt < 256; ++attempt, ++expires) {
    signature =
        net::S3Request::HMACSHA1withKey(settings_.secretKey, "GET\n\n\n" + std::to_string(expires) + "\n" + resource);
    if (signature.find_first_of("+/") == std::string::npos) break;
  }
  return settings_.publicBase + resource + "?AWSAccessKeyId=" + queryValue(settings_.accessKey) +
         "&Expires=" + std::to_string(expires) + "&Signature=" + queryValue(signature);
}

}  // namespace levelserver
