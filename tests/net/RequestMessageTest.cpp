// The request as the server sees it and the connections it goes over: the method a body
// makes, the fixed header fields, cookies, downloads to a file, the Keep-Alive rule and the
// pool's records, and answers too large to keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "net/GzipCodec.h"
#include "net/HTTPRequest.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"

namespace {

using net::HTTPRequest;
using net::RequestPtr;
using nettest::FaultServer;
using nettest::GameThread;
using nettest::RecordingDelegate;
using nettest::RecordingServer;

// Reads in binary mode so the bytes compare exactly against the expected body; a file that cannot
// be opened yields an empty string rather than an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Counts entries of every kind, so any leftover temporary file or folder makes the count non-zero;
// the folder must exist, or directory_iterator throws.
std::size_t filesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Every test starts with an empty connection pool and no session cookies, so connections or
// cookies left by earlier requests of the same client cannot change which connection is used or
// what is sent. The shared server answers "/set-cookies" with two cookies, one for Path=/ and one
// for Path=/elsewhere, and any other path with a plain 200 "ok".
class RequestMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.client.streams().pool.clear();
    game_.client.clearSession();
  }
  GameThread game_;
  RecordingDelegate delegate_;
  RecordingServer server_{[](const nettest::ReceivedRequest& r, int) {
    if (r.path == "/set-cookies") {
      return FaultServer::response(200, "ok", "Set-Cookie: c=3; Path=/\r\nSet-Cookie: d=4; Path=/elsewhere\r\n");
    }
    return FaultServer::response(200, "ok");
  }};
};

// Each case changes one thing on a fresh request and then checks the method and one header as the
// server recorded them; a null value means the header must not appear at all. Header names are
// looked up in lower case.
TEST_F(RequestMessage, TheServerSeesTheMethodLengthAndFixedFields) {
  const struct {
    const char* name;
    std::function<void(HTTPRequest&)> set;
    const char* method;
    const char* field;  // lower case
    const char* value;  // nullptr: absent
  } cases[] = {
      {"a GET with a body becomes a POST",
       [](HTTPRequest& r) {
         // Five bytes, so the case expects "POST" with content-length "5".
         r.appendPostData(net::Bytes{'h', 'e', 'l', 'l', 'o'});
       },
       "POST", "content-length", "5"},
      {"a GET without a body stays one", [](HTTPRequest&) {}, "GET", "content-length", nullptr},
      {"an empty body changes nothing", [](HTTPRequest& r) { r.appendPostData(net::Bytes{}); }, "GET", "content-length",
       nullptr},
      {"gzip asked for even over the caller's choice",
       [](HTTPRequest& r) { r.addRequestHeader("Accept-Encoding", "identity"); }, "GET", "accept-encoding", "gzip"},
      {"request cookies in order",
       [](HTTPRequest& r) {
         r.requestCookies.push_back(net::HTTPCookie::make("a", "1"));
         r.requestCookies.push_back(net::HTTPCookie::make("b", "2"));
       },
       "GET", "cookie", "a=1; b=2"},
      {"the caller's user agent", [](HTTPRequest& r) { r.userAgent = "Tester/2"; }, "GET", "user-agent", "Tester/2"},
  };
  // All cases share one server, so received().back() is always the request the current case just
  // ran.
  for (const auto& c : cases) {
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server_.url("/q"));
    c.set(*r);
    ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    const nettest::ReceivedRequest got = server_.received().back();
    EXPECT_EQ(got.method, c.method) << c.name;
    if (c.value) {
      EXPECT_EQ(got.header(c.field), c.value) << c.name;
    } else {
      EXPECT_EQ(got.headers.count(c.field), 0u) << c.name;
    }
  }
  // front() is the first case, which set no user agent, so it shows the default string the client
  // sends.
  const std::string agent = server_.received().front().header("user-agent");
  // rfind with position 0 tests only for a prefix: it returns 0 when the agent starts with that
  // text and npos otherwise.
  EXPECT_EQ(agent.rfind("Rallyvane 1.0 (X11; ", 0), 0u) << agent;
  EXPECT_EQ(game_.client.defaultUserAgentString(), agent);
}

// The first request stores c=3 for Path=/ and d=4 for Path=/elsewhere. A request to "/other"
// matches only c, which is added after the caller's own cookie, giving "mine=0; c=3"; both stored
// cookies still count as session cookies.
TEST_F(RequestMessage, CookiesTheServerSetGoBackWhereTheyBelong) {
  ASSERT_TRUE(
      nettest::runToEnd(game_, HTTPRequest::requestWithURL(game_.client, server_.url("/set-cookies")), delegate_));
  const RequestPtr next = HTTPRequest::requestWithURL(game_.client, server_.url("/other"));
  next->requestCookies.push_back(net::HTTPCookie::make("mine", "0"));
  ASSERT_TRUE(nettest::runToEnd(game_, next, delegate_));
  EXPECT_EQ(server_.received().back().header("cookie"), "mine=0; c=3");
  EXPECT_EQ(game_.client.sessionCookies().size(), 2u);

  const RequestPtr without = HTTPRequest::requestWithURL(game_.client, server_.url("/other"));
  // With persistence off, the request sends no cookie header at all, although the jar still holds
  // c.
  without->useCookiePersistence = false;
  ASSERT_TRUE(nettest::runToEnd(game_, without, delegate_));
  EXPECT_EQ(server_.received().back().headers.count("cookie"), 0u);
}

// Each case first leaves other content at the destination, which the download must replace
// entirely, and afterwards the temporary folder must be empty. The test expects paths under "/gz/"
// to arrive compressed and the plain path not to.
TEST_F(RequestMessage, DownloadsReplaceTheDestinationAndLeaveNoTemporaryFiles) {
  nettest::NginxServer nginx;
  ASSERT_TRUE(nginx.running());
  std::string level(300000, '\0');
  std::mt19937 rng(7);
  // A fixed seed makes the 300000 bytes the same on every run, and three letters keep the data
  // compressible.
  for (char& ch : level) ch = static_cast<char>('a' + rng() % 3);  // compresses well
  nginx.putFile("12.zip", level);
  nginx.putFile("gz/12.txt", level);
  TempFolder temp("dl-temp");
  TempFolder out("dl-out");
  // Points TMPDIR at the temporary folder so that any temporary download file lands where filesIn
  // can count it.
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());

  const struct {
    const char* name;
    const char* path;
    bool waitToInflate;
  } cases[] = {
      {"plain body over an old file", "/12.zip", true},
      {"gzip inflated at the end", "/gz/12.txt", true},
      {"gzip inflated as it arrives", "/gz/12.txt", false},
  };
  for (const auto& c : cases) {
    const std::string destination = out.file("level.dat");
    // Written before every case, so each case must overwrite it and cannot pass on a previous
    // case's file.
    std::ofstream(destination) << "an older, longer download that must not survive in any part";
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, nginx.url(c.path));
    r->downloadDestinationPath = destination;
    r->shouldWaitToInflateCompressedResponses = c.waitToInflate;
    ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    EXPECT_TRUE(readFile(destination) == level) << c.name;
    // True exactly when the path begins with "/gz/", so only the gzip cases must report a
    // compressed response.
    EXPECT_EQ(r->isResponseCompressed(), std::string(c.path).find("/gz/") == 0) << c.name;
    EXPECT_EQ(filesIn(temp.path()), 0u) << c.name << ": temporary files left";
  }

  // Into memory, inflated as it arrives.
  const RequestPtr memory = HTTPRequest::requestWithURL(game_.client, nginx.url("/gz/12.txt"));
  // Inflating as the data arrives must give the same bytes in memory as it does on disk.
  memory->shouldWaitToInflateCompressedResponses = false;
  ASSERT_TRUE(nettest::runToEnd(game_, memory, delegate_));
  EXPECT_TRUE(memory->responseData() == net::Bytes(level.begin(), level.end()));
}

// The server announces 1000 bytes, sends 15 and closes the connection. The request must fail with
// code 1, leave nothing in the temporary folder and not create the destination.
TEST_F(RequestMessage, AFailedDownloadLeavesNoTemporaryFileNorDestination) {
  TempFolder temp("dl-temp");
  TempFolder out("dl-out");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  FaultServer cut([](nettest::FaultConnection& conn) {
    conn.readRequest();
    conn.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly part of it");
    conn.close();
  });
  const RequestPtr r = HTTPRequest::requestWithURL(game_.client, cut.url("/1.zip"));
  r->downloadDestinationPath = out.file("1.zip");
  EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, 1);
  EXPECT_EQ(filesIn(temp.path()), 0u);
  EXPECT_FALSE(std::filesystem::exists(out.file("1.zip")));
}

// Runs the same body once from memory and once streamed from disk. 100000 repeated bytes must
// shrink to under 10000, the sent content-length must equal the compressed size, and inflating the
// body must give back the original text.
TEST_F(RequestMessage, ACompressedBodyGoesGzippedFromMemoryOrFromDisk) {
  TempFolder temp("gz-body");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  const std::string text(100000, 'r');
  for (const bool fromDisk : {false, true}) {
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server_.url("/up"));
    r->shouldCompressRequestBody = true;
    r->shouldStreamPostDataFromDisk = fromDisk;
    r->appendPostData(net::Bytes(text.begin(), text.end()));
    ASSERT_TRUE(nettest::runToEnd(game_, r, delegate_)) << fromDisk;
    const nettest::ReceivedRequest got = server_.received().back();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.header("content-encoding"), "gzip");
    EXPECT_EQ(got.header("content-length"), std::to_string(got.body.size()));
    EXPECT_LT(got.body.size(), text.size() / 10);
    const auto inflated = net::DataDecompressor::uncompressData(net::Bytes(got.body.begin(), got.body.end()), nullptr);
    ASSERT_TRUE(inflated);
    EXPECT_TRUE(*inflated == net::Bytes(text.begin(), text.end()));
    EXPECT_EQ(filesIn(temp.path()), 0u) << fromDisk;
  }
}

// The first connection sends 4 of 10 bytes and closes, so "0123" stays in the part file. The
// second attempt must ask for "bytes=4-". Whether the server answers 206 with the last six bytes
// or 200 with the whole body, the destination must end up as "0123456789" and the part file must
// be gone.
TEST_F(RequestMessage, AResumedDownloadAsksForTheRestAndAppendsIt) {
  const std::string whole = "0123456789";
  for (const bool serverHonoursRange : {true, false}) {
    TempFolder folder("resume");
    std::atomic<int> accepted{0};
    std::string asked;
    FaultServer server([&](nettest::FaultConnection& conn) {
      const std::optional<nettest::ReceivedRequest> request = conn.readRequest();
      // The post-increment makes only the first accepted connection the broken one.
      if (accepted++ == 0) {
        conn.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123");  // and then the line drops
        return conn.close();
      }
      // Recorded so the test can check the resume range; an unreadable request leaves it empty.
      asked = request ? request->header("range") : "";
      conn.send(serverHonoursRange ? FaultServer::response(206, whole.substr(4), "Content-Range: bytes 4-9/10\r\n")
                                   : FaultServer::response(200, whole));
      conn.close();
    });
    const auto attempt = [&] {
      const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/9.zip"));
      r->downloadDestinationPath = folder.file("9.zip");
      r->temporaryFileDownloadPath = folder.file("9.zip.part");
      r->allowResumeForFileDownloads = true;
      // The result is ignored here; each caller checks error() on the returned request.
      nettest::runToEnd(game_, r, delegate_);
      return r;
    };
    const RequestPtr first = attempt();
    ASSERT_TRUE(first->error());
    EXPECT_EQ(readFile(folder.file("9.zip.part")), "0123") << "kept for the next attempt";
    const RequestPtr second = attempt();
    EXPECT_FALSE(second->error()) << serverHonoursRange;
    EXPECT_EQ(asked, "bytes=4-");
    EXPECT_EQ(readFile(folder.file("9.zip")), whole) << serverHonoursRange;
    EXPECT_FALSE(std::filesystem::exists(folder.file("9.zip.part"))) << serverHonoursRange;
  }
}

// The first answer decides whether its connection may be reused and how long it may sit idle. For
// example, "timeout=15, max=5" gives not reusable with the 60-second default, while "max=6" gives
// reusable with 15 seconds. The connection's pool record must expire within five seconds before
// now plus those seconds.
TEST_F(RequestMessage, KeepAliveDecidesWhetherTheNextRequestSharesTheConnection) {
  const struct {
    const char* name;
    const char* version;
    const char* fields;
    bool reusable;
    double seconds;
  } cases[] = {
      {"timeout=15, max=5", "HTTP/1.1", "Keep-Alive: timeout=15, max=5\r\n", false, 60.0},
      {"timeout=15, max=6", "HTTP/1.1", "Keep-Alive: timeout=15, max=6\r\n", true, 15.0},
      {"HTTP/1.1 without Keep-Alive", "HTTP/1.1", "", true, 60.0},
      {"Connection: close", "HTTP/1.1", "Connection: close\r\nKeep-Alive: timeout=15, max=50\r\n", false, 60.0},
      {"HTTP/1.0 without keep-alive", "HTTP/1.0", "", false, 60.0},
  };
  for (const auto& c : cases) {
    game_.client.streams().pool.clear();
    const std::string head = std::string(c.version) + " 200 OK\r\nContent-Length: 2\r\n" + c.fields + "\r\nok";
    RecordingServer server([&](const nettest::ReceivedRequest&, int) { return head; });
    const RequestPtr first = HTTPRequest::requestWithURL(game_.client, server.url("/a"));
    ASSERT_TRUE(nettest::runToEnd(game_, first, delegate_)) << c.name;
    EXPECT_EQ(first->connectionCanBeReused(), c.reusable) << c.name;
    EXPECT_EQ(first->persistentConnectionTimeoutSeconds, c.seconds) << c.name;
    // Computed after the request finished, so the record's expiry cannot be later than this, and
    // five seconds of slack bound it from below.
    const auto expires = std::chrono::steady_clock::now() + std::chrono::duration<double>(c.seconds);
    bool recorded = false;
    for (const net::ConnectionRecord& record : game_.client.persistentConnectionPool()) {
      if (record.id != first->connectionID()) continue;
      recorded = true;
      EXPECT_FALSE(record.request) << c.name << ": an idle record carries no request";
      EXPECT_EQ(record.port, server.port()) << c.name;
      EXPECT_LE(record.expires, expires) << c.name;
      EXPECT_GT(record.expires, expires - std::chrono::seconds(5)) << c.name;
    }
    EXPECT_TRUE(recorded) << c.name;

    // In every case the second request takes the same connection ID; only the number of
    // connections the server accepted shows whether a new socket was opened.
    const RequestPtr second = HTTPRequest::requestWithURL(game_.client, server.url("/b"));
    ASSERT_TRUE(nettest::runToEnd(game_, second, delegate_)) << c.name;
    EXPECT_EQ(second->connectionID(), first->connectionID()) << c.name << ": the idle record is taken again";
    EXPECT_EQ(server.connections(), c.reusable ? 1 : 2) << c.name;
  }
}

// A timeout of 0 ends the idle time at once, so the second request must get a new connection with
// a larger ID, and the server sees two connections.
TEST_F(RequestMessage, AnExpiredRecordGivesWayToANewConnection) {
  const RequestPtr first = HTTPRequest::requestWithURL(game_.client, server_.url("/a"));
  first->persistentConnectionTimeoutSeconds = 0.0;  // idle time is up at once
  ASSERT_TRUE(nettest::runToEnd(game_, first, delegate_));
  const RequestPtr second = HTTPRequest::requestWithURL(game_.client, server_.url("/b"));
  ASSERT_TRUE(nettest::runToEnd(game_, second, delegate_));
  ASSERT_TRUE(first->connectionID() && second->connectionID());
  EXPECT_GT(*second->connectionID(), *first->connectionID());
  EXPECT_EQ(server_.connections(), 2);
}

// Because the handler waits for two connections before it answers, a and b are forced onto
// separate connections. The third request must then take the idle record with the larger ID, and
// no third connection is opened.
TEST_F(RequestMessage, OfTwoIdleRecordsForOneServerTheLaterIsTaken) {
  // Two requests at once need two connections; each answer waits until both are open.
  std::unique_ptr<FaultServer> server;
  // The pointer is captured by reference so the handler can call waitForConnections on the server
  // that runs it.
  server = std::make_unique<FaultServer>([&](nettest::FaultConnection& conn) {
    while (conn.readRequest()) {
      server->waitForConnections(2);
      conn.send(FaultServer::response(200, "ok"));
    }
  });
  const RequestPtr a = HTTPRequest::requestWithURL(game_.client, server->url("/a"));
  const RequestPtr b = HTTPRequest::requestWithURL(game_.client, server->url("/b"));
  a->setDelegate(&delegate_);
  b->setDelegate(&delegate_);
  a->startAsynchronous();
  b->startAsynchronous();
  ASSERT_TRUE(game_.drainUntil([&] { return a->isFinished() && b->isFinished(); }));
  ASSERT_TRUE(a->connectionID() && b->connectionID());
  ASSERT_NE(*a->connectionID(), *b->connectionID());
  const RequestPtr c = HTTPRequest::requestWithURL(game_.client, server->url("/c"));
  ASSERT_TRUE(nettest::runToEnd(game_, c, delegate_));
  EXPECT_EQ(c->connectionID(), std::max(*a->connectionID(), *b->connectionID()));
  EXPECT_EQ(server->connections(), 2);
}

// Each answer would exceed the 1024-byte limit: an announced length of 10^15, a chunk of 0x1000 =
// 4096 bytes, and 200000 header bytes without an end. Each request must fail with code 1 while
// keeping at most 1024 bytes of raw data.
TEST_F(RequestMessage, AnswersTooLargeToKeepFailWithBoundedMemory) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"an absurd announced length", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\nabc"},
      {"a chunked body past the bound", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                            std::string("1000\r\n") + std::string(4096, 'x') + "\r\n"},
      {"headers without end", "HTTP/1.1 200 OK\r\n" + std::string(200000, 'h')},
  };
  for (const auto& c : cases) {
    FaultServer server([&](nettest::FaultConnection& conn) {
      conn.readRequest();
      conn.send(c.answer);
      // hold() is used instead of close(), so the request must end because of the limit and not
      // because the connection closed.
      conn.hold();
    });
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/"));
    r->maxResponseBytesInMemory = 1024;
    EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_)) << c.name;
    ASSERT_TRUE(r->error()) << c.name;
    EXPECT_EQ(r->error()->code, 1) << c.name;
    EXPECT_LE(r->rawResponseData().size(), 1024u) << c.name;
  }
}

}  // namespace
