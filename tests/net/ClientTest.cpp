// Two clients in one process share nothing: what one is told (cookies, credentials, budget,
// defaults, proxy settings, accounts) the other never sees, and a client that goes takes
// its requests with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "net/Bandwidth.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "platform/MainQueue.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"

namespace {

TEST(Client, WhatOneClientIsToldTheOtherNeverSees) {
  const net::Url site = *net::Url::parse("http://127.0.0.1:8080/");
  const net::HTTPCookie cookie = *net::parseSetCookie("rider=1", site);
  const auto credentials = std::make_shared<net::Credentials>(net::Credentials{"ann", "secret", ""});
  struct Case {
    const char* what;
    std::function<void(net::Client&)> tell;
    std::function<bool(net::Client&)> heard;
  } cases[] = {
      {"a cookie in the jar", [&](net::Client& c) { c.cookieJar().setCookies({cookie}); },
       [&](net::Client& c) { return !c.cookieJar().cookiesForURL(site).empty(); }},
      {"a session cookie", [&](net::Client& c) { c.addSessionCookie(cookie); },
       [](net::Client& c) { return !c.sessionCookies().empty(); }},
      {"session credentials",
       [&](net::Client& c) {
         net::SessionCredentialEntry entry;
         entry.credentials = credentials;
         entry.url = site;
         c.storeAuthenticationCredentialsInSessionStore(entry);
       },
       [](net::Client& c) { return !c.sessionCredentialsStore().empty(); }},
      {"saved credentials",
       [](net::Client& c) {
         EXPECT_TRUE(c.saveCredentials({"ann", "secret", ""}, "a.test", 80, "http", "r"));
       },
       [](net::Client& c) { return c.savedCredentialsForHost("a.test", 80, "http", "r").has_value(); }},
      {"a bandwidth budget", [](net::Client& c) { c.setMaxBandwidthPerSecond(4096); },
       [](net::Client& c) { return c.isBandwidthThrottled(); }},
      {"a default time-out", [](net::Client& c) { c.setDefaultTimeOutSeconds(33.0); },
       [](net::Client& c) { return net::HTTPRequest::requestWithURL(c, "http://127.0.0.1/")->timeOutSeconds == 33.0; }},
      {"a user agent", [](net::Client& c) { c.setDefaultUserAgentString("Other/1"); },
       [](net::Client& c) { return c.defaultUserAgentString() == "Other/1"; }},
      {"a proxy source",
       [](net::Client& c) {
         c.proxies().setSource([](const net::Url&) { return std::optional<std::vector<net::ProxyDescription>>(); });
       },
       [&](net::Client& c) { return !c.proxies().proxiesForURL(site).has_value(); }},
      {"storage keys and host",
       [](net::Client& c) {
         c.setS3AccessKey("AK");
         c.setS3Host("store.test");
       },
       [](net::Client& c) { return c.s3AccessKey() == "AK" || c.s3Host() == "store.test"; }},
  };
  TempFolder folder("clients");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    net::Client told, other;
    other.proxies().setSource(net::directProxySource());
    // Each keeps what it saves for good in a file of its own.
    told.setCredentialStoragePath(folder.file(std::string(k.what) + " told.plist"));
    other.setCredentialStoragePath(folder.file(std::string(k.what) + " other.plist"));
    k.tell(told);
    EXPECT_TRUE(k.heard(told));
    EXPECT_FALSE(k.heard(other));
  }
}

// A client let go while a request of its hangs on a server cancels it: the request ends,
// nothing is told to a queue that may be gone, and the request itself can still be read.
TEST(Client, AClientThatGoesEndsItsRequests) {
  std::atomic<bool> release{false};
  nettest::FaultServer held([&](nettest::FaultConnection& conn) {
    if (!conn.readRequest()) return;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  // The server's connection lets go however the test ends.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } releaseAtEnd{release};
  net::RequestPtr request;
  nettest::RecordingDelegate delegate;
  platform::MainQueue queue;
  {
    net::Client client;
    client.proxies().setSource(net::directProxySource());
    client.setMainQueue(&queue);
    request = net::HTTPRequest::requestWithURL(client, held.url("/hold"));
    request->setDelegate(&delegate);
    request->startAsynchronous();
    ASSERT_TRUE(held.waitForConnections(1));
  }
  queue.drain();
  EXPECT_TRUE(request->isFinished());
  EXPECT_TRUE(request->isCancelled());
  EXPECT_EQ(delegate.ends(), 0);
}

}  // namespace
