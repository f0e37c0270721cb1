#pragma once
// The level files of the shared store in an S3-compatible object store, written and read
// with the game's own S3 requests (net/S3Request.h), one synchronous request on the calling
// worker's thread. Objects are "levels/<id>.zip" and "levels/<id>.jpg" in one bucket.
#include <cstdint>
#include <memory>
#include <string>

namespace levelserver {

struct ObjectStoreSettings {
  std::string endpoint;  // "host[:port]"; buckets are sub-domains of its host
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

  // Points the S3 requests at the store and makes the bucket when it is missing; false with
  // a reason in `error`.
  bool open(std::string& error);

  // Writes the file at `path` as the object `key`; true once the store has it.
  bool put(const std::string& key, const std::string& path, const char* contentType);
  enum class Got { Found, Missing, Failed };
  Got get(const std::string& key, std::string& bytes);
  // True when the object is gone (also when there was none).
  bool remove(const std::string& key);
  // A URL that fetches the object without keys, good for `seconds` (the query-string form
  // of the store's signature, the bucket in the path).
  std::string presignedUrl(const std::string& key, std::int64_t seconds) const;

 private:
  struct Delivery;
  ObjectStoreSettings settings_;
  std::unique_ptr<Delivery> delivery_;
};

}  // namespace levelserver
