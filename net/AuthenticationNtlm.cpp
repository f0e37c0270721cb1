// NTLM as proxies and intranet servers ask for it: a negotiate message, the server's
// challenge, and our NTLMv2 answer, all on one connection. Only version 2 answers are
// given: version 1 (DES over the bare password hash) is broken and no server we need
// requires it. The digests are OpenSSL's; MD4 lives in its legacy provider, which is loaded
// into a library context of our own so that nothing else in the process starts seeing the
// old algorithms.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <chrono>
#include <cstring>

#include "net/Authentication.h"
#include "platform/Crypto.h"

namespace net {

namespace {

constexpr char kSignature[] = "NTLMSSP";  // with its terminating zero: 8 bytes
constexpr std::uint32_t kNegotiateUnicode = 0x00000001;
constexpr std::uint32_t kNegotiateOem = 0x00000002;
constexpr std::uint32_t kRequestTarget = 0x00000004;
constexpr std::uint32_t kNegotiateNtlm = 0x00000200;
constexpr std::uint32_t kNegotiateAlwaysSign = 0x00008000;
constexpr std::uint32_t kNegotiateExtendedSessionSecurity = 0x00080000;
constexpr std::uint32_t kNegotiateTargetInfo = 0x00800000;
constexpr std::uint16_t kAvEol = 0;
constexpr std::uint16_t kAvTimestamp = 7;
// Longer credentials than this are nobody's: the answer stays small.
constexpr std::size_t kMaxCredentialText = 256;

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
std::uint32_t get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 8);
}
std::uint32_t get32(const std::string& s, std::size_t at) { return get16(s, at) | (get16(s, at + 2) << 16); }
std::uint64_t get64(const std::string& s, std::size_t at) {
  return get32(s, at) | (static_cast<std::uint64_t>(get32(s, at + 4)) << 32);
}

// UTF-8 to UTF-16LE; a byte that is not UTF-8 stands for itself (Latin-1), as a password
// typed in an old code page would.
std::string utf16le(const std::string& text) {
  std::string out;
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = b(i);
    std::size_t extra = 0;
    std::uint32_t least = 0;  // the smallest code point of that length: shorter forms are not UTF-8
    if (cp >= 0xc2 && cp < 0xe0) {
      extra = 1, cp &= 0x1f, least = 0x80;
    } else if (cp >= 0xe0 && cp < 0xf0) {
      extra = 2, cp &= 0x0f, least = 0x800;
    } else if (cp >= 0xf0 && cp < 0xf5) {
      extra = 3, cp &= 0x07, least = 0x10000;
    }
    bool valid = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      if ((b(i + k) & 0xc0) != 0x80) valid = false;
      cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    if (valid && cp >= least && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff)) {
      i += extra + 1;
    } else {
      cp = b(i);
      i += 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put16(out, static_cast<std::uint16_t>(0xd800 + (cp >> 10)));
      put16(out, static_cast<std::uint16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      put16(out, static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

// The user name upper-cased for the key: ASCII and the Latin-1 letters, which is what the
// names players type come down to.
std::string upperUtf16le(const std::string& text) {
  std::string out = utf16le(text);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    const std::uint32_t c = get16(out, i);
    const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7);
    if (lower) out[i] = static_cast<char>(c - 0x20);
  }
  return out;
}

std::optional<std::string> md4(const std::string& bytes) {
  struct Md4 {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = context ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
    EVP_MD* md = legacy ? EVP_MD_fetch(context, "MD4", nullptr) : nullptr;
  };
  static const Md4* const algorithm = new Md4;  // for the life of the process
  if (!algorithm->md) return std::nullopt;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &size, algorithm->md, nullptr) != 1 || size != 16) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string hmacMd5(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &size)) {
    return std::string(16, '\0');
  }
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string bytesOf(const std::array<std::uint8_t, 8>& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), 8);
}

}  // namespace

std::optional<std::string> base64Decode(const std::string& text) {
  if (text.size() % 4 != 0 || text.size() > 4 * kMaxNtlmMessageBytes) return std::nullopt;
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after padding
      v[k] = value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>((group >> 16) & 0xff);
    if (padding < 2) out += static_cast<char>((group >> 8) & 0xff);
    if (padding < 1) out += static_cast<char>(group & 0xff);
  }
  return out;
}

std::string ntlmNegotiateMessage() {
  std::string m(kSignature, 8);
  put32(m, 1);
  put32(m, kNegotiateUnicode | kNegotiateOem | kRequestTarget | kNegotiateNtlm | kNegotiateAlwaysSign |
               kNegotiateExtendedSessionSecurity);
  // No domain and no workstation offered: both fields empty.
  put64(m, 0);
  put64(m, 0);
  return m;
}

std::optional<NtlmChallenge> parseNtlmChallenge(const std::string& m) {
  if (m.size() < 32 || m.size() > kMaxNtlmMessageBytes) return std::nullopt;
  if (std::memcmp(m.data(), kSignature, 8) != 0 || get32(m, 8) != 2) return std::nullopt;
  NtlmChallenge c;
  c.flags = get32(m, 20);
  std::memcpy(c.server_challenge.data(), m.data() + 24, 8);
  // Without its flag the fields after the challenge are not target information (an old or
  // small server may put anything there, or nothing).
  if (!(c.flags & kNegotiateTargetInfo) || m.size() < 48) return c;
  const std::size_t length = get16(m, 40);
  const std::size_t offset = get32(m, 44);
  if (length == 0) return c;
  if (offset > m.size() || length > m.size() - offset) return std::nullopt;
  c.target_info = m.substr(offset, length);
  // Walk the pairs: each must fit, and the server's clock is taken if it sent it.
  for (std::size_t at = 0; at + 4 <= c.target_info.size();) {
    const std::uint32_t id = get16(c.target_info, at);
    const std::size_t size = get16(c.target_info, at + 2);
    if (size > c.target_info.size() - at - 4) return std::nullopt;
    if (id == kAvEol) break;
    if (id == kAvTimestamp && size == 8) c.server_time = get64(c.target_info, at + 4);
    at += 4 + size;
  }
  return c;
}

std::optional<std::string> ntlmPasswordHash(const std::string& password) { return md4(utf16le(password)); }

std::optional<std::string> ntlmV2Key(const std::string& username, const std::string& domain,
                                     const std::string& password) {
  const std::optional<std::string> hash = ntlmPasswordHash(password);
  if (!hash) return std::nullopt;
  return hmacMd5(*hash, upperUtf16le(username) + utf16le(domain));
}

std::string ntlmV2Proof(const std::string& key, const std::array<std::uint8_t, 8>& serverChallenge,
                        const std::string& blob) {
  return hmacMd5(key, bytesOf(serverChallenge) + blob);
}

std::optional<std::string> ntlmAuthenticateMessage(const NtlmChallenge& challenge, const Credentials& credentials,
                                                   const std::array<std::uint8_t, 8>& clientChallenge,
                                                   std::uint64_t timestamp) {
  if (credentials.username.size() > kMaxCredentialText || credentials.password.size() > kMaxCredentialText ||
      credentials.domain.size() > kMaxCredentialText) {
    return std::nullopt;
  }
  const std::optional<std::string> key = ntlmV2Key(credentials.username, credentials.domain, credentials.password);
  if (!key) return std::nullopt;
  // The client's blob: version, time, our challenge and the server's own target information.
  std::string blob("\x01\x01\x00\x00\x00\x00\x00\x00", 8);
  put64(blob, challenge.server_time.value_or(timestamp));
  blob += bytesOf(clientChallenge);
  put32(blob, 0);
  blob += challenge.target_info;
  put32(blob, 0);
  const std::string nt = ntlmV2Proof(*key, challenge.server_challenge, blob) + blob;
  const std::string lm =
      hmacMd5(*key, bytesOf(challenge.server_challenge) + bytesOf(clientChallenge)) + bytesOf(clientChallenge);

  const bool unicode = (challenge.flags & kNegotiateUnicode) != 0;
  const auto text = [&](const std::string& s) { return unicode ? utf16le(s) : s; };
  const std::string domain = text(credentials.domain);
  const std::string user = text(credentials.username);
  const std::string workstation;  // none named: the player's machine is nobody's business
  const std::uint32_t flags = (unicode ? kNegotiateUnicode : kNegotiateOem) | kRequestTarget | kNegotiateNtlm |
                              kNegotiateAlwaysSign | (challenge.flags & kNegotiateExtendedSessionSecurity);

  std::string m(kSignature, 8);
  put32(m, 3);
  std::string payload;
  constexpr std::size_t kHeadSize = 64;
  const auto field = [&](const std::string& bytes) {
    put16(m, static_cast<std::uint16_t>(bytes.size()));
    put16(m, static_cast<std::uint16_t>(bytes.size()));
    put32(m, static_cast<std::uint32_t>(kHeadSize + payload.size()));
    payload += bytes;
  };
  field(lm);
  field(nt);
  field(domain);
  field(user);
  field(workstation);
  field("");  // no session key: we neither sign nor seal
  put32(m, flags);
  return m + payload;
}

// ---- the challenge's NTLM steps ----

std::optional<std::string> AuthenticationChallenge::ntlmAuthorization(const Credentials& credentials) {
  if (ntlm_challenge_.empty()) {
    ntlm_negotiated_ = true;
    sent_ = true;
    const std::string m = ntlmNegotiateMessage();
    return "NTLM " + platform::base64Encode(m.data(), m.size());
  }
  const std::optional<NtlmChallenge> challenge = parseNtlmChallenge(ntlm_challenge_);
  // Answered once: the same challenge is never answered twice, and a later request starts
  // over with its own negotiate message.
  ntlm_challenge_.clear();
  ntlm_negotiated_ = false;
  if (!challenge) return std::nullopt;
  std::array<std::uint8_t, 8> clientChallenge{};
  if (!platform::randomBytes(clientChallenge.data(), clientChallenge.size())) return std::nullopt;
  // 100 ns ticks since 1601, as Windows counts.
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count()) * 10 +
      116444736000000000ULL;
  const std::optional<std::string> m = ntlmAuthenticateMessage(*challenge, credentials, clientChallenge, ticks);
  if (!m) return std::nullopt;
  sent_ = true;
  return "NTLM " + platform::base64Encode(m->data(), m->size());
}

bool AuthenticationChallenge::takeNtlmChallenge(const Challenge& fresh) {
  // Only the answer to our negotiate message may carry the server's challenge.
  if (!ntlm_negotiated_) return false;
  const std::optional<std::string> message = base64Decode(fresh.token);
  if (!message || !parseNtlmChallenge(*message)) return false;
  ntlm_challenge_ = *message;
  return true;
}

}  // namespace net
