// The transport's parts below the stream: the system's name lookup, the request bodies read
// from memory or a file, the connections with their sockets and TLS, and the pool that
// keeps idle ones for the next exchange with the same server.
#include "net/Transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace net {

ResolveResult systemResolve(const std::string& host, std::uint16_t port) {
  ResolveResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  result.gai_error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (result.gai_error != 0) return result;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress a;
    std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
    a.length = ai->ai_addrlen;
    result.addresses.push_back(a);
  }
  ::freeaddrinfo(list);
  return result;
}

void StreamShared::setResolver(Resolver resolver) {
  std::lock_guard<std::mutex> lock(mutex_);
  resolver_ = std::move(resolver);
}

Resolver StreamShared::resolver() {
  std::lock_guard<std::mutex> lock(mutex_);
  return resolver_;
}

// ---- bodies ----

long MemoryBody::read(std::uint8_t* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - offset_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + offset_, n);  // an empty body has no data pointer
  offset_ += n;
  return static_cast<long>(n);
}

FileBody::FileBody(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0) length_ = static_cast<std::uint64_t>(st.st_size);
}

FileBody::~FileBody() {
  if (fd_ >= 0) ::close(fd_);
}

long FileBody::read(std::uint8_t* buffer, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

bool FileBody::rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

// ---- connections ----

Connection::~Connection() {
  tls_.reset();  // its farewell goes out on the socket before the socket goes
  if (fd_ >= 0) ::close(fd_);
}

long Connection::send(const std::uint8_t* bytes, std::size_t size) {
  if (tls_) return tls_->send(bytes, size);
  // A server that goes away mid-upload must end the request, not the process.
  return static_cast<long>(::send(fd_, bytes, size, MSG_NOSIGNAL));
}

long Connection::recv(std::uint8_t* buffer, std::size_t size) {
  if (tls_) return tls_->recv(buffer, size);
  return static_cast<long>(::recv(fd_, buffer, size, 0));
}

std::unique_ptr<Connection> ConnectionPool::take(const std::string& key) {
  std::vector<std::unique_ptr<Connection>> dropped;  // closed outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = RunLoop::Clock::now();
  std::unique_ptr<Connection> found;
  for (auto it = idle_.begin(); it != idle_.end();) {
    if (it->expires <= now) {
      dropped.push_back(std::move(it->connection));
      it = idle_.erase(it);
      continue;
    }
    if (!found && it->key == key) {
      // An idle connection with something to read has been closed by the server (or sent
      // what nobody asked for): either way it cannot carry another exchange.
      pollfd p{it->connection->fd(), POLLIN, 0};
      const bool dead = ::poll(&p, 1, 0) != 0;
      if (dead) {
        dropped.push_back(std::move(it->connection));
      } else {
        found = std::move(it->connection);
      }
      it = idle_.erase(it);
      continue;
    }
    ++it;
  }
  return found;
}

void ConnectionPool::put(const std::string& key, std::unique_ptr<Connection> connection, double keepSeconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto keep = std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(keepSeconds));
  idle_.push_back(Idle{key, std::move(connection), RunLoop::Clock::now() + keep});
}

std::size_t ConnectionPool::idleCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.size();
}

void ConnectionPool::drop(const std::string& streamId) {
  std::vector<Idle> dropped;  // closed outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string suffix = "#" + streamId;
  for (auto it = idle_.begin(); it != idle_.end();) {
    if (it->key.size() >= suffix.size() &&
        it->key.compare(it->key.size() - suffix.size(), suffix.size(), suffix) == 0) {
      dropped.push_back(std::move(*it));
      it = idle_.erase(it);
    } else {
      ++it;
    }
  }
}

void ConnectionPool::clear() {
  std::vector<Idle> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(idle_);
}

}  // namespace net
