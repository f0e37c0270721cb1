#pragma once
// Authentication challenges: what a server (401, "WWW-Authenticate") or a proxy (407,
// "Proxy-Authenticate") asks for, and the "Authorization" / "Proxy-Authorization" value
// that answers it. Basic, Digest (MD5 and MD5-sess, with or without qop=auth, and a stale
// nonce answered again with the same credentials) and NTLM (version 2 answers: a negotiate
// message, then the answer to the server's challenge, both on one connection) are spoken;
// Negotiate is recognised so that the request can say it cannot answer it. The challenge
// parser and the reader of NTLM challenges take hostile headers: bounded, never throwing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpHead.h"

namespace net {

// The method names, as the request reports them in `authenticationScheme`.
inline constexpr const char* kAuthenticationSchemeBasic = "Basic";
inline constexpr const char* kAuthenticationSchemeDigest = "Digest";
inline constexpr const char* kAuthenticationSchemeNTLM = "NTLM";
inline constexpr const char* kAuthenticationSchemeNegotiate = "Negotiate";

// The stream-error codes of a challenge that says the credentials sent were wrong.
inline constexpr int kAuthenticationBadUserName = -1001;
inline constexpr int kAuthenticationBadPassword = -1002;
// A challenge whose method we do not speak ("Swift realm=..."): there is nothing to answer.
inline constexpr int kAuthenticationTypeUnsupported = -1000;

struct Challenge {
  std::string scheme;                         // as the server wrote it
  std::map<std::string, std::string> params;  // names in lower case, values unquoted
  std::string token;                          // a token68 value (NTLM's, Negotiate's), if any

  std::optional<std::string> param(const std::string& lowerName) const;
};

inline constexpr std::size_t kMaxChallenges = 32;
inline constexpr std::size_t kMaxChallengeParams = 32;
inline constexpr std::size_t kMaxChallengeText = 16384;

// Every challenge in the header values (one field may hold several, separated by commas).
// What cannot be read is skipped; the result is bounded.
std::vector<Challenge> parseChallenges(const std::vector<std::string>& headerValues);

// Credentials as they are applied: user name, password and, for NTLM, the account domain.
struct Credentials {
  std::string username;
  std::string password;
  std::string domain;
};
// Credentials are shared by identity: a session entry is removed by the very object that
// was applied, not by an equal one.
using CredentialsPtr = std::shared_ptr<const Credentials>;

class AuthenticationChallenge {
 public:
  // The challenge of a 401 (server) or 407 (proxy) answer, or nullptr when it carries none.
  // Of several, the strongest spoken one is chosen: Digest, then Basic, then the merely
  // recognised ones.
  static std::shared_ptr<AuthenticationChallenge> fromResponse(int status, const HeaderList& headers);

  const std::string& method() const { return method_; }
  // The realm; nullopt when the challenge names none.
  std::optional<std::string> realm() const;
  bool requiresAccountDomain() const;
  bool requiresUserNameAndPassword() const;
  // False once a later answer refused the credentials sent with this challenge.
  bool isValid() const { return valid_; }
  int invalidReason() const { return invalid_reason_; }
  // A new 401/407 came after credentials were sent with this challenge: a Digest challenge
  // marked stale takes its new nonce and stays valid (the same credentials go again), as
  // does NTLM's challenge to our negotiate message (the answer to it goes next); anything
  // else means the credentials were refused.
  void judgeLaterResponse(int status, const HeaderList& headers);
  bool credentialsSent() const { return sent_; }

  // The header value that answers the challenge for a request of `method` on `uri` (the
  // request line's target), or nullopt when these credentials cannot answer it (Negotiate,
  // a Digest algorithm or qop we do not speak). Each Digest answer counts its nonce use and
  // takes a fresh client nonce. NTLM answers first with its negotiate message and, once the
  // server's challenge came, with the answer to it (used once: a later request starts over).
  std::optional<std::string> authorizationFor(const Credentials& credentials, const std::string& method,
                                              const std::string& uri);

 private:
  std::optional<std::string> ntlmAuthorization(const Credentials& credentials);
  bool takeNtlmChallenge(const Challenge& fresh);

  Challenge challenge_;
  std::string method_;
  bool valid_ = true;
  int invalid_reason_ = 0;
  bool sent_ = false;
  unsigned nonce_count_ = 0;
  // NTLM: the server's challenge message, kept until it is answered.
  std::string ntlm_challenge_;
  bool ntlm_negotiated_ = false;
};

// "Basic " + Base64 of "user:password" in UTF-8.
std::string basicAuthorization(const std::string& username, const std::string& password);

// The Digest response value of RFC 2617 / 7616 (MD5), exposed for the tests' known answers.
std::string digestResponse(const std::string& algorithm, const std::string& username, const std::string& realm,
                           const std::string& password, const std::string& nonce, const std::string& cnonce,
                           const std::string& nc, const std::string& qop, const std::string& method,
                           const std::string& uri);

// ---- NTLM (version 2), in our own code over OpenSSL's MD4 and HMAC-MD5 ----

// What the server's challenge message (type 2) carries that the answer needs.
struct NtlmChallenge {
  std::uint32_t flags = 0;
  std::array<std::uint8_t, 8> server_challenge{};
  std::string target_info;                   // the AV pairs, as sent
  std::optional<std::uint64_t> server_time;  // its MsvAvTimestamp, if any
};
inline constexpr std::size_t kMaxNtlmMessageBytes = 8192;

// Our negotiate message (type 1): Unicode or OEM text, NTLM, extended session security.
std::string ntlmNegotiateMessage();
// The server's challenge message read with every length and offset checked; nullopt when it
// is not one.
std::optional<NtlmChallenge> parseNtlmChallenge(const std::string& message);
// The authenticate message (type 3) with NTLMv2 and LMv2 answers for `credentials` (user
// name, password, account domain), with the client challenge and time (in 100 ns ticks
// since 1601) given so that the result can be checked against known answers; nullopt when
// the digests are not to be had.
std::optional<std::string> ntlmAuthenticateMessage(const NtlmChallenge& challenge, const Credentials& credentials,
                                                   const std::array<std::uint8_t, 8>& clientChallenge,
                                                   std::uint64_t timestamp);
// The pieces, for the tests' known answers: MD4 of the password in UTF-16LE, the NTLMv2
// key (HMAC-MD5 over the upper-cased user and the domain), and the 16-byte proof over the
// server challenge and the client's blob.
std::optional<std::string> ntlmPasswordHash(const std::string& password);
std::optional<std::string> ntlmV2Key(const std::string& username, const std::string& domain,
                                     const std::string& password);
std::string ntlmV2Proof(const std::string& key, const std::array<std::uint8_t, 8>& serverChallenge,
                        const std::string& blob);
// Base64 text to bytes; nullopt for anything but the standard alphabet with its padding.
std::optional<std::string> base64Decode(const std::string& text);

}  // namespace net
