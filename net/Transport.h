#pragma once
// The HTTP transport: one exchange over TCP on a run loop. It looks the host up (off the
// loop's thread, through a resolver tests can replace), connects without blocking to each
// address in turn, writes the request head and body (chunked when the body's length is not
// known), skips interim 1xx answers, reads the response head with bounds, and passes the
// body on as it arrives: by Content-Length, chunked, or until the server closes. Streams
// with the same stream id share one persistent connection; a pooled connection found dead
// is replaced without the caller noticing. https goes over TLS (net/Tls.h); a proxy is
// reached first and, for SOCKS and for https through an HTTP proxy, a tunnel opened through
// it (net/ProxyTunnel.h) before the handshake and the exchange.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/ChunkedDecoder.h"
#include "net/HTTPRequestError.h"
#include "net/HttpHead.h"
#include "net/ProxyTunnel.h"
#include "net/RunLoop.h"
#include "net/Tls.h"

namespace net {

// ---- name lookup ----

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

struct [[nodiscard]] ResolveResult {
  std::vector<SocketAddress> addresses;
  int gai_error = 0;  // getaddrinfo's code when nothing was found
};

// Blocking lookup of a host name; run on a thread of its own, never on the loop's thread.
using Resolver = std::function<ResolveResult(const std::string& host, std::uint16_t port)>;

ResolveResult systemResolve(const std::string& host, std::uint16_t port);

// ---- request bodies ----

class BodySource {
 public:
  virtual ~BodySource() = default;
  // The length when known; an unknown length is sent chunked.
  virtual std::optional<std::uint64_t> length() const = 0;
  // Up to `size` bytes; 0 at the end, -1 on an error (errno set).
  virtual long read(std::uint8_t* buffer, std::size_t size) = 0;
  // Back to the start for a resend over a new connection; false when it cannot.
  virtual bool rewind() = 0;
};

class MemoryBody : public BodySource {
 public:
  explicit MemoryBody(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::uint64_t> length() const override { return bytes_.size(); }
  long read(std::uint8_t* buffer, std::size_t size) override;
  bool rewind() override {
    offset_ = 0;
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

class FileBody : public BodySource {
 public:
  explicit FileBody(const std::string& path);
  ~FileBody() override;
  bool isOpen() const { return fd_ >= 0; }
  std::optional<std::uint64_t> length() const override { return length_; }
  long read(std::uint8_t* buffer, std::size_t size) override;
  bool rewind() override;

 private:
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

// ---- connections ----

// One socket to a server (or to the proxy on the way to it), plain or, once `secure` has
// been given a finished TLS session, encrypted.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  virtual int fd() const { return fd_; }
  // As send(2)/recv(2); never raises SIGPIPE.
  virtual long send(const std::uint8_t* bytes, std::size_t size);
  virtual long recv(std::uint8_t* buffer, std::size_t size);
  void secure(std::unique_ptr<TlsSession> session) { tls_ = std::move(session); }
  virtual TlsSession* tls() const { return tls_.get(); }
  // Bytes already read from the socket and not yet handed out (inside TLS).
  virtual bool pending() const { return tls_ && tls_->pending(); }

 private:
  std::unique_ptr<TlsSession> tls_;  // goes before the socket it runs on
  int fd_;
};

// Idle persistent connections by stream id, shared by the streams of every thread.
class ConnectionPool {
 public:
  // An idle connection for the key that is still open and not expired, or nullptr.
  std::unique_ptr<Connection> take(const std::string& key);
  void put(const std::string& key, std::unique_ptr<Connection> connection, double keepSeconds);
  std::size_t idleCount();
  // Closes the idle connections of one stream id, whatever their server.
  void drop(const std::string& streamId);
  void clear();

 private:
  struct Idle {
    std::string key;
    std::unique_ptr<Connection> connection;
    RunLoop::Clock::time_point expires;
  };
  std::mutex mutex_;
  std::vector<Idle> idle_;
};

// What the streams of one client share: its idle persistent connections, its name lookup
// (a test replaces it) and its TLS trust.
class StreamShared {
 public:
  ConnectionPool pool;
  TlsTrust trust;
  // Replaces the lookup of every later stream; nullptr puts the system's back. Hosts written
  // as numeric addresses never reach it.
  void setResolver(Resolver resolver);
  Resolver resolver();

 private:
  std::mutex mutex_;
  Resolver resolver_;
};

// ---- the stream ----

class HttpStreamClient {
 public:
  virtual ~HttpStreamClient() = default;
  virtual void streamReceivedHead(const ResponseHead&) {}
  virtual void streamReceivedBytes(const std::uint8_t* bytes, std::size_t size) = 0;
  virtual void streamEnded() = 0;
  virtual void streamFailed(ErrorPtr error) = 0;
};

struct StreamOptions {
  std::string stream_id;             // equal non-empty ids share a connection
  bool attempt_persistent = true;    // keep the connection for a later stream of the same id
  double persistent_seconds = 60.0;  // how long an idle connection is kept
  std::shared_ptr<BodySource> body;  // nullptr: no body
  // A pooled connection that turns out dead is replaced once without the client noticing;
  // off, the client hears of it (a lost connection, or EPIPE/ECONNRESET) and decides itself.
  bool retry_dead_connection = true;
  TlsSettings tls;      // for https (its trust is the shared one's when there is one)
  ProxySettings proxy;  // none: straight to the server
  // The client's shared connections, lookup and trust; nullptr: no connection kept, the
  // system's lookup and trust store.
  StreamShared* shared = nullptr;
};

// The size of one read of a body: 16 KiB, 64 KiB above 64 KiB announced, 256 KiB above 256 KiB.
std::size_t readBufferSizeFor(std::uint64_t announcedLength);

class HttpStream {
 public:
  HttpStream(RunLoop& loop, HttpMessage message, StreamOptions options, HttpStreamClient* client);
  ~HttpStream();
  HttpStream(const HttpStream&) = delete;
  HttpStream& operator=(const HttpStream&) = delete;

  void open();
  // Tears the exchange down; no client call follows. A connection in the middle of an
  // exchange is closed, never pooled.
  void close();

  const std::optional<ResponseHead>& responseHead() const { return head_; }
  std::uint64_t bodyBytesSent() const { return body_bytes_sent_; }
  // Whether the connection came from the pool (an exchange after the first on it).
  bool reusedConnection() const { return reused_; }
  // The client's word on keeping the connection after this exchange, given while the head
  // is told: the transport keeps it only when its own framing allows too.
  void setConnectionReuse(bool keep, double seconds);
  std::size_t readBufferSize() const { return read_buffer_size_; }
  // A paused stream neither sends nor reads until it is resumed (bandwidth throttling).
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Cuts each read of the answer to what `limit` allows of the buffer's size (at least 1).
  void setReadLimit(std::function<std::size_t(std::size_t)> limit) { read_limit_ = std::move(limit); }

 private:
  enum class Phase { Idle, Resolving, Connecting, Tunnelling, Handshaking, Exchanging, Done };
  enum class Framing { None, Length, Chunked, UntilClose };

  void resolved(ResolveResult result);
  // SOCKS4 sends the server's IPv4 address, looked up by us.
  bool needsTargetLookup() const;
  void connectNext();
  void connectFinished(short revents);
  void connected(int fd);
  // The tunnel, TLS or the exchange on connection_, whichever comes first.
  void beginOnConnection();
  bool needsTunnel() const;
  void onTunnel(short revents);
  void tunnelOpen();
  void readRefusedTunnel();
  void beginTls();
  void onHandshake(short revents);
  void startExchange();
  void onSocket(short revents);
  void sendSome();
  bool fillSendBuffer();
  void readSome();
  void consume(const std::uint8_t* bytes, std::size_t size);
  void headComplete();
  void finishBody();
  void fail(ErrorPtr error);
  bool retryOnFreshConnection();
  void updateInterest();
  std::string poolKey(bool untunnelled = false) const;
  // Where the socket goes: the proxy when there is one, else the server.
  const std::string& connectHost() const;
  std::uint16_t connectPort() const;
  void dropSocket();

  RunLoop& loop_;
  HttpMessage message_;
  StreamOptions options_;
  HttpStreamClient* client_;
  std::shared_ptr<int> alive_;

  Phase phase_ = Phase::Idle;
  std::vector<SocketAddress> addresses_;
  std::size_t next_address_ = 0;
  int last_errno_ = 0;
  int connecting_fd_ = -1;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<TunnelHandshake> tunnel_;
  std::unique_ptr<TlsSession> handshaking_;
  bool proxy_handshake_ = false;  // the TLS being shaken is the proxy's own
  std::string socks4_address_;    // SOCKS4's target, looked up on our side
  bool tunnel_refused_ = false;
  RunLoop::Id watch_ = 0;
  bool reused_ = false;
  bool retried_ = false;

  std::string send_buffer_;
  std::size_t send_offset_ = 0;
  bool body_done_ = false;
  bool send_done_ = false;
  int send_errno_ = 0;
  bool chunked_upload_ = false;
  std::uint64_t body_bytes_sent_ = 0;

  ResponseHeadParser parser_;
  std::optional<ResponseHead> head_;
  bool any_response_byte_ = false;
  Framing framing_ = Framing::None;
  std::uint64_t remaining_ = 0;
  ChunkedDecoder chunked_;
  bool reusable_ = false;
  std::optional<bool> client_keep_;
  std::vector<std::uint8_t> read_buffer_;
  std::size_t read_buffer_size_ = 16384;
  bool paused_ = false;
  std::function<std::size_t(std::size_t)> read_limit_;
};

}  // namespace net
