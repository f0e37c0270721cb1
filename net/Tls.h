#pragma once
// Secure connections on OpenSSL. A TLS connection takes over a connected socket (to the
// server, or through a proxy's tunnel) and shakes hands without blocking: the stream polls
// for whatever the handshake waits on. Peers are checked against the system's trust store
// (plus any anchors a test adds) and against the host name or IP address of the URL; the
// name also goes out as SNI. TLS 1.2 is the oldest version spoken. A request that turns
// certificate checks off still gets encryption, not authenticity.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/HTTPRequestError.h"

typedef struct ssl_st SSL;
struct ssl_ctx_st;

namespace net {

class Connection;

// A client identity: a certificate and its private key, both PEM files (one file may hold
// both).
struct TlsIdentity {
  std::string certificate_file;
  std::string key_file;
  bool operator==(const TlsIdentity&) const = default;
};

// What one client trusts beside the system's store (PEM files of certificates: a test's own
// certificate authority), and the context its connections without an identity share; it is
// made again when the anchors change.
class TlsTrust {
 public:
  TlsTrust() = default;
  ~TlsTrust();
  TlsTrust(const TlsTrust&) = delete;
  TlsTrust& operator=(const TlsTrust&) = delete;
  // Empty puts the system's store back alone.
  void setExtraAnchors(std::vector<std::string> pemFiles);
  // Counts the changes of trust: a connection checked under other anchors is not reused.
  unsigned generation();

 private:
  friend class TlsSession;
  std::mutex mutex_;
  std::vector<std::string> anchors_;
  ssl_ctx_st* shared_verifying_ = nullptr;
  unsigned generation_ = 0;
};

struct TlsSettings {
  // Whose trust the connection is checked under; nullptr: the system's store alone, with a
  // context of its own.
  TlsTrust* trust = nullptr;
  bool validates_certificate = true;
  std::optional<TlsIdentity> identity;
  // Further certificates (PEM files) sent after the identity's own: its chain.
  std::vector<std::string> extra_certificates;
  bool operator==(const TlsSettings&) const = default;
};

// The secure-transport status codes the client reports its TLS failures with (domain
// "NSOSStatusErrorDomain"), so the request tells them as SSL problems.
inline constexpr int kSSLProtocolStatus = -9800;
inline constexpr int kSSLCertificateChainInvalidStatus = -9807;
inline constexpr int kSSLNoRootCertificateStatus = -9813;
inline constexpr int kSSLCertificateExpiredStatus = -9814;
inline constexpr int kSSLClosedAbortStatus = -9806;

class TlsSession {
 public:
  enum class Step { Done, WantRead, WantWrite, Failed };

  // A session over `fd` (not owned) for `host`; nullptr with `error` set when the settings
  // cannot be used (a missing identity file). With `over`, the session's bytes go through
  // that connection (already secure itself: a proxy reached over TLS) instead of the socket.
  static std::unique_ptr<TlsSession> make(int fd, const std::string& host, const TlsSettings& settings, ErrorPtr* error,
                                          Connection* over = nullptr);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // One more step of the handshake.
  Step handshake(ErrorPtr* error);
  // As send(2)/recv(2): -1 with errno EAGAIN while the session waits for the socket.
  long send(const std::uint8_t* bytes, std::size_t size);
  long recv(std::uint8_t* buffer, std::size_t size);
  // Decrypted bytes held inside the session that no poll() would announce.
  bool pending() const;
  std::string protocolVersion() const;

 private:
  explicit TlsSession(SSL* ssl) : ssl_(ssl) {}
  SSL* ssl_;
};

}  // namespace net
