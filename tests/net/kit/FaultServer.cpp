/*
 * Runs a loopback test server that gives each accepted connection a thread of its own running the
 * test's script, and supplies helpers for picking ports and for finding out, through /proc, which
 * process listens on which port. The constructor binds a port the kernel picks and starts the
 * accept thread. Each worker wraps its socket in a FaultConnection, runs the script, then shuts
 * the socket down. A FaultConnection keeps one buffer of bytes that have been received but not yet
 * consumed, shared by line, readHead and readRequest, so reading one request leaves any bytes of
 * the next one waiting. Reads wait in 100 ms slices and give up once stop() raises the stopping
 * flag.
 */
#include "tests/net/kit/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nettest {

namespace {

// Binding port 0 lets the kernel choose a free port, which is read back with getsockname. A failed
// bind or listen aborts the whole program, because no test could go on without a server.
int listenOnLoopback(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = loopbackAddress(0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    std::perror("fault server");
    std::abort();
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Casting to unsigned char first keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Binds a free port and closes it at once, so the port returned has no listener behind it; the
// tests use it as a port that refuses connections.
std::uint16_t refusedPort() {
  std::uint16_t port = 0;
  const int fd = listenOnLoopback(port);
  ::close(fd);
  return port;
}

bool acceptsOnLoopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopbackAddress(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Collects the socket inodes behind /proc/<pid>/fd, then looks each row of that process's
// /proc/<pid>/net/tcp for a listening socket on the port whose inode is among them. Connecting
// alone cannot tell which process owns a port, but this can.
bool listensOn(pid_t pid, std::uint16_t port) {
  // The process's sockets by inode, then the listening sockets of its network namespace.
  std::vector<std::string> inodes;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    // A link such as "socket:[4321]" becomes "4321": the substring drops the 8-character prefix
    // and the closing bracket.
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  if (inodes.empty()) return false;
  char wanted[16];
  // /proc/net/tcp writes ports as four upper-case hex digits, so 8080 is looked for as ":1F90".
  std::snprintf(wanted, sizeof wanted, ":%04X", static_cast<unsigned>(port));
  std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
      continue;
    // The local field must match the loopback address or the any-address, both in /proc's hex
    // form. State "0A" is the listening state in that table.
    const bool here = local == "0100007F" + std::string(wanted) || local == "00000000" + std::string(wanted);
    if (here && state == "0A" && std::find(inodes.begin(), inodes.end(), inode) != inodes.end()) return true;
  }
  return false;
}

// Adds whatever one recv returns to the buffer and reports true. It returns false when the server
// is stopping, when poll fails, when the peer closes (recv returns 0), or when recv fails. The 100
// ms poll timeout is what lets a blocked read notice stop().
bool FaultConnection::fill() {
  char chunk[65536];
  for (;;) {
    if (server_.stopping()) return false;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 100);
    if (ready == 0) continue;
    if (ready < 0) return false;
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

// Returns a line without its CRLF and leaves the bytes after it in the buffer. Returns nullopt if
// the connection ends first, even when part of a line has already arrived.
std::optional<std::string> FaultConnection::line() {
  for (;;) {
    const std::size_t nl = buffer_.find("\r\n");
    if (nl != std::string::npos) {
      std::string text = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 2);
      return text;
    }
    if (!fill()) return std::nullopt;
  }
}

// The request line is split at its first and last space, so "GET /a b HTTP/1.1" gives the path "/a
// b", and a line with only one space is rejected. Header names are lower-cased, a repeated name
// keeps its last value, lines without a colon are skipped, and only leading spaces are trimmed. A
// request is counted only once its whole head has been read.
std::optional<ReceivedRequest> FaultConnection::readHead() {
  ReceivedRequest request;
  std::optional<std::string> first = line();
  if (!first) return std::nullopt;
  const std::size_t a = first->find(' ');
  const std::size_t b = first->rfind(' ');
  if (a == std::string::npos || b == a) return std::nullopt;
  request.method = first->substr(0, a);
  request.path = first->substr(a + 1, b - a - 1);
  request.version = first->substr(b + 1);
  for (;;) {
    std::optional<std::string> field = line();
    if (!field) return std::nullopt;
    if (field->empty()) break;
    const std::size_t colon = field->find(':');
    if (colon == std::string::npos) continue;
    std::string value = field->substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers[lower(field->substr(0, colon))] = value;
  }
  server_.countRequest();
  return request;
}

std::optional<ReceivedRequest> FaultConnection::readRequest() {
  std::optional<ReceivedRequest> request = readHead();
  if (!request) return std::nullopt;
  if (lower(request->header("transfer-encoding")) == "chunked") {
    request->chunked = true;
    for (;;) {
      std::optional<std::string> size = line();
      if (!size) return std::nullopt;
      // Sizes are hexadecimal, and strtoul stops at ';', so a chunk extension such as "4;x=y"
      // reads as 4.
      const std::size_t n = std::strtoul(size->c_str(), nullptr, 16);
      if (n == 0) {
        line();  // the empty line after the last chunk
        break;
      }
      // Waits for the chunk's data plus its trailing CRLF, and then removes both from the buffer.
      while (buffer_.size() < n + 2) {
        if (!fill()) return std::nullopt;
      }
      request->body += buffer_.substr(0, n);
      buffer_.erase(0, n + 2);
    }
  } else if (const std::string length = request->header("content-length"); !length.empty()) {
    // With neither chunked encoding nor a length, the body stays empty.
    const std::size_t n = std::strtoul(length.c_str(), nullptr, 10);
    while (buffer_.size() < n) {
      if (!fill()) return std::nullopt;
    }
    request->body = buffer_.substr(0, n);
    buffer_.erase(0, n);
  }
  return request;
}

// Keeps sending until every byte is written, because send may write only part of the data.
// MSG_NOSIGNAL makes a peer that has gone away a false return instead of a SIGPIPE.
bool FaultConnection::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FaultConnection::drip(const std::string& bytes) { return drip(bytes, 0.001); }

// Sends one byte per send call and pauses between bytes, so the peer receives the answer in tiny
// pieces. The default pause is 1 ms.
bool FaultConnection::drip(const std::string& bytes, double pauseSeconds) {
  for (char c : bytes) {
    if (server_.stopping() || ::send(fd_, &c, 1, MSG_NOSIGNAL) != 1) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
  }
  return true;
}

// Keeps the connection open without reading or writing until the server stops.
void FaultConnection::hold() {
  while (!server_.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Shuts the socket down but leaves its descriptor open; stop() closes the descriptor after the
// workers have finished.
void FaultConnection::close() { ::shutdown(fd_, SHUT_RDWR); }

FaultServer::FaultServer(Script script) : script_(std::move(script)) {
  listen_fd_ = listenOnLoopback(port_);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer() { stop(); }

std::string FaultServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Polls in 50 ms slices so a stop is noticed quickly. The connection count and the fd list change
// under the mutex, and the notify wakes waitForConnections.
void FaultServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    ++connections_;
    open_fds_.push_back(fd);
    changed_.notify_all();
    workers_.emplace_back([this, fd] {
      FaultConnection connection(*this, fd);
      script_(connection);
      ::shutdown(fd, SHUT_RDWR);
    });
  }
}

void FaultServer::countRequest() { ++requests_; }

// Returns false if fewer than n connections have been accepted when the time runs out.
bool FaultServer::waitForConnections(int n, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return connections_ >= n; });
}

// The exchange makes any call after the first do nothing, for example the destructor after an
// explicit stop. The acceptor is joined first so no worker can be added while the list is swapped
// out. Shutting down every socket then unblocks the scripts, so the joins can return, and only
// after that are the descriptors closed.
void FaultServer::stop() {
  if (stopping_.exchange(true)) return;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
  for (int fd : open_fds_) ::close(fd);
  ::close(listen_fd_);
}

// Every status gets the reason phrase "Status". Each extra header must end in CRLF. For example,
// response(200, "ok") gives "HTTP/1.1 200 Status\r\nContent-Length: 2\r\n\r\nok".
std::string FaultServer::response(int status, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

}  // namespace nettest
