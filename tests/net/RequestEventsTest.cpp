// What a request tells whom: the answer's headers to the delegate's chosen operation, the
// block and the queue, the body as it arrives to the delegate's operation and to the block
// alike, a redirect to the delegate but not to the queue, and the session's cookie list,
// whose replacement takes the old list's cookies out of the jar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Cookies.h"
#include "net/HTTPRequest.h"
#include "tests/net/NetTestSupport.h"

namespace {

struct DataDelegate : nettest::RecordingDelegate {
  std::string by_operation;
  int redirected = 0;
  void got(net::HTTPRequest&, const net::Bytes& data) { by_operation.append(data.begin(), data.end()); }
  void requestRedirected(net::HTTPRequest&) override { ++redirected; }
};

// A queue of the caller's own that counts what it hears.
struct CountingQueue : net::HTTPRequestDelegate {
  int redirected = 0, finished = 0, headers = 0;
  void requestDidReceiveResponseHeaders(net::HTTPRequest&, const net::HeaderList&) override { ++headers; }
  void requestRedirected(net::HTTPRequest&) override { ++redirected; }
  void requestFinished(net::HTTPRequest&) override { ++finished; }
};

TEST(RequestEvents, TheHeadersGoToTheDelegatesChosenOperationTheBlockAndTheQueue) {
  struct HeadersDelegate : nettest::RecordingDelegate {
    std::string chosen;  // the "X-Level" header the chosen operation was given
    void levelHeaders(net::HTTPRequest&, const net::HeaderList& h) { chosen = h.get("X-Level").value_or("?"); }
  };
  const struct {
    const char* name;
    net::HeadersSelector selector;
    int by_default;      // calls of the delegate's default operation
    const char* chosen;  // what the chosen operation saw
  } cases[] = {
      {"the default operation", &net::HTTPRequestDelegate::requestDidReceiveResponseHeaders, 1, ""},
      {"an operation of the delegate's choosing", static_cast<net::HeadersSelector>(&HeadersDelegate::levelHeaders), 0,
       "12"},
      {"none", nullptr, 0, ""},
  };
  nettest::GameThread game;
  nettest::RecordingServer server([](const nettest::ReceivedRequest&, int) {
    return nettest::FaultServer::response(200, "level", "X-Level: 12\r\n");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/level"));
    request->didReceiveResponseHeadersSelector = c.selector;
    auto queue = std::make_shared<CountingQueue>();
    request->setQueue(queue);
    std::string byBlock;
    request->setHeadersReceivedBlock([&](const net::HeaderList& h) { byBlock = h.get("X-Level").value_or("?"); });
    HeadersDelegate delegate;
    ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
    EXPECT_EQ(delegate.headers, c.by_default);
    EXPECT_EQ(delegate.chosen, c.chosen);
    EXPECT_EQ(byBlock, "12");
    EXPECT_EQ(queue->headers, 1);
  }
}

TEST(RequestEvents, BodyBytesReachTheDelegatesOperationAndTheBlockAlike) {
  nettest::GameThread game;
  const std::string body(100000, 'd');
  nettest::RecordingServer server(
      [&](const nettest::ReceivedRequest&, int) { return nettest::FaultServer::response(200, body); });
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/level"));
  DataDelegate delegate;
  request->didReceiveDataSelector = static_cast<net::DataSelector>(&DataDelegate::got);
  std::string byBlock;
  request->setDataReceivedBlock([&](const net::Bytes& data) { byBlock.append(data.begin(), data.end()); });
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  EXPECT_EQ(delegate.by_operation, body);
  EXPECT_EQ(byBlock, body);
  // What goes to them is not kept as well.
  EXPECT_TRUE(request->rawResponseData().empty());
}

TEST(RequestEvents, ARedirectIsToldToTheDelegateAndItsBlockButNotToTheQueue) {
  nettest::GameThread game;
  nettest::RecordingServer server([](const nettest::ReceivedRequest& r, int) {
    if (r.path == "/moved") return nettest::FaultServer::response(302, "", "Location: /here\r\n");
    return nettest::FaultServer::response(200, "here");
  });
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/moved"));
  auto queue = std::make_shared<CountingQueue>();
  request->setQueue(queue);
  int byBlock = 0;
  request->setRequestRedirectedBlock([&] { ++byBlock; });
  DataDelegate delegate;
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  game.drainFor(0.05);
  EXPECT_EQ(request->responseString(), "here");
  EXPECT_EQ(delegate.redirected, 1);
  EXPECT_EQ(byBlock, 1);
  EXPECT_EQ(queue->finished, 1);
  EXPECT_EQ(queue->redirected, 0);
}

TEST(RequestEvents, NewSessionCookiesTakeTheOldOnesOutOfTheJar) {
  net::Client client;
  const net::Url site = *net::Url::parse("http://127.0.0.1:8080/");
  net::HTTPCookie old = *net::parseSetCookie("ghost=1", site);
  net::HTTPCookie kept = *net::parseSetCookie("other=2", site);
  client.cookieJar().setCookies({old, kept});
  client.addSessionCookie(old);
  net::HTTPCookie fresh = *net::parseSetCookie("rider=3", site);
  client.cookieJar().setCookies({fresh});
  client.setSessionCookies({fresh});
  std::vector<std::string> names;
  for (const net::HTTPCookie& c : client.cookieJar().cookiesForURL(site)) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  // The old list's cookie went; one the list never held stays, and so does the new one.
  EXPECT_EQ(names, (std::vector<std::string>{"other", "rider"}));
  ASSERT_EQ(client.sessionCookies().size(), 1u);
  EXPECT_EQ(client.sessionCookies()[0].name, "rider");
}

}  // namespace
