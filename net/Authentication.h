#pragma once
// Authentication challenges: what a server (401, "WWW-Authenticate") or a proxy (407,
// "Proxy-Authenticate") asks for, and the "Authorization" / "Proxy-Authorization" value
// that answers it. Basic and Digest (MD5 and MD5-sess, with or without qop=auth, and a
// stale nonce answered again with the same credentials) are spoken; NTLM and Negotiate are
// recognised so that the request can say it cannot answer them. The challenge parser reads
// hostile headers: it is bounded and never throws.
#include <cstddef>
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
  // marked stale takes its new nonce and stays valid (the same credentials go again);
  // anything else means the credentials were refused.
  void judgeLaterResponse(int status, const HeaderList& headers);
  bool credentialsSent() const { return sent_; }

  // The header value that answers the challenge for a request of `method` on `uri` (the
  // request line's target), or nullopt when these credentials cannot answer it (NTLM,
  // Negotiate, a Digest algorithm or qop we do not speak). Each Digest answer counts its
  // nonce use and takes a fresh client nonce.
  std::optional<std::string> authorizationFor(const Credentials& credentials, const std::string& method,
                                              const std::string& uri);

 private:
  Challenge challenge_;
  std::string method_;
  bool valid_ = true;
  int invalid_reason_ = 0;
  bool sent_ = false;
  unsigned nonce_count_ = 0;
};

// "Basic " + Base64 of "user:password" in UTF-8.
std::string basicAuthorization(const std::string& username, const std::string& password);

// The Digest response value of RFC 2617 / 7616 (MD5), exposed for the tests' known answers.
std::string digestResponse(const std::string& algorithm, const std::string& username, const std::string& realm,
                           const std::string& password, const std::string& nonce, const std::string& cnonce,
                           const std::string& nc, const std::string& qop, const std::string& method,
                           const std::string& uri);

}  // namespace net
