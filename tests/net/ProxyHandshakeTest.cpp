// The proxy handshakes (SOCKS5, SOCKS4, SOCKS4a and an HTTP proxy's CONNECT) against a
// scripted proxy: each row is what the proxy answers, whole or dripped, and whether the
// exchange behind it goes through or fails, and how.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "tests/net/NetTestSupport.h"

namespace {

using nettest::FaultConnection;
using namespace std::string_literals;

// Reads exactly `size` bytes the client sent, or fewer when it closed.
std::string readBytes(FaultConnection& conn, std::size_t size) {
  std::string got;
  while (got.size() < size) {
    char c[512];
    const ssize_t n = ::recv(conn.fd(), c, std::min(sizeof c, size - got.size()), 0);
    if (n <= 0) break;
    got.append(c, static_cast<std::size_t>(n));
  }
  return got;
}

// What a proxy sends back at each of its turns, after reading what the client says then.
struct Turn {
  std::size_t reads;  // bytes of the client's to read first (0: a line-ended head; kHangUp: none, close)
  std::string answer;
};
constexpr std::size_t kHangUp = static_cast<std::size_t>(-1);

struct Case {
  const char* what;
  net::ProxySettings::Type type;
  std::string user, password;
  std::vector<Turn> turns;
  bool drip;
  const char* failure;  // a piece of the error's text, or "" when the exchange goes through
  int status;           // the answer's status when it goes through
  std::string sent;     // what the client must have sent first (empty: not checked)
};

std::string reply5(char code, const std::string& address = std::string("\x01\x7f\x00\x00\x01", 5)) {
  return std::string("\x05", 1) + code + std::string("\x00", 1) + address + std::string("\x1f\x90", 2);
}

TEST(ProxyHandshakes, ScriptedProxiesAnswerEachStep) {
  using Type = net::ProxySettings::Type;
  const std::string ok = nettest::FaultServer::response(200, "through");
  const std::string connect = "CONNECT 127.0.0.1:9 HTTP/1.1";
  const std::vector<Case> cases = {
      {"SOCKS5",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, reply5(0)}},
       false,
       "",
       200,
       std::string("\x05\x01\x00", 3)},
      {"SOCKS5 dripped", Type::Socks, "", "", {{3, "\x05\x00"s}, {10, reply5(0)}}, true, "", 200, ""},
      {"SOCKS5 bound to a name",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, reply5(0, "\x03\x04host"s)}},
       false,
       "",
       200,
       ""},
      {"SOCKS5 bound to IPv6",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, reply5(0, std::string("\x04", 1) + std::string(16, '\x01'))}},
       false,
       "",
       200,
       ""},
      {"SOCKS5 with a password",
       Type::Socks,
       "me",
       "pw",
       {{4, "\x05\x02"s}, {7, "\x01\x00"s}, {10, reply5(0)}},
       false,
       "",
       200,
       std::string("\x05\x02\x00\x02", 4)},
      {"SOCKS5 refusing the password",
       Type::Socks,
       "me",
       "pw",
       {{4, "\x05\x02"s}, {7, "\x01\x01"s}},
       false,
       "refused the user name and password",
       0,
       ""},
      {"SOCKS5 wanting a method we lack", Type::Socks, "", "", {{3, "\x05\xff"s}}, false, "none of our", 0, ""},
      {"SOCKS5 refusing the connection",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, reply5(5)}},
       false,
       "reply 5",
       0,
       ""},
      {"not SOCKS5", Type::Socks, "", "", {{3, "\x04\x00"s}}, false, "not a SOCKS5 proxy", 0, ""},
      {"a bad address type",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, reply5(0, "\x09"s)}},
       false,
       "bad SOCKS reply address",
       0,
       ""},
      {"SOCKS5 closing half-way",
       Type::Socks,
       "",
       "",
       {{3, "\x05\x00"s}, {10, "\x05\x00"s}, {kHangUp, ""}},
       false,
       "closed the connection",
       0,
       ""},
      {"SOCKS4",
       Type::Socks4,
       "rider",
       "",
       {{14, std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8)}},
       false,
       "",
       200,
       std::string("\x04\x01\x00\x09\x7f\x00\x00\x01rider\x00", 14)},
      {"SOCKS4 dripped",
       Type::Socks4,
       "",
       "",
       {{9, std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8)}},
       true,
       "",
       200,
       ""},
      {"SOCKS4a",
       Type::Socks4a,
       "",
       "",
       {{19, std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8)}},
       false,
       "",
       200,
       std::string("\x04\x01\x00\x09\x00\x00\x00\x01\x00"
                   "127.0.0.1\x00",
                   19)},
      {"SOCKS4 refused",
       Type::Socks4,
       "",
       "",
       {{9, std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8)}},
       false,
       "reply 91",
       0,
       ""},
      {"not SOCKS4",
       Type::Socks4,
       "",
       "",
       {{9, std::string("\x05\x5a\x00\x00\x00\x00\x00\x00", 8)}},
       false,
       "not a SOCKS4 proxy",
       0,
       ""},
      {"CONNECT", Type::Http, "", "", {{0, "HTTP/1.1 200 Connection established\r\n\r\n"}}, false, "", 200, connect},
      {"CONNECT dripped", Type::Http, "", "", {{0, "HTTP/1.0 200 OK\r\nVia: x\r\n\r\n"}}, true, "", 200, ""},
      {"CONNECT after an interim answer",
       Type::Http,
       "",
       "",
       {{0, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"}},
       false,
       "",
       200,
       ""},
      {"CONNECT refused: the proxy's answer is the answer",
       Type::Http,
       "",
       "",
       {{0, "HTTP/1.1 407 Who\r\nProxy-Authenticate: Basic realm=x\r\nContent-Length: 3\r\n\r\nwho"}},
       false,
       "",
       407,
       ""},
      {"CONNECT answered with rubbish", Type::Http, "", "", {{0, "SOCKS? what?\r\n\r\n"}}, false, "bad answer", 0, ""},
      {"CONNECT closed", Type::Http, "", "", {{0, ""}}, false, "closed the connection", 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string firstSent;
    nettest::FaultServer proxy([&](FaultConnection& conn) {
      for (std::size_t i = 0; i < k.turns.size(); ++i) {
        const Turn& t = k.turns[i];
        std::string got;
        if (t.reads == kHangUp) return conn.close();
        if (t.reads > 0) {
          got = readBytes(conn, t.reads);
        } else if (auto head = conn.readHead()) {
          got = head->method + " " + head->path + " " + head->version;
        }
        if (i == 0) firstSent = got;
        if (t.answer.empty()) return conn.close();
        if (!(k.drip ? conn.drip(t.answer, 0.001) : conn.send(t.answer))) return;
      }
      // Behind the tunnel, the server: one speaking plain HTTP where TLS is due.
      if (k.type == Type::Http) {
        readBytes(conn, 5);  // the start of the TLS hello
        conn.send(ok);
        return conn.close();
      }
      if (conn.readRequest()) conn.send(ok);
      conn.hold();
    });
    net::RunLoop loop;
    net::StreamOptions options;
    options.proxy.type = k.type;
    options.proxy.host = "127.0.0.1";
    options.proxy.port = proxy.port();
    options.proxy.socks_username = k.user;
    options.proxy.socks_password = k.password;
    // An http URL: CONNECT is asked for only by https, so the plain HTTP proxy rows go to
    // the tunnel with an https URL whose TLS the scripted server does not speak: the rows
    // that get through check the proxy's answer itself.
    const bool https = k.type == Type::Http;
    const nettest::Exchange e =
        nettest::runExchange(loop, https ? "https://127.0.0.1:9/a" : "http://127.0.0.1:9/a", "GET", options);
    if (!k.sent.empty()) {
      EXPECT_EQ(firstSent.substr(0, k.sent.size()), k.sent);
    }
    if (*k.failure) {
      ASSERT_TRUE(e.error);
      EXPECT_NE(e.error->description.find(k.failure), std::string::npos) << e.error->description;
    } else if (https && k.status == 200) {
      // Through the tunnel TLS began: the scripted server answered its hello with HTTP.
      ASSERT_TRUE(e.error);
      EXPECT_EQ(e.error->domain, "NSOSStatusErrorDomain") << e.error->description;
    } else {
      ASSERT_TRUE(e.head) << (e.error ? e.error->description : "");
      EXPECT_EQ(e.head->status, k.status);
      if (k.status == 200) {
        EXPECT_EQ(e.body, "through");
      }
    }
  }
}

}  // namespace
