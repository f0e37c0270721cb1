// NTLM: the messages against the published known answers, hostile challenge messages,
// the handshake on one connection checked as a server checks it (with the domain\user
// rule), and squid with its NTLM helper as a proxy (http and CONNECT) and in front of
// nginx as the server's accelerator.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/HTTPRequest.h"
#include "net/Proxies.h"
#include "net/Tls.h"
#include "platform/Crypto.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ProxyServers.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

using nettest::GameThread;
using nettest::ReceivedRequest;
using nettest::RecordingDelegate;
using nettest::RecordingServer;

std::string hex(const std::string& bytes) { return platform::hexLower(bytes.data(), bytes.size()); }

std::uint32_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}

std::uint32_t le32(const std::string& s, std::size_t at) { return le16(s, at) | (le16(s, at + 2) << 16); }

// A field (length, room, offset) of an NTLM message.
std::string field(const std::string& m, std::size_t at) {
  const std::size_t length = le16(m, at), offset = le32(m, at + 4);
  if (offset > m.size() || length > m.size() - offset) return "<outside>";
  return m.substr(offset, length);
}

// UTF-16LE of ASCII text back to ASCII.
std::string ascii(const std::string& utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); i += 2) out += utf16[i];
  return out;
}

std::string utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

const std::array<std::uint8_t, 8> kServerChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const std::array<std::uint8_t, 8> kClientChallenge = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};

// The target information of the published example: the domain and server names, then the end.
std::string exampleTargetInfo() {
  std::string info;
  for (const auto& [id, name] : std::vector<std::pair<char, std::string>>{{2, "Domain"}, {1, "Server"}}) {
    info += std::string{id, '\0', static_cast<char>(name.size() * 2), '\0'} + utf16(name);
  }
  return info + std::string(4, '\0');
}

// A server's challenge message with `targetInfo`, laid out as servers lay it out.
std::string challengeMessage(const std::string& targetInfo, std::uint32_t flags = 0x00888207) {
  std::string m("NTLMSSP\0", 8);
  m += std::string("\x02\x00\x00\x00", 4);
  const std::string target = utf16("RALLY");
  const auto put16 = [&](std::size_t v) { m += std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
  const auto put32 = [&](std::size_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  put16(target.size());
  put16(target.size());
  put32(48);
  put32(flags);
  m.append(reinterpret_cast<const char*>(kServerChallenge.data()), 8);
  m += std::string(8, '\0');
  put16(targetInfo.size());
  put16(targetInfo.size());
  put32(48 + target.size());
  return m + target + targetInfo;
}

TEST(Ntlm, TheMessagesMatchThePublishedKnownAnswers) {
  EXPECT_EQ(hex(net::ntlmPasswordHash("Password").value_or("")), "a4f49c406510bdcab6824ee7c30fd852");
  const std::string key = net::ntlmV2Key("User", "Domain", "Password").value_or("");
  EXPECT_EQ(hex(key), "0c868a403bfd7a93a3001ef22ef02e3f");
  // The user name is upper-cased for the key, the domain is not.
  EXPECT_EQ(net::ntlmV2Key("uSeR", "Domain", "Password"), key);
  EXPECT_NE(net::ntlmV2Key("User", "DOMAIN", "Password"), key);

  const std::optional<net::NtlmChallenge> challenge = net::parseNtlmChallenge(challengeMessage(exampleTargetInfo()));
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->server_challenge, kServerChallenge);
  EXPECT_EQ(challenge->target_info, exampleTargetInfo());
  const std::optional<std::string> answer =
      net::ntlmAuthenticateMessage(*challenge, net::Credentials{"User", "Password", "Domain"}, kClientChallenge, 0);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->substr(0, 12), std::string("NTLMSSP\0\x03\0\0\0", 12));
  EXPECT_EQ(hex(field(*answer, 12)), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");  // LMv2
  const std::string nt = field(*answer, 20);
  EXPECT_EQ(hex(nt.substr(0, 16)), "68cd0ab851e51c96aabc927bebef6a1c");  // the NTLMv2 proof
  EXPECT_EQ(hex(nt.substr(16, 28)),
            "0101000000000000"
            "0000000000000000"
            "aaaaaaaaaaaaaaaa"
            "00000000");
  EXPECT_EQ(nt.substr(44), exampleTargetInfo() + std::string(4, '\0'));
  EXPECT_EQ(ascii(field(*answer, 28)), "Domain");
  EXPECT_EQ(ascii(field(*answer, 36)), "User");

  // A server that sends its clock has it used in place of ours.
  std::string timed =
      std::string("\x07\x00\x08\x00", 4) + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + std::string(4, '\0');
  const auto withTime = net::parseNtlmChallenge(challengeMessage(timed));
  ASSERT_TRUE(withTime && withTime->server_time);
  const auto timedAnswer =
      net::ntlmAuthenticateMessage(*withTime, net::Credentials{"u", "p", ""}, kClientChallenge, 99);
  ASSERT_TRUE(timedAnswer);
  EXPECT_EQ(hex(field(*timedAnswer, 20).substr(24, 8)), "0102030405060708");
  // The negotiate message asks for Unicode, NTLM and extended session security.
  EXPECT_EQ(hex(net::ntlmNegotiateMessage()),
            "4e544c4d53535000"
            "01000000"
            "07820800" +
                std::string(32, '0'));
}

TEST(Ntlm, HostileChallengeMessagesAreRefused) {
  const std::string good = challengeMessage(exampleTargetInfo());
  std::string badSignature = good;
  badSignature[0] = 'X';
  std::string wrongType = good;
  wrongType[8] = 3;
  std::string infoOutside = good;
  infoOutside[44] = static_cast<char>(0xf0);  // the target information's offset past the end
  std::string hugeInfo = good;
  hugeInfo[40] = static_cast<char>(0xff), hugeInfo[41] = static_cast<char>(0xff);
  std::string pairOutside = challengeMessage(std::string("\x02\x00\xff\x00", 4) + "Do");
  struct Case {
    const char* what;
    std::string message;
    bool read;
  } cases[] = {
      {"a good one", good, true},
      {"an old server's, without target information", good.substr(0, 32), true},
      {"target information fields without their flag are not read",
       challengeMessage(std::string("\x02\x00\xff\x00", 4), 0x00088207), true},
      {"too short", good.substr(0, 31), false},
      {"not NTLM", badSignature, false},
      {"another message type", wrongType, false},
      {"target information outside", infoOutside, false},
      {"target information longer than the message", hugeInfo, false},
      {"a pair running past its end", pairOutside, false},
      {"too long", good + std::string(net::kMaxNtlmMessageBytes, 'x'), false},
      {"empty", "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(net::parseNtlmChallenge(k.message).has_value(), k.read);
  }
  struct Text {
    const char* text;
    std::optional<std::string> bytes;
  } texts[] = {
      {"TlRMTQ==", std::string("NTLM")}, {"TlRMTVM=", std::string("NTLMS")}, {"", std::string()},
      {"TlRMTQ=", std::nullopt},         {"Tl=MTQ==", std::nullopt},         {"TlRM TQ==", std::nullopt},
  };
  for (const Text& t : texts) EXPECT_EQ(net::base64Decode(t.text), t.bytes) << t.text;
}

class NtlmCredentials : public nettest::ProxySessionTest {};

// A server that checks NTLM as a real one does: negotiate, challenge, and an answer whose
// proof it recomputes from the password "pw" and the domain and user the answer names.
struct CheckingServer {
  explicit CheckingServer(bool acceptsAnything = true)
      : server([this, acceptsAnything](const ReceivedRequest& r, int onConnection) {
          const std::string auth = r.header("authorization");
          const auto refuse = [&](const std::string& token) {
            return nettest::FaultServer::response(401, "who?", "WWW-Authenticate: NTLM" + token + "\r\n");
          };
          if (auth.rfind("NTLM ", 0) != 0) return refuse("");
          const std::string m = net::base64Decode(auth.substr(5)).value_or("");
          if (m.size() < 12) return refuse("");
          if (m[8] == 1) {
            const std::string c = challengeMessage(exampleTargetInfo());
            return refuse(" " + platform::base64Encode(c.data(), c.size()));
          }
          domain = ascii(field(m, 28));
          user = ascii(field(m, 36));
          answered_on = onConnection;
          const std::string nt = field(m, 20);
          const std::string key = net::ntlmV2Key(user, domain, "pw").value_or("");
          const bool right =
              nt.size() > 16 && net::ntlmV2Proof(key, kServerChallenge, nt.substr(16)) == nt.substr(0, 16);
          return right && acceptsAnything ? nettest::FaultServer::response(200, "welcome " + user) : refuse("");
        }) {}
  std::string domain, user;
  int answered_on = -1;
  RecordingServer server;
};

TEST_F(NtlmCredentials, TheHandshakeGoesOnOneConnectionAndTheDomainRuleHolds) {
  struct Case {
    const char* what;
    std::string username, domain;
    std::string serverDomain, serverUser;
  } cases[] = {
      {"domain\\user", "RALLY\\rider", "", "RALLY", "rider"},
      {"a plain user name: an empty domain", "rider", "", "", "rider"},
      {"the request's own domain wins", "RALLY\\rider", "TEAM", "TEAM", "RALLY\\rider"},
      {"two backslashes are no domain", "A\\B\\rider", "", "", "A\\B\\rider"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.client.clearSession();
    CheckingServer checking;
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, checking.server.url("/level"));
    request->username = k.username;
    request->password = "pw";
    request->domain = k.domain;
    EXPECT_TRUE(nettest::runToEnd(game, request, delegate));
    EXPECT_EQ(request->responseString().value_or(""), "welcome " + k.serverUser);
    EXPECT_EQ(request->authenticationScheme(), "NTLM");
    EXPECT_EQ(checking.domain, k.serverDomain);
    EXPECT_EQ(checking.user, k.serverUser);
    // Negotiate, challenge and answer on one connection, the answer third on it.
    EXPECT_EQ(checking.server.connections(), 1);
    EXPECT_EQ(checking.answered_on, 2);
    EXPECT_FALSE(request->authenticationRealm());  // NTLM has no realm, it has a domain
  }
}

TEST_F(NtlmCredentials, ARefusedAnswerFailsWithCode3AndIsForgotten) {
  CheckingServer checking(false);
  RecordingDelegate delegate;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, checking.server.url("/level"));
  request->username = "RALLY\\rider";
  request->password = "pw";
  EXPECT_FALSE(nettest::runToEnd(game, request, delegate));
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, net::kAuthenticationErrorType);
  EXPECT_EQ(checking.server.received().size(), 3u);
  EXPECT_TRUE(game.client.sessionCredentialsStore().empty());
}

// squid's NTLM helper takes any password and logs the user it was given.
class Squid : public NtlmCredentials {};

TEST_F(Squid, AsAProxyForHttpAndThroughItsTunnelForHttps) {
  const nettest::TestCertificates& c = nettest::TestCertificates::shared();
  ASSERT_TRUE(c.ok);
  nettest::NginxServer web;
  nettest::NginxServer secure(nettest::NginxOptions{c.server_cert, c.server_key, "", "", ""});
  nettest::SquidServer squid(nettest::SquidServer::Mode::Proxy);
  ASSERT_TRUE(web.running() && secure.running() && squid.running());
  web.putFile("level.txt", "plain level");
  secure.putFile("level.txt", "secure level");
  game.client.setExtraTrustAnchors({c.ca});
  net::ProxyDescription proxy;
  proxy.type = net::kProxyTypeHTTP;
  proxy.host = "127.0.0.1";
  proxy.port = squid.port();
  game.client.proxies().setSource([proxy](const net::Url&) { return std::optional(std::vector{proxy}); });
  struct Case {
    const char* what;
    std::string url;
    const char* body;
    std::string squidSees;
  } cases[] = {
      {"http", web.url("/level.txt"), "plain level", "GET " + web.url("/level.txt")},
      {"https through CONNECT", secure.url("/level.txt"), "secure level",
       "CONNECT 127.0.0.1:" + std::to_string(secure.port())},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.client.clearSession();
    const std::size_t before = squid.log().size();
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, k.url);
    request->proxyUsername = "RALLY\\rider";
    request->proxyPassword = "pw";
    EXPECT_TRUE(nettest::runToEnd(game, request, delegate));
    EXPECT_EQ(request->responseString().value_or(""), k.body);
    EXPECT_EQ(request->proxyAuthenticationScheme(), "NTLM");
    // squid logs a tunnel when it closes: the connections kept for later requests go.
    game.client.streams().pool.clear();
    // The access log names the user the helper read from our answer, domain and all
    // (squid writes the backslash doubled).
    const std::string seen = k.squidSees + " RALLY\\\\rider";
    EXPECT_TRUE(game.drainUntil([&] { return squid.log().find(seen, before) != std::string::npos; }))
        << squid.log().substr(before);
  }
}

TEST_F(Squid, InFrontOfNginxAsTheServersAccelerator) {
  nettest::NginxServer web;
  ASSERT_TRUE(web.running());
  web.putFile("level.txt", "behind squid");
  nettest::SquidServer squid(nettest::SquidServer::Mode::Accelerator, web.port());
  ASSERT_TRUE(squid.running());
  const std::string url = "http://127.0.0.1:" + std::to_string(squid.port()) + "/level.txt";
  struct Case {
    const char* what;
    std::string username, domain, logged;
  } cases[] = {
      {"domain\\user", "RALLY\\rider", "", "RALLY\\\\rider"},
      {"the request's domain", "rider", "TEAM", "TEAM\\\\rider"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // NTLM authenticates the connection: each case starts on a fresh one.
    game.client.clearSession();
    game.client.streams().pool.clear();
    const std::size_t before = squid.log().size();
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, url);
    request->username = k.username;
    request->domain = k.domain;
    request->password = "pw";
    EXPECT_TRUE(nettest::runToEnd(game, request, delegate));
    EXPECT_EQ(request->responseString().value_or(""), "behind squid");
    EXPECT_EQ(request->authenticationScheme(), "NTLM");
    ASSERT_TRUE(game.drainUntil([&] { return squid.log().find("TCP_MISS/200", before) != std::string::npos; }));
    EXPECT_NE(squid.log().find(k.logged, before), std::string::npos) << squid.log().substr(before);
  }
  // A later request to the same server answers from the session store, with a handshake
  // of its own on a new connection.
  game.client.streams().pool.clear();
  RecordingDelegate again;
  net::RequestPtr later = net::HTTPRequest::requestWithURL(game.client, url);
  EXPECT_TRUE(nettest::runToEnd(game, later, again));
  EXPECT_EQ(later->responseString().value_or(""), "behind squid");
  // Without credentials the server's question reaches the request as code 3.
  game.client.clearSession();
  game.client.streams().pool.clear();
  RecordingDelegate delegate;
  net::RequestPtr anonymous = net::HTTPRequest::requestWithURL(game.client, url);
  EXPECT_FALSE(nettest::runToEnd(game, anonymous, delegate));
  ASSERT_TRUE(anonymous->error());
  EXPECT_EQ(anonymous->error()->code, net::kAuthenticationErrorType);
}

}  // namespace
