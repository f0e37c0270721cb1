/*
 * Wraps OpenSSL's one-call digest, HMAC, Base64 and random functions; the string and vector
 * overloads forward to the pointer-and-size forms, and the hex and Base64 forms encode the raw
 * digest. On a library failure each logs one "[ERROR] " line and returns zeroed bytes, an empty
 * string or false.
 */
#include "platform/Crypto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform {

namespace {

// EVP_Digest and friends want a non-null pointer even for no bytes.
const void* orEmpty(const void* data) {
  // A null pointer becomes the address of this static byte, valid for the whole program.
  static const std::uint8_t empty = 0;
  return data ? data : &empty;
}

}  // namespace

Md5Digest md5(const void* data, std::size_t size) {
  Md5Digest digest{};
  unsigned int length = 0;
  // A digest whose length is not 16 bytes also counts as a failure, and the array is zeroed rather
  // than left partly written.
  if (EVP_Digest(orEmpty(data), size, digest.data(), &length, EVP_md5(), nullptr) != 1 || length != digest.size()) {
    std::fprintf(stderr, "[ERROR] MD5 digest failed\n");
    digest.fill(0);
  }
  return digest;
}

std::string md5Hex(const void* data, std::size_t size) {
  const Md5Digest digest = md5(data, size);
  return hexLower(digest.data(), digest.size());
}

std::string md5Hex(std::string_view bytes) { return md5Hex(bytes.data(), bytes.size()); }

std::string md5Hex(const std::vector<std::uint8_t>& bytes) { return md5Hex(bytes.data(), bytes.size()); }

Sha1Digest hmacSha1(const void* key, std::size_t key_size, const void* data, std::size_t size) {
  Sha1Digest mac{};
  // Receives the length EVP_Q_mac wrote; anything but 20 bytes counts as a failure below.
  std::size_t length = 0;
  // The one-call MAC of OpenSSL 3; the old HMAC_CTX calls are deprecated there.
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, orEmpty(key), key_size,
                static_cast<const unsigned char*>(orEmpty(data)), size, mac.data(), mac.size(), &length) == nullptr ||
      length != mac.size()) {
    std::fprintf(stderr, "[ERROR] HMAC-SHA1 failed\n");
    mac.fill(0);
  }
  return mac;
}

Sha1Digest hmacSha1(std::string_view key, std::string_view data) {
  return hmacSha1(key.data(), key.size(), data.data(), data.size());
}

std::string hmacSha1Base64(std::string_view key, std::string_view data) {
  const Sha1Digest mac = hmacSha1(key, data);
  return base64Encode(mac.data(), mac.size());
}

std::string base64Encode(const void* data, std::size_t size) {
  std::string out;
  if (size == 0) return out;
  // EVP_EncodeBlock takes an int length; encode in slices a multiple of 3 bytes long so
  // that no padding appears in the middle.
  constexpr std::size_t kSlice = 3 * 1024 * 1024;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Four characters for each started group of three bytes: 4 bytes reserve 4 x 2 = 8.
  out.reserve(4 * ((size + 2) / 3));
  // The largest slice's output plus one, as EVP_EncodeBlock ends with a NUL byte that the append
  // below leaves out.
  std::vector<unsigned char> buffer(4 * ((std::min(size, kSlice) + 2) / 3) + 1);
  for (std::size_t done = 0; done < size;) {
    // For size 3 MiB + 1, the first slice encodes without padding and the last byte alone gives
    // one padded block of four.
    const std::size_t n = std::min(size - done, kSlice);
    const int written = EVP_EncodeBlock(buffer.data(), bytes + done, static_cast<int>(n));
    if (written < 0) {
      std::fprintf(stderr, "[ERROR] Base64 encoding failed\n");
      return std::string();
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
    done += n;
  }
  return out;
}

std::string hexLower(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High nibble first: the byte 0xA5 gives "a5".
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

bool randomBytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  for (std::size_t done = 0; done < size;) {
    // RAND_bytes takes an int count, so larger requests are filled in slices.
    const std::size_t n = std::min<std::size_t>(size - done, std::numeric_limits<int>::max());
    if (RAND_bytes(bytes + done, static_cast<int>(n)) != 1) {
      std::fprintf(stderr, "[ERROR] no random bytes from the system\n");
      // All of out, slices already filled included.
      std::memset(out, 0, size);
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace platform
