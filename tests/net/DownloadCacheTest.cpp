// The download cache: its keys and folders, and what it stores, serves and revalidates
// against a real nginx whose log counts what reached it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/DownloadCache.h"
#include "net/HTTPRequest.h"
#include "platform/Crypto.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"
#include "xt/base/FileIO.h"

namespace {

namespace fs = std::filesystem;

// A cache in a folder of its own, removed afterwards.
struct TempCache {
  // Members are built in declaration order, so the folder exists before root reads its path, and
  // root is set before the constructor body uses it.
  TempFolder folder{"cache"};
  std::string root = folder.path();
  // Held as a shared_ptr because each request is given the cache that way by
  // HTTPRequest::requestWithURL.
  std::shared_ptr<net::DownloadCache> cache = std::make_shared<net::DownloadCache>();
  TempCache() {
    net::ErrorPtr e;
    // The two folders above HTTPRequestCache do not exist yet; KeysFoldersAndPolicies checks that
    // SessionStore and PermanentStore are made beneath this path. A failure here is recorded but
    // the object is still built.
    EXPECT_TRUE(cache->setStoragePath(root + "/nested/HTTPRequestCache", &e));
  }
};

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string, since the
// stream fails and the iterator range is empty.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each location adds its own Cache-Control header to every file put under that folder. Files under
// etag/ match no location and get no Cache-Control header, so only the validators nginx gives a
// static file describe them.
const char* kLocations =
    "    location /age60/ { add_header Cache-Control \"max-age=60\"; }\n"
    "    location /nocache/ { add_header Cache-Control \"no-cache\"; }\n"
    "    location /nocache5/ { add_header Cache-Control \"no-cache, max-age=5\"; }\n"
    "    location /nostore/ { add_header Cache-Control \"no-store\"; }\n";

// The nginx member is declared first, so it is built with these locations before the game thread
// that sends requests to it.
struct CacheServer {
  nettest::NginxServer nginx{kLocations};
  nettest::GameThread game;

  // Builds a request for the path on the shared cache with the given read policy, sets where an
  // answer may be stored, and runs it to its end. By default an answer goes to the session store.
  net::RequestPtr fetch(const std::string& path, const std::shared_ptr<net::DownloadCache>& cache, int policy = 0,
                        int storage = net::kCacheForSessionDurationCacheStoragePolicy) {
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, nginx.url(path), cache, policy);
    request->cacheStoragePolicy = storage;
    // The delegate only needs to live until runToEnd returns, since the request has ended by then.
    nettest::RecordingDelegate delegate;
    EXPECT_TRUE(nettest::runToEnd(game, request, delegate)) << path;
    return request;
  }
  // nginx writes its log line as the answer goes; wait for it rather than race it.
  int hitsAfter(const std::string& path, int atLeast) {
    // Drains until the log shows at least atLeast hits or 30 seconds pass, then returns the real
    // count. A timeout or extra hits therefore show up as a wrong number in the caller's check.
    game.drainUntil([&] { return nginx.hits(path) >= atLeast; }, 30.0);
    return nginx.hits(path);
  }
  // The status nginx logged for the last request of `path`.
  std::string lastStatus(const std::string& path) {
    // Scans the whole log on each call. Surrounding the path with spaces keeps "/etag/file.txt"
    // from matching a longer path that starts the same way.
    std::ifstream log(nginx.accessLog());
    std::string status;
    for (std::string line; std::getline(log, line);) {
      // Takes the last space-separated field of each matching line, so a later line overwrites an
      // earlier one and the status of the final request wins.
      if (line.find(" " + path + " ") != std::string::npos) status = line.substr(line.rfind(' ') + 1);
    }
    return status;
  }
};

TEST(DownloadCache, KeysFoldersAndPolicies) {
  // The key is the upper-case hex MD5 of the URL text. Here the URL has no trailing slash.
  const std::string digest = platform::md5Hex(std::string("http://example.org/a/b"));
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* url;
    std::string key;
  };
  const Case cases[] = {
      {"http://example.org/a/b", upper},
      {"http://example.org/a/b/", upper},  // one trailing slash is dropped
      {"http://example.org/a/b//",
       [] {
         std::string k = platform::md5Hex(std::string("http://example.org/a/b/"));
         for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return k;
       }()},
  };
  for (const Case& c : cases) {
    const std::string key = net::DownloadCache::keyForURL(*net::Url::parse(c.url));
    EXPECT_EQ(key, c.key) << c.url;
    // Sixteen digest bytes in hex make 32 characters.
    EXPECT_EQ(key.size(), 32u);
  }

  TempCache temp;
  const std::string base = temp.root + "/nested/HTTPRequestCache";
  // setStoragePath makes both subfolders under the nested path.
  EXPECT_TRUE(fs::is_directory(base + "/SessionStore"));
  EXPECT_TRUE(fs::is_directory(base + "/PermanentStore"));
  // A default of 0 is not kept: it reads back as 4, whereas 16 is kept as given.
  temp.cache->setDefaultCachePolicy(0);
  EXPECT_EQ(temp.cache->defaultCachePolicy(), 4);
  temp.cache->setDefaultCachePolicy(16);
  EXPECT_EQ(temp.cache->defaultCachePolicy(), 16);

  // A file where a folder must go leaves the cache without a path, and says why.
  std::ofstream(temp.root + "/file") << "x";
  net::DownloadCache blocked;
  net::ErrorPtr e;
  // A fresh cache is used so that its path is known to be unset before the failing call.
  EXPECT_FALSE(blocked.setStoragePath(temp.root + "/file", &e));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->domain, "FileExistsAtCachePath");
  EXPECT_EQ(e->description,
            "Cannot create a directory for the cache at '" + temp.root + "/file', because a file already exists");
  // After the failure the path stays empty rather than pointing at the file.
  EXPECT_EQ(blocked.storagePath(), "");
}

TEST(DownloadCache, StoresServesAndRevalidatesAgainstNginx) {
  CacheServer s;
  ASSERT_TRUE(s.nginx.running());
  TempCache temp;
  s.nginx.putFile("age60/page", "sixty seconds");
  s.nginx.putFile("etag/file.txt", "tagged body");
  s.nginx.putFile("nocache/a.txt", "never kept");
  s.nginx.putFile("nocache5/b.txt", "kept anyway");
  s.nginx.putFile("nostore/c.txt", "never kept either");

  // A 200 with max-age=60 is stored, "html" for a path without extension, with its expiry.
  const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  net::RequestPtr first = s.fetch("/age60/page", temp.cache);
  EXPECT_FALSE(first->didUseCachedResponse());
  const net::Url pageUrl = *net::Url::parse(s.nginx.url("/age60/page"));
  // An empty path means nothing is stored for the URL; the no-cache loop below relies on this.
  const std::string headersPath = temp.cache->pathToCachedResponseHeadersForURL(pageUrl);
  ASSERT_FALSE(headersPath.empty());
  // The file name is the URL key plus ".cachedheaders". It is in SessionStore because fetch stores
  // for the session by default.
  EXPECT_NE(headersPath.find("/SessionStore/" + net::DownloadCache::keyForURL(pageUrl) + ".cachedheaders"),
            std::string::npos);
  EXPECT_EQ(readText(temp.cache->pathToCachedResponseDataForURL(pageUrl)), "sixty seconds");
  // A path with no extension gets ".html" for its data file.
  EXPECT_NE(temp.cache->pathToCachedResponseDataForURL(pageUrl).find(".html"), std::string::npos);
  const std::optional<net::CachedHeaders> stored = temp.cache->cachedResponseHeadersForURL(pageUrl);
  ASSERT_TRUE(stored && stored->expires);
  EXPECT_NEAR(*stored->expires - before, 60.0, 5.0);
  EXPECT_EQ(stored->status, 200);
  EXPECT_EQ(stored->headers.get("Cache-Control").value_or(""), "max-age=60");
  EXPECT_EQ(s.hitsAfter("/age60/page", 1), 1);

  // Policy 4 answers the next request from the disk: nginx sees nothing more.
  net::RequestPtr second = s.fetch("/age60/page", temp.cache, net::kAskServerIfModifiedWhenStaleCachePolicy);
  EXPECT_TRUE(second->didUseCachedResponse());
  EXPECT_EQ(second->responseString().value_or(""), "sixty seconds");
  EXPECT_EQ(second->responseStatusCode(), 200);
  // Drains for a while first so that a request sent by mistake would have reached the log.
  // hitsAfter is not used here because it would return at once with a count of 1.
  s.game.drainFor(0.2);
  EXPECT_EQ(s.nginx.hits("/age60/page"), 1);

  // An answer with an ETag and no expiry is asked about again; a 304 serves the stored body.
  s.fetch("/etag/file.txt", temp.cache);
  net::RequestPtr revalidated = s.fetch("/etag/file.txt", temp.cache);
  EXPECT_EQ(s.hitsAfter("/etag/file.txt", 2), 2);
  EXPECT_EQ(s.lastStatus("/etag/file.txt"), "304");
  EXPECT_TRUE(revalidated->requestHeaders().has("If-None-Match"));
  EXPECT_TRUE(revalidated->requestHeaders().has("If-Modified-Since"));
  EXPECT_TRUE(revalidated->didUseCachedResponse());
  // The 304 that nginx logged is not what the request reports: it gives the stored 200 and the
  // stored body.
  EXPECT_EQ(revalidated->responseStatusCode(), 200);
  EXPECT_EQ(revalidated->responseString().value_or(""), "tagged body");

  // Only a whole "no-cache" or "no-store" keeps an answer out.
  struct Kept {
    const char* path;
    bool stored;
  };
  // "no-cache, max-age=5" is stored, while a Cache-Control that is only "no-cache" or only
  // "no-store" is not.
  for (const Kept k : {Kept{"/nocache/a.txt", false}, Kept{"/nocache5/b.txt", true}, Kept{"/nostore/c.txt", false}}) {
    s.fetch(k.path, temp.cache);
    const net::Url url = *net::Url::parse(s.nginx.url(k.path));
    EXPECT_EQ(!temp.cache->pathToCachedResponseHeadersForURL(url).empty(), k.stored) << k.path;
  }
}

TEST(DownloadCache, ClearSessionEmptiesOnlyTheSessionStore) {
  CacheServer s;
  ASSERT_TRUE(s.nginx.running());
  TempCache temp;
  s.nginx.putFile("age60/session.txt", "for now");
  s.nginx.putFile("age60/kept.txt", "for good");
  // One cache holds both answers: the first in the session store and the second in the permanent
  // store.
  s.fetch("/age60/session.txt", temp.cache, 0, net::kCacheForSessionDurationCacheStoragePolicy);
  s.fetch("/age60/kept.txt", temp.cache, 0, net::kCachePermanentlyCacheStoragePolicy);
  const net::Url session = *net::Url::parse(s.nginx.url("/age60/session.txt"));
  const net::Url kept = *net::Url::parse(s.nginx.url("/age60/kept.txt"));
  ASSERT_FALSE(temp.cache->pathToCachedResponseDataForURL(session).empty());
  ASSERT_NE(temp.cache->pathToCachedResponseDataForURL(kept).find("/PermanentStore/"), std::string::npos);

  // clearSession acts on the client's default cache, so this cache is made the default just for
  // the call and unset afterwards.
  s.game.client.setDefaultCache(temp.cache);
  s.game.client.clearSession();
  s.game.client.setDefaultCache(nullptr);
  // Both the data file and the headers file of the session entry are gone.
  EXPECT_TRUE(temp.cache->pathToCachedResponseDataForURL(session).empty());
  EXPECT_TRUE(temp.cache->pathToCachedResponseHeadersForURL(session).empty());
  EXPECT_EQ(readText(temp.cache->pathToCachedResponseDataForURL(kept)), "for good");
}

TEST(DownloadCache, ADamagedHeadersFileIsNoStoredAnswer) {
  CacheServer s;
  ASSERT_TRUE(s.nginx.running());
  TempCache temp;
  s.nginx.putFile("age60/hurt.txt", "whole");
  s.fetch("/age60/hurt.txt", temp.cache);
  const net::Url url = *net::Url::parse(s.nginx.url("/age60/hurt.txt"));
  const std::string headersPath = temp.cache->pathToCachedResponseHeadersForURL(url);
  ASSERT_FALSE(headersPath.empty());
  // Three kinds of damage: a plist cut off mid-dictionary, two raw bytes that include a NUL (hence
  // the explicit length), and a well-formed plist whose root is an array rather than a dictionary.
  for (const std::string& damage :
       {std::string("<?xml version=\"1.0\"?><plist><dict><key>"), std::string("\x00\xff", 2),
        std::string("<plist version=\"1.0\"><array/></plist>")}) {
    // Truncating replaces the stored headers completely with the damaged bytes.
    std::ofstream(headersPath, std::ios::binary | std::ios::trunc) << damage;
    EXPECT_FALSE(temp.cache->cachedResponseHeadersForURL(url));
    // The damaged entry counts as not cached, so this policy goes to the server.
    net::RequestPtr again = s.fetch("/age60/hurt.txt", temp.cache, net::kOnlyLoadIfNotCachedCachePolicy);
    // Fetched from the server, and stored whole again.
    EXPECT_FALSE(again->didUseCachedResponse());
    EXPECT_EQ(again->responseString().value_or(""), "whole");
    // The refetch rewrites a whole entry, so each round of the loop starts from good headers.
    EXPECT_TRUE(temp.cache->cachedResponseHeadersForURL(url));
  }
}

TEST(DownloadCache, AChangedAnswerToARevalidationIsTheOneServed) {
  CacheServer s;
  ASSERT_TRUE(s.nginx.running());
  TempCache temp;
  s.nginx.putFile("age60/news.txt", "old news");
  s.fetch("/age60/news.txt", temp.cache);
  // A different length makes a different ETag.
  s.nginx.putFile("age60/news.txt", "the news of today");
  // This policy asks the server even though the entry is still within its max-age, so the changed
  // file is seen.
  net::RequestPtr asked = s.fetch("/age60/news.txt", temp.cache, net::kAskServerIfModifiedCachePolicy);
  EXPECT_TRUE(asked->requestHeaders().has("If-None-Match"));
  // nginx answered 200 with the new body rather than 304, so nothing came from disk.
  EXPECT_FALSE(asked->didUseCachedResponse());
  EXPECT_EQ(asked->responseString().value_or(""), "the news of today");
  const net::Url url = *net::Url::parse(s.nginx.url("/age60/news.txt"));
  // The stored body is replaced by the new answer.
  EXPECT_EQ(readText(temp.cache->pathToCachedResponseDataForURL(url)), "the news of today");
}

TEST(DownloadCache, TwoRequestsForOneURLAtOnceLeaveOneWholeAnswer) {
  CacheServer s;
  ASSERT_TRUE(s.nginx.running());
  TempCache temp;
  const std::string body(600000, 'w');
  s.nginx.putFile("age60/big.bin", body);
  std::vector<net::RequestPtr> requests;
  nettest::RecordingDelegate delegate;
  for (int i = 0; i < 4; ++i) {
    // Because this policy never reads from the cache, all four requests go to nginx, and each one
    // stores the same entry.
    requests.push_back(net::HTTPRequest::requestWithURL(s.game.client, s.nginx.url("/age60/big.bin"), temp.cache,
                                                        net::kDoNotReadFromCacheCachePolicy));
    // All four share one delegate, whose counters add up their ends.
    requests.back()->setDelegate(&delegate);
    requests.back()->startAsynchronous();
  }
  ASSERT_TRUE(s.game.drainUntil([&] { return delegate.ends() == 4; }));
  // All four must have finished, not failed.
  EXPECT_EQ(delegate.finished, 4);
  const net::Url url = *net::Url::parse(s.nginx.url("/age60/big.bin"));
  EXPECT_EQ(readText(temp.cache->pathToCachedResponseDataForURL(url)), body);
  EXPECT_TRUE(temp.cache->cachedResponseHeadersForURL(url));
  // No half-written file is left beside the entries.
  int entries = 0;
  // Names starting with '.' are taken to be unfinished writes. Exactly two files, the data and the
  // headers, must remain.
  for (const auto& e : fs::directory_iterator(temp.cache->storagePath() + "/SessionStore")) {
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST(DownloadCache, StoredHeadersReadBackOnlyFromAWholeDictionary) {
  struct Case {
    std::string bytes;
    bool ok;
  };
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>Etag</key><string>\"abc\"</string><key>X-HTTPRequest-Expires</key><real>12.5</real>"
      "<key>X-HTTPRequest-Response-Status-Code</key><integer>301</integer><key>Odd</key><integer>4</integer>"
      "</dict></plist>";
  // The cases are a whole dictionary, empty input, non-plist text, and the first half of the whole
  // dictionary.
  const Case cases[] = {{good, true}, {"", false}, {"garbage", false}, {good.substr(0, good.size() / 2), false}};
  for (const Case& c : cases) {
    const std::optional<net::CachedHeaders> h = net::cachedHeadersFromBytes(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(h.has_value(), c.ok) << c.bytes;
    if (h && c.ok) {
      // The header is stored under "Etag" and read as "ETag", so the lookup does not depend on
      // letter case.
      EXPECT_EQ(h->headers.get("ETag").value_or(""), "\"abc\"");
      // The X-HTTPRequest-Expires entry becomes the expiry, and X-HTTPRequest-Response-Status-Code
      // becomes the status, not a header.
      EXPECT_EQ(h->expires.value_or(0), 12.5);
      EXPECT_EQ(h->status, 301);
      EXPECT_FALSE(h->headers.has("Odd"));  // not text: no header
    }
  }
}

}  // namespace
