/*
 * Implements the on-disk download cache and the request's side of using it. Each URL maps to two
 * files in the "SessionStore" or "PermanentStore" folder under the storage path: a body named
 * key.extension and a property list of its headers named key.cachedheaders. A look-up checks the
 * session store first, then the permanent one. Before loading, a request with a cache calls
 * answerFromCacheBeforeLoading, which either answers from disk through useDataFromCache or adds
 * conditional headers; after loading, storeAnswerInCache writes the body, then the headers. The
 * storage path and settings are guarded by one recursive lock, because public methods that lock it
 * call one another.
 */
#include "net/DownloadCache.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "net/HTTPRequest.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "xt/base/FileIO.h"

namespace net {

namespace {

// Folder names under the storage path. storeFolder picks one from a storage policy, and pathToFile
// searches both in this order.
constexpr const char* kSessionStore = "SessionStore";
constexpr const char* kPermanentStore = "PermanentStore";
// Extension of an entry's headers file. The body file's extension comes from the URL instead,
// through extensionForURL.
constexpr const char* kHeadersExtension = "cachedheaders";

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Expiries are stored as a double of seconds since the epoch, and isCachedDataCurrentForRequest
// compares that number against the current time.
double secondsSince1970(SystemTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Builds the error that setStoragePath hands back. The error name goes into the domain, and the
// code is always 0.
ErrorPtr cacheFolderError(const std::string& name, const std::string& reason) {
  auto e = std::make_shared<NetError>();
  e->domain = name;
  e->code = 0;
  e->description = reason;
  return e;
}

}  // namespace

// The two cache keys fill expires and status. Any other string value with a non-empty name becomes
// a header, and other values are dropped. A non-numeric expiry leaves expires empty, which makes
// the entry stale whenever Cache-Control headers are respected.
std::optional<CachedHeaders> cachedHeadersFromBytes(const void* data, std::size_t size) {
  platform::PlistValue dict;
  if (!platform::plistFromXml(data, size, dict) || !dict.isDictionary()) return std::nullopt;
  CachedHeaders out;
  for (const auto& [name, value] : dict.dictionaryItems()) {
    if (name == kCachedExpiresKey) {
      if (value.isNumber()) out.expires = value.doubleValue();
    } else if (name == kCachedStatusKey) {
      if (value.isNumber() || value.isString()) out.status = value.intValue();
    } else if (value.isString() && !name.empty()) {
      out.headers.set(name, value.stringValue());
    }
  }
  return out;
}

// Passing 0 stores kAskServerIfModifiedWhenStaleCachePolicy (4).
DownloadCache::DownloadCache() { setDefaultCachePolicy(0); }

std::shared_ptr<DownloadCache> DownloadCache::userCache() {
  auto made = std::make_shared<DownloadCache>();
  std::string base;
  // XDG_CACHE_HOME counts only when it is absolute, that is, when it starts with '/'. With neither
  // it nor a non-empty HOME, no path is set and the cache keeps nothing. A failure is logged, and
  // the cache is still returned, without a path.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.cache";
  }
  ErrorPtr e;
  if (!base.empty() && !made->setStoragePath(base + "/HTTPRequestCache", &e) && e) {
    std::fprintf(stderr, "[ERROR] download cache unavailable: %s\n", e->description.c_str());
  }
  return made;
}

bool DownloadCache::setStoragePath(const std::string& path, ErrorPtr* error) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  // Runs while storage_path_ still names the old folder, so the old session answers are removed.
  // With no old path this does nothing.
  clearCachedResponsesForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
  storage_path_ = path;
  if (path.empty()) return true;
  // Checks the root, then the two stores. A plain file in the way gives FileExistsAtCachePath, and
  // a directory that cannot be made gives FailedToCreateCacheDirectory.
  for (const std::string& folder : {path, path + "/" + kSessionStore, path + "/" + kPermanentStore}) {
    ErrorPtr problem;
    if (platform::pathExists(folder) && !platform::directoryExists(folder)) {
      problem = cacheFolderError("FileExistsAtCachePath", "Cannot create a directory for the cache at '" + folder +
                                                              "', because a file already exists");
    } else if (!platform::makeDirectories(folder)) {
      problem = cacheFolderError("FailedToCreateCacheDirectory",
                                 "Failed to create a directory for the cache at '" + folder + "'");
    }
    if (problem) {
      // A cache without a folder keeps nothing rather than failing the requests using it.
      storage_path_.clear();
      if (error) *error = problem;
      return false;
    }
  }
  // The new folder's session store is emptied as well, so session answers left in it by an earlier
  // run are not found.
  clearCachedResponsesForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
  return true;
}

std::string DownloadCache::storagePath() {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  return storage_path_;
}

void DownloadCache::setDefaultCachePolicy(int policy) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  // 0 means "use the default" on a request, so it cannot be the default itself.
  default_cache_policy_ = policy == 0 ? kAskServerIfModifiedWhenStaleCachePolicy : policy;
}

int DownloadCache::defaultCachePolicy() {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  return default_cache_policy_;
}

bool DownloadCache::shouldRespectCacheControlHeaders() {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  return should_respect_cache_control_headers_;
}

void DownloadCache::setShouldRespectCacheControlHeaders(bool value) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  should_respect_cache_control_headers_ = value;
}

std::string DownloadCache::keyForURL(const Url& url) {
  std::string text = url.text;
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string key = platform::md5Hex(text);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string DownloadCache::extensionForURL(const Url& url) {
  // Uses the text after the last dot of the last path segment, cut at the first '?' or '#'.
  // "/img/logo.png" gives "png", while "/v1.2/data", "/dir/" and "/file." all give "html".
  std::string path = url.path.substr(0, url.path.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot + 1 == last.size()) return "html";
  return last.substr(dot + 1);
}

// Any policy other than 0 goes to PermanentStore. Callers hold access_lock_.
std::string DownloadCache::storeFolder(int storagePolicy) const {
  return storage_path_ + "/" +
         (storagePolicy == kCacheForSessionDurationCacheStoragePolicy ? kSessionStore : kPermanentStore);
}

std::string DownloadCache::pathToFile(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  if (storage_path_.empty()) return {};
  // When both stores hold the same name, the session copy wins.
  for (const char* store : {kSessionStore, kPermanentStore}) {
    const std::string path = storage_path_ + "/" + store + "/" + name;
    if (platform::fileExists(path)) return path;
  }
  return {};
}

std::string DownloadCache::pathToCachedResponseDataForURL(const Url& url) {
  return pathToFile(keyForURL(url) + "." + extensionForURL(url));
}

std::string DownloadCache::pathToCachedResponseHeadersForURL(const Url& url) {
  return pathToFile(keyForURL(url) + "." + kHeadersExtension);
}

std::string DownloadCache::pathToStoreCachedResponseDataForRequest(const HTTPRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const std::optional<Url> url = request.url();
  if (storage_path_.empty() || !url) return {};
  // Storing follows the request's storage policy, while look-ups search both stores. A URL stored
  // under each policy therefore has two copies, and the session copy is the one read.
  return storeFolder(request.cacheStoragePolicy) + "/" + keyForURL(*url) + "." + extensionForURL(*url);
}

std::string DownloadCache::pathToStoreCachedResponseHeadersForRequest(const HTTPRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const std::optional<Url> url = request.url();
  if (storage_path_.empty() || !url) return {};
  return storeFolder(request.cacheStoragePolicy) + "/" + keyForURL(*url) + "." + kHeadersExtension;
}

std::optional<CachedHeaders> DownloadCache::cachedResponseHeadersForURL(const Url& url) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const std::string path = pathToCachedResponseHeadersForURL(url);
  if (path.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // A headers file that cannot be read counts as no entry.
  if (!readWholeFile(path, bytes)) return std::nullopt;
  // A damaged headers file is no stored answer at all.
  return cachedHeadersFromBytes(bytes.data(), bytes.size());
}

std::optional<Bytes> DownloadCache::cachedResponseDataForURL(const Url& url) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const std::string path = pathToCachedResponseDataForURL(url);
  if (path.empty()) return std::nullopt;
  Bytes bytes;
  if (!readWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

std::optional<SystemTime> DownloadCache::expiryDateForRequest(const HTTPRequest& request, double maxAge) {
  const HeaderList& headers = request.responseHeaders();
  // With maxAge 0, the server's max-age is used. For example, "public, max-age = 600" skips the
  // spaces, requires '=', and strtod gives 600, so the expiry is now plus 600 seconds. A
  // non-numeric value or "max-age=0" parses to 0 and falls through to Expires.
  if (maxAge == 0) {
    const std::string control = lowerCase(headers.get("Cache-Control").value_or(""));
    const std::size_t at = control.find("max-age");
    if (at != std::string::npos) {
      std::size_t i = at + 7;
      while (i < control.size() && control[i] == ' ') ++i;
      if (i < control.size() && control[i] == '=') {
        ++i;
        while (i < control.size() && control[i] == ' ') ++i;
        maxAge = std::strtod(control.c_str() + i, nullptr);
      }
    }
  }
  // A non-zero age, whether passed in or parsed, takes precedence over the Expires header.
  if (maxAge != 0) {
    return std::chrono::time_point_cast<SystemTime::duration>(
        std::chrono::system_clock::now() +
        std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(maxAge)));
  }
  if (const auto expires = headers.get("Expires")) return dateFromRFC1123String(*expires);
  return std::nullopt;
}

bool DownloadCache::writeHeaders(const std::string& path, const CachedHeaders& headers) {
  // The cache keys are assigned after the response headers, so a server header of the same name is
  // replaced. expires is written only when known.
  platform::PlistValue::DictionaryItems items;
  for (const auto& [name, value] : headers.headers.fields()) items[name] = platform::PlistValue::string(value);
  if (headers.expires) items[kCachedExpiresKey] = platform::PlistValue::real(*headers.expires);
  items[kCachedStatusKey] = platform::PlistValue::integer(headers.status);
  std::string xml;
  if (!platform::plistToXml(platform::PlistValue::dictionary(std::move(items)), xml)) return false;
  // A new name and a rename: a reader never finds half a file, and two answers stored at
  // once leave one of them whole.
  return writeFileAtomic(path, xml.data(), xml.size());
}

void DownloadCache::updateExpiryForRequest(const HTTPRequest& request, double maxAge) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  // Only re-dates an entry that exists: it needs a readable headers file at the path this request
  // would store to, and an expiry it can compute. Otherwise nothing changes.
  const std::string path = pathToStoreCachedResponseHeadersForRequest(request);
  if (path.empty()) return;
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return;
  std::optional<CachedHeaders> stored = cachedHeadersFromBytes(bytes.data(), bytes.size());
  const std::optional<SystemTime> expiry = expiryDateForRequest(request, maxAge);
  if (!stored || !expiry) return;
  stored->expires = secondsSince1970(*expiry);
  // Kept as it was when it cannot be rewritten: the entry merely goes stale sooner.
  static_cast<void>(writeHeaders(path, *stored));
}

bool DownloadCache::serverAllowsResponseCachingForRequest(const HTTPRequest& request) {
  const HeaderList& headers = request.responseHeaders();
  const std::string control = lowerCase(headers.get("Cache-Control").value_or(""));
  // Only a whole header value matches. "no-store" blocks caching, but "private, no-store" does
  // not.
  if (control == "no-cache" || control == "no-store") return false;
  return lowerCase(headers.get("Pragma").value_or("")) != "no-cache";
}

void DownloadCache::storeResponseForRequest(const HTTPRequest& request, double maxAge) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  // Nothing is stored without a path or without response headers, after an error, or when the
  // do-not-write bit is set.
  if (storage_path_.empty() || request.error() || request.responseHeaders().size() == 0 ||
      (request.cachePolicy & kDoNotWriteToCacheCachePolicy)) {
    return;
  }
  const int status = request.responseStatusCode();
  // Only 200 and the redirects 301, 302, 303 and 307 are kept. For example, 206 or 404 are not.
  if (status != 200 && status != 301 && status != 302 && status != 303 && status != 307) return;
  if (should_respect_cache_control_headers_ && !serverAllowsResponseCachingForRequest(request)) return;
  CachedHeaders stored;
  stored.headers = request.responseHeaders();
  // The body kept is the inflated one.
  if (request.isResponseCompressed()) stored.headers.remove("Content-Encoding");
  if (const std::optional<SystemTime> expiry = expiryDateForRequest(request, maxAge)) {
    stored.expires = secondsSince1970(*expiry);
  }
  stored.status = status;
  const std::string dataPath = pathToStoreCachedResponseDataForRequest(request);
  const std::string headersPath = pathToStoreCachedResponseHeadersForRequest(request);
  // The body first: the headers file is what makes an entry visible, so a reader never
  // pairs new headers with a body still being written.
  // A body that could not be stored gets no new headers: they would pair with the older body
  // (the write is atomic, so an older entry stays whole).
  bool bodyStored = true;
  // Without a download file, the body in memory is written. With one, it is copied, unless it
  // already is the cache's data file (as useDataFromCache sets it), which would copy a file onto
  // itself.
  if (request.downloadDestinationPath.empty()) {
    const Bytes body = request.responseData();
    bodyStored = writeFileAtomic(dataPath, body.data(), body.size());
  } else if (request.downloadDestinationPath != dataPath) {
    bodyStored = platform::copyFile(request.downloadDestinationPath, dataPath);
  }
  if (!bodyStored) return;
  // Headers that could not be written leave the response uncached, which is all it costs.
  static_cast<void>(writeHeaders(headersPath, stored));
}

bool DownloadCache::isCachedDataCurrentForRequest(const HTTPRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const std::optional<Url> url = request.url();
  // Needs a path, a URL, a headers file and a body file. A 304 from the server confirms the entry.
  if (storage_path_.empty() || !url) return false;
  const std::optional<CachedHeaders> stored = cachedResponseHeadersForURL(*url);
  if (!stored || pathToCachedResponseDataForURL(*url).empty()) return false;
  if (request.responseStatusCode() == 304) return true;
  // Once a complete response is in, its Etag and Last-Modified must both be present and equal the
  // stored ones. One missing on either side counts as changed.
  if (request.responseHeaders().size() != 0 && request.complete()) {
    for (const char* name : {"Etag", "Last-Modified"}) {
      const std::optional<std::string> mine = request.responseHeaders().get(name);
      if (!mine || mine != stored->headers.get(name)) return false;
    }
  }
  // For example, a stored expiry of 1000.0 at the time 999.5 is current, and at 1000.5 it is
  // stale.
  if (should_respect_cache_control_headers_) {
    if (!stored->expires) return false;
    return *stored->expires >= secondsSince1970(std::chrono::system_clock::now());
  }
  return true;
}

bool DownloadCache::canUseCachedDataForRequest(const HTTPRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  const int p = request.cachePolicy;
  // Order matters. The do-not-read bit refuses everything. The don't-load bit answers yes even
  // when nothing is stored. Past that, an entry must exist.
  if (p & kDoNotReadFromCacheCachePolicy) return false;
  if (p & kDontLoadCachePolicy) return true;
  const std::optional<Url> url = request.url();
  if (!url || !cachedResponseHeadersForURL(*url) || pathToCachedResponseDataForURL(*url).empty()) return false;
  // Only-load-if-not-cached serves any stored entry, whatever its age, as does the fallback bit
  // once the request is complete.
  if (p & kOnlyLoadIfNotCachedCachePolicy) return true;
  if (request.complete() && (p & kFallbackToCacheIfLoadFailsCachePolicy)) return true;
  if (!(p & (kAskServerIfModifiedWhenStaleCachePolicy | kAskServerIfModifiedCachePolicy))) return false;
  // Policy 8 alone, before any response, answers no, so the request goes to the server with
  // conditional headers.
  if ((p & kAskServerIfModifiedCachePolicy) && !(p & kAskServerIfModifiedWhenStaleCachePolicy) &&
      request.responseHeaders().size() == 0) {
    return false;
  }
  return isCachedDataCurrentForRequest(request);
}

void DownloadCache::removeCachedDataForURL(const Url& url) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  if (storage_path_.empty()) return;
  // Each file is removed from the first store holding it.
  for (const std::string& path : {pathToCachedResponseHeadersForURL(url), pathToCachedResponseDataForURL(url)}) {
    if (!path.empty()) platform::removePath(path);
  }
}

void DownloadCache::removeCachedDataForRequest(const HTTPRequest& request) {
  if (const std::optional<Url> url = request.url()) removeCachedDataForURL(*url);
}

void DownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
  std::lock_guard<std::recursive_mutex> lock(access_lock_);
  if (storage_path_.empty()) return;
  const std::string folder = storeFolder(storagePolicy);
  if (!platform::directoryExists(folder)) return;
  std::error_code ec;
  // Checks that the folder can be listed before removing each entry in it. A failed removal is
  // logged with the folder's path, and the rest go on.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    std::fprintf(stderr, "[ERROR] FailedToTraverseCacheDirectory: Listing cache directory failed at path '%s'\n",
                 folder.c_str());
    return;
  }
  for (const std::string& name : platform::listDirectory(folder)) {
    if (!platform::removeAll(folder + "/" + name)) {
      std::fprintf(stderr, "[ERROR] FailedToRemoveCacheFile: Failed to remove cached data at path '%s'\n",
                   folder.c_str());
    }
  }
}

// ---- the request's side ----

RequestPtr HTTPRequest::requestWithURL(Client& client, const std::string& url, std::shared_ptr<CacheDelegate> cache,
                                       int policy) {
  // Policy 0 is resolved later, in answerFromCacheBeforeLoading.
  RequestPtr request = requestWithURL(client, url);
  request->downloadCache = std::move(cache);
  request->cachePolicy = policy;
  return request;
}

bool HTTPRequest::answerFromCacheBeforeLoading() {
  // A non-GET request drops its cache, so it neither reads from it nor, through
  // storeAnswerInCache, writes to it.
  if (request_method_ != "GET") downloadCache.reset();
  if (!downloadCache) return false;
  if (cachePolicy == 0) cachePolicy = downloadCache->defaultCachePolicy();
  if (downloadCache->canUseCachedDataForRequest(*this)) return useDataFromCache();
  // When the cache cannot answer but a policy asks the server, the stored Etag and Last-Modified
  // become conditional headers. A 304 reply then counts as current in
  // isCachedDataCurrentForRequest.
  if ((cachePolicy & (kAskServerIfModifiedWhenStaleCachePolicy | kAskServerIfModifiedCachePolicy)) && url_) {
    if (const std::optional<CachedHeaders> stored = downloadCache->cachedResponseHeadersForURL(*url_)) {
      if (const auto etag = stored->headers.get("Etag")) addRequestHeader("If-None-Match", *etag);
      if (const auto modified = stored->headers.get("Last-Modified")) addRequestHeader("If-Modified-Since", *modified);
    }
  }
  return false;
}

bool HTTPRequest::useDataFromCache() {
  if (!downloadCache || !url_) return false;
  const std::optional<CachedHeaders> stored = downloadCache->cachedResponseHeadersForURL(*url_);
  const std::string dataPath = downloadCache->pathToCachedResponseDataForURL(*url_);
  if (!stored || dataPath.empty()) return false;
  Bytes body;
  // The body is read into memory only when there is no download file. Otherwise the download path
  // is pointed at the cached file.
  if (downloadDestinationPath.empty() && !readWholeFile(dataPath, body)) return false;
  // A head twin answers for its main request, while that request still exists, under the main
  // request's cancelled_lock_. Otherwise it answers for itself.
  RequestPtr main = is_head_twin_ ? main_request_.lock() : nullptr;
  HTTPRequest& target = main ? *main : *this;
  std::unique_lock<std::recursive_mutex> targetLock(target.cancelled_lock_, std::defer_lock);
  if (main) targetLock.lock();
  response_status_code_ = stored->status;
  did_use_cached_response_ = true;
  target.response_headers_ = stored->headers;
  if (&target != this) target.response_status_code_ = stored->status;
  if (!target.downloadDestinationPath.empty()) {
    target.downloadDestinationPath = dataPath;
  } else {
    target.raw_response_data_ = std::move(body);
  }
  const std::string length = response_headers_.get("Content-Length").value_or("0");
  target.content_length_ = std::strtoull(length.c_str(), nullptr, 0);
  target.total_bytes_read_ = content_length_;
  target.response_encoding_ = target.defaultResponseEncoding;
  parseMimeType(target.response_headers_.get("Content-Type"), nullptr, &target.response_encoding_);
  if (target.url_) target.response_cookies_ = cookiesFromResponseHeaders(target.response_headers_, *target.url_);
  if (targetLock.owns_lock()) targetLock.unlock();
  // A stored redirect is followed by posting performRedirect, unless the delegate must confirm it
  // first. The request is not finished here.
  if (willRedirect()) {
    if (!willAskDelegateToConfirmRedirect()) {
      RequestPtr self = shared_from_this();
      if (inbox_) inbox_->post([self] { self->performRedirect(); });
    }
    return true;
  }
  // Otherwise the request finishes as a network load would. A head twin finishes both its main
  // request and itself.
  target.complete_ = true;
  if (target.redirect_count_ == 0) target.original_url_ = target.url_;
  if (stream_) retireStream();
  if (status_timer_ && loop_) loop_->cancelTimer(status_timer_);
  status_timer_ = 0;
  releaseConnectionRecord(false);
  target.updateProgressIndicators();
  target.requestFinishedOnRequestThread();
  target.markAsFinished();
  if (main) markAsFinished();
  complete_ = true;
  return true;
}

void HTTPRequest::storeAnswerInCache() {
  // Answers that came from the cache are not written back, and neither are a head twin's. A
  // secondsToCache of 0 lets the server's headers set the expiry.
  if (downloadCache && !did_use_cached_response_ && !is_head_twin_) {
    downloadCache->storeResponseForRequest(*this, secondsToCache);
  }
}

}  // namespace net
