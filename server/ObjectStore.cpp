#include "server/ObjectStore.h"

#include <arpa/inet.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "net/Client.h"
#include "net/HTTPRequestError.h"
#include "net/S3Request.h"
#include "net/Transport.h"
#include "platform/MainQueue.h"

namespace levelserver {

namespace {

// How long a name's addresses are kept: a store moved to another address is found within
// a minute; a name not found is asked again after a few seconds.
constexpr auto kNameKept = std::chrono::seconds(60);
constexpr auto kMissingNameKept = std::chrono::seconds(5);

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

std::string hostOf(const std::string& endpoint) {
  const std::size_t colon = endpoint.rfind(':');
  if (colon == std::string::npos || endpoint.find(']', colon) != std::string::npos) return endpoint;
  return endpoint.substr(0, colon);
}

bool isAddress(std::string host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned char buffer[16];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool ran(const net::RequestPtr& request) {
  request->startSynchronous();
  return !request->error();
}

// What went wrong with a request, for the log and the start's refusal: the store's status
// and its own words, or why no answer came.
std::string causeOf(const net::RequestPtr& request) {
  std::string cause = request->requestMethod() + " " + (request->url() ? request->url()->text : std::string("?"));
  if (request->responseStatusCode() != 0) cause += ": status " + std::to_string(request->responseStatusCode());
  for (net::ErrorPtr e = request->error(); e; e = e->underlying) {
    if (!e->description.empty()) cause += ": " + e->description;
  }
  if (request->responseStatusCode() == 0 && !request->error()) cause += ": no answer";
  // How long it waited: a silent store costs the whole time-out.
  if (const net::ErrorPtr e = request->error();
      e && e->domain == net::kHTTPRequestErrorDomain && e->code == net::kRequestTimedOutErrorType) {
    cause += " (silent for " + std::to_string(static_cast<int>(request->timeOutSeconds.load())) + " seconds)";
  }
  return cause;
}

// What failed last on this thread: every request runs on its caller's thread, so the store
// asks right after one failed, for the log.
thread_local std::string tStoreFailure;

// Addresses looked up once and kept a while, shared by every request of the process; a
// bucket's own name ("<bucket>.host") that the system cannot find is the store's host.
class NameCache {
 public:
  explicit NameCache(std::string suffix) : suffix_(std::move(suffix)) {}
  net::ResolveResult resolve(const std::string& host, std::uint16_t port) {
    const std::string key = host + ":" + std::to_string(port);
    const auto now = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto kept = kept_.find(key);
      if (kept != kept_.end() && kept->second.until > now) return kept->second.result;
    }
    net::ResolveResult result = net::systemResolve(host, port);
    if (result.addresses.empty() && endsWith(host, suffix_) && host.size() > suffix_.size()) {
      result = resolve(host.substr(host.size() - suffix_.size() + 1), port);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() > 1000) kept_.clear();
    kept_[key] = {result, now + (result.addresses.empty() ? kMissingNameKept : kNameKept)};
    return result;
  }

 private:
  struct Kept {
    net::ResolveResult result;
    std::chrono::steady_clock::time_point until;
  };
  std::string suffix_;
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

}  // namespace

template <typename Request>
Request ObjectStore::prepared(Request request, const std::string& pathInBucket) const {
  request->accessKey = settings_.accessKey;
  request->secretAccessKey = settings_.secretKey;
  request->timeOutSeconds = settings_.timeoutSeconds;
  // A store that went silent is not asked again within the same request: the caller's
  // answer is due, and the sweep cleans up after a request that did land.
  request->numberOfTimesToRetryOnTimeout = 0;
  if (pathStyle()) {
    // The signature names "/<bucket>/<key>" either way; only the URL differs.
    request->setURL(net::Url::parse("http://" + settings_.endpoint + "/" + settings_.bucket + pathInBucket));
  }
  return request;
}

std::string ObjectStore::objectPath(const std::string& key) {
  return net::S3Request::stringByURLEncodingForS3Path(key);
}

bool ObjectStore::pathStyle() const {
  return settings_.addressing == ObjectStoreSettings::Addressing::Path ||
         (settings_.addressing == ObjectStoreSettings::Addressing::Auto && isAddress(hostOf(settings_.endpoint)));
}

// The store's own HTTP client. Its requests tell what happens to them through a queue meant
// for the game's thread; the server has no such thread, so one of its own drains it.
struct ObjectStore::Delivery {
  platform::MainQueue queue;
  net::Client client;
  std::atomic<bool> stopping{false};
  std::thread thread;

  Delivery() {
    std::atomic<bool> ready{false};
    thread = std::thread([this, &ready] {
      client.setMainQueue(&queue);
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
    client.stop();
    stopping = true;
    thread.join();
  }
};

ObjectStore::ObjectStore(ObjectStoreSettings settings) : settings_(std::move(settings)) {
  if (settings_.publicBase.empty()) settings_.publicBase = "http://" + settings_.endpoint;
  while (endsWith(settings_.publicBase, "/")) settings_.publicBase.pop_back();
}

ObjectStore::~ObjectStore() = default;

ObjectStore::Opened ObjectStore::open(std::string& error) {
  if (settings_.endpoint.empty() || settings_.bucket.empty()) {
    error = "the object store needs an endpoint and a bucket";
    return Opened::Refused;
  }
  if (!delivery_) {
    delivery_ = std::make_unique<Delivery>();
    net::Client& client = delivery_->client;
    client.setS3Host(settings_.endpoint);
    client.setS3AccessKey(settings_.accessKey);
    client.setS3SecretAccessKey(settings_.secretKey);
    // A store on a private network seldom has a name server that knows every
    // "<bucket>.<host>": those the system cannot find are the store's own host.
    // (The suffix is appended: GCC 12 at -O3 takes a string put in front of another for an
    // overlapping copy and stops a warnings-as-errors build.)
    std::string suffix = ".";
    suffix += hostOf(settings_.endpoint);
    auto names = std::make_shared<NameCache>(suffix);
    client.setResolver([names](const std::string& host, std::uint16_t port) { return names->resolve(host, port); });
  }

  // No answer, or the store failing on its side: it may answer later.
  const auto unanswered = [](const net::RequestPtr& r) {
    return r->responseStatusCode() == 0 || r->responseStatusCode() >= 500;
  };
  const auto why = [this](const net::RequestPtr& r) {
    return "cannot use the bucket " + settings_.bucket + " at " + settings_.endpoint + " (bucket named in the " +
           (pathStyle() ? "path" : "host") + "): " + causeOf(r);
  };
  // A bucket that is already ours answers the listing (one request: a start is quick); a
  // missing one is made and listed again.
  net::S3BucketRequestPtr list = listing();
  if (ranOpening(list)) return Opened::Ready;
  if (unanswered(list)) {
    error = why(list);
    return Opened::Unanswered;
  }
  const net::S3BucketRequestPtr make =
      prepared(net::S3BucketRequest::PUTRequestWithBucket(delivery_->client, settings_.bucket), "/");
  ranOpening(make);
  list = listing();
  if (!ranOpening(list)) {
    error = why(list);
    if (make->error()) error += "; making it: " + causeOf(make);
    return unanswered(list) || unanswered(make) ? Opened::Unanswered : Opened::Refused;
  }
  return Opened::Ready;
}

bool ObjectStore::ranOpening(const net::RequestPtr& request) {
  {
    std::lock_guard<std::mutex> lock(openingMutex_);
    if (openingInterrupted_) return false;
    opening_ = request;
  }
  request->startSynchronous();
  std::lock_guard<std::mutex> lock(openingMutex_);
  opening_.reset();
  return !request->error();
}

void ObjectStore::interruptOpening() {
  net::RequestPtr request;
  {
    std::lock_guard<std::mutex> lock(openingMutex_);
    openingInterrupted_ = true;
    request = opening_;
  }
  // A cancel that comes before the request's own loop runs goes by its client's thread and
  // may not wake it: it is cancelled again until it has ended (a second at most).
  for (int attempt = 0; request && attempt < 50; ++attempt) {
    request->cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(openingMutex_);
    if (opening_ != request) break;
  }
}

ObjectStore::Put ObjectStore::put(const std::string& key, const std::string& path, const char* contentType) {
  const net::S3ObjectRequestPtr request = prepared(
      net::S3ObjectRequest::PUTRequestForFile(delivery_->client, path, settings_.bucket, key), objectPath(key));
  request->mimeType = contentType;
  if (ran(request) && request->responseStatusCode() == 200) return Put::Stored;
  failed(request);
  return request->responseStatusCode() == 0 ? Put::NoAnswer : Put::Failed;
}

ObjectStore::Got ObjectStore::get(const std::string& key, std::string& bytes) {
  const net::S3ObjectRequestPtr request =
      prepared(net::S3ObjectRequest::requestWithBucket(delivery_->client, settings_.bucket, key), objectPath(key));
  const bool answered = ran(request);
  if (!answered || request->responseStatusCode() != 200) {
    failed(request);
    return !answered && request->responseStatusCode() == 404 ? Got::Missing : Got::Failed;
  }
  const net::Bytes data = request->responseData();
  bytes.assign(data.begin(), data.end());
  return Got::Found;
}

bool ObjectStore::remove(const std::string& key) {
  const net::S3ObjectRequestPtr request = prepared(
      net::S3ObjectRequest::DELETERequestWithBucket(delivery_->client, settings_.bucket, key), objectPath(key));
  if (ran(request) || request->responseStatusCode() == 404) return true;
  failed(request);
  return false;
}

net::S3BucketRequestPtr ObjectStore::listing() const {
  net::S3BucketRequestPtr list = net::S3BucketRequest::requestWithBucket(delivery_->client, settings_.bucket);
  list->maxResultCount = 1;
  return prepared(list, "/?max-keys=1");
}

bool ObjectStore::answers(std::string& why) {
  const net::S3BucketRequestPtr list = listing();
  if (ran(list)) return true;
  failed(list);
  why = lastFailure();
  return false;
}

void ObjectStore::failed(const net::RequestPtr& request) {
  tStoreFailure = causeOf(request);
  if (request->responseStatusCode() == 0 && unanswered_) unanswered_(lastFailure());
}

std::string ObjectStore::lastFailure() {
  return "object store: " + (tStoreFailure.empty() ? std::string("failed") : tStoreFailure);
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
