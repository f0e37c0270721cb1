#pragma once
// Digests, message authentication and random bytes for the game, on OpenSSL.
//
// MD5 signs the values kept in the user defaults and names cached downloads; HMAC-SHA1
// with Base64 signs requests to the storage services; random bytes feed anything that
// must not be guessed. None of these throws: a failure of the library is answered as an
// empty result (or false) and a log line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;

// The 16 bytes of the MD5 digest of the bytes.
Md5Digest md5(const void* data, std::size_t size);
// The MD5 digest written as 32 lowercase hexadecimal digits, first byte first.
std::string md5Hex(const void* data, std::size_t size);
std::string md5Hex(std::string_view bytes);
std::string md5Hex(const std::vector<std::uint8_t>& bytes);

// HMAC-SHA1 of data keyed with key (20 bytes).
Sha1Digest hmacSha1(const void* key, std::size_t key_size, const void* data, std::size_t size);
Sha1Digest hmacSha1(std::string_view key, std::string_view data);
// The same, written in Base64, as request signatures carry it.
std::string hmacSha1Base64(std::string_view key, std::string_view data);

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string base64Encode(const void* data, std::size_t size);

// Bytes as lowercase hexadecimal digits, two per byte.
std::string hexLower(const void* data, std::size_t size);

// Fills out with bytes from the system's cryptographic generator; false when it could
// not (out is then zeroed, so nothing half-random is ever used by mistake).
bool randomBytes(void* out, std::size_t size);

}  // namespace platform
