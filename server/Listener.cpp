#include "server/Listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace levelserver {

int listenOn(const std::string& host, int port, int& boundPort, bool& ipv6, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int e = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0 || found == nullptr) {
    error = "cannot listen on " + host + ": " + ::gai_strerror(e);
    return -1;
  }
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  // The error of the call that failed, kept before any other call can change errno.
  int why = fd < 0 ? errno : 0;
  bool binding = false;
  ipv6 = found->ai_family == AF_INET6;
  const int on = 1;
  // A restart may bind while the last run's connections linger in TIME_WAIT; on Linux this
  // never lets a second listener onto the port.
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (why == 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) != 0) {
    why = errno;
    binding = true;
  }
  ::freeaddrinfo(found);
  // Room for a burst of players: the kernel keeps their handshakes while the server is busy.
  if (why == 0 && ::listen(fd, SOMAXCONN) != 0) why = errno;
  if (why != 0) {
    error = binding && why == EADDRINUSE ? "port " + service + " on " + host + " is in use by another process"
                                         : "cannot listen on " + host + ":" + service + ": " + std::strerror(why);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  boundPort = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return fd;
}

}  // namespace levelserver
