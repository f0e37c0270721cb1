// What a request takes from a hostile server is bounded by what its caller allows: gzip
// bombs stop at the in-memory and in-file bounds counted in inflated bytes, in every way an
// answer is inflated; an encoding a request did not ask for is refused; a server that sends
// a byte now and then never outlasts the request's overall deadline.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/HTTPRequest.h"
#include "tests/ResidentMemory.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/GzipBomb.h"

namespace {

using net::HTTPRequest;
using net::RequestPtr;
using nettest::FaultConnection;
using nettest::FaultServer;

constexpr std::uint64_t kBound = 1u << 20;

// The error and every error under it, as one text.
std::string whyFailed(const net::HTTPRequest& r) {
  std::string why;
  for (net::ErrorPtr e = r.error(); e; e = e->underlying) why += e->description + "; ";
  return why;
}

std::size_t filesLeftIn(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

class ResponseBounds : public ::testing::Test {
 protected:
  void SetUp() override { game_.client.streams().pool.clear(); }
  nettest::GameThread game_;
  nettest::RecordingDelegate delegate_;
};

TEST_F(ResponseBounds, GzipBombsStopAtTheCallersBoundInInflatedBytes) {
  const std::string bomb = nettest::gzipBomb(1ull << 30);
  FaultServer server([&bomb](FaultConnection& c) {
    if (!c.readRequest()) return;
    c.send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
           "\r\nConnection: close\r\n\r\n" + bomb);
    c.close();
  });
  TempFolder temp("bounds-tmp");
  TempFolder out("bounds-out");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  const struct {
    const char* what;
    bool toFile;
    bool waitToInflate;
  } cases[] = {
      {"in memory, inflated at the end", false, true},
      {"in memory, inflated as it arrives", false, false},
      {"to a file, inflated at the end", true, true},
      {"to a file, inflated as it arrives", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/bomb"));
    r->shouldWaitToInflateCompressedResponses = c.waitToInflate;
    // The compressed answer fits either bound; only what it inflates to does not.
    r->maxResponseBytesInMemory = c.toFile ? (256ull << 20) : 4 * kBound;
    if (c.toFile) {
      r->downloadDestinationPath = out.file("bomb.out");
      r->maxResponseBytesInFile = 4 * kBound;
    }
    const residentmemory::PeakGrowth growth;
    EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_));
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, 11) << whyFailed(*r);
    EXPECT_NE(whyFailed(*r).find("inflates past the 4194304 bytes allowed"), std::string::npos) << whyFailed(*r);
    EXPECT_TRUE(r->responseData().size() <= 4 * kBound);
    EXPECT_LT(growth.bytes(), 64ull << 20);
    EXPECT_FALSE(std::filesystem::exists(out.file("bomb.out")));
    EXPECT_EQ(filesLeftIn(temp.path()), 0u);
    EXPECT_EQ(filesLeftIn(out.path()), 0u);
  }
}

// A download that asked for no encoding refuses any it is sent, at the head, whatever the
// body; one that asked for gzip still takes it.
TEST_F(ResponseBounds, AnEncodingNotAskedForIsRefused) {
  const std::string body = "plain level bytes";
  FaultServer server([&body](FaultConnection& c) {
    while (const auto request = c.readRequest()) {
      const std::string coding = request->path == "/br" ? "br" : "gzip";
      c.send(FaultServer::response(200, body, "Content-Encoding: " + coding + "\r\n"));
    }
  });
  for (const char* path : {"/br", "/gzip"}) {
    SCOPED_TRACE(path);
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url(path));
    r->allowCompressedResponse = false;
    EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_));
    ASSERT_TRUE(r->error());
    EXPECT_NE(whyFailed(*r).find("did not ask for"), std::string::npos) << whyFailed(*r);
  }
  FaultServer plain([&body](FaultConnection& c) {
    if (c.readRequest()) c.send(FaultServer::response(200, body, "Content-Encoding: identity\r\n"));
  });
  const RequestPtr identity = HTTPRequest::requestWithURL(game_.client, plain.url("/"));
  identity->allowCompressedResponse = false;
  ASSERT_TRUE(nettest::runToEnd(game_, identity, delegate_));
  EXPECT_TRUE(identity->responseData() == net::Bytes(body.begin(), body.end()));
}

// One byte every five seconds keeps the ten-second idle time-out away for ever; the overall
// deadline ends it, and the partial file goes.
TEST_F(ResponseBounds, ATrickleEndsAtTheOverallDeadline) {
  FaultServer server([](FaultConnection& c) {
    if (!c.readRequest()) return;
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    c.drip(std::string(1000, 'x'), 5.0);
  });
  TempFolder temp("trickle-tmp");
  TempFolder out("trickle-out");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile);
    const RequestPtr r = HTTPRequest::requestWithURL(game_.client, server.url("/slow"));
    r->timeOutSeconds = 10.0;
    r->overallTimeOutSeconds = 1.0;
    if (toFile) r->downloadDestinationPath = out.file("slow.zip");
    EXPECT_FALSE(nettest::runToEnd(game_, r, delegate_));
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, 2) << r->error()->description;  // timed out
    EXPECT_FALSE(std::filesystem::exists(out.file("slow.zip")));
    EXPECT_EQ(filesLeftIn(temp.path()), 0u);
  }
}

}  // namespace
