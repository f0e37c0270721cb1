#pragma once
// The way to a server through a proxy, as the transport uses it: which proxy, and the
// handshakes that open a tunnel before the exchange: SOCKS5 (RFC 1928, with the user name
// and password method of RFC 1929 when the request has proxy credentials), SOCKS4 (an IPv4
// address looked up on our side) and SOCKS4a (the name looked up by the proxy), and an HTTP
// proxy's CONNECT, used for https. An HTTP proxy may itself be reached over TLS. Plain http through an HTTP proxy needs
// no tunnel: the request line then carries the absolute URL. Both handshakes are byte machines with no socket of their
// own, so a test or a fuzzer can feed them anything.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/HttpHead.h"

namespace net {

struct ProxySettings {
  enum class Type { None, Http, Socks, Socks4, Socks4a };
  Type type = Type::None;
  std::string host;
  std::uint16_t port = 0;
  // An HTTP proxy spoken to over TLS (checked against the proxy's host name).
  bool tls = false;
  // The "Proxy-Authorization" value for an HTTP proxy: it goes to the proxy alone (in the
  // CONNECT head, or on a request the proxy forwards), never through a tunnel.
  std::string authorization;
  // RFC 1929 credentials for a SOCKS proxy.
  std::string socks_username, socks_password;

  bool active() const { return type != Type::None && !host.empty() && port != 0; }
  bool socks() const { return type == Type::Socks || type == Type::Socks4 || type == Type::Socks4a; }
  // What makes two proxied connections interchangeable, for the connection pool.
  std::string key() const;
};

class TunnelHandshake {
 public:
  enum class State { Sending, Reading, Open, Refused, Failed };
  virtual ~TunnelHandshake() = default;
  // The bytes to send now (empty when the handshake waits for the proxy).
  const std::string& output() const { return output_; }
  // `count` bytes of the output went out.
  void outputSent(std::size_t count) {
    output_.erase(0, count);
    if (output_.empty() && state_ == State::Sending) state_ = State::Reading;
  }
  // Takes what the proxy sent; answers how much was used. Bytes after an open tunnel are
  // the server's and stay with the caller.
  virtual std::size_t feed(const std::uint8_t* bytes, std::size_t size) = 0;
  State state() const { return state_; }
  const std::string& problem() const { return problem_; }

 protected:
  void fail(std::string why) {
    state_ = State::Failed;
    problem_ = std::move(why);
  }
  std::string output_;
  State state_ = State::Reading;
  std::string problem_;
};

class Socks5Handshake : public TunnelHandshake {
 public:
  Socks5Handshake(const std::string& host, std::uint16_t port, std::string username, std::string password);
  std::size_t feed(const std::uint8_t* bytes, std::size_t size) override;

 private:
  enum class Step { Method, Auth, Reply };
  void sendConnect();
  Step step_ = Step::Method;
  std::string host_;
  std::uint16_t port_;
  std::string username_, password_;
  std::string buffer_;
};

// SOCKS4: CONNECT to an IPv4 address (`address`, four bytes in network order); SOCKS4a:
// the proxy looks `host` up. The user id is the proxy user name (empty when there is none).
class Socks4Handshake : public TunnelHandshake {
 public:
  Socks4Handshake(const std::string& host, const std::string& address, std::uint16_t port, const std::string& userId,
                  bool proxyResolves);
  std::size_t feed(const std::uint8_t* bytes, std::size_t size) override;

 private:
  std::string buffer_;
};

// CONNECT host:port. A proxy that answers anything but 2xx refuses the tunnel: its answer
// (say a 407 asking for credentials) is then the request's answer, and its head and the
// bytes read so far are handed back for the stream to read on as an ordinary response.
class ConnectHandshake : public TunnelHandshake {
 public:
  ConnectHandshake(const std::string& host, std::uint16_t port, const std::string& authorization,
                   const std::string& userAgent);
  std::size_t feed(const std::uint8_t* bytes, std::size_t size) override;
  // Every byte fed so far, for a refusal to be read again as a response.
  const std::string& received() const { return received_; }

 private:
  ResponseHeadParser parser_;
  std::string received_;
};

}  // namespace net
