#pragma once
// The level files of the shared store in an S3-compatible object store, written and read
// with the game's own S3 requests (net/S3Request.h), one synchronous request on the calling
// worker's thread. Objects are "levels/<id>/<token>.zip" and ".jpg" in one bucket (those of
// earlier versions "levels/<id>.zip" and ".jpg"), as SharedLevelStore names them.
//
// Every request gives up once the store has been silent for the time-out, and is tried
// once only: a hung store costs an upload seconds, and the sweep deletes what it may have
// kept. The bucket is named in the path ("host/<bucket>/<key>", what a store on an IP
// address needs) or in the host ("<bucket>.host/<key>"); names are looked up once a
// minute at most, not at every request.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace net {
class HTTPRequest;
class S3BucketRequest;
}  // namespace net

namespace levelserver {

struct ObjectStoreSettings {
  std::string endpoint;  // "host[:port]"
  // Where the bucket's name goes: Auto is the path for an IP address, else the host.
  enum class Addressing { Auto, Path, Host } addressing = Addressing::Auto;
  int timeoutSeconds = 10;  // a request silent for this long has failed
  std::string bucket = "rallyvane-levels";
  std::string accessKey;
  std::string secretKey;
  std::string publicBase;  // where players reach the store; "http://<endpoint>" when empty
};

class ObjectStore {
 public:
  explicit ObjectStore(ObjectStoreSettings settings);
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // Points the S3 requests at the store and makes the bucket when it is missing. Ready;
  // Refused when the store answered no (keys it does not know, a bucket that is not ours);
  // Unanswered when it could not be reached, went silent or failed on its side (5xx): it may
  // answer later; a reason in `error` for both. It may be called again after Unanswered.
  enum class Opened { Ready, Refused, Unanswered };
  [[nodiscard]] Opened open(std::string& error);
  // Ends a call of open() under way at once, and every later one (Unanswered): the server
  // stops during its start. Any thread.
  void interruptOpening();

  // Writes the file at `path` as the object `key`. Stored once the store has it; Failed
  // when it refused it; NoAnswer when it went silent: it may still write it later.
  enum class Put { Stored, Failed, NoAnswer };
  [[nodiscard]] Put put(const std::string& key, const std::string& path, const char* contentType);
  enum class Got { Found, Missing, Failed };
  [[nodiscard]] Got get(const std::string& key, std::string& bytes);
  // True when the object is gone (also when there was none).
  [[nodiscard]] bool remove(const std::string& key);
  // Whether the bucket can be listed; else what failed.
  [[nodiscard]] bool answers(std::string& why);
  // What made the last request of this thread fail: the method, URL, the store's status and
  // its words or why no answer came.
  static std::string lastFailure();
  // Told (with lastFailure()) of every request that got no answer (silence, a connection
  // refused or cut). Set before the first request.
  void whenUnanswered(std::function<void(const std::string& cause)> listener) { unanswered_ = std::move(listener); }
  // True when buckets are named in the path.
  bool pathStyle() const;
  // A URL that fetches the object without keys, good for `seconds` (the query-string form
  // of the store's signature, the bucket in the path).
  std::string presignedUrl(const std::string& key, std::int64_t seconds) const;

 private:
  struct Delivery;
  template <typename Request>
  Request prepared(Request request, const std::string& pathInBucket) const;
  static std::string objectPath(const std::string& key);
  // A request for the bucket's first key: it answers when the bucket is there and ours.
  std::shared_ptr<net::S3BucketRequest> listing() const;
  // Keeps what failed for lastFailure() and tells the listener of a request without answer.
  void failed(const std::shared_ptr<net::HTTPRequest>& request);
  // Runs a request of open() unless the opening was interrupted; whether it succeeded.
  bool ranOpening(const std::shared_ptr<net::HTTPRequest>& request);
  ObjectStoreSettings settings_;
  std::function<void(const std::string&)> unanswered_;
  std::unique_ptr<Delivery> delivery_;
  std::mutex openingMutex_;
  bool openingInterrupted_ = false;
  std::shared_ptr<net::HTTPRequest> opening_;  // the request of open() under way
};

}  // namespace levelserver
