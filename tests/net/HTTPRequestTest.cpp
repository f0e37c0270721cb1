// The request object: its defaults, the shared queue's limit, cancellation, delivery on the
// game thread, copying, and one end per request over many mixed runs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "net/Client.h"
#include "net/DownloadCache.h"
#include "net/HTTPRequest.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/NginxServer.h"

namespace {

using net::HTTPRequest;
using net::RequestPtr;
using nettest::FaultConnection;
using nettest::FaultServer;
using nettest::GameThread;
using nettest::RecordingDelegate;

// Each row pairs a label with a condition evaluated once when the table is built, so a failure
// names the setting rather than an expression. The HTTP/1.1 row negates useHTTPVersionOne, since
// HTTP/1.1 is what a request uses while that flag is off.
TEST(HTTPRequestDefaults, ANewRequestHasTheGamesDefaults) {
  net::Client client;
  const RequestPtr r = HTTPRequest::requestWithURL(client, "http://127.0.0.1/level.zip");
  const struct {
    const char* name;
    bool holds;
  } table[] = {
      {"method GET", r->requestMethod() == "GET"},
      {"time-out 10 s", r->timeOutSeconds == 10.0},
      {"persistent connection kept 60 s", r->persistentConnectionTimeoutSeconds == 60.0},
      {"persistent connection attempted", r->shouldAttemptPersistentConnection},
      {"compressed answers allowed", r->allowCompressedResponse},
      {"compressed answers inflated when read", r->shouldWaitToInflateCompressedResponses},
      {"text encoding ISO Latin-1 (5)", r->defaultResponseEncoding == 5},
      {"redirects followed", r->shouldRedirect},
      {"session persistence", r->useSessionPersistence},
      {"cookie persistence", r->useCookiePersistence},
      {"certificates validated", r->validatesSecureCertificate},
      {"credentials before challenge", r->shouldPresentCredentialsBeforeChallenge},
      {"proxy authentication dialog", r->shouldPresentProxyAuthenticationDialog},
      {"accurate progress", r->showAccurateProgress},
      {"HTTP/1.1", !r->useHTTPVersionOne()},
      {"start selector", r->didStartSelector == &net::HTTPRequestDelegate::requestStarted},
      {"headers selector",
       r->didReceiveResponseHeadersSelector == &net::HTTPRequestDelegate::requestDidReceiveResponseHeaders},
      {"finish selector", r->didFinishSelector == &net::HTTPRequestDelegate::requestFinished},
      {"fail selector", r->didFailSelector == &net::HTTPRequestDelegate::requestFailed},
      {"tag 0", r->tag() == 0},
      {"no delegate", r->delegate() == nullptr},
      {"not started", !r->inProgress() && !r->complete() && !r->isFinished() && !r->isCancelled()},
      {"no error", r->error() == nullptr},
  };
  // EXPECT_TRUE does not stop the test, so every wrong default is reported in one run, not just
  // the first.
  for (const auto& row : table) EXPECT_TRUE(row.holds) << row.name;
}

// The client's default time-out is taken into a request when the request is made, not when it
// runs. before is made at 10 s, the default goes to 25, after is made, and the default goes back
// to 10. after still reads 25 once the default is back at 10, so the value was held by the request
// and not read later from the client.
TEST(HTTPRequestDefaults, AChangedDefaultTimeOutAppliesToLaterRequestsOnly) {
  net::Client client;
  const RequestPtr before = HTTPRequest::requestWithURL(client, "http://127.0.0.1/");
  client.setDefaultTimeOutSeconds(25.0);
  const RequestPtr after = HTTPRequest::requestWithURL(client, "http://127.0.0.1/");
  client.setDefaultTimeOutSeconds(10.0);
  EXPECT_EQ(before->timeOutSeconds, 10.0);
  EXPECT_EQ(after->timeOutSeconds, 25.0);
}

// Only POST is checked here. The method setter turns persistent connections off as a side effect,
// so a caller who wants them for a POST must set the flag after the method, not before.
TEST(HTTPRequestDefaults, PostAndPutTurnPersistentConnectionsOff) {
  net::Client client;
  const RequestPtr r = HTTPRequest::requestWithURL(client, "http://127.0.0.1/");
  r->setRequestMethod("GET");
  EXPECT_TRUE(r->shouldAttemptPersistentConnection);
  r->setRequestMethod("POST");
  EXPECT_FALSE(r->shouldAttemptPersistentConnection);
}

// The copy takes the URL, tag, user info, headers, method, body, delegate and time-out that the
// caller set. It starts idle and outside any queue, even though the completion block and delegate
// were set on the source.
TEST(HTTPRequestCopy, KeepsTheCallersDataButNotTheRun) {
  net::Client client;
  const RequestPtr r = HTTPRequest::requestWithURL(client, "http://127.0.0.1/rvlup");
  RecordingDelegate delegate;
  r->setTag(10);
  r->setUserInfo(platform::PlistValue::dictionary({{"level", platform::PlistValue::integer(4242)}}));
  r->addRequestHeader("X-Slot", "7");
  r->setRequestMethod("POST");
  r->setPostBody({1, 2, 3});
  r->setDelegate(&delegate);
  r->setCompletionBlock([] {});
  r->timeOutSeconds = 20.0;
  const RequestPtr c = r->copy();
  EXPECT_EQ(c->url()->text, "http://127.0.0.1/rvlup");
  EXPECT_EQ(c->tag(), 10);
  EXPECT_EQ(c->userInfo().objectForKey("level").intValue(), 4242);
  // The header was added as X-Slot and is read back as x-slot, so this check also relies on header
  // names matching in any case.
  EXPECT_EQ(c->requestHeaders().get("x-slot"), "7");
  EXPECT_EQ(c->requestMethod(), "POST");
  EXPECT_EQ(c->postBody(), (net::Bytes{1, 2, 3}));
  EXPECT_EQ(c->delegate(), &delegate);
  EXPECT_EQ(c->timeOutSeconds, 20.0);
  EXPECT_FALSE(c->inProgress() || c->complete() || c->isFinished());
  EXPECT_EQ(c->queue(), nullptr);
}

// Each setting a copy takes from its request, and each it leaves as a new request has it,
// and the part a HEAD twin shares: every row's value is set away from the default first,
// so a row can only pass by being copied, or by not being copied.
TEST(HTTPRequestCopy, TakesWhatTheCallerSetAndLeavesTheRestAsNew) {
  // The extra member functions give the selectors values that differ from every default. Comparing
  // a request's selector with one of them then tells whether it was carried over.
  struct Delegate : RecordingDelegate {
    void started(HTTPRequest&) {}
    void headersCame(HTTPRequest&, const net::HeaderList&) {}
    void bytes(HTTPRequest&, const net::Bytes&) {}
    void redirect(HTTPRequest&, const net::Url&) {}
  };
  GameThread game;  // the progress bars are set on its thread
  Delegate delegate;
  net::ProgressDelegate up, down;
  const RequestPtr r = HTTPRequest::requestWithURL(game.client, "http://127.0.0.1/rvlup");
  r->setDelegate(&delegate);
  // Any delegate-typed object works as the queue here. Its row reads only the pointer, to show
  // that neither the copy nor the HEAD twin keeps the source's queue.
  r->setQueue(std::make_shared<RecordingDelegate>());
  r->setRequestMethod("PUT");
  r->setPostBody({1, 2, 3});
  r->shouldStreamPostDataFromDisk = true;
  r->setPostBodyFilePath("/tmp/body");
  r->addRequestHeader("X-Slot", "7");
  r->requestCookies.push_back(net::HTTPCookie{});
  r->requestCookies.back().name = "rider";
  r->useCookiePersistence = false;
  r->useKeychainPersistence = true;
  r->useSessionPersistence = false;
  r->allowCompressedResponse = false;
  r->downloadDestinationPath = "/tmp/level.zip";
  r->temporaryFileDownloadPath = "/tmp/level.part";
  r->username = "ann";
  r->password = "pw";
  r->domain = "HOME";
  r->proxyUsername = "pu";
  r->proxyPassword = "pp";
  r->proxyDomain = "PD";
  r->proxyHost = "proxy.test";
  r->proxyPort = 3128;
  r->proxyType = net::kProxyTypeSOCKS;
  r->setUploadProgressDelegate(&up);
  r->setDownloadProgressDelegate(&down);
  r->shouldPresentAuthenticationDialog = true;
  r->shouldPresentProxyAuthenticationDialog = false;
  // The body length and the built flag are set directly, away from a new request's values, so
  // their row can tell a copy from a fresh request.
  r->postLength = 3;
  r->haveBuiltPostBody = true;
  r->didStartSelector = static_cast<net::RequestSelector>(&Delegate::started);
  // Finish and fail selectors are cleared. Their defaults name the delegate's methods, as the
  // defaults test shows, so null differs from a new request.
  r->didFinishSelector = nullptr;
  r->didFailSelector = nullptr;
  r->timeOutSeconds = 20.0;
  r->shouldResetDownloadProgress = false;
  r->shouldResetUploadProgress = false;
  r->showAccurateProgress = false;
  r->defaultResponseEncoding = net::kUTF8StringEncoding;
  r->allowResumeForFileDownloads = true;
  r->setUserInfo(platform::PlistValue::dictionary({{"level", platform::PlistValue::integer(4242)}}));
  r->setTag(10);
  r->setUseHTTPVersionOne(true);
  r->shouldRedirect = false;
  r->validatesSecureCertificate = false;
  r->clientCertificateIdentity = net::TlsIdentity{"cert.pem", "key.pem"};
  r->clientCertificates = {"chain.pem"};
  r->PACurl = "http://127.0.0.1/p.pac";
  r->shouldPresentCredentialsBeforeChallenge = false;
  r->numberOfTimesToRetryOnTimeout = 3;
  r->shouldUseRFC2616RedirectBehaviour = true;
  r->shouldAttemptPersistentConnection = true;
  r->persistentConnectionTimeoutSeconds = 30.0;
  r->overallTimeOutSeconds = 90.0;
  r->maxResponseBytesInMemory = 1000;
  r->maxResponseBytesInFile = 2000;
  // Left as a new request has them.
  r->didReceiveResponseHeadersSelector = static_cast<net::HeadersSelector>(&Delegate::headersCame);
  r->didReceiveDataSelector = static_cast<net::DataSelector>(&Delegate::bytes);
  r->willRedirectSelector = static_cast<net::RedirectSelector>(&Delegate::redirect);
  // The cache, its policies, the user agent and the compression flags below are the settings that
  // neither the copy nor the HEAD twin takes.
  r->downloadCache = std::make_shared<net::DownloadCache>();
  r->cachePolicy = net::kOnlyLoadIfNotCachedCachePolicy;
  r->cacheStoragePolicy = net::kCachePermanentlyCacheStoragePolicy;
  r->secondsToCache = 60;
  r->userAgent = "Other/1";
  r->shouldCompressRequestBody = true;
  r->shouldWaitToInflateCompressedResponses = false;

  // The copy, the HEAD twin and a new request with the same client and URL are made only after
  // every setting is in place. The new request supplies each default for comparison.
  const RequestPtr c = r->copy();
  const RequestPtr twin = r->HEADRequest();
  const RequestPtr fresh = HTTPRequest::requestWithURL(game.client, "http://127.0.0.1/rvlup");
  // Turns any streamable value, pointers included, into a string, so rows of different types all
  // compare as strings. A bool prints as 0 or 1, since boolalpha is not set.
  const auto text = [](auto value) {
    std::ostringstream out;
    out << value;
    return out.str();
  };
  // Who takes a setting: the copy and the HEAD twin, the copy alone, or neither.
  enum Taken { kByBoth, kByCopy, kByNeither };
  // Each row reads one setting, or a group that travels together, as a single string, and records
  // who is expected to take it.
  const struct {
    const char* name;
    Taken taken;
    std::function<std::string(const HTTPRequest&)> read;
  } rows[] = {
      {"delegate", kByCopy, [&](const HTTPRequest& x) { return text(x.delegate()); }},
      {"method", kByCopy, [](const HTTPRequest& x) { return x.requestMethod(); }},
      {"body", kByCopy, [](const HTTPRequest& x) { return std::string(x.postBody().begin(), x.postBody().end()); }},
      {"body streamed from disk", kByCopy, [&](const HTTPRequest& x) { return text(x.shouldStreamPostDataFromDisk); }},
      {"body file", kByCopy, [](const HTTPRequest& x) { return x.postBodyFilePath(); }},
      {"headers", kByBoth, [](const HTTPRequest& x) { return x.requestHeaders().get("X-Slot").value_or(""); }},
      {"cookies", kByBoth, [&](const HTTPRequest& x) { return text(x.requestCookies.size()); }},
      {"cookie persistence", kByBoth, [&](const HTTPRequest& x) { return text(x.useCookiePersistence); }},
      {"keychain persistence", kByBoth, [&](const HTTPRequest& x) { return text(x.useKeychainPersistence); }},
      {"session persistence", kByBoth, [&](const HTTPRequest& x) { return text(x.useSessionPersistence); }},
      {"compressed answers", kByBoth, [&](const HTTPRequest& x) { return text(x.allowCompressedResponse); }},
      {"destination", kByCopy, [](const HTTPRequest& x) { return x.downloadDestinationPath; }},
      {"temporary download", kByCopy, [](const HTTPRequest& x) { return x.temporaryFileDownloadPath; }},
      {"credentials", kByBoth,
       [](const HTTPRequest& x) {
         // All six credential fields are joined into one string, so the row fails if any one of
         // them is not carried.
         return x.username + x.password + x.domain + x.proxyUsername + x.proxyPassword + x.proxyDomain;
       }},
      {"proxy", kByBoth, [&](const HTTPRequest& x) { return x.proxyHost + text(x.proxyPort) + x.proxyType; }},
      {"progress bars", kByCopy,
       [&](const HTTPRequest& x) { return text(x.uploadProgressDelegate()) + text(x.downloadProgressDelegate()); }},
      {"dialogs", kByBoth,
       [&](const HTTPRequest& x) {
         return text(x.shouldPresentAuthenticationDialog) + text(x.shouldPresentProxyAuthenticationDialog);
       }},
      {"body length and state", kByCopy,
       [&](const HTTPRequest& x) { return text(x.postLength) + text(x.haveBuiltPostBody); }},
      {"start, finish and fail selectors", kByCopy,
       [&](const HTTPRequest& x) {
         // Gives three 0/1 flags for whether each selector still holds the value set above. For
         // the new request this reads 000, since its defaults name the delegate's own methods.
         return text(x.didStartSelector == static_cast<net::RequestSelector>(&Delegate::started)) +
                text(x.didFinishSelector == nullptr) + text(x.didFailSelector == nullptr);
       }},
      {"time-out", kByBoth, [&](const HTTPRequest& x) { return text(x.timeOutSeconds.load()); }},
      {"progress settings", kByCopy,
       [&](const HTTPRequest& x) {
         return text(x.shouldResetDownloadProgress) + text(x.shouldResetUploadProgress) + text(x.showAccurateProgress);
       }},
      {"text encoding", kByCopy, [&](const HTTPRequest& x) { return text(x.defaultResponseEncoding); }},
      {"resumed downloads", kByCopy, [&](const HTTPRequest& x) { return text(x.allowResumeForFileDownloads); }},
      {"user info", kByCopy, [&](const HTTPRequest& x) { return text(x.userInfo().objectForKey("level").intValue()); }},
      {"tag", kByCopy, [&](const HTTPRequest& x) { return text(x.tag()); }},
      {"HTTP/1.0", kByBoth, [&](const HTTPRequest& x) { return text(x.useHTTPVersionOne()); }},
      {"redirects followed", kByCopy, [&](const HTTPRequest& x) { return text(x.shouldRedirect); }},
      {"redirects as RFC 2616 has them", kByBoth,
       [&](const HTTPRequest& x) { return text(x.shouldUseRFC2616RedirectBehaviour); }},
      {"certificates", kByBoth,
       [&](const HTTPRequest& x) {
         // The client identity is optional and only its key file is read, with an empty name
         // standing for none. The certificate chain is compared by size only.
         return text(x.validatesSecureCertificate) +
                (x.clientCertificateIdentity ? x.clientCertificateIdentity->key_file : "") +
                text(x.clientCertificates.size());
       }},
      {"proxy script", kByBoth, [](const HTTPRequest& x) { return x.PACurl; }},
      {"credentials before a challenge", kByBoth,
       [&](const HTTPRequest& x) { return text(x.shouldPresentCredentialsBeforeChallenge); }},
      {"retries", kByBoth, [&](const HTTPRequest& x) { return text(x.numberOfTimesToRetryOnTimeout); }},
      {"persistent connection", kByBoth,
       [&](const HTTPRequest& x) {
         // Both time-out fields are atomics, read through load() before being streamed.
         return text(x.shouldAttemptPersistentConnection) + text(x.persistentConnectionTimeoutSeconds.load());
       }},
      {"bounds on the answer", kByCopy,
       [&](const HTTPRequest& x) {
         return text(x.overallTimeOutSeconds.load()) + text(x.maxResponseBytesInMemory) +
                text(x.maxResponseBytesInFile);
       }},
      {"queue", kByNeither, [&](const HTTPRequest& x) { return text(x.queue().get()); }},
      {"headers selector", kByNeither,
       [&](const HTTPRequest& x) {
         // The source set a different headers method, so it reads 0 here and a new request reads
         // 1. A kByNeither row expects the copy to read 1 as well.
         return text(x.didReceiveResponseHeadersSelector ==
                     &net::HTTPRequestDelegate::requestDidReceiveResponseHeaders);
       }},
      {"data selector", kByNeither, [&](const HTTPRequest& x) { return text(x.didReceiveDataSelector == nullptr); }},
      {"redirect selector", kByNeither, [&](const HTTPRequest& x) { return text(x.willRedirectSelector == nullptr); }},
      {"cache", kByNeither,
       [&](const HTTPRequest& x) {
         // The cache pointer, both policies and the seconds are read as one string. Copy and twin
         // must match a new request in all four.
         return text(x.downloadCache.get()) + text(x.cachePolicy) + text(x.cacheStoragePolicy) + text(x.secondsToCache);
       }},
      {"user agent", kByNeither, [](const HTTPRequest& x) { return x.userAgent; }},
      {"compressed body", kByNeither, [&](const HTTPRequest& x) { return text(x.shouldCompressRequestBody); }},
      {"inflating when read", kByNeither,
       [&](const HTTPRequest& x) { return text(x.shouldWaitToInflateCompressedResponses); }},
  };
  // Three checks per row. First, the source differs from a new request, so the setting really was
  // changed. Second, the copy matches the source if it takes the setting, and a new request
  // otherwise. Third, the twin matches the source exactly for kByBoth rows.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.read(*r), row.read(*fresh)) << "the request's value must differ from a new one's";
    EXPECT_EQ(row.read(*c), row.read(row.taken == kByNeither ? *fresh : *r));
    // For kByCopy and kByNeither rows, the twin must not carry the source's value. Given the first
    // check, a matching value could only have come from the source.
    EXPECT_EQ(row.read(*twin) == row.read(*r), row.taken == kByBoth) << "the HEAD twin";
  }
  // The URL is carried as well. The copy is idle even though the source had a queue and every
  // setting above.
  EXPECT_EQ(c->url()->text, "http://127.0.0.1/rvlup");
  EXPECT_FALSE(c->inProgress() || c->complete() || c->isFinished());
}

// The client's stream pool is emptied before each test, so no test starts with a connection kept
// open from earlier.
class HTTPRequestRun : public ::testing::Test {
 protected:
  void SetUp() override { game_.client.streams().pool.clear(); }
  GameThread game_;
};

// A request made from an empty optional URL is still created. It reports its failure through the
// delegate on the game thread, not at creation.
TEST_F(HTTPRequestRun, ANilURLFailsOnceWithCode5OnTheGameThread) {
  RecordingDelegate delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, std::optional<net::Url>());
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() > 0 && r->isFinished(); }));
  // Another tenth of a second of draining after the end lets a late second failure arrive, which
  // the exact counts below would then catch.
  game_.drainFor(0.1);
  EXPECT_EQ(delegate.failed, 1);
  EXPECT_EQ(delegate.finished, 0);
  // started stays 0: a request without a URL fails without ever being reported as started.
  EXPECT_EQ(delegate.started, 0);
  EXPECT_FALSE(delegate.off_game_thread);
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->domain, "HTTPRequestErrorDomain");
  EXPECT_EQ(r->error()->code, 5);
  EXPECT_EQ(r->error()->description, "Unable to create request (bad url?)");
}

TEST_F(HTTPRequestRun, ADownloadFinishesWithItsBodyInMemoryOrInAFile) {
  nettest::NginxServer nginx;
  ASSERT_TRUE(nginx.running());
  // Half a megabyte of bytes from a seeded generator: the same on every run, and not text.
  std::string content(500000, '\0');
  std::mt19937 rng(4);
  for (char& ch : content) ch = static_cast<char>(rng());
  nginx.putFile("1234.zip", content);
  // A Latin-1 byte served under gz/. The test expects the answer for this path to arrive
  // compressed.
  nginx.putFile("gz/list.txt", "caf\xe9 list");

  RecordingDelegate delegate;
  const RequestPtr memory = HTTPRequest::requestWithURL(game_.client, nginx.url("/1234.zip"));
  memory->setDelegate(&delegate);
  memory->startAsynchronous();

  TempFolder folder("download");
  const RequestPtr file = HTTPRequest::requestWithURL(game_.client, nginx.url("/1234.zip"));
  // With a destination path set, the body is expected in that file, checked against the same
  // content as the in-memory request.
  file->downloadDestinationPath = folder.file("1234.zip");
  file->setTag(2);
  file->setDelegate(&delegate);
  file->startAsynchronous();

  const RequestPtr gz = HTTPRequest::requestWithURL(game_.client, nginx.url("/gz/list.txt"));
  gz->setDelegate(&delegate);
  gz->startAsynchronous();

  // All three run at the same time on one client. The test waits until three ends have been
  // reported, then checks every one.
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() == 3; }));
  EXPECT_EQ(delegate.finished, 3);
  EXPECT_EQ(delegate.started, 3);
  EXPECT_EQ(delegate.headers, 3);
  EXPECT_FALSE(delegate.off_game_thread);
  EXPECT_EQ(memory->responseStatusCode(), 200);
  // EXPECT_TRUE on the comparison keeps a failure from printing both half-megabyte strings, as
  // EXPECT_EQ would.
  EXPECT_TRUE(std::string(memory->rawResponseData().begin(), memory->rawResponseData().end()) == content);
  std::ifstream in(folder.file("1234.zip"), std::ios::binary);
  std::ostringstream saved;
  saved << in.rdbuf();
  EXPECT_TRUE(saved.str() == content);
  // No file with the .download suffix is left beside the destination once the download has
  // finished.
  EXPECT_FALSE(std::ifstream(folder.file("1234.zip.download")).good());
  EXPECT_TRUE(gz->isResponseCompressed());
  EXPECT_EQ(gz->responseString(), "caf\xc3\xa9 list");  // Latin-1 read as such
}

TEST_F(HTTPRequestRun, ASynchronousRequestOnTheGameThreadTellsItsDelegateDirectly) {
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "code=AB12"));
  });
  RecordingDelegate delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/rvlup"));
  r->setDelegate(&delegate);
  // startSynchronous is called on the game thread itself. The test expects started, headers and
  // finished, in that order, before the call returns.
  r->startSynchronous();
  // Told before the call returned, without a drain.
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"started", "headers", "finished"}));
  EXPECT_EQ(r->responseString(), "code=AB12");
  EXPECT_FALSE(r->inProgress());
}

// The server takes every connection and answers none until released.
class HeldServer {
 public:
  // Each connection's handler reads one request and then blocks until release() or the server's
  // stop. A connection whose request cannot be read is dropped without an answer.
  HeldServer()
      : server_([this](FaultConnection& conn) {
          if (!conn.readRequest()) return;
          std::unique_lock<std::mutex> lock(mutex_);
          // open_ is tested under mutex_, and release() sets it under the same lock, so a release
          // that comes before the wait is not missed.
          released_.wait(lock, [&] { return open_ || server_.stopping(); });
          // The lock is dropped before sending, so other handlers can test open_ while this one
          // answers.
          lock.unlock();
          conn.send(FaultServer::response(200, "late"));
        }) {}
  // release() comes before stop(), so handlers still waiting are woken and can finish before the
  // server is stopped.
  ~HeldServer() {
    release();
    server_.stop();
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  FaultServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  // Declared last, so it is constructed after the mutex, condition and flag its handler uses, and
  // destroyed before them.
  FaultServer server_;
};

TEST_F(HTTPRequestRun, OfFiveHeldRequestsFourRunAndAFreedPlaceStartsTheFifth) {
  HeldServer held;
  RecordingDelegate delegate;
  std::vector<RequestPtr> requests;
  for (int i = 0; i < 5; ++i) {
    requests.push_back(
        HTTPRequest::requestWithURL(game_.client, held.server().url(std::string(1, '/').append(std::to_string(i)))));
    requests.back()->setDelegate(&delegate);
    requests.back()->startAsynchronous();
  }
  // While nothing is answered, the server sees only four connections, the shared queue's limit.
  // The fifth request waits in the client without starting.
  ASSERT_TRUE(held.server().waitForConnections(4));
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.started == 4; }));
  EXPECT_EQ(game_.client.runningRequestCount(), 4);
  EXPECT_EQ(game_.client.waitingRequestCount(), 1);
  EXPECT_FALSE(requests[4]->inProgress());

  // Cancelling the first request frees a place. The fifth then connects and starts, and the
  // cancelled request fails with code 4.
  requests[0]->cancel();
  ASSERT_TRUE(held.server().waitForConnections(5));
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.started == 5 && delegate.failed == 1; }));
  EXPECT_EQ(delegate.last_error_code, 4);

  // Once the server is released, the four still running finish. With the one failure, that makes
  // five ends.
  held.release();
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() == 5; }));
  EXPECT_EQ(delegate.finished, 4);
  // The running count is waited for rather than checked at once, so the test does not depend on
  // whether it falls before or after the last end is reported.
  ASSERT_TRUE(game_.drainUntil([&] { return game_.client.runningRequestCount() == 0; }));
}

TEST_F(HTTPRequestRun, CancelTellsCode4OnceAndNothingAfterCompletion) {
  HeldServer held;
  RecordingDelegate delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, held.server().url("/"));
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(held.server().waitForConnections(1));
  r->cancel();
  // A second cancel on a cancelled request adds nothing: exactly one failure is reported.
  r->cancel();
  ASSERT_TRUE(game_.drainUntil([&] { return r->isFinished() && delegate.failed == 1; }));
  game_.drainFor(0.1);
  EXPECT_EQ(delegate.failed, 1);
  EXPECT_EQ(delegate.finished, 0);
  EXPECT_EQ(r->error()->code, 4);
  EXPECT_EQ(r->error()->description, "The request was cancelled");
  EXPECT_TRUE(r->isCancelled());

  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "done"));
  });
  RecordingDelegate after;
  const RequestPtr done = HTTPRequest::requestWithURL(game_.client, server.url("/"));
  done->setDelegate(&after);
  done->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return after.finished == 1; }));
  // Cancelling after the request has finished changes nothing: no failure, no error, and it is not
  // marked cancelled.
  done->cancel();
  game_.drainFor(0.1);
  EXPECT_EQ(after.failed, 0);
  EXPECT_FALSE(done->error());
  EXPECT_FALSE(done->isCancelled());
}

TEST_F(HTTPRequestRun, ClearDelegatesAndCancelSuppressesDeliveriesAlreadyQueued) {
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "done"));
  });
  RecordingDelegate delegate;
  int blockCalls = 0;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
  r->setDelegate(&delegate);
  r->setCompletionBlock([&] { ++blockCalls; });
  r->startAsynchronous();
  // Finished on the network thread; its deliveries wait in the game's queue.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls from the test thread without draining, so the finished request's deliveries stay queued.
  // The 60 s deadline bounds the wait.
  while (!r->isFinished() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(r->isFinished());
  // At least one delivery is pending, so the clear below acts on deliveries already queued, not
  // only on later ones.
  EXPECT_GT(game_.queue().pending(), 0u);
  // Neither the delegate nor the completion block is called afterwards, even though the request
  // had already finished before the clear.
  r->clearDelegatesAndCancel();
  game_.drainFor(0.1);
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_EQ(blockCalls, 0);
}

TEST_F(HTTPRequestRun, AStalledServerTimesOutWithCode2) {
  FaultServer server([](FaultConnection& conn) {
    conn.readRequest();
    conn.hold();
  });
  RecordingDelegate delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
  // The server reads the request and holds the connection without answering, so the 0.5 s
  // time-out, code 2, is the only way this request can end.
  r->timeOutSeconds = 0.5;
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() == 1; }));
  EXPECT_EQ(delegate.failed, 1);
  EXPECT_EQ(r->error()->code, 2);
  EXPECT_EQ(r->error()->description, "The request timed out");
}

TEST_F(HTTPRequestRun, ConnectionFailuresAreCode1WithTheCauseUnderneath) {
  RecordingDelegate delegate;
  // The test expects nothing to listen on refusedPort, so the connect is refused outright.
  const RequestPtr r =
      HTTPRequest::requestWithURL(game_.client, "http://127.0.0.1:" + std::to_string(nettest::refusedPort()) + "/");
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() == 1; }));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, 1);
  EXPECT_EQ(r->error()->description, "A connection failure occurred");
  ASSERT_TRUE(r->error()->underlying);
  // The system's ECONNREFUSED is kept as the underlying error beneath the general code 1.
  EXPECT_EQ(r->error()->underlying->code, ECONNREFUSED);
}

// A request class whose preparation throws, as a broken form would.
class ThrowingRequest : public HTTPRequest {
 public:
  static RequestPtr make(net::Client& client, const std::string& url) {
    // Made with new because the constructor is protected, which std::make_shared could not reach.
    return RequestPtr(new ThrowingRequest(client, url));
  }

 protected:
  ThrowingRequest(net::Client& client, const std::string& url) : HTTPRequest(client.core(), net::Url::parse(url)) {}
  // Every start of this request throws out of the body-building step, before anything is sent.
  void buildPostBody() override { throw std::runtime_error("the form could not be built"); }
};

TEST_F(HTTPRequestRun, AnExceptionWhilePreparingBecomesCode10) {
  RecordingDelegate delegate;
  const RequestPtr r = ThrowingRequest::make(game_.client, "http://127.0.0.1/rvlup");
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return delegate.ends() == 1; }));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, 10);
  // The error's description is the exception's type name, and its failure reason is the
  // exception's message.
  EXPECT_EQ(r->error()->description, "std::runtime_error");
  EXPECT_EQ(r->error()->failure_reason, "the form could not be built");
  ASSERT_TRUE(r->error()->underlying);
  // The underlying error carries the same code 10 as the top-level one.
  EXPECT_EQ(r->error()->underlying->code, 10);
}

// Answers, failures, cancellations at every moment and bad URLs, mixed: every request
// tells of exactly one end.
TEST_F(HTTPRequestRun, EveryRequestTellsExactlyOneEndOverManyMixedRuns) {
  // One connection can carry several requests. /cut promises 100 bytes, sends 5 and closes. /slow
  // drips its answer and keeps the connection for more. /missing gets 404, and any other path gets
  // 200.
  FaultServer server([](FaultConnection& conn) {
    while (auto request = conn.readRequest()) {
      if (request->path == "/cut") {
        conn.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        conn.close();
        return;
      }
      if (request->path == "/slow") {
        conn.drip(FaultServer::response(200, "drip"));
        continue;
      }
      conn.send(FaultServer::response(request->path == "/missing" ? 404 : 200, "body"));
    }
  });
  const std::string refused = "http://127.0.0.1:" + std::to_string(nettest::refusedPort()) + "/";
  // Counts ends by request address. A count of exactly one per request means no end was doubled or
  // missed.
  struct Counted : net::HTTPRequestDelegate {
    std::map<const HTTPRequest*, int> ends;
    void requestFinished(HTTPRequest& r) override { ++ends[&r]; }
    void requestFailed(HTTPRequest& r) override { ++ends[&r]; }
  } counted;
  // A fixed seed makes the mix of 200 requests, and which of them are cancelled, the same on every
  // run.
  std::mt19937 rng(54);
  std::vector<RequestPtr> requests;
  for (int i = 0; i < 200; ++i) {
    // Six kinds, picked by the generator modulo 6: four server paths, the refused port, and, for
    // 5, no URL at all.
    const int kind = static_cast<int>(rng() % 6);
    RequestPtr r;
    switch (kind) {
      case 0:
        r = HTTPRequest::requestWithURL(game_.client, server.url("/ok"));
        break;
      case 1:
        r = HTTPRequest::requestWithURL(game_.client, server.url("/missing"));
        break;
      case 2:
        r = HTTPRequest::requestWithURL(game_.client, server.url("/cut"));
        break;
      case 3:
        r = HTTPRequest::requestWithURL(game_.client, server.url("/slow"));
        break;
      case 4:
        r = HTTPRequest::requestWithURL(game_.client, refused);
        break;
      default:
        r = HTTPRequest::requestWithURL(game_.client, std::optional<net::Url>());
        break;
    }
    r->setDelegate(&counted);
    r->startAsynchronous();
    // About one request in three is cancelled right after starting, at whatever point it has
    // reached by then.
    if (rng() % 3 == 0) r->cancel();
    requests.push_back(r);
    // Draining on every tenth request lets deliveries interleave with new starts, instead of all
    // arriving at the end.
    if (i % 10 == 0) game_.queue().drain();
  }
  ASSERT_TRUE(game_.drainUntil([&] {
    for (const RequestPtr& r : requests) {
      if (!r->isFinished()) return false;
    }
    return true;
  }));
  // Extra draining after every request has finished lets any late duplicate end arrive before the
  // counts are read.
  game_.drainFor(0.1);
  // A request that ended twice reads 2, and one that never reported an end reads 0. Its URL, or an
  // empty one, names it in the failure message.
  for (const RequestPtr& r : requests) EXPECT_EQ(counted.ends[r.get()], 1) << r->url().value_or(net::Url{}).text;
}

// The quit's stop of the network: every request of the shared queue, running or still
// waiting for a place, cancelled with nobody told, and done by the time the call returns, so
// the game thread's queue may go right after it.
TEST_F(HTTPRequestRun, StoppingTheNetworkCancelsEveryRequestBeforeItReturnsAndTellsNobody) {
  HeldServer held;
  RecordingDelegate delegate;
  int blockCalls = 0;
  std::vector<RequestPtr> requests;
  // Four take the queue's places, two wait for one.
  for (int i = 0; i < HTTPRequest::kMaxConcurrentRequests + 2; ++i) {
    requests.push_back(
        HTTPRequest::requestWithURL(game_.client, held.server().url(std::string(1, '/').append(std::to_string(i)))));
    requests.back()->setDelegate(&delegate);
    // A failed block is set alongside the delegate, so both ways of reporting an end are checked
    // to stay silent.
    requests.back()->setFailedBlock([&] { ++blockCalls; });
    requests.back()->startAsynchronous();
  }
  ASSERT_TRUE(held.server().waitForConnections(HTTPRequest::kMaxConcurrentRequests));
  // Two requests wait because the limit is kHTTPRequest::kMaxConcurrentRequests and two more than
  // that were started.
  ASSERT_EQ(game_.client.waitingRequestCount(), 2);

  // The checks below run straight after stop() returns, without draining, so everything they test
  // must already hold at that point.
  ASSERT_TRUE(game_.client.stop());
  // Without waiting: the network thread has ended the four that ran already; the two that
  // waited for a place were taken off the queue and never start.
  for (int i = 0; i < HTTPRequest::kMaxConcurrentRequests; ++i) {
    EXPECT_TRUE(requests[i]->complete()) << requests[i]->url()->text;
  }
  EXPECT_EQ(game_.client.waitingRequestCount(), 0);
  EXPECT_EQ(game_.client.runningRequestCount(), 0);
  game_.drainFor(0.1);
  EXPECT_EQ(delegate.ends(), 0);
  // Neither the delegate nor the failed block hears of any of the six, running or waiting.
  EXPECT_EQ(blockCalls, 0);

  // The queue takes new requests afterwards, once the game thread's queue is given again.
  game_.client.setMainQueue(&game_.queue());
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "done"));
  });
  RecordingDelegate after;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
  r->setDelegate(&after);
  r->startAsynchronous();
  // A finished end shows that the client runs requests again after a stop.
  ASSERT_TRUE(game_.drainUntil([&] { return after.finished == 1; }));
}

}  // namespace
