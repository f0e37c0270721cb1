// The transport against real servers: nginx for real exchanges, and the fault server for
// what a real server only does by accident.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "net/Transport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

using nettest::Exchange;
using nettest::FaultConnection;
using nettest::FaultServer;
using nettest::runExchange;

// The same seed always gives the same text. Each byte is the low byte of an mt19937 draw, so zeros
// and every other byte value appear.
std::string randomText(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A file that cannot be opened reads as an empty string, which then fails the content comparisons.
std::string readTransportFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream id decides which exchanges may share a pooled connection. As the tests below show, an
// empty id gets a connection of its own that is not kept.
net::StreamOptions withId(net::StreamShared& shared, const std::string& id) {
  net::StreamOptions o;
  o.shared = &shared;
  o.stream_id = id;
  return o;
}

// An upload body whose length nobody knows in advance.
class UnknownLengthBody : public net::BodySource {
 public:
  explicit UnknownLengthBody(std::string bytes) : inner_(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {}
  // With no length known, the transport has to send the body chunked, as
  // ChunkedUploadWhenNoLengthIsGiven checks on the wire.
  std::optional<std::uint64_t> length() const override { return std::nullopt; }
  long read(std::uint8_t* buffer, std::size_t size) override {
    // Each read is capped at 7000 bytes, so a 100 KiB body arrives over many reads.
    return inner_.read(buffer, std::min<std::size_t>(size, 7000));
  }
  // Rewinding passes through to the inner body, so a body can be read again from its start.
  bool rewind() override { return inner_.rewind(); }

 private:
  net::MemoryBody inner_;
};

class NginxTransport : public ::testing::Test {
 protected:
  // Every test gets its own nginx and its own pool of connections, so no connection survives from
  // one test into the next.
  void SetUp() override { ASSERT_TRUE(nginx_.running()); }
  nettest::NginxServer nginx_;
  net::StreamShared shared_;
  net::RunLoop loop_;
};

TEST_F(NginxTransport, StaticFileArrivesExactWithItsHead) {
  // 3 << 20 is 3 MiB of random bytes, large enough to arrive in many reads.
  const std::string content = randomText(3 << 20, 1);
  nginx_.putFile("level.zip", content);
  const Exchange e = runExchange(loop_, nginx_.url("/level.zip"));
  ASSERT_TRUE(e.ended) << (e.error ? e.error->description : "");
  EXPECT_EQ(e.head->status, 200);
  EXPECT_EQ(e.head->status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(e.head->headers.get("content-length"), std::to_string(content.size()));
  EXPECT_TRUE(e.body == content);

  const Exchange missing = runExchange(loop_, nginx_.url("/none.zip"));
  ASSERT_TRUE(missing.ended);
  // A 404 still ends the exchange normally; the status is only reported, not treated as an error.
  EXPECT_EQ(missing.head->status, 404);
}

TEST_F(NginxTransport, GzipAnswerComesChunked) {
  // 200000 copies of one letter compress well. The test expects nginx to send the gzip answer
  // chunked, since its compressed length is not known in advance.
  const std::string text(200000, 'r');
  nginx_.putFile("gz/list.xml", text);
  net::HeaderList headers;
  headers.set("Accept-Encoding", "gzip");
  const Exchange e = runExchange(loop_, nginx_.url("/gz/list.xml"), "GET", {}, headers);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.head->headers.get("Transfer-Encoding"), "chunked");
  EXPECT_EQ(e.head->headers.get("Content-Encoding"), "gzip");
  // The body is checked still compressed and inflated here, so the transport hands back the
  // encoded bytes.
  const auto inflated = net::DataDecompressor::uncompressData(net::Bytes(e.body.begin(), e.body.end()), nullptr);
  ASSERT_TRUE(inflated);
  EXPECT_EQ(std::string(inflated->begin(), inflated->end()), text);
}

TEST_F(NginxTransport, UploadsArriveIntactWithAndWithoutALength) {
  const std::string content = randomText(100 * 1024, 2);
  net::StreamOptions known;
  known.body = std::make_shared<net::MemoryBody>(std::vector<std::uint8_t>(content.begin(), content.end()));
  const Exchange put = runExchange(loop_, nginx_.url("/dav/known.bin"), "PUT", known);
  ASSERT_TRUE(put.ended) << (put.error ? put.error->description : "");
  // 201 means the PUT created a new file. body_sent must equal the content length, and the file on
  // disk must match byte for byte.
  EXPECT_EQ(put.head->status, 201);
  EXPECT_EQ(put.body_sent, content.size());
  EXPECT_TRUE(readTransportFile(nginx_.root() + "/dav/known.bin") == content);

  net::StreamOptions unknown;
  unknown.body = std::make_shared<UnknownLengthBody>(content);
  const Exchange chunked = runExchange(loop_, nginx_.url("/dav/chunked.bin"), "PUT", unknown);
  ASSERT_TRUE(chunked.ended) << (chunked.error ? chunked.error->description : "");
  EXPECT_EQ(chunked.head->status, 201);
  EXPECT_TRUE(readTransportFile(nginx_.root() + "/dav/chunked.bin") == content);
}

TEST_F(NginxTransport, KeepAliveCarriesManyExchangesOnOneConnection) {
  nginx_.putFile("small.txt", "tiny");
  for (int i = 0; i < 20; ++i) {
    const Exchange e = runExchange(loop_, nginx_.url("/small.txt"), "GET", withId(shared_, "one"));
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.body, "tiny");
  }
  // Twenty exchanges on id "one" leave exactly one idle connection, so all of them were carried on
  // a single connection.
  EXPECT_EQ(shared_.pool.idleCount(), 1u);
}

// ---- the fault server ----

class FaultTransport : public ::testing::Test {
 protected:
  net::StreamShared shared_;
  net::RunLoop loop_;
};

// One script per answer shape; each reads the request and replies with raw bytes.
TEST_F(FaultTransport, BodyFramingsAndAnswersWithoutBodies) {
  const struct {
    const char* name;
    std::string method;
    std::string reply;
    int status;
    std::string body;
    // Only the HTTP/1.0 case sets http10; in every other case it stays false.
    bool http10 = false;
  } cases[] = {
      {"length, headers in odd case", "GET", "HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh: 5\r\nX-ODD: v\r\n\r\nhello", 200,
       "hello"},
      {"chunked with a trailer", "GET",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4;x=y\r\ndefg\r\n0\r\nX-Trailer: t\r\n\r\n",
       200, "abcdefg"},
      {"HTTP/1.0 read until close", "GET", "HTTP/1.0 200 OK\r\n\r\nuntil the end", 200, "until the end", true},
      {"HEAD announces a length and sends none", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 200, ""},
      {"204", "GET", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"304 with a length", "GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n", 304, ""},
      {"100 Continue skipped", "GET", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       200, "ok"},
      {"two interim answers", "GET",
       "HTTP/1.1 100 Continue\r\nA: b\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: "
       "0\r\n\r\n",
       201, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server([&](FaultConnection& conn) {
      // The same connection answers twice: an answer without a body must leave it in step.
      for (int i = 0; i < (c.http10 ? 1 : 2) && conn.readRequest(); ++i) conn.send(c.reply);
      if (c.http10) conn.close();
    });
    for (int round = 0; round < (c.http10 ? 1 : 2); ++round) {
      // The last argument makes the client send HTTP/1.0 in that case.
      const Exchange e = runExchange(loop_, server.url("/x"), c.method, withId(shared_, "framing"), {}, c.http10);
      ASSERT_TRUE(e.ended) << (e.error ? e.error->description : "");
      EXPECT_EQ(e.head->status, c.status);
      EXPECT_EQ(e.body, c.body);
    }
    if (!c.http10) {
      // A single connection for both rounds shows the transport read no body for HEAD, 204 or 304,
      // even though their headers announce a length, and kept the connection ready for the next
      // answer.
      EXPECT_EQ(server.connections(), 1);
    }
  }
}

TEST_F(FaultTransport, FieldsReachTheServerAndTheAnswersHeadersReadInAnyCase) {
  std::optional<nettest::ReceivedRequest> seen;
  FaultServer server([&](FaultConnection& conn) {
    seen = conn.readRequest();
    conn.send("HTTP/1.1 200 OK\r\nx-level-code: AB12\r\nContent-Length: 0\r\n\r\n");
  });
  net::HeaderList headers;
  headers.set("X-Game", "Rallyvane");
  const Exchange e = runExchange(loop_, server.url("/path?q=1"), "GET", {}, headers);
  ASSERT_TRUE(e.ended);
  // The header arrives lower-case and is looked up here in mixed case, so header lookup ignores
  // case.
  EXPECT_EQ(e.head->headers.get("X-Level-Code"), "AB12");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->path, "/path?q=1");
  EXPECT_EQ(seen->version, "HTTP/1.1");
  EXPECT_EQ(seen->header("x-game"), "Rallyvane");
  // The Host header carries the port as well, because it is not the default port.
  EXPECT_EQ(seen->header("host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(FaultTransport, DrippedAnswerArrivesWhole) {
  FaultServer server([](FaultConnection& conn) {
    conn.readRequest();
    // The answer arrives one byte per millisecond, so the head and every chunk must be put back
    // together from many separate reads.
    conn.drip("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nslow \r\n4\r\nbyte\r\n0\r\n\r\n");
  });
  const Exchange e = runExchange(loop_, server.url("/"));
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.body, "slow byte");
}

// Short bodies and garbage are failures, never a success with what arrived.
TEST_F(FaultTransport, CutAndGarbledAnswersFail) {
  // Each case expects a domain and an exact code. Answers cut short share one code and malformed
  // answers share another, as the table shows.
  const struct {
    const char* name;
    std::string reply;
    const char* domain;
    int code;
  } cases[] = {
      {"500 of 1000 announced bytes", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'x'),
       "kCFErrorDomainCFNetwork", -1005},
      {"chunked cut mid-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc",
       "kCFErrorDomainCFNetwork", -1005},
      {"closed before any answer", "", "kCFErrorDomainCFNetwork", -1005},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-Le", "kCFErrorDomainCFNetwork", -1005},
      {"garbage", "\x01\x02garbage garbage\r\n\r\n", "kCFErrorDomainCFNetwork", -1011},
      {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "kCFErrorDomainCFNetwork", -1011},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
       "kCFErrorDomainCFNetwork", -1011},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", "kCFErrorDomainCFNetwork",
       -1011},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server([&](FaultConnection& conn) {
      conn.readRequest();
      conn.send(c.reply);
      conn.close();
    });
    const Exchange e = runExchange(loop_, server.url("/"));
    // A failed exchange must not also report that it ended, whatever part of the body had arrived.
    EXPECT_FALSE(e.ended);
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->domain, c.domain);
    EXPECT_EQ(e.error->code, c.code);
  }
}

TEST_F(FaultTransport, EqualStreamIdsShareAConnectionOthersNever) {
  FaultServer server([](FaultConnection& conn) {
    while (conn.readRequest()) conn.send(FaultServer::response(200, "ok"));
  });
  // Two exchanges with id "a" share one connection, id "b" opens a second one, and an empty id
  // opens a third that is not kept.
  EXPECT_TRUE(runExchange(loop_, server.url("/1"), "GET", withId(shared_, "a")).ended);
  EXPECT_TRUE(runExchange(loop_, server.url("/2"), "GET", withId(shared_, "a")).ended);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(runExchange(loop_, server.url("/3"), "GET", withId(shared_, "b")).ended);
  EXPECT_EQ(server.connections(), 2);
  // No id: a connection of its own, not kept.
  EXPECT_TRUE(runExchange(loop_, server.url("/4"), "GET", withId(shared_, "")).ended);
  EXPECT_EQ(server.connections(), 3);
  // requests() counts every complete request head read on all connections, four here.
  EXPECT_EQ(server.requests(), 4);
}

// The server closes each connection after one answer although it said keep-alive; the
// next exchange on that id is carried on a new connection without an error.
TEST_F(FaultTransport, AConnectionTheServerClosedIsReplaced) {
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "once"));
    conn.close();
  });
  for (int i = 0; i < 3; ++i) {
    const Exchange e = runExchange(loop_, server.url("/"), "GET", withId(shared_, "reused"));
    ASSERT_TRUE(e.ended) << (e.error ? e.error->description : "");
    EXPECT_EQ(e.body, "once");
  }
  // The server closes after every answer, so each of the three exchanges opens its own connection,
  // and none of them reports an error.
  EXPECT_EQ(server.connections(), 3);
}

// The server takes the request on a reused connection and closes without answering (as a
// server does whose keep-alive time ran out just then): the exchange is sent again.
TEST_F(FaultTransport, ADeadReusedConnectionIsRetriedOnce) {
  // served counts connections. On the first connection the second request is read, left
  // unanswered, and then the connection is closed; later connections answer everything.
  std::atomic<int> served{0};
  FaultServer server([&](FaultConnection& conn) {
    if (!conn.readRequest()) return;
    conn.send(FaultServer::response(200, "first"));
    if (served++ == 0) {
      conn.readRequest();  // swallowed: the connection dies under it
      conn.close();
      return;
    }
    while (conn.readRequest()) conn.send(FaultServer::response(200, "again"));
  });
  EXPECT_EQ(runExchange(loop_, server.url("/"), "GET", withId(shared_, "r")).body, "first");
  const Exchange e = runExchange(loop_, server.url("/"), "GET", withId(shared_, "r"));
  ASSERT_TRUE(e.ended) << (e.error ? e.error->description : "");
  // Every connection's first answer is "first", so this body comes from the new connection the
  // retry opened.
  EXPECT_EQ(e.body, "first");  // the new connection's first answer
  // Two connections mean the exchange was retried exactly once.
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(FaultTransport, ChunkedUploadWhenNoLengthIsGiven) {
  std::optional<nettest::ReceivedRequest> seen;
  FaultServer server([&](FaultConnection& conn) {
    seen = conn.readRequest();
    conn.send(FaultServer::response(200, ""));
  });
  const std::string content = randomText(100 * 1024, 5);
  net::StreamOptions options;
  options.body = std::make_shared<UnknownLengthBody>(content);
  const Exchange e = runExchange(loop_, server.url("/up"), "POST", options);
  ASSERT_TRUE(e.ended);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->chunked);
  // An empty value means the header was not sent; chunked framing and a length must not both be
  // present.
  EXPECT_EQ(seen->header("content-length"), "");
  EXPECT_TRUE(seen->body == content);
}

TEST_F(FaultTransport, AServerClosingMidUploadEndsTheExchangeNotTheProcess) {
  FaultServer server([](FaultConnection& conn) {
    // Only the head is read before the close, so the client is still sending the body when the
    // connection goes.
    conn.readHead();
    conn.close();
  });
  net::StreamOptions options;
  // 32 MiB is far more than the socket buffers hold, so the close always catches the upload before
  // it is done.
  options.body = std::make_shared<net::MemoryBody>(std::vector<std::uint8_t>(32 << 20, 'u'));
  const Exchange e = runExchange(loop_, server.url("/up"), "PUT", options);
  EXPECT_FALSE(e.ended);
  ASSERT_TRUE(e.error);
  EXPECT_LT(e.body_sent, 32u << 20);
}

TEST_F(FaultTransport, ARefusedPortGivesECONNREFUSED) {
  // Nothing listens on the port refusedPort returns, so the connect is refused and the error is
  // reported in the POSIX domain with errno's value.
  const Exchange e = runExchange(loop_, "http://127.0.0.1:" + std::to_string(nettest::refusedPort()) + "/");
  ASSERT_TRUE(e.error);
  EXPECT_EQ(e.error->domain, "NSPOSIXErrorDomain");
  EXPECT_EQ(e.error->code, ECONNREFUSED);
}

// Names go through the resolver on a thread of its own; tests put their own in its place.
TEST_F(FaultTransport, NamesResolveThroughTheInjectedResolverAndEveryAddressIsTried) {
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "found"));
  });
  const std::uint16_t refused = nettest::refusedPort();
  std::atomic<bool> offLoopThread{false};
  const std::thread::id testThread = std::this_thread::get_id();
  // The flag is set when the resolver runs off the test's thread. Hosts other than "levels.test"
  // get an empty result, which is how "nowhere.test" fails.
  shared_.setResolver([&](const std::string& host, std::uint16_t port) {
    offLoopThread = std::this_thread::get_id() != testThread;
    net::ResolveResult r;
    if (host != "levels.test") return r;
    // First an address where nothing listens, then the server.
    for (std::uint16_t p : {refused, port}) {
      net::SocketAddress a = {};
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      v4->sin_port = htons(p);
      a.length = sizeof(sockaddr_in);
      r.addresses.push_back(a);
    }
    return r;
  });
  const Exchange found =
      runExchange(loop_, "http://levels.test:" + std::to_string(server.port()) + "/", "GET", withId(shared_, ""));
  const Exchange lost = runExchange(loop_, "http://nowhere.test/", "GET", withId(shared_, ""));
  ASSERT_TRUE(found.ended) << (found.error ? found.error->description : "");
  EXPECT_EQ(found.body, "found");
  EXPECT_TRUE(offLoopThread);
  ASSERT_TRUE(lost.error);
  EXPECT_EQ(lost.error->domain, "kCFErrorDomainCFNetwork");
  // An empty resolve result is reported as this lookup failure code.
  EXPECT_EQ(lost.error->code, -1003);
}

// Whether a process is gone: no such process, or one that has ended and waits to be reaped.
bool processGone(pid_t pid) {
  // A process that has been reaped has no stat file, which reads as gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The command name sits inside parentheses and may itself contain ')', so the last one is found.
  // The state letter comes two characters after it, and 'Z' marks a process that has ended but has
  // not been reaped.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A fixture's server goes with its test program however the program ends: here the program
// holding it is killed, as a CTest time-out kills one, before any destructor could stop it.
TEST(ServerKit, AServerGoesWithItsTestProgramHoweverTheProgramEnds) {
  int out[2];
  // O_CLOEXEC keeps both ends out of the child. Only the dup2 copy on fd 1 survives the exec, as
  // the holder's standard output.
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The path of the holder program comes from the build as RV_SERVER_HOLDER.
  char program[] = RV_SERVER_HOLDER;
  char* argv[] = {program, nullptr};
  pid_t holder = -1;
  const int spawned = ::posix_spawn(&holder, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_EQ(spawned, 0);
  // Its server's id, once it is up (generous: a loaded machine may take a while).
  std::string line;
  char c = 0;
  pollfd ready{out[0], POLLIN, 0};
  // Reads one byte at a time until a newline, waiting up to 120 s for each byte. It stops on a
  // timeout, end-of-file or a read error.
  while (line.find('\n') == std::string::npos && ::poll(&ready, 1, 120000) == 1 && ::read(out[0], &c, 1) == 1) {
    line += c;
  }
  ::close(out[0]);
  // atoi gives 0 for text that is not a number, and the assertion below catches that.
  const pid_t server = std::atoi(line.c_str());
  ASSERT_GT(server, 0) << "the holder wrote no server: " << line;
  EXPECT_FALSE(processGone(server));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  bool gone = false;
  // Checks every 10 ms for up to 12000 rounds, 120 s in all.
  for (int i = 0; i < 12000 && !gone; ++i) {
    gone = processGone(server);
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone) << "nginx " << server << " outlived the program that started it";
  // A server that outlived its holder is killed here, so it does not outlive the test as well.
  if (!gone) ::kill(server, SIGKILL);
}

// A fixture's server is up only once it listens on its own port: the kit tells the process
// that holds a listening socket from one that merely could connect to it.
TEST(ServerKit, ListensOnNamesTheProcessThatHoldsThePort) {
  // Another process with a listening socket of its own, on another port.
  const std::uint16_t otherPort = nettest::refusedPort();
  // The parent's pid is handed to becomeServerChild, which ties the child's life to this process.
  const pid_t parent = ::getpid();
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    nettest::becomeServerChild(parent);  // gone with this process, however it ends
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = nettest::loopbackAddress(otherPort);
    // If binding or listening fails, the child exits, and otherListens then stays false.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 1) != 0) ::_exit(1);
    // The child keeps its socket until it is killed below.
    for (;;) ::pause();
  }
  // The script does nothing, so every accepted connection is shut down at once; the server only
  // needs to hold its port.
  nettest::FaultServer server([](nettest::FaultConnection&) {});
  const std::uint16_t port = server.port();
  EXPECT_TRUE(nettest::acceptsOnLoopback(port));
  EXPECT_TRUE(nettest::listensOn(::getpid(), port));
  // Generous: the other process may be slow to start on a busy machine.
  bool otherListens = false;
  // Checks every 5 ms for up to 6000 rounds, 30 s in all.
  for (int i = 0; i < 6000 && !otherListens; ++i) {
    otherListens = nettest::listensOn(other, otherPort);
    if (!otherListens) ::usleep(5000);
  }
  EXPECT_TRUE(otherListens);
  // listensOn must not credit the other process with a port it does not hold, although the other
  // process could connect to it.
  EXPECT_FALSE(nettest::listensOn(other, port)) << "the other process answers nothing on this port";
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  server.stop();
  // After stop() the listening socket is closed, so no process listens on the port any more.
  EXPECT_FALSE(nettest::listensOn(::getpid(), port)) << "stopped";
  EXPECT_FALSE(nettest::listensOn(::getpid(), nettest::refusedPort()));
}

}  // namespace
