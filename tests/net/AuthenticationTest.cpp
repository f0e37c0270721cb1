// Credentials: challenges read from hostile headers, Basic and Digest answered, the session
// store, the delegate asked on the game thread, and the limits on where credentials go
// and how often a refused password is tried.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/HTTPRequest.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

using nettest::GameThread;
using nettest::ReceivedRequest;
using nettest::RecordingDelegate;
using nettest::RecordingServer;

std::string ok(const std::string& body = "ok") { return nettest::FaultServer::response(200, body); }

std::string challenge(const std::string& header) {
  return nettest::FaultServer::response(401, "who?", "WWW-Authenticate: " + header + "\r\n");
}

// A server that wants Basic "u"/"p".
std::string basicServer(const ReceivedRequest& r, int) {
  return r.header("authorization") == "Basic dTpw" ? ok() : challenge("Basic realm=\"rv\"");
}

TEST(Challenges, AreReadFromWhatServersWrite) {
  struct Case {
    const char* what;
    std::vector<std::string> headers;
    std::vector<std::string> schemes;
    std::string realmOfFirst;
  } cases[] = {
      {"one Basic", {"Basic realm=\"rv\""}, {"Basic"}, "rv"},
      {"two in one field",
       {"Basic realm=\"a, b\", Digest realm=\"d\", nonce=\"n\", qop=\"auth,auth-int\""},
       {"Basic", "Digest"},
       "a, b"},
      {"two fields", {"NTLM", "Negotiate abc123=="}, {"NTLM", "Negotiate"}, ""},
      {"a quoted quote", {"Basic realm=\"say \\\"hi\\\"\""}, {"Basic"}, "say \"hi\""},
      {"rubbish between", {"Basic realm=x, ===, Digest nonce=1"}, {"Basic", "Digest"}, "x"},
      {"an unclosed quote", {"Basic realm=\"open"}, {"Basic"}, "open"},
      {"empty", {"", " , ,"}, {}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<net::Challenge> got = net::parseChallenges(k.headers);
    std::vector<std::string> schemes;
    for (const net::Challenge& c : got) schemes.push_back(c.scheme);
    EXPECT_EQ(schemes, k.schemes);
    if (!got.empty() && !k.realmOfFirst.empty()) {
      EXPECT_EQ(got[0].param("realm").value_or(""), k.realmOfFirst);
    }
  }
  // However long the header, the result stays bounded.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "Basic realm=x, ";
  EXPECT_LE(net::parseChallenges({many}).size(), net::kMaxChallenges);
}

TEST(Challenges, DigestAnswersTheKnownExample) {
  // The worked example of RFC 2617, section 3.5.
  EXPECT_EQ(
      net::digestResponse("MD5", "Mufasa", "testrealm@host.com", "Circle Of Life", "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                          "0a4f113b", "00000001", "auth", "GET", "/dir/index.html"),
      "6629fae49393a05397450978507c4ef1");
  EXPECT_EQ(net::basicAuthorization("u", "p"), "Basic dTpw");
}

TEST(Challenges, TheStrongestSpokenMethodIsChosen) {
  // A challenge only in methods we do not speak still gives an object, one that can never
  // be answered: the request then fails as needing authentication.
  struct Case {
    const char* header;
    const char* method;
    bool valid;
  } cases[] = {
      {"Basic realm=\"a\", Digest realm=\"b\", nonce=\"n\"", "Digest", true},
      {"Digest realm=\"b\", nonce=\"n\", algorithm=SHA-256, Basic realm=\"a\"", "Basic", true},
      {"Digest realm=\"b\", nonce=\"n\", qop=\"auth-int\"", "Digest", false},
      {"NTLM", "NTLM", true},
      {"Bearer realm=\"x\"", "Bearer", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.header);
    net::HeaderList headers;
    headers.set("WWW-Authenticate", k.header);
    auto c = net::AuthenticationChallenge::fromResponse(401, headers);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->method(), k.method);
    EXPECT_EQ(c->isValid(), k.valid);
    if (!k.valid) {
      EXPECT_EQ(c->invalidReason(), net::kAuthenticationTypeUnsupported);
    }
  }
  // No challenge header at all: nothing to build an object from.
  EXPECT_EQ(net::AuthenticationChallenge::fromResponse(401, net::HeaderList()), nullptr);
}

class Credentials : public ::testing::Test {
 protected:
  void SetUp() override { game.client.clearSession(); }
  void TearDown() override { game.client.clearSession(); }
  GameThread game;
};

// A delegate that answers requests for credentials with what it is given, on the game
// thread, and counts how often it was asked.
struct AnsweringDelegate : RecordingDelegate {
  explicit AnsweringDelegate(std::string u = "", std::string p = "") : user(std::move(u)), pass(std::move(p)) {}
  std::string user, pass;
  int asked = 0;
  bool asked_off_game_thread = false;
  std::thread::id game_thread = std::this_thread::get_id();  // made by the test, on the game thread
  bool respondsToAuthenticationNeeded() const override { return true; }
  void authenticationNeededForRequest(net::HTTPRequest& r) override {
    ++asked;
    if (std::this_thread::get_id() != game_thread) asked_off_game_thread = true;
    if (user.empty()) return r.cancelAuthentication();
    r.username = user;
    r.password = pass;
    r.retryUsingSuppliedCredentials();
  }
};

TEST_F(Credentials, CredentialsInTheUrlAnswerBasicAndAreOfferedFirstToTheSameServer) {
  RecordingServer server(basicServer);
  AnsweringDelegate delegate;  // must not be needed
  const std::string base = "http://u:p@127.0.0.1:" + std::to_string(server.port());
  net::RequestPtr first = net::HTTPRequest::requestWithURL(game.client, base + "/a");
  ASSERT_TRUE(nettest::runToEnd(game, first, delegate));
  EXPECT_EQ(delegate.asked, 0);
  EXPECT_EQ(first->responseString().value_or(""), "ok");
  EXPECT_EQ(first->authenticationScheme(), "Basic");
  ASSERT_EQ(server.received().size(), 2u);
  EXPECT_EQ(server.received()[0].header("authorization"), "");
  EXPECT_EQ(server.received()[1].header("authorization"), "Basic dTpw");
  EXPECT_EQ(game.client.sessionCredentialsStore().size(), 1u);

  // Another path of the same server: the stored credentials go with the first attempt.
  RecordingDelegate plain;
  net::RequestPtr second =
      net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:" + std::to_string(server.port()) + "/b");
  ASSERT_TRUE(nettest::runToEnd(game, second, plain));
  ASSERT_EQ(server.received().size(), 3u);
  EXPECT_EQ(server.received()[2].path, "/b");
  EXPECT_EQ(server.received()[2].header("authorization"), "Basic dTpw");
}

TEST_F(Credentials, AWrongPasswordWithNobodyToAskIsTriedOnceThenFails) {
  RecordingServer server(basicServer);
  RecordingDelegate delegate;
  net::RequestPtr request =
      net::HTTPRequest::requestWithURL(game.client, "http://u:wrong@127.0.0.1:" + std::to_string(server.port()) + "/a");
  EXPECT_FALSE(nettest::runToEnd(game, request, delegate));
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, net::kAuthenticationErrorType);
  EXPECT_EQ(request->error()->description, "Authentication needed");
  EXPECT_EQ(server.received().size(), 2u);
  EXPECT_EQ(delegate.failed, 1);
  // The refused credentials are not kept.
  EXPECT_TRUE(game.client.sessionCredentialsStore().empty());
}

TEST_F(Credentials, TheDelegateIsAskedOnTheGameThreadAndItsAnswerIsUsed) {
  RecordingServer server(basicServer);
  struct Case {
    const char* what;
    std::string user, pass;
    bool finishes;
    int code;
  } cases[] = {
      {"the right answer", "u", "p", true, 0},
      {"giving up", "", "", false, net::kAuthenticationErrorType},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.client.clearSession();
    AnsweringDelegate delegate(k.user, k.pass);
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/a"));
    EXPECT_EQ(nettest::runToEnd(game, request, delegate), k.finishes);
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_FALSE(delegate.asked_off_game_thread);
    EXPECT_EQ(request->error() ? request->error()->code : 0, k.code);
    EXPECT_EQ(delegate.ends(), 1);
  }
}

TEST_F(Credentials, ADelegateThatKeepsGivingAWrongPasswordIsNotAskedForEver) {
  RecordingServer server(basicServer);
  AnsweringDelegate delegate("u", "nope");
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/a"));
  EXPECT_FALSE(nettest::runToEnd(game, request, delegate));
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, net::kAuthenticationErrorType);
  EXPECT_LE(delegate.asked, net::HTTPRequest::kMaxAuthenticationAttempts);
  EXPECT_LE(server.received().size(), static_cast<std::size_t>(net::HTTPRequest::kMaxAuthenticationAttempts + 1));
}

TEST_F(Credentials, ARequestWithItsOwnCredentialsNeverTakesAnotherUsersFromTheStore) {
  RecordingServer server([](const ReceivedRequest& r, int) {
    const std::string a = r.header("authorization");
    return a == "Basic dTpw" || a == net::basicAuthorization("v", "q") ? ok() : challenge("Basic realm=\"rv\"");
  });
  const std::string port = std::to_string(server.port());
  RecordingDelegate d;
  ASSERT_TRUE(
      nettest::runToEnd(game, net::HTTPRequest::requestWithURL(game.client, "http://u:p@127.0.0.1:" + port + "/a"), d));
  const std::size_t before = server.received().size();

  struct Case {
    const char* what;
    std::function<net::RequestPtr()> make;
  } cases[] = {
      {"its own fields",
       [&] {
         net::RequestPtr r = net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:" + port + "/a");
         r->username = "v";
         r->password = "q";
         return r;
       }},
      {"credentials in its URL",
       [&] { return net::HTTPRequest::requestWithURL(game.client, "http://v:q@127.0.0.1:" + port + "/a"); }},
  };
  std::size_t seen = before;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RecordingDelegate delegate;
    ASSERT_TRUE(nettest::runToEnd(game, k.make(), delegate));
    const std::vector<ReceivedRequest> got = server.received();
    ASSERT_GT(got.size(), seen);
    EXPECT_NE(got[seen].header("authorization"), "Basic dTpw");  // never u's
    EXPECT_EQ(got.back().header("authorization"), net::basicAuthorization("v", "q"));
    seen = got.size();
  }
}

TEST_F(Credentials, CredentialsNeverFollowARedirectToAnotherServer) {
  RecordingServer elsewhere([](const ReceivedRequest&, int) { return challenge("Basic realm=\"other\""); });
  RecordingServer home([&](const ReceivedRequest& r, int) {
    if (r.header("authorization") != "Basic dTpw") return challenge("Basic realm=\"rv\"");
    return nettest::FaultServer::response(302, "", "Location: " + elsewhere.url("/landing") + "\r\n");
  });
  RecordingDelegate delegate;
  net::RequestPtr request =
      net::HTTPRequest::requestWithURL(game.client, "http://u:p@127.0.0.1:" + std::to_string(home.port()) + "/a");
  EXPECT_FALSE(nettest::runToEnd(game, request, delegate));
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, net::kAuthenticationErrorType);
  const std::vector<ReceivedRequest> there = elsewhere.received();
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(there[0].header("authorization"), "");
}

TEST_F(Credentials, BasicAgainstNginxAndDigestAgainstLighttpd) {
  nettest::NginxServer nginx(nettest::NginxOptions{"", "", "", "u", "p"});
  nettest::LighttpdServer lighttpd;
  ASSERT_TRUE(nginx.running());
  ASSERT_TRUE(lighttpd.running());
  nginx.putFile("basic/a.txt", "basic page");
  nettest::writeFile(lighttpd.root() + "/private/a.txt", "digest page");
  const std::string nginxPort = std::to_string(nginx.port());
  const std::string lighttpdPort = std::to_string(lighttpd.port());

  struct Case {
    const char* what;
    std::string url;
    const char* scheme;
    bool finishes;
    const char* body;
    int code;
  } cases[] = {
      {"Basic", "http://u:p@127.0.0.1:" + nginxPort + "/basic/a.txt", "Basic", true, "basic page", 0},
      {"Basic, wrong", "http://u:x@127.0.0.1:" + nginxPort + "/basic/a.txt", "Basic", false, "", 3},
      {"Digest", "http://u:p@127.0.0.1:" + lighttpdPort + "/private/a.txt", "Digest", true, "digest page", 0},
      {"Digest, wrong", "http://u:x@127.0.0.1:" + lighttpdPort + "/private/a.txt", "Digest", false, "", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.client.clearSession();
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, k.url);
    EXPECT_EQ(nettest::runToEnd(game, request, delegate), k.finishes);
    EXPECT_EQ(request->authenticationScheme(), k.scheme);
    EXPECT_EQ(request->error() ? request->error()->code : 0, k.code);
    if (k.finishes) {
      EXPECT_EQ(request->responseString().value_or(""), k.body);
    }
  }
  // A second Digest request of the session answers at once with its stored challenge.
  game.client.clearSession();
  RecordingDelegate d1, d2;
  ASSERT_TRUE(nettest::runToEnd(
      game, net::HTTPRequest::requestWithURL(game.client, "http://u:p@127.0.0.1:" + lighttpdPort + "/private/a.txt"),
      d1));
  net::RequestPtr again =
      net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:" + lighttpdPort + "/private/a.txt");
  ASSERT_TRUE(nettest::runToEnd(game, again, d2));
  EXPECT_EQ(again->responseString().value_or(""), "digest page");
}

TEST_F(Credentials, AStaleDigestNonceIsAnsweredAgainWithTheNewOne) {
  std::atomic<int> round{0};
  RecordingServer server([&](const ReceivedRequest& r, int) {
    const std::string a = r.header("authorization");
    const int n = round++;
    if (n == 0) return challenge("Digest realm=\"rv\", nonce=\"first\", qop=\"auth\"");
    if (a.find("nonce=\"first\"") != std::string::npos) {
      return challenge("Digest realm=\"rv\", nonce=\"second\", qop=\"auth\", stale=true");
    }
    return a.find("nonce=\"second\"") != std::string::npos ? ok("fresh")
                                                           : challenge("Digest realm=\"rv\", nonce=\"x\"");
  });
  RecordingDelegate delegate;
  net::RequestPtr request =
      net::HTTPRequest::requestWithURL(game.client, "http://u:p@127.0.0.1:" + std::to_string(server.port()) + "/a?b=1");
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  EXPECT_EQ(request->responseString().value_or(""), "fresh");
  const std::vector<ReceivedRequest> got = server.received();
  ASSERT_EQ(got.size(), 3u);
  // Each answer counts and names the request it is for.
  EXPECT_NE(got[1].header("authorization").find("uri=\"/a?b=1\""), std::string::npos);
  EXPECT_NE(got[2].header("authorization").find("nc=00000001"), std::string::npos);
  EXPECT_NE(got[2]
                .header("authorization")
                .find("response=\"" +
                      net::digestResponse(
                          "MD5", "u", "rv", "p", "second",
                          [&] {
                            const std::string h = got[2].header("authorization");
                            const std::size_t at = h.find("cnonce=\"") + 8;
                            return h.substr(at, h.find('"', at) - at);
                          }(),
                          "00000001", "auth", "GET", "/a?b=1") +
                      "\""),
            std::string::npos);
}

TEST_F(Credentials, ASynchronousRequestNeverAsksTheDelegate) {
  RecordingServer server(basicServer);
  AnsweringDelegate delegate("u", "p");
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/a"));
  request->setDelegate(&delegate);
  request->startSynchronous();
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, net::kAuthenticationErrorType);
  EXPECT_EQ(delegate.asked, 0);

  // With its own credentials it goes through on its own.
  net::RequestPtr own =
      net::HTTPRequest::requestWithURL(game.client, "http://u:p@127.0.0.1:" + std::to_string(server.port()) + "/a");
  own->startSynchronous();
  EXPECT_FALSE(own->error());
  EXPECT_EQ(own->responseString().value_or(""), "ok");
}

}  // namespace
