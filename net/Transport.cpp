/*
 * Runs one HTTP exchange over a non-blocking socket driven by the RunLoop. HttpStream::open takes
 * a pooled connection when its key matches; otherwise it resolves the host (on a detached thread
 * unless the host is numeric), tries each address in turn, and then passes through the proxy's
 * TLS, a SOCKS or CONNECT tunnel and the server's TLS as needed before startExchange serializes
 * the request. onSocket then alternates sendSome, which streams the body in 64 KiB pieces
 * (chunk-framed when its length is unknown), with readSome and consume, which parse the response
 * head and hand body bytes to the HttpStreamClient, framed by length, by chunks or by the
 * connection's close. Each run ends in finishBody, which may return the connection to the shared
 * pool, or in fail. The alive_ token lets code after a client callback see that the stream was
 * closed or destroyed meanwhile.
 */
#include "net/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace net {

namespace {

// Also the size of fillSendBuffer's stack buffer, so one body read never exceeds it.
constexpr std::size_t kSendPieceSize = 64 * 1024;

ErrorPtr transportPosixError(int code) { return makeError(kPOSIXErrorDomain, code, std::strerror(code)); }

ErrorPtr connectionLost() {
  return makeError(kCFNetworkErrorDomain, kCFNetworkConnectionLost, "The network connection was lost.");
}

ErrorPtr badResponse(const std::string& why) {
  return makeError(kCFNetworkErrorDomain, kCFNetworkBadServerResponse, "Bad server response: " + why);
}

// A host written as an IPv4 or IPv6 address needs no lookup.
std::optional<SocketAddress> numericAddress(const std::string& host, std::uint16_t port) {
  SocketAddress a;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
  // IPv4 text first, then IPv6. A name returns nullopt and goes to a resolver; the port is stored
  // in network order.
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    a.length = sizeof(sockaddr_in);
    return a;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    a.length = sizeof(sockaddr_in6);
    return a;
  }
  return std::nullopt;
}

ErrorPtr tunnelError(const std::string& why) {
  return makeError(kCFNetworkErrorDomain, kCFNetworkProxyConnectionFailure,
                   "The proxy tunnel could not be opened: " + why);
}

// The errno values that mean the peer is gone. On a reused pooled connection they trigger the one
// retry on a fresh connection.
bool isDeadConnectionErrno(int code) { return code == EPIPE || code == ECONNRESET || code == ENOTCONN; }

// A secure connection to a server inside the secure connection to a proxy (https through
// a proxy reached over TLS): the inner session talks through the outer connection.
class NestedConnection : public Connection {
 public:
  // The base holds no socket of its own; fd() reports the outer one, which is the socket the loop
  // polls.
  NestedConnection(std::unique_ptr<Connection> outer, std::unique_ptr<TlsSession> inner)
      : Connection(-1), outer_(std::move(outer)), inner_(std::move(inner)) {}
  ~NestedConnection() override { inner_.reset(); }  // its farewell goes through the outer one
  int fd() const override { return outer_->fd(); }
  long send(const std::uint8_t* bytes, std::size_t size) override { return inner_->send(bytes, size); }
  long recv(std::uint8_t* buffer, std::size_t size) override { return inner_->recv(buffer, size); }
  TlsSession* tls() const override { return inner_.get(); }
  // Bytes decrypted by the outer session are still records for the inner one, so both must be
  // drained before the stream may sleep in poll().
  bool pending() const override { return inner_->pending() || outer_->pending(); }

 private:
  std::unique_ptr<Connection> outer_;
  std::unique_ptr<TlsSession> inner_;
};

// The 4 bytes in network order that a SOCKS4 request carries; nullopt for names and IPv6
// addresses.
std::optional<std::string> ipv4Bytes(const std::string& host) {
  in_addr a{};
  if (::inet_pton(AF_INET, host.c_str(), &a) != 1) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(&a), 4);
}

}  // namespace

// ---- the stream ----

std::size_t readBufferSizeFor(std::uint64_t announcedLength) {
  // Example: an announced 100000 bytes gives 65536, 300000 gives 262144, and 0 (unknown or
  // chunked) gives 16384.
  if (announcedLength > 262144) return 262144;
  if (announcedLength > 65536) return 65536;
  return 16384;
}

HttpStream::HttpStream(RunLoop& loop, HttpMessage message, StreamOptions options, HttpStreamClient* client)
    : loop_(loop),
      message_(std::move(message)),
      options_(std::move(options)),
      client_(client),
      alive_(std::make_shared<int>(0)) {
  // Streams of one client share its trust, so its anchors, its shared context and its generation
  // in poolKey all apply.
  if (options_.shared && !options_.tls.trust) options_.tls.trust = &options_.shared->trust;
}

HttpStream::~HttpStream() { close(); }

std::string HttpStream::poolKey(bool untunnelled) const {
  // Without a client's pool no connection is kept.
  if (options_.stream_id.empty() || !options_.shared) return {};
  // A connection through a proxy, or with another client identity, is another connection.
  std::string via;
  if (options_.proxy.active()) via += "|via " + options_.proxy.key();
  if (message_.url.scheme == "https" && options_.tls.identity) via += "|as " + options_.tls.identity->certificate_file;
  if (message_.url.scheme == "https" && !options_.tls.validates_certificate) via += "|unchecked";
  if (message_.url.scheme == "https")
    via += "|trust " + std::to_string(options_.tls.trust ? options_.tls.trust->generation() : 0);
  // A connection to the proxy whose tunnel was refused (a request for credentials) can
  // carry the next CONNECT: NTLM needs its answer on the connection that was challenged.
  if (untunnelled) via += "|untunnelled";
  return message_.url.scheme + "://" + message_.url.host + ":" + std::to_string(message_.url.port) + via + "#" +
         options_.stream_id;
}

const std::string& HttpStream::connectHost() const {
  // The socket goes to the proxy when one is active, else to the URL's host; the TLS and tunnel
  // steps still name the URL's host.
  return options_.proxy.active() ? options_.proxy.host : message_.url.host;
}

std::uint16_t HttpStream::connectPort() const {
  return options_.proxy.active() ? options_.proxy.port : message_.url.port;
}

void HttpStream::open() {
  // Only an idle stream opens; later calls are ignored until a retry sets Idle again.
  if (phase_ != Phase::Idle) return;
  const std::string key = poolKey();
  if (!key.empty()) {
    // A pooled connection has already passed its tunnel and TLS, so the request goes out at once.
    if (std::unique_ptr<Connection> pooled = options_.shared->pool.take(key)) {
      connection_ = std::move(pooled);
      reused_ = true;
      startExchange();
      return;
    }
    if (needsTunnel()) {
      // A proxy connection left over from a refused CONNECT: it is reused, but the tunnel is
      // negotiated again on it.
      if (std::unique_ptr<Connection> pooled = options_.shared->pool.take(poolKey(true))) {
        connection_ = std::move(pooled);
        reused_ = true;
        beginOnConnection();
        return;
      }
    }
  }
  if (options_.proxy.type == ProxySettings::Type::Socks4) {
    // Plain SOCKS4 carries only an IPv4 target. This is empty for a name until the lookup below
    // fills it.
    socks4_address_ = ipv4Bytes(message_.url.host).value_or("");
  }
  std::optional<SocketAddress> numeric = numericAddress(connectHost(), connectPort());
  // The phase is set first because resolved() ignores answers in any other phase.
  if (numeric && !needsTargetLookup()) {
    phase_ = Phase::Resolving;
    resolved(ResolveResult{{*numeric}, 0});
    return;
  }
  phase_ = Phase::Resolving;
  Resolver resolver = options_.shared ? options_.shared->resolver() : nullptr;
  if (!resolver) resolver = systemResolve;
  // The lookup may take long; it runs on a thread of its own and its answer comes back
  // through the loop, dropped when the stream has gone in the meantime.
  std::weak_ptr<int> alive = alive_;
  std::weak_ptr<RunLoop::Inbox> inbox = loop_.inbox();
  // Empty means no second lookup for the target.
  const std::string target = needsTargetLookup() ? message_.url.host : std::string();
  std::thread([resolver, numeric, host = connectHost(), port = connectPort(), target, targetPort = message_.url.port,
               alive, inbox, this] {
    // The thread works only on its copies; the stream itself is touched only by the task posted
    // back to the loop, and only after alive shows it still exists.
    ResolveResult result = numeric ? ResolveResult{{*numeric}, 0} : resolver(host, port);
    std::string address;
    if (!target.empty()) {
      // The first IPv4 address is taken; IPv6 results are skipped since SOCKS4 has room for 4
      // bytes only.
      for (const SocketAddress& a : resolver(target, targetPort).addresses) {
        if (a.storage.ss_family != AF_INET) continue;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a.storage);
        address.assign(reinterpret_cast<const char*>(&v4->sin_addr), 4);
        break;
      }
    }
    // With the loop gone the result is dropped.
    if (std::shared_ptr<RunLoop::Inbox> inboxNow = inbox.lock()) {
      inboxNow->post([this, alive, address, result = std::move(result)]() mutable {
        if (alive.expired()) return;
        if (!address.empty()) socks4_address_ = address;
        resolved(std::move(result));
      });
    }
  }).detach();
}

bool HttpStream::needsTargetLookup() const {
  // Only plain SOCKS4 with a named target needs this; SOCKS4a sends the name to the proxy instead.
  return options_.proxy.active() && options_.proxy.type == ProxySettings::Type::Socks4 && !ipv4Bytes(message_.url.host);
}

void HttpStream::resolved(ResolveResult result) {
  // A late answer is ignored, for example after close() moved the stream to Done.
  if (phase_ != Phase::Resolving) return;
  if (needsTargetLookup() && socks4_address_.empty()) {
    return fail(makeError(kCFNetworkErrorDomain, kCFNetworkCannotFindHost,
                          "A server with the specified hostname could not be found: no IPv4 address for SOCKS4"));
  }
  if (result.addresses.empty()) {
    // A resolver may return no addresses and no error code; that gives "no address".
    const char* why = result.gai_error ? ::gai_strerror(result.gai_error) : "no address";
    return fail(makeError(kCFNetworkErrorDomain, kCFNetworkCannotFindHost,
                          "A server with the specified hostname could not be found: " + std::string(why)));
  }
  addresses_ = std::move(result.addresses);
  next_address_ = 0;
  phase_ = Phase::Connecting;
  connectNext();
}

void HttpStream::connectNext() {
  // Addresses are tried in order, and each failure is recorded before the next one. A connect that
  // succeeds at once (as on loopback) goes straight on. EINPROGRESS parks the socket under a
  // POLLOUT watch, and connectFinished resumes. When all fail, the last errno is reported, or
  // ECONNREFUSED when none was recorded.
  while (next_address_ < addresses_.size()) {
    const SocketAddress& a = addresses_[next_address_++];
    const int fd = ::socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      last_errno_ = errno;
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length) == 0) return connected(fd);
    if (errno != EINPROGRESS) {
      last_errno_ = errno;
      ::close(fd);
      continue;
    }
    connecting_fd_ = fd;
    watch_ = loop_.watch(fd, POLLOUT, [this](short revents) { connectFinished(revents); });
    return;
  }
  fail(transportPosixError(last_errno_ ? last_errno_ : ECONNREFUSED));
}

void HttpStream::connectFinished(short) {
  loop_.unwatch(watch_);
  watch_ = 0;
  int code = 0;
  socklen_t len = sizeof code;
  // SO_ERROR gives the outcome of the non-blocking connect. A nonzero code closes this socket and
  // tries the next address.
  if (::getsockopt(connecting_fd_, SOL_SOCKET, SO_ERROR, &code, &len) != 0) code = errno;
  const int fd = connecting_fd_;
  connecting_fd_ = -1;
  if (code != 0) {
    last_errno_ = code;
    ::close(fd);
    connectNext();
    return;
  }
  connected(fd);
}

bool HttpStream::needsTunnel() const {
  const ProxySettings& proxy = options_.proxy;
  // SOCKS always tunnels; an HTTP proxy tunnels only https, while plain http is forwarded (see
  // startExchange).
  return proxy.active() && (proxy.socks() || message_.url.scheme == "https");
}

void HttpStream::connected(int fd) {
  connection_ = std::make_unique<Connection>(fd);
  beginOnConnection();
}

void HttpStream::beginOnConnection() {
  // The order is proxy TLS, then tunnel, then server TLS, then the exchange. After the proxy's
  // handshake this runs again with tls() set, so the first branch is skipped.
  const int fd = connection_->fd();
  const ProxySettings& proxy = options_.proxy;
  const bool secure = message_.url.scheme == "https";
  if (proxy.active() && proxy.tls && !connection_->tls()) {
    // The proxy's own TLS comes first, checked against its name.
    ErrorPtr error;
    TlsSettings proxyTls;
    // The proxy is checked with default settings under the same trust: the request's identity and
    // its switch for certificate checks apply to the server only.
    proxyTls.trust = options_.tls.trust;
    handshaking_ = TlsSession::make(fd, proxy.host, proxyTls, &error);
    if (!handshaking_) return fail(error);
    proxy_handshake_ = true;
    phase_ = Phase::Handshaking;
    if (watch_) loop_.unwatch(watch_);
    watch_ = loop_.watch(fd, POLLOUT, [this](short revents) { onHandshake(revents); });
    return;
  }
  if (needsTunnel()) {
    if (proxy.type == ProxySettings::Type::Socks) {
      tunnel_ = std::make_unique<Socks5Handshake>(message_.url.host, message_.url.port, proxy.socks_username,
                                                  proxy.socks_password);
    } else if (proxy.type == ProxySettings::Type::Socks4 || proxy.type == ProxySettings::Type::Socks4a) {
      tunnel_ = std::make_unique<Socks4Handshake>(message_.url.host, socks4_address_, message_.url.port,
                                                  proxy.socks_username, proxy.type == ProxySettings::Type::Socks4a);
    } else {
      tunnel_ = std::make_unique<ConnectHandshake>(message_.url.host, message_.url.port, proxy.authorization,
                                                   message_.headers.get("User-Agent").value_or(""));
    }
    // A tunnel handshake can fail before any byte is sent, for a target its protocol cannot carry.
    if (tunnel_->state() == TunnelHandshake::State::Failed) return fail(tunnelError(tunnel_->problem()));
    phase_ = Phase::Tunnelling;
    // POLLOUT first: the tunnel's request goes out before anything is read.
    watch_ = loop_.watch(fd, POLLOUT, [this](short revents) { onTunnel(revents); });
    return;
  }
  if (secure) return beginTls();
  startExchange();
}

void HttpStream::onTunnel(short) {
  // Partial sends advance through outputSent. Once all is sent, the watch switches to POLLIN for
  // the proxy's answer.
  if (tunnel_->state() == TunnelHandshake::State::Sending) {
    const std::string& out = tunnel_->output();
    const long n = connection_->send(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n < 0) return fail(transportPosixError(errno));
    tunnel_->outputSent(static_cast<std::size_t>(n));
    if (tunnel_->state() != TunnelHandshake::State::Sending) loop_.setEvents(watch_, POLLIN);
    return;
  }
  std::uint8_t buffer[4096];
  // One byte at a time while the tunnel opens: what follows it is the server's (TLS) and
  // must stay in the socket.
  const bool exact = dynamic_cast<Socks5Handshake*>(tunnel_.get()) != nullptr;
  // Over TLS to the proxy nothing can be peeked at; nor can the server have said anything
  // yet, since it speaks only after our own TLS hello.
  const bool overTls = connection_->tls() != nullptr;
  // On a plain socket, handshakes other than SOCKS5 peek up to 4096 bytes and then remove only
  // what feed used. Example: 120 bytes are peeked and feed takes 80, so 80 are read away and 40
  // stay in the socket for the server's side.
  const long n = overTls ? connection_->recv(buffer, sizeof buffer)
                         : ::recv(connection_->fd(), buffer, exact ? 1 : sizeof buffer, exact ? 0 : MSG_PEEK);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n < 0) return fail(transportPosixError(errno));
  if (n == 0) return fail(tunnelError("the proxy closed the connection"));
  std::size_t used = tunnel_->feed(buffer, static_cast<std::size_t>(n));
  // Decrypted bytes cannot be put back, so anything past the proxy's answer would be lost.
  if (overTls && used < static_cast<std::size_t>(n) && tunnel_->state() == TunnelHandshake::State::Open) {
    return fail(tunnelError("the proxy sent more than its answer"));
  }
  if (!exact && !overTls) {
    // Only what the handshake took leaves the socket.
    std::uint8_t discard[4096];
    // A shorter read than what was peeked is treated as a failure.
    if (used > 0 && ::recv(connection_->fd(), discard, used, 0) != static_cast<long>(used)) {
      return fail(transportPosixError(errno ? errno : EIO));
    }
  }
  switch (tunnel_->state()) {
    case TunnelHandshake::State::Sending:
      loop_.setEvents(watch_, POLLOUT);
      return;
    case TunnelHandshake::State::Reading:
      return;
    case TunnelHandshake::State::Open:
      return tunnelOpen();
    case TunnelHandshake::State::Refused:
      return readRefusedTunnel();
    case TunnelHandshake::State::Failed:
      return fail(tunnelError(tunnel_->problem()));
  }
}

void HttpStream::tunnelOpen() {
  loop_.unwatch(watch_);
  watch_ = 0;
  tunnel_.reset();
  if (message_.url.scheme == "https") return beginTls();
  startExchange();
}

void HttpStream::readRefusedTunnel() {
  // The proxy's answer to CONNECT is the request's answer; the connection ends with it.
  loop_.unwatch(watch_);
  watch_ = 0;
  const std::string received = static_cast<ConnectHandshake*>(tunnel_.get())->received();
  tunnel_.reset();
  tunnel_refused_ = true;
  // startExchange prepares the parser and the watch; the request is then cancelled so that only
  // the proxy's answer is parsed as the response. finishBody files the connection under the
  // untunnelled key.
  startExchange();
  send_buffer_.clear();
  body_done_ = true;
  send_done_ = true;
  updateInterest();
  // Marked as answered so that the dead-connection retry cannot start on it.
  any_response_byte_ = true;
  consume(reinterpret_cast<const std::uint8_t*>(received.data()), received.size());
}

void HttpStream::beginTls() {
  ErrorPtr error;
  // Through a proxy reached over TLS, the server's TLS runs inside the proxy's.
  handshaking_ = TlsSession::make(connection_->fd(), message_.url.host, options_.tls, &error,
                                  connection_->tls() ? connection_.get() : nullptr);
  if (!handshaking_) return fail(error);
  phase_ = Phase::Handshaking;
  if (watch_) loop_.unwatch(watch_);
  watch_ = loop_.watch(connection_->fd(), POLLOUT, [this](short revents) { onHandshake(revents); });
}

void HttpStream::onHandshake(short) {
  ErrorPtr error;
  TlsSession::Step step = handshaking_->handshake(&error);
  // Inside the proxy's TLS, what the outer session already decrypted wakes no poll().
  for (int turn = 0; step == TlsSession::Step::WantRead && !proxy_handshake_ && connection_->pending() && turn < 64;
       ++turn) {
    step = handshaking_->handshake(&error);
  }
  switch (step) {
    case TlsSession::Step::WantRead:
      loop_.setEvents(watch_, POLLIN);
      return;
    case TlsSession::Step::WantWrite:
      loop_.setEvents(watch_, POLLOUT);
      return;
    case TlsSession::Step::Failed:
      return fail(error);
    case TlsSession::Step::Done:
      loop_.unwatch(watch_);
      watch_ = 0;
      if (proxy_handshake_) {
        // The proxy is reached: its tunnel or the forwarded exchange goes over its TLS.
        proxy_handshake_ = false;
        // The plain connection becomes the proxy's TLS connection; beginOnConnection then goes on
        // to the tunnel or the exchange.
        connection_->secure(std::move(handshaking_));
        return beginOnConnection();
      }
      if (connection_->tls()) {
        // The nested connection owns the proxy connection; the server's session talks through it.
        connection_ = std::make_unique<NestedConnection>(std::move(connection_), std::move(handshaking_));
      } else {
        connection_->secure(std::move(handshaking_));
      }
      startExchange();
      return;
  }
}

void HttpStream::startExchange() {
  phase_ = Phase::Exchanging;
  // A copy, so headers added for this attempt do not pile up when a retry runs startExchange
  // again.
  HttpMessage sent = message_;
  chunked_upload_ = false;
  if (options_.body) {
    const std::optional<std::uint64_t> length = options_.body->length();
    if (length) {
      if (!sent.headers.has("Content-Length")) sent.headers.set("Content-Length", std::to_string(*length));
    } else if (!sent.http10) {
      sent.headers.remove("Content-Length");
      sent.headers.set("Transfer-Encoding", "chunked");
      chunked_upload_ = true;
    }
  }
  // A Connection header the caller set is kept as it is.
  if (!options_.attempt_persistent && !sent.headers.has("Connection")) sent.headers.set("Connection", "close");
  const bool forwarded =
      options_.proxy.active() && options_.proxy.type == ProxySettings::Type::Http && message_.url.scheme == "http";
  if (forwarded) {
    // A proxy that forwards the request reads the whole URL from its request line, and
    // only it sees its credentials.
    sent.absolute_form = true;
    if (!options_.proxy.authorization.empty()) sent.headers.set("Proxy-Authorization", options_.proxy.authorization);
  }
  // Every per-exchange field is reset, since a retry runs the exchange again on the same stream.
  send_buffer_ = sent.serializeHead();
  send_offset_ = 0;
  body_done_ = !options_.body;
  send_done_ = false;
  send_errno_ = 0;
  body_bytes_sent_ = 0;
  parser_.reset();
  head_.reset();
  any_response_byte_ = false;
  chunked_ = ChunkedDecoder();
  read_buffer_size_ = readBufferSizeFor(0);
  client_keep_.reset();
  // A paused stream gets no watch; setPaused adds it on resume.
  if (!paused_) watch_ = loop_.watch(connection_->fd(), POLLIN | POLLOUT, [this](short revents) { onSocket(revents); });
}

void HttpStream::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // A paused stream leaves the loop altogether: a socket whose peer hung up would wake an
  // idle watch at once, again and again.
  if (paused && watch_ && phase_ == Phase::Exchanging) {
    loop_.unwatch(watch_);
    watch_ = 0;
  } else if (!paused && !watch_ && connection_ && phase_ == Phase::Exchanging) {
    // Once sending is done only reading matters, so POLLOUT is left off.
    watch_ = loop_.watch(connection_->fd(), send_done_ ? POLLIN : (POLLIN | POLLOUT),
                         [this](short revents) { onSocket(revents); });
  }
}

void HttpStream::updateInterest() {
  // POLLOUT stays only while there is data to send; a writable socket would otherwise wake the
  // loop again and again.
  if (watch_) loop_.setEvents(watch_, send_done_ ? POLLIN : (POLLIN | POLLOUT));
}

bool HttpStream::fillSendBuffer() {
  // True when new bytes wait in the send buffer. A read error records errno and ends the body; the
  // answer is still read, and send_errno_ later keeps the connection out of the pool.
  if (body_done_) return false;
  std::uint8_t piece[kSendPieceSize];
  const long n = options_.body->read(piece, sizeof piece);
  if (n < 0) {
    send_errno_ = errno ? errno : EIO;
    body_done_ = true;
    return false;
  }
  send_buffer_.clear();
  send_offset_ = 0;
  if (n == 0) {
    body_done_ = true;
    if (chunked_upload_) send_buffer_ = "0\r\n\r\n";
    if (message_.http10 && !options_.body->length()) ::shutdown(connection_->fd(), SHUT_WR);
    return !send_buffer_.empty();
  }
  // Example: a 300-byte piece goes out as "12c\r\n", the 300 bytes and "\r\n"; the empty read
  // sends the final "0\r\n\r\n".
  if (chunked_upload_) {
    char size[32];
    std::snprintf(size, sizeof size, "%lx\r\n", static_cast<unsigned long>(n));
    send_buffer_ += size;
  }
  send_buffer_.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(n));
  if (chunked_upload_) send_buffer_ += "\r\n";
  body_bytes_sent_ += static_cast<std::uint64_t>(n);
  return true;
}

void HttpStream::sendSome() {
  // Sends until the socket would block or the body is exhausted.
  while (!send_done_) {
    // A pause taken while the body was read holds the rest of it.
    if (paused_ && send_offset_ >= send_buffer_.size()) break;
    if (send_offset_ >= send_buffer_.size() && !fillSendBuffer()) {
      send_done_ = true;
      break;
    }
    const long n = connection_->send(reinterpret_cast<const std::uint8_t*>(send_buffer_.data()) + send_offset_,
                                     send_buffer_.size() - send_offset_);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      // The server stopped listening; what it said before closing is still worth reading.
      send_errno_ = errno;
      send_done_ = true;
      break;
    }
    send_offset_ += static_cast<std::size_t>(n);
  }
  updateInterest();
}

void HttpStream::onSocket(short revents) {
  std::weak_ptr<int> alive = alive_;
  if ((revents & POLLOUT) && !send_done_) {
    sendSome();
    // A reused pooled connection that fails before any answer byte was probably closed by the
    // server while idle. It gets one fresh retry when allowed, else the send error.
    if (send_errno_ && isDeadConnectionErrno(send_errno_) && reused_ && !any_response_byte_) {
      if (!options_.retry_dead_connection) return fail(transportPosixError(send_errno_));
      if (retryOnFreshConnection()) return;
    }
  }
  // sendSome or the retry may have ended the stream or started a new phase.
  if (alive.expired() || phase_ != Phase::Exchanging) return;
  if (revents & (POLLIN | POLLHUP | POLLERR)) readSome();
}

void HttpStream::readSome() {
  std::weak_ptr<int> alive = alive_;
  // A few reads per wake-up keep one fast stream from starving the others on the loop.
  // Bytes TLS has already decrypted are read on: no poll() would wake us for them.
  for (int turn = 0; phase_ == Phase::Exchanging && !paused_ && (turn < 4 || connection_->pending()); ++turn) {
    if (read_buffer_.size() != read_buffer_size_) read_buffer_.assign(read_buffer_size_, 0);
    const std::size_t size = read_limit_
                                 ? std::clamp<std::size_t>(read_limit_(read_buffer_.size()), 1, read_buffer_.size())
                                 : read_buffer_.size();
    const long n = connection_->recv(read_buffer_.data(), size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      const int code = errno;
      if (isDeadConnectionErrno(code) && reused_ && !any_response_byte_ && options_.retry_dead_connection &&
          retryOnFreshConnection()) {
        return;
      }
      return fail(transportPosixError(code));
    }
    // End of stream. A stale reused connection is retried; a body framed by the close ends
    // normally. With no answer at all, a recorded send error tells more than "connection lost".
    if (n == 0) {
      if (reused_ && !any_response_byte_ && options_.retry_dead_connection && retryOnFreshConnection()) return;
      if (head_ && framing_ == Framing::UntilClose) {
        reusable_ = false;
        return finishBody();
      }
      if (!any_response_byte_ && send_errno_) return fail(transportPosixError(send_errno_));
      return fail(connectionLost());
    }
    any_response_byte_ = true;
    consume(read_buffer_.data(), static_cast<std::size_t>(n));
    if (alive.expired()) return;
  }
}

void HttpStream::consume(const std::uint8_t* bytes, std::size_t size) {
  std::weak_ptr<int> alive = alive_;
  // One buffer may hold the head and the start of the body, so the loop goes on after the head.
  while (size > 0 && phase_ == Phase::Exchanging) {
    if (!head_) {
      const std::size_t used = parser_.feed(bytes, size);
      bytes += used;
      size -= used;
      if (parser_.state() == ResponseHeadParser::State::Invalid) return fail(badResponse(parser_.problem()));
      if (parser_.state() == ResponseHeadParser::State::NeedMore) return;
      ResponseHead head = parser_.takeHead();
      parser_.reset();
      // Interim answers (100 Continue and the like) are not the answer.
      if (head.status >= 100 && head.status < 200 && head.status != 101) continue;
      head_ = std::move(head);
      headComplete();
      if (alive.expired() || phase_ != Phase::Exchanging) return;
      continue;
    }
    switch (framing_) {
      case Framing::None:
        // Bytes after an answer without a body: the connection is out of step.
        reusable_ = false;
        return finishBody();
      case Framing::Length: {
        // Body bytes are capped at what remains; extra bytes after the body make the connection
        // unusable for another request.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, size));
        remaining_ -= n;
        client_->streamReceivedBytes(bytes, n);
        if (alive.expired()) return;
        bytes += n;
        size -= n;
        if (remaining_ == 0) {
          if (size > 0) reusable_ = false;
          return finishBody();
        }
        break;
      }
      case Framing::Chunked: {
        const std::size_t used = chunked_.feed(bytes, size, [&](const std::uint8_t* p, std::size_t n) {
          if (!alive.expired()) client_->streamReceivedBytes(p, n);
        });
        if (alive.expired()) return;
        if (chunked_.invalid()) return fail(badResponse("bad chunked body"));
        bytes += used;
        size -= used;
        if (chunked_.done()) {
          if (size > 0) reusable_ = false;
          return finishBody();
        }
        break;
      }
      case Framing::UntilClose:
        client_->streamReceivedBytes(bytes, size);
        return;
    }
  }
}

void HttpStream::headComplete() {
  const ResponseHead& head = *head_;
  const bool http11 = head.http_major > 1 || (head.http_major == 1 && head.http_minor >= 1);
  const std::string connection = head.headers.get("Connection").value_or("");
  // HTTP/1.1 persists unless "close" is given; HTTP/1.0 persists only with "keep-alive", and so
  // must an HTTP/1.0 request.
  reusable_ = http11 ? !listHasToken(connection, "close") : listHasToken(connection, "keep-alive");
  if (message_.http10 && !listHasToken(connection, "keep-alive")) reusable_ = false;
  framing_ = Framing::UntilClose;
  const bool noBody = message_.method == "HEAD" || head.status == 204 || head.status == 304 ||
                      (head.status >= 100 && head.status < 200);
  if (noBody) {
    framing_ = Framing::None;
  } else if (const auto te = head.headers.get("Transfer-Encoding"); te && !equalsIgnoringCase(*te, "identity")) {
    // Only a chunked last coding has an end the transport can see.
    const std::size_t comma = te->rfind(',');
    std::string last = comma == std::string::npos ? *te : te->substr(comma + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    if (equalsIgnoringCase(last, "chunked")) {
      framing_ = Framing::Chunked;
    } else {
      framing_ = Framing::UntilClose;
    }
  } else if (const auto cl = head.headers.get("Content-Length")) {
    // A length must be digits only; repeated fields must agree (they arrive joined).
    std::uint64_t length = 0;
    bool valid = false;
    std::size_t start = 0;
    // Example: "42, 42" gives 42, "42, 43" conflicts, and "42," leaves an empty part that is
    // refused. At most 19 digits keeps std::stoull within 64 bits.
    while (start <= cl->size()) {
      std::size_t comma = cl->find(',', start);
      if (comma == std::string::npos) comma = cl->size();
      std::string part = cl->substr(start, comma - start);
      part.erase(0, part.find_first_not_of(" \t"));
      part.erase(part.find_last_not_of(" \t") + 1);
      if (part.empty() || part.size() > 19 || !std::all_of(part.begin(), part.end(), ::isdigit)) {
        return fail(badResponse("bad Content-Length"));
      }
      const std::uint64_t value = std::stoull(part);
      if (valid && value != length) return fail(badResponse("conflicting Content-Length"));
      length = value;
      valid = true;
      start = comma + 1;
    }
    framing_ = Framing::Length;
    remaining_ = length;
  }
  if (framing_ == Framing::UntilClose) reusable_ = false;
  // The bytes being consumed live in the read buffer: it takes its new size on the next read.
  read_buffer_size_ = readBufferSizeFor(framing_ == Framing::Length ? remaining_ : 0);
  std::weak_ptr<int> alive = alive_;
  client_->streamReceivedHead(head);
  if (alive.expired() || phase_ != Phase::Exchanging) return;
  // With no body, or an empty one, no further bytes come, so the answer ends here.
  if (framing_ == Framing::None || (framing_ == Framing::Length && remaining_ == 0)) finishBody();
}

void HttpStream::finishBody() {
  // An answer that came before the upload ended leaves the connection mid-message.
  if (!send_done_ || send_errno_) reusable_ = false;
  phase_ = Phase::Done;
  if (watch_) loop_.unwatch(watch_);
  watch_ = 0;
  const std::string key = poolKey(tunnel_refused_);
  // client_keep_ unset counts as keep. The key of a refused tunnel is the untunnelled one, so the
  // next CONNECT can find this connection.
  if (reusable_ && client_keep_.value_or(true) && options_.attempt_persistent && !key.empty() && connection_) {
    options_.shared->pool.put(key, std::move(connection_), options_.persistent_seconds);
  }
  connection_.reset();
  client_->streamEnded();
}

bool HttpStream::retryOnFreshConnection() {
  // Once only, and only when the body can be sent again from its start.
  if (retried_ || (options_.body && !options_.body->rewind())) return false;
  retried_ = true;
  dropSocket();
  reused_ = false;
  phase_ = Phase::Resolving;
  // A numeric host connects straight away. Otherwise open() runs again with the stream id cleared,
  // so the pool is skipped; the id is restored so that finishBody can still pool the new
  // connection.
  if (std::optional<SocketAddress> numeric = numericAddress(connectHost(), connectPort())) {
    resolved(ResolveResult{{*numeric}, 0});
    return true;
  }
  phase_ = Phase::Idle;
  const std::string id = options_.stream_id;
  options_.stream_id.clear();  // no second pooled connection: a new one
  open();
  options_.stream_id = id;
  return true;
}

void HttpStream::dropSocket() {
  if (watch_) loop_.unwatch(watch_);
  watch_ = 0;
  if (connecting_fd_ >= 0) ::close(connecting_fd_);
  connecting_fd_ = -1;
  tunnel_.reset();
  handshaking_.reset();  // before the socket it runs on
  connection_.reset();
}

void HttpStream::setConnectionReuse(bool keep, double seconds) {
  client_keep_ = keep;
  options_.persistent_seconds = seconds;
}

void HttpStream::fail(ErrorPtr error) {
  // Only the first failure reaches the client; later ones find the stream Done.
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  dropSocket();
  client_->streamFailed(std::move(error));
}

// No client callback here: the caller that closes the stream already knows it has ended.
void HttpStream::close() {
  phase_ = Phase::Done;
  dropSocket();
  alive_ = std::make_shared<int>(0);  // callbacks already on their way find the old token gone
}

}  // namespace net
