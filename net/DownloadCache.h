#pragma once
// The download cache: answers of GET requests kept on disk (a body file and a property list
// of its headers per URL), so a later request for the same URL can be answered from disk or
// revalidated with the server instead of downloaded again. A request reaches it through
// `CacheDelegate`; the game itself gives none of its requests a cache.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/GzipCodec.h"
#include "net/HTTPRequestError.h"
#include "net/HttpHead.h"
#include "net/Url.h"

namespace net {

class HTTPRequest;
using SystemTime = std::chrono::system_clock::time_point;

// Cache-policy bits of a request (combined by OR); 0 takes the cache's default.
enum CachePolicy : int {
  kUseDefaultCachePolicy = 0,
  kDoNotReadFromCacheCachePolicy = 1,
  kDoNotWriteToCacheCachePolicy = 2,
  kAskServerIfModifiedWhenStaleCachePolicy = 4,
  kAskServerIfModifiedCachePolicy = 8,
  kOnlyLoadIfNotCachedCachePolicy = 16,
  kDontLoadCachePolicy = 32,
  kFallbackToCacheIfLoadFailsCachePolicy = 64,
};
// Storage policy: 0 keeps an answer for the session, anything else for good.
enum CacheStoragePolicy : int {
  kCacheForSessionDurationCacheStoragePolicy = 0,
  kCachePermanentlyCacheStoragePolicy = 1
};

// A stored answer's headers as read back from its property list.
struct CachedHeaders {
  HeaderList headers;
  std::optional<double> expires;  // seconds since 1970
  int status = 0;
};

// The cache's own keys in the stored headers.
inline constexpr const char* kCachedExpiresKey = "X-HTTPRequest-Expires";
inline constexpr const char* kCachedStatusKey = "X-HTTPRequest-Response-Status-Code";

// Reads a stored headers file's bytes; nullopt for anything that is not a dictionary of
// them (a damaged file counts as no file).
std::optional<CachedHeaders> cachedHeadersFromBytes(const void* data, std::size_t size);

class CacheDelegate {
 public:
  virtual ~CacheDelegate() = default;
  virtual int defaultCachePolicy() = 0;
  virtual std::optional<SystemTime> expiryDateForRequest(const HTTPRequest& request, double maxAge) = 0;
  virtual void updateExpiryForRequest(const HTTPRequest& request, double maxAge) = 0;
  virtual bool canUseCachedDataForRequest(const HTTPRequest& request) = 0;
  virtual void removeCachedDataForRequest(const HTTPRequest& request) = 0;
  virtual bool isCachedDataCurrentForRequest(const HTTPRequest& request) = 0;
  virtual void storeResponseForRequest(const HTTPRequest& request, double maxAge) = 0;
  virtual void removeCachedDataForURL(const Url& url) = 0;
  virtual std::optional<CachedHeaders> cachedResponseHeadersForURL(const Url& url) = 0;
  virtual std::optional<Bytes> cachedResponseDataForURL(const Url& url) = 0;
  // Empty when nothing is stored for the URL.
  virtual std::string pathToCachedResponseDataForURL(const Url& url) = 0;
  virtual std::string pathToCachedResponseHeadersForURL(const Url& url) = 0;
  virtual std::string pathToStoreCachedResponseHeadersForRequest(const HTTPRequest& request) = 0;
  virtual std::string pathToStoreCachedResponseDataForRequest(const HTTPRequest& request) = 0;
  virtual void clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
};

class DownloadCache : public CacheDelegate {
 public:
  DownloadCache();
  // A cache kept under the user's cache folder ($XDG_CACHE_HOME, else ~/.cache) in
  // "HTTPRequestCache"; a new one each call, kept by whoever made it.
  static std::shared_ptr<DownloadCache> userCache();

  // The root folder; its "SessionStore" and "PermanentStore" folders are made (with their
  // parents). The old path's session store is emptied, and so is the new one's. A folder
  // that cannot be made leaves the cache without a path (it stores and finds nothing) and
  // gives the error ("FileExistsAtCachePath" or "FailedToCreateCacheDirectory").
  bool setStoragePath(const std::string& path, ErrorPtr* error = nullptr);
  std::string storagePath();
  void setDefaultCachePolicy(int policy);  // 0 stores 4
  int defaultCachePolicy() override;
  bool shouldRespectCacheControlHeaders();
  void setShouldRespectCacheControlHeaders(bool value);

  // 32 upper-case hexadecimal digits of the MD5 of the URL, one trailing "/" dropped.
  static std::string keyForURL(const Url& url);
  // Whether the server's "Cache-Control" and "Pragma" let the answer be kept.
  static bool serverAllowsResponseCachingForRequest(const HTTPRequest& request);
  // The file `name` in the session store, else the permanent one; empty when in neither.
  std::string pathToFile(const std::string& name);

  std::optional<SystemTime> expiryDateForRequest(const HTTPRequest& request, double maxAge) override;
  void updateExpiryForRequest(const HTTPRequest& request, double maxAge) override;
  bool canUseCachedDataForRequest(const HTTPRequest& request) override;
  void removeCachedDataForRequest(const HTTPRequest& request) override;
  bool isCachedDataCurrentForRequest(const HTTPRequest& request) override;
  void storeResponseForRequest(const HTTPRequest& request, double maxAge) override;
  void removeCachedDataForURL(const Url& url) override;
  std::optional<CachedHeaders> cachedResponseHeadersForURL(const Url& url) override;
  std::optional<Bytes> cachedResponseDataForURL(const Url& url) override;
  std::string pathToCachedResponseDataForURL(const Url& url) override;
  std::string pathToCachedResponseHeadersForURL(const Url& url) override;
  std::string pathToStoreCachedResponseHeadersForRequest(const HTTPRequest& request) override;
  std::string pathToStoreCachedResponseDataForRequest(const HTTPRequest& request) override;
  // Empties the store of that policy; a listing or removal that fails is logged
  // ("FailedToTraverseCacheDirectory", "FailedToRemoveCacheFile") and the rest goes on.
  void clearCachedResponsesForStoragePolicy(int storagePolicy) override;

 private:
  std::string storeFolder(int storagePolicy) const;
  static std::string extensionForURL(const Url& url);
  [[nodiscard]] bool writeHeaders(const std::string& path, const CachedHeaders& headers);

  std::recursive_mutex access_lock_;
  std::string storage_path_;
  int default_cache_policy_ = 4;
  bool should_respect_cache_control_headers_ = true;
};

}  // namespace net
