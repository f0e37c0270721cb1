#include "tests/server/kit/Relay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tests/net/kit/FaultServer.h"

namespace servertest {

namespace {

std::uint32_t bigEndian32(const std::string& b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// PostgreSQL's messages as they pass: the first from the client has no type byte (the
// start-up message), every other is a type byte and a length that counts itself.
struct MessageReader {
  bool untypedFirst = false;
  std::string pending;
  // The next whole message (type 0 for the start-up one), or false.
  bool next(char& type, std::string& message) {
    const std::size_t head = untypedFirst ? 4 : 5;
    if (pending.size() < head) return false;
    const std::size_t length = bigEndian32(pending, head - 4) + (untypedFirst ? 0 : 1);
    if (pending.size() < length) return false;
    type = untypedFirst ? 0 : pending[0];
    message = pending.substr(0, length);
    pending.erase(0, length);
    untypedFirst = false;
    return true;
  }
};

// The value of a header in a request head, its name in lower case ("" when missing).
std::string headerValue(const std::string& head, const std::string& name) {
  std::string lower;
  for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  const std::size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
  return head.substr(begin, head.find("\r\n", begin) - begin);
}

// HTTP requests as they pass from the client: each head taken whole before it goes on (so
// that it can be held), then its body by its length.
struct RequestCutter {
  std::string head;        // of the next request, not passed on yet
  std::uint64_t body = 0;  // bytes of the current request's body still to pass
  bool raw = false;        // a body without a length came: everything passes as it comes
};

int connectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = nettest::loopbackAddress(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

void Relay::holdNextPut(const std::string& pathPart) {
  std::lock_guard<std::mutex> lock(holdMutex_);
  holdPath_ = pathPart;
  refuseHeld_ = false;
}

void Relay::refuseNextPut(const std::string& pathPart) {
  std::lock_guard<std::mutex> lock(holdMutex_);
  holdPath_ = pathPart;
  refuseHeld_ = true;
}

bool Relay::takeHold(const std::string& head, bool& refuse) {
  std::lock_guard<std::mutex> lock(holdMutex_);
  const std::string line = head.substr(0, head.find("\r\n"));
  if (holdPath_.empty() || line.rfind("PUT ", 0) != 0 || line.find(holdPath_) == std::string::npos) return false;
  holdPath_.clear();
  refuse = refuseHeld_;
  refuseHeld_ = false;
  return true;
}

Relay::Relay(std::uint16_t target, bool postgres) : target_(target), postgres_(postgres) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = nettest::loopbackAddress(0);
  socklen_t size = sizeof a;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 128) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    return;
  }
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { accept(); });
}

Relay::~Relay() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listener_);
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::thread& t : pumps_) t.join();
}

bool Relay::waitUntilDrained() const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (draining_ > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void Relay::accept() {
  pollfd p{listener_, POLLIN, 0};
  while (!stopping_) {
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (down_) {
      ++refused_;
      ::close(client);
      continue;
    }
    ++accepted_;
    std::lock_guard<std::mutex> lock(mutex_);
    pumps_.emplace_back([this, client] { pump(client); });
  }
}

void Relay::pump(int client) {
  int server = connectTo(target_);
  if (server < 0) {
    ::close(client);
    return;
  }
  MessageReader fromClient{true, {}};
  MessageReader fromServer{false, {}};
  bool commitSent = false;
  bool clientOpen = true, serverOpen = true;
  // A held request: its bytes, how many make it whole, and whether its answer is awaited.
  RequestCutter requests;
  bool holding = false;
  std::string heldBytes;
  std::size_t heldWhole = 0;
  bool awaitingRelease = false;
  bool refusing = false;  // the request held is to be turned away once it is whole
  // Passes an HTTP client's bytes on, request by request, holding the one asked for.
  std::function<void(std::string)> passRequests = [&](std::string in) {
    while (!in.empty()) {
      if (holding) {
        heldBytes += in;
        if (!refusing) held_ = heldBytes.size() >= heldWhole;
        return;
      }
      if (requests.raw) {
        sendAll(server, in.data(), in.size());
        return;
      }
      if (requests.body > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(requests.body, in.size()));
        sendAll(server, in.data(), n);
        requests.body -= n;
        in.erase(0, n);
        continue;
      }
      requests.head += in;
      in.clear();
      const std::size_t end = requests.head.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (requests.head.size() > 65536) {
          requests.raw = true;
          in = std::move(requests.head);
          requests.head.clear();
        }
        continue;
      }
      const std::string head = requests.head.substr(0, end + 4);
      in = requests.head.substr(end + 4);
      requests.head.clear();
      const std::uint64_t length = std::strtoull(headerValue(head, "content-length").c_str(), nullptr, 10);
      if (takeHold(head, refusing)) {
        // The server behind hears nothing more on this connection: the request goes on, when
        // it does, on a fresh one.
        holding = true;
        heldWhole = head.size() + length;
        heldBytes = head;
        ::close(server);
        server = -1;
        continue;
      }
      sendAll(server, head.data(), head.size());
      requests.body = length;
      requests.raw = !headerValue(head, "transfer-encoding").empty();
    }
  };
  char buffer[16384];
  while (!stopping_ && !down_ && serverOpen) {
    if (holding && refusing && heldBytes.size() >= heldWhole) {
      // Read whole, answered at once, and the connection closed after it.
      const std::string refusal = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      sendAll(client, refusal.data(), refusal.size());
      ++putsRefused_;
      break;
    }
    if (holding && release_ && held_) {
      release_ = false;
      held_ = false;
      holding = false;
      server = connectTo(target_);
      if (server < 0) break;
      awaitingRelease = true;
      const std::string bytes = std::move(heldBytes);
      passRequests(bytes);
      if (!clientOpen) ::shutdown(server, SHUT_WR);
    }
    pollfd p[2] = {{client, static_cast<short>(clientOpen ? POLLIN : 0), 0}, {server, POLLIN, 0}};
    if (::poll(p, 2, 100) <= 0) continue;
    // Down since the poll began: not a byte more either way.
    if (down_) break;
    if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        // The client is gone; what it sent is still the server's to finish (a held request
        // once it is released).
        clientOpen = false;
        ++draining_;
        if (!holding) ::shutdown(server, SHUT_WR);
      } else if (!postgres_) {
        passRequests(std::string(buffer, static_cast<std::size_t>(n)));
      } else {
        sendAll(server, buffer, static_cast<std::size_t>(n));
        fromClient.pending.append(buffer, static_cast<std::size_t>(n));
        char type = 0;
        std::string message;
        while (fromClient.next(type, message)) {
          // Bind: the portal's name, then the prepared statement's. One commit claims the
          // fault: two sent at once on two connections lose one answer, not both.
          const std::size_t portalEnd = type == 'B' ? message.find('\0', 5) : std::string::npos;
          if (!commitSent && portalEnd != std::string::npos &&
              std::strcmp(message.c_str() + portalEnd + 1, "commit") == 0) {
            bool armed = true;
            commitSent = loseCommit_.compare_exchange_strong(armed, false);
          }
        }
      }
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0) {
        serverOpen = false;
        break;
      }
      if (!postgres_) {
        if (awaitingRelease) {
          awaitingRelease = false;
          const std::string answer(buffer, static_cast<std::size_t>(n));
          releasedStatus_ = answer.rfind("HTTP/1.", 0) == 0 ? std::atoi(answer.c_str() + 9) : -1;
        }
        if (clientOpen) sendAll(client, buffer, static_cast<std::size_t>(n));
        continue;
      }
      fromServer.pending.append(buffer, static_cast<std::size_t>(n));
      char type = 0;
      std::string message;
      bool cut = false;
      while (!cut && fromServer.next(type, message)) {
        if (!commitSent) {
          if (clientOpen) sendAll(client, message.data(), message.size());
          continue;
        }
        // The commit's answer ends with "ready for query": by then it has committed.
        if (type == 'Z') {
          cut = true;
          if (downAfterCommit_) down_ = true;
          ++lost_;
        }
      }
      if (cut) break;
    }
  }
  if (!clientOpen) --draining_;
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace servertest
