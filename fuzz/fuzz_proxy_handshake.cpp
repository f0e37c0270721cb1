// Feeds arbitrary bytes as a proxy's replies to each of the tunnel handshakes (SOCKS5 with
// and without a password, SOCKS4, SOCKS4a, CONNECT), in pieces of a size the input picks.
// A handshake must never crash, never take more than it was given, never take anything
// once it has failed or opened, and an open or refused one must have nothing left to send.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "net/ProxyTunnel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int kind = data[0] % 5;
  const std::size_t piece = 1 + data[1] % 64;
  data += 2;
  size -= 2;
  std::unique_ptr<net::TunnelHandshake> h;
  switch (kind) {
    case 0:
      h = std::make_unique<net::Socks5Handshake>("level.test", 443, "", "");
      break;
    case 1:
      h = std::make_unique<net::Socks5Handshake>("127.0.0.1", 80, "rider", "pw");
      break;
    case 2:
      h = std::make_unique<net::Socks4Handshake>("127.0.0.1", std::string("\x7f\x00\x00\x01", 4), 80, "rider", false);
      break;
    case 3:
      h = std::make_unique<net::Socks4Handshake>("level.test", "", 443, "", true);
      break;
    default:
      h = std::make_unique<net::ConnectHandshake>("level.test", 443, "Basic dTpw", "Rallyvane");
      break;
  }
  using State = net::TunnelHandshake::State;
  while (size > 0) {
    if (h->state() == State::Sending) h->outputSent(h->output().size());
    if (h->state() == State::Failed || h->state() == State::Open) break;
    const std::size_t n = piece < size ? piece : size;
    const std::size_t used = h->feed(data, n);
    if (used > n) std::abort();
    if (used == 0) break;
    data += used;
    size -= used;
    if (used < n && h->state() != State::Open && h->state() != State::Failed && h->state() != State::Sending) {
      std::abort();
    }
  }
  if ((h->state() == State::Open || h->state() == State::Refused) && !h->output().empty()) std::abort();
  return 0;
}
