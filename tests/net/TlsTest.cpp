// https through the request: certificate checks against the system's store and the test's
// own authority, host names and addresses, client identities, and servers that do not
// speak TLS at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/HTTPRequest.h"
#include "net/Tls.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

using nettest::GameThread;
using nettest::NginxOptions;
using nettest::NginxServer;
using nettest::RecordingDelegate;
using nettest::TestCertificates;

// The exact description every failed handshake must carry in these tests; any change to the
// client's wording breaks the failure checks.
constexpr const char* kSslProblem =
    "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
    "certificate, clock set to wrong date)";

// SetUp stops each test early if the shared test certificates could not be made, since every case
// here depends on them.
class Tls : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TestCertificates::shared().ok); }
  GameThread game;

  // finished is true only when the delegate saw exactly one finish and no failure. code and
  // description stay 0 and empty when the request ends without an error.
  struct Outcome {
    bool finished = false;
    int code = 0;
    std::string description;
    int status = 0;
    std::string body;
  };

  // Builds a request on the game's client and calls setUp on it before it runs, so a case can
  // change its options. It then runs the request to the end and copies out the result; a response
  // with no readable string gives an empty body.
  Outcome fetch(const std::string& url, const std::function<void(net::HTTPRequest&)>& setUp = nullptr) {
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, url);
    request->timeOutSeconds = 60;
    if (setUp) setUp(*request);
    nettest::runToEnd(game, request, delegate);
    Outcome o;
    o.finished = delegate.finished == 1 && delegate.failed == 0;
    if (net::ErrorPtr e = request->error()) {
      o.code = e->code;
      o.description = e->description;
    }
    o.status = request->responseStatusCode();
    o.body = request->responseString().value_or("");
    return o;
  }
};

TEST_F(Tls, CertificateChecksDecideWhoIsTalkedTo) {
  const TestCertificates& c = TestCertificates::shared();
  NginxServer selfSigned(NginxOptions{c.self_signed_cert, c.self_signed_key, "", "", ""});
  NginxServer signedByTest(NginxOptions{c.server_cert, c.server_key, "", "", ""});
  ASSERT_TRUE(selfSigned.running());
  ASSERT_TRUE(signedByTest.running());
  selfSigned.putFile("a.txt", "self");
  signedByTest.putFile("a.txt", "signed");
  const std::string signedPort = std::to_string(signedByTest.port());

  // validates is the request's own certificate-check setting, while trustTestAuthority decides
  // whether the test authority is added to the client's trust anchors.
  struct Case {
    const char* what;
    std::string url;
    bool trustTestAuthority;
    bool validates;
    bool succeeds;
    const char* body;
  } cases[] = {
      {"an untrusted self-signed server", selfSigned.url("/a.txt"), false, true, false, ""},
      {"the same with checks turned off", selfSigned.url("/a.txt"), false, false, true, "self"},
      {"a server the test authority signed, trusted through it", signedByTest.url("/a.txt"), true, true, true,
       "signed"},
      {"the same server without the test authority", signedByTest.url("/a.txt"), false, true, false, ""},
      {"its certificate's other name", "https://rv.test:" + signedPort + "/a.txt", true, true, true, "signed"},
      {"a name the certificate does not carry", "https://localhost:" + signedPort + "/a.txt", true, true, false, ""},
  };
  // "rv.test" is only the test's own name for the loopback.
  game.client.setResolver([](const std::string& host, std::uint16_t port) {
    // "rv.test" leads to the loopback address, so the server signed by the test authority can be
    // reached under its other certificate name. Every other host resolves as usual. This resolver
    // stays set for every case.
    if (host == "rv.test") return net::systemResolve("127.0.0.1", port);
    return net::systemResolve(host, port);
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The anchors are replaced for each case, so trust given in one case cannot carry over into
    // the next.
    game.client.setExtraTrustAnchors(k.trustTestAuthority ? std::vector<std::string>{c.ca}
                                                          : std::vector<std::string>{});
    const Outcome o = fetch(k.url, [&](net::HTTPRequest& r) { r.validatesSecureCertificate = k.validates; });
    EXPECT_EQ(o.finished, k.succeeds);
    if (k.succeeds) {
      EXPECT_EQ(o.status, 200);
      EXPECT_EQ(o.body, k.body);
    } else {
      EXPECT_EQ(o.code, net::kConnectionFailureErrorType);
      EXPECT_EQ(o.description, kSslProblem);
    }
  }
}

TEST_F(Tls, AServerAskingForAClientCertificateAcceptsTheRequestsIdentity) {
  const TestCertificates& c = TestCertificates::shared();
  // Here the test authority is passed as the third option. The cases below show the server then
  // asking for a client certificate and checking it.
  NginxServer server(NginxOptions{c.server_cert, c.server_key, c.ca, "", ""});
  ASSERT_TRUE(server.running());
  server.putFile("member.txt", "welcome");
  game.client.setExtraTrustAnchors({c.ca});

  const Outcome with = fetch(server.url("/member.txt"), [&](net::HTTPRequest& r) {
    r.clientCertificateIdentity = net::TlsIdentity{c.client_cert, c.client_key};
  });
  EXPECT_TRUE(with.finished);
  EXPECT_EQ(with.status, 200);
  EXPECT_EQ(with.body, "welcome");

  // Without one nginx answers, but refuses the page.
  const Outcome without = fetch(server.url("/member.txt"));
  EXPECT_TRUE(without.finished);
  // The refusal arrives as an HTTP answer (400), so the request still counts as finished rather
  // than as a connection failure.
  EXPECT_EQ(without.status, 400);

  // An identity whose files are missing is a failure of the connection, told cleanly.
  const Outcome missing = fetch(server.url("/member.txt"), [&](net::HTTPRequest& r) {
    r.clientCertificateIdentity = net::TlsIdentity{c.folder + "/nothing.pem", c.folder + "/nothing.key"};
  });
  // Identity files that cannot be loaded end the request as a connection failure, not as an HTTP
  // answer.
  EXPECT_FALSE(missing.finished);
  EXPECT_EQ(missing.code, net::kConnectionFailureErrorType);
}

TEST_F(Tls, AServerSpeakingSomethingElseFailsCleanly) {
  struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      {"plain HTTP", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
      {"garbage", std::string(2000, '\x16')},
      {"nothing at all", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    nettest::FaultServer server([&](nettest::FaultConnection& conn) {
      // In the "nothing at all" case the connection is closed without a single byte being written.
      if (!k.reply.empty()) conn.send(k.reply);
      conn.close();
    });
    const Outcome o = fetch("https://127.0.0.1:" + std::to_string(server.port()) + "/x");
    EXPECT_FALSE(o.finished);
    EXPECT_EQ(o.code, net::kConnectionFailureErrorType);
  }
}

TEST_F(Tls, ALargeBodyArrivesWholeAndItsConnectionIsReused) {
  const TestCertificates& c = TestCertificates::shared();
  NginxServer server(NginxOptions{c.server_cert, c.server_key, "", "", ""});
  ASSERT_TRUE(server.running());
  // The size, 3 MiB plus 17 bytes, does not fall on a round boundary. Each byte depends on its
  // position, so a body with lost or reordered pieces fails the comparison below.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
  server.putFile("big.bin", big);
  game.client.setExtraTrustAnchors({c.ca});

  std::optional<int> firstConnection;
  for (int round = 0; round < 2; ++round) {
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/big.bin"));
    request->timeOutSeconds = 60;
    ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
    const net::Bytes& data = request->rawResponseData();
    ASSERT_EQ(data.size(), big.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), big.begin()));
    // The first round's connection id is recorded. A matching id in the second round shows that
    // the TLS connection was kept and reused.
    if (round == 0) firstConnection = request->connectionID();
    if (round == 1) {
      EXPECT_EQ(request->connectionID(), firstConnection);
    }
  }
}

}  // namespace
