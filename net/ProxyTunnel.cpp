#include "net/ProxyTunnel.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace net {

std::string ProxySettings::key() const {
  if (!active()) return {};
  // NTLM's messages differ from one attempt to the next, but its handshake must stay on
  // one connection: the connection, not the header, is what it authenticates.
  const std::string credentials = authorization.rfind("NTLM ", 0) == 0 ? "NTLM" : authorization;
  const char* scheme = type == Type::Socks     ? "socks"
                       : type == Type::Socks4  ? "socks4"
                       : type == Type::Socks4a ? "socks4a"
                       : tls                   ? "https"
                                               : "http";
  return std::string(scheme) + "://" + host + ":" + std::to_string(port) + "|" + credentials + "|" + socks_username;
}

// ---- SOCKS5 ----

Socks5Handshake::Socks5Handshake(const std::string& host, std::uint16_t port, std::string username,
                                 std::string password)
    : host_(host), port_(port), username_(std::move(username)), password_(std::move(password)) {
  // RFC 1929 allows at most 255 bytes of each; longer ones cannot be offered.
  const bool canAuthenticate = !username_.empty() && username_.size() <= 255 && password_.size() <= 255;
  output_ = canAuthenticate ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
  if (!canAuthenticate) username_.clear();
  state_ = State::Sending;
  if (host_.size() > 255) fail("host name too long for SOCKS");
}

void Socks5Handshake::sendConnect() {
  std::string request("\x05\x01\x00", 3);
  std::uint8_t address[16];
  if (::inet_pton(AF_INET, host_.c_str(), address) == 1) {
    request += '\x01';
    request.append(reinterpret_cast<const char*>(address), 4);
  } else if (::inet_pton(AF_INET6, host_.c_str(), address) == 1) {
    request += '\x04';
    request.append(reinterpret_cast<const char*>(address), 16);
  } else {
    // The proxy looks the name up: the player's own resolver may not see the name at all.
    request += '\x03';
    request += static_cast<char>(host_.size());
    request += host_;
  }
  request += static_cast<char>(port_ >> 8);
  request += static_cast<char>(port_ & 0xff);
  output_ = request;
  state_ = State::Sending;
  step_ = Step::Reply;
}

std::size_t Socks5Handshake::feed(const std::uint8_t* bytes, std::size_t size) {
  std::size_t used = 0;
  while (used < size && state_ != State::Open && state_ != State::Failed) {
    buffer_ += static_cast<char>(bytes[used++]);
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer_[i]); };
    switch (step_) {
      case Step::Method:
        if (buffer_.size() < 2) break;
        if (b(0) != 5) return fail("not a SOCKS5 proxy"), used;
        if (b(1) == 0x00) {
          buffer_.clear();
          sendConnect();
        } else if (b(1) == 0x02 && !username_.empty()) {
          buffer_.clear();
          output_ = std::string("\x01", 1) + static_cast<char>(username_.size()) + username_ +
                    static_cast<char>(password_.size()) + password_;
          state_ = State::Sending;
          step_ = Step::Auth;
        } else {
          return fail("the SOCKS proxy accepts none of our authentication methods"), used;
        }
        break;
      case Step::Auth:
        if (buffer_.size() < 2) break;
        if (b(1) != 0) return fail("the SOCKS proxy refused the user name and password"), used;
        buffer_.clear();
        sendConnect();
        break;
      case Step::Reply: {
        if (buffer_.size() < 5) break;
        if (b(0) != 5) return fail("bad SOCKS reply"), used;
        if (b(1) != 0) return fail("the SOCKS proxy refused the connection (reply " + std::to_string(b(1)) + ")"), used;
        std::size_t addressLength = 0;
        switch (b(3)) {
          case 1:
            addressLength = 4;
            break;
          case 4:
            addressLength = 16;
            break;
          case 3:
            addressLength = 1 + b(4);
            break;
          default:
            return fail("bad SOCKS reply address"), used;
        }
        if (buffer_.size() < 4 + addressLength + 2) break;
        buffer_.clear();
        state_ = State::Open;
        break;
      }
    }
    if (state_ == State::Sending) break;  // the proxy answers only after what we send now
  }
  return used;
}

// ---- SOCKS4 and SOCKS4a ----

Socks4Handshake::Socks4Handshake(const std::string& host, const std::string& address, std::uint16_t port,
                                 const std::string& userId, bool proxyResolves) {
  state_ = State::Sending;
  // The protocol ends its texts with a zero byte: one inside them cannot be sent.
  if (userId.find('\0') != std::string::npos || userId.size() > 255) {
    fail("user id unfit for SOCKS4");
    return;
  }
  if (proxyResolves && (host.empty() || host.size() > 255 || host.find('\0') != std::string::npos)) {
    fail("host name unfit for SOCKS4a");
    return;
  }
  if (!proxyResolves && address.size() != 4) {
    fail("SOCKS4 needs an IPv4 address");
    return;
  }
  output_ = std::string("\x04\x01", 2);
  output_ += static_cast<char>(port >> 8);
  output_ += static_cast<char>(port & 0xff);
  // SOCKS4a marks a name to look up with the address 0.0.0.x, x not 0.
  output_ += proxyResolves ? std::string("\0\0\0\x01", 4) : address;
  output_ += userId;
  output_ += '\0';
  if (proxyResolves) output_ += host + '\0';
}

std::size_t Socks4Handshake::feed(const std::uint8_t* bytes, std::size_t size) {
  // The answer is exactly eight bytes: version 0, the code, a port and an address.
  const std::size_t take = std::min<std::size_t>(size, 8 - buffer_.size());
  buffer_.append(reinterpret_cast<const char*>(bytes), take);
  if (buffer_.size() < 8) return take;
  const auto code = static_cast<std::uint8_t>(buffer_[1]);
  if (buffer_[0] != 0) {
    fail("not a SOCKS4 proxy");
  } else if (code != 90) {
    fail("the SOCKS proxy refused the connection (reply " + std::to_string(code) + ")");
  } else {
    state_ = State::Open;
  }
  return take;
}

// ---- CONNECT ----

ConnectHandshake::ConnectHandshake(const std::string& host, std::uint16_t port, const std::string& authorization,
                                   const std::string& userAgent) {
  const std::string target =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  output_ = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  const auto field = [&](const char* name, const std::string& value) {
    if (value.empty()) return;
    output_ += name;
    output_ += ": ";
    for (char c : value) output_ += (c == '\r' || c == '\n') ? ' ' : c;
    output_ += "\r\n";
  };
  field("User-Agent", userAgent);
  field("Proxy-Authorization", authorization);
  output_ += "\r\n";
  state_ = State::Sending;
}

std::size_t ConnectHandshake::feed(const std::uint8_t* bytes, std::size_t size) {
  if (state_ == State::Refused) {
    received_.append(reinterpret_cast<const char*>(bytes), size);
    return size;
  }
  std::size_t used = parser_.feed(bytes, size);
  received_.append(reinterpret_cast<const char*>(bytes), used);
  if (parser_.state() == ResponseHeadParser::State::Invalid) {
    fail("bad answer to CONNECT: " + parser_.problem());
    return used;
  }
  if (parser_.state() == ResponseHeadParser::State::NeedMore) return used;
  const int status = parser_.head().status;
  if (status >= 100 && status < 200) {
    // An interim answer; the real one follows.
    parser_.reset();
    received_.clear();
    return used + feed(bytes + used, size - used);
  }
  if (status >= 200 && status < 300) {
    state_ = State::Open;
    return used;
  }
  state_ = State::Refused;
  received_.append(reinterpret_cast<const char*>(bytes) + used, size - used);
  return size;
}

}  // namespace net
