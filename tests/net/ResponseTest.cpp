// What happens after the request went out: redirects and what they carry along, time-outs
// and their retries, and the one retry over a fresh connection when a reused one is dead.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "net/FormDataRequest.h"
#include "net/HTTPRequest.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/MultipartParser.h"

namespace {

using net::HTTPRequest;
using net::RequestPtr;
using nettest::FaultConnection;
using nettest::FaultServer;
using nettest::GameThread;
using nettest::ReceivedRequest;
using nettest::RecordingDelegate;
using nettest::RecordingServer;

// steady_clock is monotonic, so a clock change on the machine during a test cannot shorten or
// reverse the measured time; the difference is converted to fractional seconds.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each test starts with an empty connection pool and no session state left by an earlier test, so
// connection counts and credentials begin from nothing.
class Response : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this, a kept-alive connection from an earlier test could carry the first request,
    // and the tests that count server connections would be off by one.
    game_.client.streams().pool.clear();
    game_.client.clearSession();
  }
  GameThread game_;
  RecordingDelegate delegate_;
};

// Routes: "/to/<status>/<location>" answers with that redirect; "/hops/<n>" redirects to
// "/hops/<n-1>" down to 0, which answers 200; anything else answers 200 with its path.
std::string route(const ReceivedRequest& r) {
  // rfind with position 0 is a starts-with test. For "/to/307//b", substr(4, 3) is "307" and
  // substr(8) is "/b"; the double slash separates the status from a Location that is itself an
  // absolute path.
  if (r.path.rfind("/to/", 0) == 0) {
    const int status = std::stoi(r.path.substr(4, 3));
    // The Location is passed through as written, so a case can give an absolute path, a full URL
    // or a relative one such as "../x".
    return FaultServer::response(status, "moved", "Location: " + r.path.substr(8) + "\r\n");
  }
  // For "/hops/3" this answers 302 to "/hops/2", then "/hops/1", then "/hops/0"; n of 0 falls
  // through to the 200 below, so "/hops/n" costs exactly n redirects.
  if (r.path.rfind("/hops/", 0) == 0) {
    const int n = std::stoi(r.path.substr(6));
    if (n > 0) return FaultServer::response(302, "", "Location: /hops/" + std::to_string(n - 1) + "\r\n");
  }
  // The body is the path itself, so responseString tells which path the final request reached.
  return FaultServer::response(200, r.path);
}

TEST_F(Response, RedirectsFollowTheMethodRules) {
  RecordingServer server([](const ReceivedRequest& r, int) { return route(r); });
  // The method and the two "kept" flags describe the request as the redirect target received it.
  const struct {
    const char* name;
    const char* path;
    bool rfc2616;
    const char* method;  // of the request that reached the target
    bool body_and_headers_kept;
    const char* target;
  } cases[] = {
      {"302 after POST becomes a GET", "/to/302//b", false, "GET", false, "/b"},
      {"301 after POST becomes a GET", "/to/301//b", false, "GET", false, "/b"},
      {"307 keeps all", "/to/307//b", false, "POST", true, "/b"},
      {"302 with the RFC switch keeps the method", "/to/302//b", true, "POST", true, "/b"},
      {"303 with the RFC switch still becomes a GET", "/to/303//b", true, "GET", false, "/b"},
      {"relative ../x", "/to/302/../x", false, "GET", false, "/x"},
  };
  // Every case starts as a POST with a three-byte body, one custom header and an Accept header;
  // only the redirect status and the RFC switch differ.
  for (const auto& c : cases) {
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url(c.path));
    r->shouldUseRFC2616RedirectBehaviour = c.rfc2616;
    r->setRequestMethod("POST");
    r->appendPostData(net::Bytes{'x', '=', '1'});
    r->addRequestHeader("X-Level", "12");
    r->addRequestHeader("Accept", "application/zip");
    ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    // back() is the last request the server saw, which is the one made after the redirect.
    const ReceivedRequest got = server.received().back();
    EXPECT_EQ(got.path, c.target) << c.name;
    EXPECT_EQ(got.method, c.method) << c.name;
    // Accept survives every redirect, while X-Level survives only where the body does.
    EXPECT_EQ(got.header("accept"), "application/zip") << c.name;
    // User-Agent and Accept-Encoding are added by the client itself, so they appear on the
    // redirected request in every case.
    EXPECT_EQ(got.header("user-agent"), *game_.client.defaultUserAgentString()) << c.name;
    EXPECT_EQ(got.header("accept-encoding"), "gzip") << c.name;
    EXPECT_EQ(got.body, c.body_and_headers_kept ? "x=1" : "") << c.name;
    EXPECT_EQ(got.header("x-level"), c.body_and_headers_kept ? "12" : "") << c.name;
    EXPECT_EQ(r->redirectCount(), 1) << c.name;
    // originalURL keeps the path first asked for, while url() moves to the redirect target.
    EXPECT_EQ(r->originalURL()->path, c.path) << c.name;
    EXPECT_EQ(r->url()->path, c.target) << c.name;
    EXPECT_EQ(r->responseString(), c.target) << c.name;
  }
}

// "/hops/5" needs five redirects, 5 to 4 to 3 to 2 to 1 to 0, and so it reaches the 200 answer.
TEST_F(Response, FiveRedirectsAreFollowedAndTheSixthFailsWithCode9) {
  RecordingServer server([](const ReceivedRequest& r, int) { return route(r); });
  const RequestPtr five = HTTPRequest::requestWithURL(game_.client, server.url("/hops/5"));
  ASSERT_TRUE(nettest::runToEnd(game_, five, delegate_));
  EXPECT_EQ(five->redirectCount(), 5);
  EXPECT_EQ(five->responseString(), "/hops/0");

  // "/hops/6" needs six redirects; the sixth is refused and the request fails with code 9.
  const RequestPtr six = HTTPRequest::requestWithURL(game_.client, server.url("/hops/6"));
  EXPECT_FALSE(nettest::runToEnd(game_, six, delegate_));
  ASSERT_TRUE(six->error());
  EXPECT_EQ(six->error()->code, 9);
  EXPECT_EQ(six->error()->description, "The request failed because it redirected too many times");
  // Running the loop a further 0.1 s lets a failure callback that is still pending reach the
  // delegate before it is counted.
  game_.drainFor(0.1);
  EXPECT_EQ(delegate_.failed, 1);
}

TEST_F(Response, CredentialsAndHandSetCookiesStayWithTheirHost) {
  RecordingServer other([](const ReceivedRequest& r, int) { return route(r); });
  RecordingServer server([](const ReceivedRequest& r, int) { return route(r); });
  // "localhost" is another host name for the same loopback address.
  game_.client.setResolver([](const std::string&, std::uint16_t port) {
    net::SocketAddress a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.length = sizeof(sockaddr_in);
    return net::ResolveResult{{a}, 0};
  });
  // A full URL to the other server, placed after "/to/<status>/" so that route() sends it back as
  // the Location.
  const std::string elsewhere = "http://localhost:" + std::to_string(other.port()) + "/landed";
  const struct {
    const char* name;
    std::string path;
    RecordingServer* target;
    bool credentials;
  } cases[] = {
      {"307 to the same host", "/to/307//same", &server, true},
      {"307 to another host", "/to/307/" + elsewhere, &other, false},
      {"302 to another host", "/to/302/" + elsewhere, &other, false},
  };
  for (const auto& c : cases) {
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url(c.path));
    // Credentials are given two ways, as an explicit Authorization header and as a username and
    // password, along with one cookie set by hand.
    r->addRequestHeader("Authorization", "Basic cmlkZXI6c2VjcmV0");
    r->username = "rider";
    r->password = "secret";
    r->requestCookies.push_back(net::HTTPCookie::make("hand", "set"));
    ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    // The check reads whichever server the redirect actually landed on.
    const ReceivedRequest got = c.target->received().back();
    // Credentials travel only when the redirect stays on the same host; on the other host the
    // header is absent, whether the status was 307 or 302.
    EXPECT_EQ(got.header("authorization"), c.credentials ? "Basic cmlkZXI6c2VjcmV0" : "") << c.name;
    // Leaving the host also empties the request's own username.
    EXPECT_EQ(r->username.empty(), !c.credentials) << c.name;
    // A hand-set cookie is not sent on even to the same host.
    EXPECT_EQ(got.headers.count("cookie"), 0u) << c.name << ": hand-set cookies are not sent on";
  }
  // Restores default resolution so later tests are not routed through this resolver.
  game_.client.setResolver(nullptr);
}

TEST_F(Response, A307ResendsAWholeFileStreamedBody) {
  TempFolder temp("redirect-temp");
  // TMPDIR points into `temp`, so any temporary file the request makes for its body lands where
  // the count at the end can see it.
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  RecordingServer server([](const ReceivedRequest& r, int) { return route(r); });
  const std::string upload = temp.file("level.zip");
  // The 300000-byte file is uploaded as a form file part.
  const std::string content(300000, 'z');
  std::ofstream(upload, std::ios::binary) << content;
  // The first request goes to "/to/307//rvlup", which route() answers with a 307 to "/rvlup".
  const net::FormRequestPtr r = net::FormDataRequest::requestWithURL(game_.client, server.url("/to/307//rvlup"));
  r->addPostValue("7", "level");
  r->addFile(upload, "file");
  ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_));
  const std::vector<ReceivedRequest> got = server.received();
  // Exactly two requests: the original and the one sent after the 307.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].path, "/rvlup");
  // The second body is byte for byte the first, so the streamed file was sent again from its
  // start.
  EXPECT_TRUE(got[1].body == got[0].body);
  // The string is the multipart boundary the form body is expected to use.
  const auto parts = nettest::parseMultipart(got[1].body, "0xKhTmLbOuNdArY");
  ASSERT_TRUE(parts);
  // The form has two parts, the posted value first and the file second.
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_TRUE((*parts)[1].data == content);
  // Only the caller's file is left: the body's temporary file is gone.
  std::size_t left = 0;
  // Every directory entry is counted, not only regular files, so a leftover temporary entry of any
  // kind would raise the count above one.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++left;
  EXPECT_EQ(left, 1u);
}

TEST_F(Response, ARedirectTheDelegateConfirmsGoesWhereItSays) {
  RecordingServer server([](const ReceivedRequest& r, int) { return route(r); });
  // A delegate that records the URL it is asked about and sends the request to "/confirmed" on the
  // same scheme and host instead.
  struct Confirming : RecordingDelegate {
    std::optional<net::Url> asked;
    void willRedirect(HTTPRequest& r, const net::Url& to) {
      asked = to;
      r.redirectToURL(net::Url::parse(to.scheme + "://" + to.hostHeader() + "/confirmed"));
    }
  } delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/to/302/next"));
  // The member function is cast to the request's selector type; runToEnd is given `delegate`, the
  // object of that type that handles it.
  r->willRedirectSelector = static_cast<net::RedirectSelector>(&Confirming::willRedirect);
  ASSERT_TRUE(nettest::runToEnd(game_, r, delegate));
  ASSERT_TRUE(delegate.asked);
  // The Location "next" resolved against "/to/302/next" is "/to/302/next" again, and that resolved
  // URL is what the delegate receives.
  EXPECT_EQ(delegate.asked->path, "/to/302/next");
  // The server received the URL the delegate chose, not the one named in the Location.
  EXPECT_EQ(server.received().back().path, "/confirmed");
}

TEST_F(Response, TimeOutsRetriesAndTheSlowButSteadyServer) {
  // The POST's body is seen to go out at the first 0.25 s turn of the status timer, and
  // each later turn comes 0.25 s or more after the one before. Its time-out is long enough
  // that half as long again lands turns past where the time-out alone would have: 2 s idle
  // from 0.25 s is over by 2.5 s on a machine that keeps up, 3 s is not.
  const struct {
    const char* name;
    // Attempts equal retries plus one, and the least time is attempts times the time-out, e.g. 3
    // times 0.5 s is 1.5 s.
    int retries;
    bool post;
    double time_out;
    double at_least;  // seconds; the upper bound is generous for loaded machines
    int attempts;
  } cases[] = {
      {"no answer", 0, false, 0.5, 0.5, 1},
      {"no answer, two retries", 2, false, 0.5, 1.5, 3},
      {"a POST whose body went out gets half as long again", 0, true, 2.0, 3.0, 1},
  };
  for (const auto& c : cases) {
    // The server reads the request and then holds the connection without answering, so every
    // attempt runs into the time-out.
    FaultServer server([](FaultConnection& conn) {
      conn.readRequest();
      conn.hold();
    });
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
    r->timeOutSeconds = c.time_out;
    r->numberOfTimesToRetryOnTimeout = c.retries;
    // A 100-byte body makes the request a POST, which the third case needs for the longer wait.
    if (c.post) r->appendPostData(net::Bytes(100, 'p'));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    const double took = secondsSince(start);
    ASSERT_TRUE(r->error()) << c.name;
    EXPECT_EQ(r->error()->code, 2) << c.name;
    EXPECT_GE(took, c.at_least) << c.name;
    // The ten-second margin keeps the upper bound loose enough for a loaded machine while still
    // catching a request that never ends.
    EXPECT_LT(took, c.at_least + 10.0) << c.name;
    EXPECT_EQ(r->retryCount(), c.retries) << c.name;
    // Waits until the server has counted the expected connections before they are compared.
    EXPECT_TRUE(server.waitForConnections(c.attempts)) << c.name;
    EXPECT_EQ(server.connections(), c.attempts) << c.name;
  }

  // Ten bytes at 0.1 s apart take about a second in all, twice the 0.5 s time-out, yet the line is
  // never quiet for 0.5 s, so the request completes.
  FaultServer dripping([](FaultConnection& conn) {
    conn.readRequest();
    conn.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
    conn.drip("0123456789", 0.1);
    conn.hold();
  });
  const RequestPtr slow = HTTPRequest::requestWithURL(game_.client, dripping.url("/"));
  slow->timeOutSeconds = 0.5;
  ASSERT_TRUE(nettest::runToEnd(game_, slow, delegate_));
  EXPECT_EQ(slow->responseString(), "0123456789");
}

// The rule itself, idle time against the time-out, in units of the time-out.
TEST(TimeOutRule, IdleTimeAgainstTheTimeOutAndTheBodyNotYetConfirmed) {
  const struct {
    const char* name;
    double idle;  // times the time-out
    bool paused;
    // How much of a POST body exists, how much fits in the upload buffer, and how much has been
    // sent decide whether the body counts as confirmed.
    std::uint64_t post_length, upload_buffer, sent;
    bool due;
  } cases[] = {
      {"no body, just under the time-out", 0.99, false, 0, 0, 0, false},
      {"no body, just over it", 1.01, false, 0, 0, 0, true},
      {"a body not yet confirmed, over the time-out", 1.01, false, 100, 0, 100, false},
      {"a body not yet confirmed, just under half as long again", 1.49, false, 100, 0, 100, false},
      {"a body not yet confirmed, just over half as long again", 1.51, false, 100, 0, 100, true},
      {"a body sent past its first buffer-full, just over the time-out", 1.01, false, 500000, 131072, 262144, true},
      {"a body at its first buffer-full, under half as long again", 1.2, false, 500000, 131072, 131072, false},
      {"paused for the bandwidth budget, long idle", 100, true, 0, 0, 0, false},
  };
  // Idle time is given in multiples of the time-out, so each case runs at two scales; for example
  // 1.51 times 10 s is 15.1 s, past the 15 s allowed an unconfirmed body.
  for (const double timeOut : {0.5, 10.0}) {
    for (const auto& c : cases) {
      net::TimeOutState state;
      state.idle_seconds = c.idle * timeOut;
      state.time_out_seconds = timeOut;
      state.paused = c.paused;
      state.post_length = c.post_length;
      state.upload_buffer_size = c.upload_buffer;
      state.total_bytes_sent = c.sent;
      EXPECT_EQ(net::timeOutDue(state), c.due) << c.name << " (time-out " << timeOut << " s)";
    }
  }
  // Only idle_seconds is set here, so every other field keeps its default value.
  net::TimeOutState none;
  none.idle_seconds = 1000;
  EXPECT_FALSE(net::timeOutDue(none)) << "a time-out of 0 never comes";
}

// Against a server that stalls or drips: how many attempts a request makes, that a POST
// not yet confirmed waits half as long again, and that every byte read starts the idle
// time afresh. Only lower bounds on the time: a loaded machine only makes it longer.
TEST_F(Response, TimeOutsCountFromTheLastActivityAndRetryAsOftenAsAsked) {
  // A time-out of one second makes at_least read directly in seconds.
  const double timeOut = 1.0;
  const struct {
    const char* name;
    int retries;
    bool post;
    bool drip;  // 12 bytes, one each 0.3 s: 3.6 s in all, never 1 s quiet
    bool finished;
    double at_least;  // times the time-out
    int attempts;
  } cases[] = {
      {"stalled, no retry", 0, false, false, false, 1.0, 1},
      {"stalled, two retries: three attempts", 2, false, false, false, 3.0, 3},
      {"stalled POST not yet confirmed: half as long again", 0, true, false, false, 1.5, 1},
      {"dripping slower in all than the time-out, never quiet that long", 0, false, true, true, 0.0, 1},
  };
  for (const auto& c : cases) {
    // The handler captures the current case by reference; this is sound because the server is
    // destroyed at the end of each loop pass, before `c` changes.
    FaultServer server([&](FaultConnection& conn) {
      conn.readRequest();
      if (c.drip) {
        conn.send("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n");
        // Each gap of 0.3 s is shorter than the 1 s time-out, so each byte restarts the idle time
        // even though the 3.6 s total is longer than the time-out.
        conn.drip("0123456789ab", 0.3);
      }
      // After the drip the connection stays open; the request ends because Content-Length is
      // reached, not because the server closes.
      conn.hold();
    });
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
    r->timeOutSeconds = timeOut;
    r->numberOfTimesToRetryOnTimeout = c.retries;
    if (c.post) r->appendPostData(net::Bytes(100, 'p'));
    const auto start = std::chrono::steady_clock::now();
    // Only the dripping case is expected to finish; the stalled ones fail.
    EXPECT_EQ(nettest::runToEnd(game_, r, delegate_), c.finished) << c.name;
    EXPECT_GE(secondsSince(start), c.at_least * timeOut) << c.name;
    // The dripping case never times out, so its retry count stays at the 0 asked for.
    EXPECT_EQ(r->retryCount(), c.retries) << c.name;
    EXPECT_TRUE(server.waitForConnections(c.attempts)) << c.name;
    EXPECT_EQ(server.connections(), c.attempts) << c.name;
    if (c.finished) {
      EXPECT_EQ(r->responseString(), "0123456789ab") << c.name;
    } else {
      ASSERT_TRUE(r->error()) << c.name;
      EXPECT_EQ(r->error()->code, 2) << c.name;
    }
  }
}

TEST_F(Response, ADeadReusedConnectionIsRetriedOnceOnAFreshOne) {
  const struct {
    const char* name;
    bool fresh_answers;
    int timeout_retries;
    bool finished;
  } cases[] = {
      {"the fresh connection answers", true, 0, true},
      {"the fresh connection is dead too: code 1", false, 0, false},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the first request of each case opens connection number one on its
    // own server.
    game_.client.streams().pool.clear();
    // The first connection answers once and then closes when asked again; later
    // connections answer or close at once.
    std::atomic<int> accepted{0};
    // Connection 0 answers "/1", then reads the next request and closes without answering, so "/2"
    // sent on that kept connection meets a dead one.
    FaultServer server([&](FaultConnection& conn) {
      const int n = accepted++;
      if (n == 0) {
        conn.readRequest();
        conn.send(FaultServer::response(200, "first"));
        conn.readRequest();
        return conn.close();
      }
      conn.readRequest();
      // Connections after the first either answer "fresh" or close at once, depending on the case.
      if (c.fresh_answers) conn.send(FaultServer::response(200, "fresh"));
      conn.close();
    });
    // This request completes and leaves its connection in the pool for the next request to reuse.
    ASSERT_TRUE(nettest::runToEnd(game_, HTTPRequest::requestWithURL(game_.client, server.url("/1")), delegate_))
        << c.name;
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/2"));
    EXPECT_EQ(nettest::runToEnd(game_, r, delegate_), c.finished) << c.name;
    // The second request is retried once, on one fresh connection, making two connections in all;
    // a dead fresh connection is not retried again.
    EXPECT_EQ(r->retryCount(), 1) << c.name;
    EXPECT_EQ(server.connections(), 2) << c.name;
    if (c.finished) {
      EXPECT_EQ(r->responseString(), "fresh") << c.name;
    } else {
      ASSERT_TRUE(r->error()) << c.name;
      // The failure is code 1 with an underlying error that carries the lower-level cause.
      EXPECT_EQ(r->error()->code, 1) << c.name;
      EXPECT_EQ(r->error()->description, "A connection failure occurred") << c.name;
      ASSERT_TRUE(r->error()->underlying) << c.name;
    }
  }
}

TEST_F(Response, ATimeOutRetryUsesUpTheDeadConnectionRetry) {
  std::atomic<int> accepted{0};
  FaultServer server([&](FaultConnection& conn) {
    conn.readRequest();
    // The first attempt is held until the 0.5 s time-out, which spends the one retry on timeout
    // that was asked for.
    if (accepted++ == 0) return conn.hold();  // times out
    // The retry's connection closes at once; because the time-out retry came first, no further
    // retry is made and the request fails with code 1.
    conn.close();                             // dead: no second chance
  });
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
  r->timeOutSeconds = 0.5;
  r->numberOfTimesToRetryOnTimeout = 1;
  EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, 1);
  // Exactly one retry and two connections in all confirm that the dead connection got no second
  // chance.
  EXPECT_EQ(r->retryCount(), 1);
  EXPECT_EQ(server.connections(), 2);
}

}  // namespace
