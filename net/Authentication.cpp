/*
 * Reads the challenges of a 401 or 407 answer and builds the header value that answers them.
 * AuthenticationChallenge::fromResponse runs each header value through ChallengeReader, ranks the
 * recognised methods and keeps the strongest one it can answer. authorizationFor then builds the
 * Basic, Digest or NTLM value and sets sent_. judgeLaterResponse acts only after that, on the next
 * 401/407: it keeps the object valid for a stale Digest nonce or NTLM's second step, and otherwise
 * marks the credentials as refused.
 */
#include "net/Authentication.h"

#include <cctype>
#include <cstdio>

#include "platform/Crypto.h"

namespace net {

namespace {

// Letters, digits and the listed punctuation make up the characters of a scheme or parameter name;
// the cast to unsigned char keeps bytes above 0x7f from reaching isalnum as negative values.
bool isTokenChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

// '=' is left out on purpose: readToken68 takes it separately, and only as trailing padding.
bool isToken68Char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Walks one header value with the cursor p_. It holds only a reference, so the text must outlive
// the reader; parseChallenges' temporary lives until its full expression ends. Example: for `Basic
// realm="a", NTLM`, Basic gets realm=a, readParams rewinds at "NTLM", and the next round of
// readAll reads it as a second scheme.
class ChallengeReader {
 public:
  explicit ChallengeReader(const std::string& text) : s_(text) {}

  // `out` is shared across header values, so the cap counts every challenge read so far, not just
  // this value's.
  void readAll(std::vector<Challenge>& out) {
    while (out.size() < kMaxChallenges) {
      skipSeparators();
      if (p_ >= s_.size()) return;
      std::string scheme = token();
      // skipSeparators has already eaten any comma here, so skipToNextComma moves at least one
      // byte and the loop always makes progress.
      if (scheme.empty()) {
        skipToNextComma();
        continue;
      }
      Challenge challenge;
      challenge.scheme = scheme;
      skipSpaces();
      readToken68(challenge);
      // A challenge carries either a token68 or parameters, never both.
      if (challenge.token.empty()) readParams(challenge);
      out.push_back(std::move(challenge));
    }
  }

 private:
  void skipSpaces() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  void skipSeparators() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == ',')) ++p_;
  }
  void skipToNextComma() {
    while (p_ < s_.size() && s_[p_] != ',') ++p_;
  }
  std::string token() {
    const std::size_t start = p_;
    while (p_ < s_.size() && isTokenChar(s_[p_])) ++p_;
    return s_.substr(start, p_ - start);
  }
  // A token68 stands alone after the scheme: its "=" padding ends at a comma or the end.
  void readToken68(Challenge& challenge) {
    std::size_t q = p_;
    while (q < s_.size() && isToken68Char(s_[q])) ++q;
    // Nothing token68-like follows the scheme (end of text, a quote, a comma): it may still have
    // parameters.
    if (q == p_) return;
    std::size_t end = q;
    while (end < s_.size() && s_[end] == '=') ++end;
    std::size_t after = end;
    while (after < s_.size() && (s_[after] == ' ' || s_[after] == '\t')) ++after;
    // "name=value": parameters follow. A bare word is a token68 only when a comma or the
    // end comes after it.
    if (after < s_.size() && s_[after] != ',') return;
    challenge.token = s_.substr(p_, end - p_);
    p_ = after;
  }
  void readParams(Challenge& challenge) {
    for (;;) {
      skipSpaces();
      const std::size_t mark = p_;
      std::string name = token();
      skipSpaces();
      // A name not followed by '=' is rewound rather than consumed, so readAll can read it as the
      // next scheme.
      if (name.empty() || p_ >= s_.size() || s_[p_] != '=') {
        // Not a parameter: the next challenge's scheme, or rubbish up to the next comma.
        p_ = mark;
        // A stray byte at p_ is skipped up to the comma; a comma itself is left for
        // skipSeparators.
        if (name.empty() && p_ < s_.size() && s_[p_] != ',') skipToNextComma();
        return;
      }
      ++p_;
      skipSpaces();
      std::string value;
      if (p_ < s_.size() && s_[p_] == '"') {
        ++p_;
        while (p_ < s_.size() && s_[p_] != '"') {
          // A backslash takes the next byte literally; a quote left open takes the rest of the
          // text as the value.
          if (s_[p_] == '\\' && p_ + 1 < s_.size()) ++p_;
          value += s_[p_++];
        }
        if (p_ < s_.size()) ++p_;  // the closing quote
      } else {
        value = token();
      }
      // Parameters beyond the cap are dropped. map::emplace keeps the first of duplicate names,
      // and names are stored in lower case to match param()'s lookups.
      if (challenge.params.size() < kMaxChallengeParams) challenge.params.emplace(lower(name), value);
      skipSpaces();
      if (p_ >= s_.size()) return;
      // Junk after a value, as in `a=b c`, is skipped up to the comma.
      if (s_[p_] != ',') {
        skipToNextComma();
        if (p_ >= s_.size()) return;
      }
      ++p_;  // the comma; a parameter or the next challenge follows
    }
  }

  const std::string& s_;
  std::size_t p_ = 0;
};

// A higher rank wins; 0 means the method is never chosen.
int rank(const std::string& method) {
  if (method == kAuthenticationSchemeDigest) return 4;
  if (method == kAuthenticationSchemeBasic) return 3;
  if (method == kAuthenticationSchemeNTLM) return 2;
  if (method == kAuthenticationSchemeNegotiate) return 1;
  return 0;
}

// Maps any spelling of a known scheme to its constant, so later == tests against the constants
// hold; an empty string means unknown.
std::string canonicalMethod(const std::string& scheme) {
  for (const char* known : {kAuthenticationSchemeBasic, kAuthenticationSchemeDigest, kAuthenticationSchemeNTLM,
                            kAuthenticationSchemeNegotiate}) {
    if (equalsIgnoringCase(scheme, known)) return known;
  }
  return {};
}

// A Digest challenge we can answer: MD5 or MD5-sess, no qop or one offering "auth".
bool digestSpoken(const Challenge& c) {
  // With no algorithm named, MD5 is assumed; names are compared in lower case.
  const std::string algorithm = lower(c.param("algorithm").value_or("MD5"));
  if (algorithm != "md5" && algorithm != "md5-sess") return false;
  if (!c.param("nonce")) return false;
  // A qop of only "auth-int" makes the challenge unanswerable.
  if (const auto qop = c.param("qop")) return listHasToken(*qop, "auth");
  return true;
}

// Example: a"b becomes "a\"b". CR and LF are dropped so that a value cannot break the header line.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\r' || c == '\n') continue;
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::optional<std::string> Challenge::param(const std::string& lowerName) const {
  const auto it = params.find(lowerName);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

// Each value is cut to kMaxChallengeText bytes before reading, which bounds the work per value.
std::vector<Challenge> parseChallenges(const std::vector<std::string>& headerValues) {
  std::vector<Challenge> challenges;
  for (const std::string& value : headerValues) {
    if (challenges.size() >= kMaxChallenges) break;
    const std::string bounded = value.substr(0, kMaxChallengeText);
    ChallengeReader(bounded).readAll(challenges);
  }
  return challenges;
}

std::shared_ptr<AuthenticationChallenge> AuthenticationChallenge::fromResponse(int status, const HeaderList& headers) {
  const char* field = status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate";
  // Any other status has no challenge to read.
  if (status != 401 && status != 407) return nullptr;
  std::shared_ptr<AuthenticationChallenge> best;
  int bestRank = 0;
  std::vector<Challenge> challenges = parseChallenges(headers.getAll(field));
  for (Challenge& c : challenges) {
    const std::string method = canonicalMethod(c.scheme);
    int r = rank(method);
    if (method == kAuthenticationSchemeDigest && !digestSpoken(c)) r = 0;
    // A strict > means that on equal ranks the first challenge wins. Example: "Negotiate, Basic
    // realm=x" picks Basic (3 over 1). An unspoken Digest is forced to 0 and never chosen.
    if (r > bestRank) {
      best = std::make_shared<AuthenticationChallenge>();
      best->challenge_ = std::move(c);
      best->method_ = method;
      bestRank = r;
    }
  }
  // Reached only when nothing was chosen, so no challenge has been moved out yet and front() is
  // still intact.
  if (!best && !challenges.empty()) {
    // A challenge, but in a method we do not speak: an object that can never be answered,
    // so the request fails as one that needs authentication rather than as a broken answer.
    best = std::make_shared<AuthenticationChallenge>();
    const std::string known = canonicalMethod(challenges.front().scheme);
    best->method_ = known.empty() ? challenges.front().scheme : known;
    best->challenge_ = std::move(challenges.front());
    best->valid_ = false;
    best->invalid_reason_ = kAuthenticationTypeUnsupported;
  }
  return best;
}

std::optional<std::string> AuthenticationChallenge::realm() const { return challenge_.param("realm"); }

bool AuthenticationChallenge::requiresAccountDomain() const { return method_ == kAuthenticationSchemeNTLM; }

bool AuthenticationChallenge::requiresUserNameAndPassword() const {
  return method_ == kAuthenticationSchemeBasic || method_ == kAuthenticationSchemeDigest ||
         method_ == kAuthenticationSchemeNTLM;
}

// sent_ is cleared first, so only the first later answer after each send is judged.
void AuthenticationChallenge::judgeLaterResponse(int status, const HeaderList& headers) {
  if (!sent_) return;
  sent_ = false;
  if (method_ == kAuthenticationSchemeNTLM) {
    // The server's challenge to our negotiate message: the answer to it goes next.
    for (const Challenge& c :
         parseChallenges(headers.getAll(status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate"))) {
      // Only an NTLM challenge that takeNtlmChallenge accepts keeps the object valid.
      if (equalsIgnoringCase(c.scheme, kAuthenticationSchemeNTLM) && takeNtlmChallenge(c)) return;
    }
  } else if (method_ == kAuthenticationSchemeDigest) {
    std::shared_ptr<AuthenticationChallenge> fresh = fromResponse(status, headers);
    if (fresh && fresh->method_ == method_ &&
        equalsIgnoringCase(fresh->challenge_.param("stale").value_or(""), "true")) {
      // Right credentials, old nonce: answer again with the new one.
      challenge_ = fresh->challenge_;
      // The count restarts, so the next answer sends nc=00000001 with the new nonce.
      nonce_count_ = 0;
      return;
    }
  }
  valid_ = false;
  invalid_reason_ = kAuthenticationBadPassword;
}

std::optional<std::string> AuthenticationChallenge::authorizationFor(const Credentials& credentials,
                                                                     const std::string& method,
                                                                     const std::string& uri) {
  if (!valid_) return std::nullopt;
  if (method_ == kAuthenticationSchemeBasic) {
    sent_ = true;
    return basicAuthorization(credentials.username, credentials.password);
  }
  if (method_ == kAuthenticationSchemeNTLM) return ntlmAuthorization(credentials);
  // Negotiate and unspoken Digest challenges end here with no header.
  if (method_ != kAuthenticationSchemeDigest || !digestSpoken(challenge_)) return std::nullopt;
  const std::string algorithm = challenge_.param("algorithm").value_or("");
  const std::string realm = challenge_.param("realm").value_or("");
  const std::string nonce = challenge_.param("nonce").value_or("");
  // A qop present means it lists "auth": digestSpoken already checked that.
  const bool qopAuth = challenge_.param("qop").has_value();
  std::string cnonce;
  char nc[16] = "";
  if (qopAuth) {
    std::uint8_t random[12];
    // Without random bytes for the client nonce, no header is produced rather than a weak one.
    if (!platform::randomBytes(random, sizeof random)) return std::nullopt;
    cnonce = platform::hexLower(random, sizeof random);
    // Counted before formatting: the first answer on a nonce sends 00000001.
    std::snprintf(nc, sizeof nc, "%08x", ++nonce_count_);
  }
  // MD5 is used for the hash when no algorithm was named, but the header names an algorithm only
  // when the challenge did.
  const std::string response =
      digestResponse(algorithm.empty() ? "MD5" : algorithm, credentials.username, realm, credentials.password, nonce,
                     cnonce, nc, qopAuth ? "auth" : "", method, uri);
  std::string value = "Digest username=" + quoted(credentials.username) + ", realm=" + quoted(realm) +
                      ", nonce=" + quoted(nonce) + ", uri=" + quoted(uri) + ", response=" + quoted(response);
  if (!algorithm.empty()) value += ", algorithm=" + algorithm;
  if (const auto opaque = challenge_.param("opaque")) value += ", opaque=" + quoted(*opaque);
  if (qopAuth) value += ", qop=auth, nc=" + std::string(nc) + ", cnonce=" + quoted(cnonce);
  sent_ = true;
  return value;
}

std::string basicAuthorization(const std::string& username, const std::string& password) {
  const std::string pair = username + ":" + password;
  return "Basic " + platform::base64Encode(pair.data(), pair.size());
}

std::string digestResponse(const std::string& algorithm, const std::string& username, const std::string& realm,
                           const std::string& password, const std::string& nonce, const std::string& cnonce,
                           const std::string& nc, const std::string& qop, const std::string& method,
                           const std::string& uri) {
  // HA1 over user:realm:password; MD5-sess hashes it again with the nonce and client nonce, and
  // that client nonce is empty without qop.
  std::string ha1 = platform::md5Hex(username + ":" + realm + ":" + password);
  if (equalsIgnoringCase(algorithm, "MD5-sess")) ha1 = platform::md5Hex(ha1 + ":" + nonce + ":" + cnonce);
  const std::string ha2 = platform::md5Hex(method + ":" + uri);
  // Without qop the response is MD5(HA1:nonce:HA2); with qop=auth it also takes nc, the client
  // nonce and "auth".
  if (qop.empty()) return platform::md5Hex(ha1 + ":" + nonce + ":" + ha2);
  return platform::md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

}  // namespace net
