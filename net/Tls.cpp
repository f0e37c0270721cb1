/*
 * Builds OpenSSL client sessions for the transport and drives them without blocking.
 * TlsSession::make picks a context (the TlsTrust's shared one when no client identity is used,
 * otherwise a fresh one loaded with the identity and its chain), attaches a custom BIO that writes
 * to the socket or through an outer Connection, and sets peer checks against the host name or IP
 * address. handshake, send and recv turn OpenSSL's want-read and want-write results into Step
 * values, or into send(2)-style -1 with errno EAGAIN, so the caller's poll loop decides when to
 * call again. TlsTrust guards its anchors and shared context with one mutex, and its generation
 * counter lets callers tell apart connections made under older anchors.
 */
#include "net/Tls.h"

#include "net/Transport.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace net {

namespace {

// Drains the thread's OpenSSL error queue into one "; "-separated message. The queue ends up
// empty, so a later call reports only newer errors; an empty queue gives "".
std::string openSslText() {
  std::string text;
  while (const unsigned long e = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text;
}

ErrorPtr statusError(int status, const std::string& why) { return makeError(kOSStatusErrorDomain, status, why); }

// A new context: TLS 1.2 at least, the system's trust store and the extra anchors.
SSL_CTX* newContext(const std::vector<std::string>& anchors, std::string* problem) {
  // Returns nullptr with *problem filled on any failure; on success the caller owns the context's
  // one reference.
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    *problem = openSslText();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Partial writes let SSL_write_ex report fewer bytes than asked, so send() can return a short
  // count. A moving write buffer lets a retry after WANT_WRITE pass the same data from a different
  // address.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // A server that closes after its answer without close_notify has still answered.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // The system store is loaded first and each anchor file adds to it. One unreadable file fails
  // the whole context, so a wrong path shows up as an error instead of the system store being
  // trusted alone.
  SSL_CTX_set_default_verify_paths(ctx);
  for (const std::string& file : anchors) {
    if (SSL_CTX_load_verify_locations(ctx, file.c_str(), nullptr) != 1) {
      *problem = "cannot read trust anchor " + file + ": " + openSslText();
      SSL_CTX_free(ctx);
      return nullptr;
    }
  }
  return ctx;
}

// 16 bytes holds either an IPv4 or an IPv6 address; only the result of the parse matters.
bool isAddress(const std::string& host) {
  std::uint8_t buffer[16];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

TlsTrust::~TlsTrust() {
  if (shared_verifying_) SSL_CTX_free(shared_verifying_);  // sessions hold their own reference
}

// Dropping the shared context makes the next session without an identity build one that has the
// new anchors. The generation bump changes pool keys, so pooled connections checked under the old
// anchors are no longer found.
void TlsTrust::setExtraAnchors(std::vector<std::string> pemFiles) {
  std::lock_guard<std::mutex> lock(mutex_);
  anchors_ = std::move(pemFiles);
  if (shared_verifying_) SSL_CTX_free(shared_verifying_);
  shared_verifying_ = nullptr;
  ++generation_;
}

unsigned TlsTrust::generation() {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

namespace {

// Where a session's bytes go: the socket itself, written with MSG_NOSIGNAL (OpenSSL's own
// socket BIO writes with write(2), and a peer that has gone, say a pooled connection's
// farewell or a request sent on a connection the server just closed, would end the whole
// game with SIGPIPE), or, for TLS inside TLS (a server through a proxy reached over TLS),
// the outer connection's send and receive.
struct Endpoint {
  int fd = -1;
  Connection* over = nullptr;
};

// The Endpoint that endpointCreate allocated and make filled in.
Endpoint& endpointOf(BIO* bio) { return *static_cast<Endpoint*>(BIO_get_data(bio)); }

long endpointSend(const Endpoint& e, const char* data, std::size_t size) {
  // With an outer connection the fd is not used for I/O at all.
  if (e.over) return e.over->send(reinterpret_cast<const std::uint8_t*>(data), size);
  return static_cast<long>(::send(e.fd, data, size, MSG_NOSIGNAL));
}

long endpointRecv(const Endpoint& e, char* data, std::size_t size) {
  if (e.over) return e.over->recv(reinterpret_cast<std::uint8_t*>(data), size);
  return static_cast<long>(::recv(e.fd, data, size, 0));
}

// EINTR counts as "try again" here, so OpenSSL reports WANT_READ or WANT_WRITE and the poll loop
// calls again.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// The write_ex contract: 1 with *written set on success, 0 on failure. The retry flag turns a
// would-block into SSL_ERROR_WANT_WRITE instead of a hard error; the outer Connection::send
// reports EAGAIN in errno the same way, so nesting maps alike.
int endpointWrite(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
  BIO_clear_retry_flags(bio);
  const long n = endpointSend(endpointOf(bio), data, size);
  if (n < 0) {
    if (wouldBlock()) BIO_set_retry_write(bio);
    return 0;
  }
  *written = static_cast<std::size_t>(n);
  return 1;
}

int endpointRead(BIO* bio, char* data, std::size_t size, std::size_t* read) {
  BIO_clear_retry_flags(bio);
  const long n = endpointRecv(endpointOf(bio), data, size);
  if (n < 0) {
    if (wouldBlock()) BIO_set_retry_read(bio);
    return 0;
  }
  // Returning 0 without a retry flag is end of stream. With SSL_OP_IGNORE_UNEXPECTED_EOF, OpenSSL
  // treats it as a close, and recv() turns that into 0.
  if (n == 0) return 0;  // the end
  *read = static_cast<std::size_t>(n);
  return 1;
}

// Only a flush reports success, since writes go straight to the endpoint and nothing waits in the
// BIO; every other control answers 0.
long endpointControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// Allocates a blank Endpoint that make fills in; endpointDestroy frees it when the BIO is freed
// with the session.
int endpointCreate(BIO* bio) {
  BIO_set_data(bio, new Endpoint);
  BIO_set_init(bio, 1);
  return 1;
}

int endpointDestroy(BIO* bio) {
  delete static_cast<Endpoint*>(BIO_get_data(bio));
  BIO_set_data(bio, nullptr);
  return 1;
}

const BIO_METHOD* endpointMethod() {
  // Built once on first use and never freed. BIO_get_new_index gives this BIO type a number of its
  // own.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "endpoint");
    BIO_meth_set_write_ex(m, endpointWrite);
    BIO_meth_set_read_ex(m, endpointRead);
    BIO_meth_set_ctrl(m, endpointControl);
    BIO_meth_set_create(m, endpointCreate);
    BIO_meth_set_destroy(m, endpointDestroy);
    return m;
  }();
  return method;
}

}  // namespace

std::unique_ptr<TlsSession> TlsSession::make(int fd, const std::string& host, const TlsSettings& settings,
                                             ErrorPtr* error, Connection* over) {
  SSL_CTX* ctx = nullptr;
  std::string problem;
  // Without an identity, connections share the trust's context, which is created lazily under its
  // lock and given an extra reference for this session. With an identity a private context is
  // built, because the certificate and key are loaded into the context itself and would otherwise
  // apply to every shared connection.
  if (TlsTrust* trust = settings.trust) {
    std::lock_guard<std::mutex> lock(trust->mutex_);
    if (!settings.identity) {
      if (!trust->shared_verifying_) trust->shared_verifying_ = newContext(trust->anchors_, &problem);
      ctx = trust->shared_verifying_;
      if (ctx) SSL_CTX_up_ref(ctx);
    } else {
      ctx = newContext(trust->anchors_, &problem);
    }
  } else {
    // No trust: a context of its own with the system store alone, not cached.
    ctx = newContext({}, &problem);
  }
  if (ctx && settings.identity) {
    // The identity's certificate first, then its chain.
    const TlsIdentity& id = settings.identity.value();
    // An empty key_file means the key is read from the certificate file, one PEM holding both.
    const std::string& keyFile = id.key_file.empty() ? id.certificate_file : id.key_file;
    // Stops at the first failing step. check_private_key confirms that the key matches the
    // certificate.
    bool ok = SSL_CTX_use_certificate_chain_file(ctx, id.certificate_file.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(ctx) == 1;
    for (const std::string& extra : settings.extra_certificates) {
      if (!ok) break;
      BIO* bio = BIO_new_file(extra.c_str(), "r");
      X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
      if (bio) BIO_free(bio);
      ok = cert && SSL_CTX_add_extra_chain_cert(ctx, cert) == 1;  // the context owns it now
      if (!ok && cert) X509_free(cert);
    }
    if (!ok) {
      problem = "cannot use the client identity " + id.certificate_file + ": " + openSslText();
      SSL_CTX_free(ctx);
      ctx = nullptr;
    }
  }
  if (!ctx) {
    if (error) *error = statusError(kSSLProtocolStatus, problem);
    return nullptr;
  }
  SSL* ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);  // the session keeps its own reference
  if (!ssl) {
    if (error) *error = statusError(kSSLProtocolStatus, openSslText());
    return nullptr;
  }
  // Wrapping ssl now means the early return below frees it through the destructor.
  std::unique_ptr<TlsSession> session(new TlsSession(ssl));
  BIO* bio = BIO_new(endpointMethod());
  if (!bio) {
    if (error) *error = statusError(kSSLProtocolStatus, openSslText());
    return nullptr;
  }
  // Fills in the Endpoint that endpointCreate allocated with the socket and the optional outer
  // connection.
  endpointOf(bio) = Endpoint{fd, over};
  SSL_set_bio(ssl, bio, bio);  // the session owns it
  SSL_set_connect_state(ssl);
  if (settings.validates_certificate) {
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // An address is matched against the certificate's IP entries. A name is matched against its
    // DNS names, with partial wildcards such as "w*" refused.
    if (isAddress(host)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
  } else {
    // The chain result is read in handshake() only after a failed step, so with checks off a bad
    // chain never fails the handshake.
    SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  }
  // Servers with several names choose their certificate by it; addresses are not sent.
  if (!isAddress(host)) SSL_set_tlsext_host_name(ssl, host.c_str());
  return session;
}

TlsSession::~TlsSession() {
  // A close_notify if the socket takes it at once; nobody waits for the answer.
  if (SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
  SSL_free(ssl_);
}

TlsSession::Step TlsSession::handshake(ErrorPtr* error) {
  // Clears errors left by other sessions on this thread so they are not reported as this
  // handshake's.
  ERR_clear_error();
  const int r = SSL_do_handshake(ssl_);
  if (r == 1) return Step::Done;
  const int code = SSL_get_error(ssl_, r);
  // The caller waits for this poll event and then calls again; each call advances as far as the
  // socket allows.
  if (code == SSL_ERROR_WANT_READ) return Step::WantRead;
  if (code == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
  const long verify = SSL_get_verify_result(ssl_);
  // A refused certificate takes precedence over the generic error. For example, a self-signed leaf
  // gives kSSLNoRootCertificateStatus, an expired one kSSLCertificateExpiredStatus, and any other
  // verify code kSSLCertificateChainInvalidStatus.
  if (verify != X509_V_OK) {
    int status = kSSLCertificateChainInvalidStatus;
    if (verify == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || verify == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
        verify == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY || verify == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT) {
      status = kSSLNoRootCertificateStatus;
    } else if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID) {
      status = kSSLCertificateExpiredStatus;
    }
    ERR_clear_error();
    *error = statusError(status, std::string("certificate refused: ") + X509_verify_cert_error_string(verify));
    return Step::Failed;
  }
  std::string why = openSslText();
  // The transport itself ended. errno is saved before strerror; zero errno with an empty queue
  // means the peer closed without a word.
  if (code == SSL_ERROR_SYSCALL || code == SSL_ERROR_ZERO_RETURN) {
    const int saved = errno;
    if (why.empty()) why = saved ? std::strerror(saved) : "the server closed the connection during the handshake";
    *error = statusError(kSSLClosedAbortStatus, why);
    return Step::Failed;
  }
  *error = statusError(kSSLProtocolStatus, why.empty() ? "handshake failed" : why);
  return Step::Failed;
}

long TlsSession::send(const std::uint8_t* bytes, std::size_t size) {
  // Zero bytes returns 0 without touching the session.
  if (size == 0) return 0;
  ERR_clear_error();
  std::size_t written = 0;
  const int r = SSL_write_ex(ssl_, bytes, size, &written);
  if (r == 1) return static_cast<long>(written);
  const int code = SSL_get_error(ssl_, r);
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
    errno = EAGAIN;
  } else if (code != SSL_ERROR_SYSCALL || errno == 0) {
    errno = ECONNRESET;
  }
  ERR_clear_error();
  return -1;
}

long TlsSession::recv(std::uint8_t* buffer, std::size_t size) {
  // As much as there is, so that nothing waits decrypted in the session while poll() sleeps.
  std::size_t total = 0;
  while (total < size) {
    ERR_clear_error();
    // Zeroed so that a SYSCALL result with errno still 0 can be told apart as a plain end of
    // stream.
    errno = 0;
    std::size_t got = 0;
    const int r = SSL_read_ex(ssl_, buffer + total, size - total, &got);
    if (r == 1) {
      total += got;
      continue;
    }
    const int code = SSL_get_error(ssl_, r);
    ERR_clear_error();
    // Bytes already read are returned first; the condition comes back on the next call. Example:
    // 10 bytes are decrypted, then WANT_READ, so this returns 10 and the next call returns -1 with
    // EAGAIN.
    if (total > 0) return static_cast<long>(total);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
      errno = EAGAIN;
      return -1;
    }
    if (code == SSL_ERROR_ZERO_RETURN) return 0;
    if (code == SSL_ERROR_SYSCALL) {
      // An end without close_notify: a server that closes after its answer.
      if (errno == 0) return 0;
      return -1;
    }
    errno = ECONNRESET;
    return -1;
  }
  return static_cast<long>(total);
}

// Used by the transport's read and handshake loops to keep going without waiting for poll().
bool TlsSession::pending() const { return SSL_pending(ssl_) > 0; }

std::string TlsSession::protocolVersion() const { return SSL_get_version(ssl_); }

}  // namespace net
