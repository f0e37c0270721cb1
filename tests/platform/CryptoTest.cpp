/*
 * Checks the hashing, encoding and random-byte helpers against fixed expected outputs. MD5 is
 * checked on string, byte-vector and null-pointer inputs, and HMAC-SHA1 as lowercase hex and as
 * Base64. Base64 is checked on short and long inputs, and two random draws must differ. Each test
 * stands alone with no shared state.
 */
#include "platform/Crypto.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CryptoTest, Md5KnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},  // embedded NUL hashed
  };
  // Each case is hashed once as a std::string and once as a copied byte vector, so both overloads
  // must give the same digest. The three-byte std::string keeps its NUL, so the string overload
  // must hash by size and not stop at the first zero byte.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::md5Hex(c.input), c.hex) << c.input.size() << " bytes";
    const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
    EXPECT_EQ(platform::md5Hex(bytes), c.hex);
  }
  // A null pointer with length zero must hash like the empty string of the first case.
  EXPECT_EQ(platform::md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

// RFC 2202 test cases 1, 2 and 6 (a key longer than the block).
TEST(CryptoTest, HmacSha1Rfc2202) {
  struct Case {
    std::string key;
    std::string data;
    const char* hex;
    const char* base64;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00", "thcxhlUFcmTii8C2+zeMjvFGvgA="},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
       "7/zfauXrL6LSdBbV8YTfnCWafHk="},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112", "qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
  };
  for (const Case& c : cases) {
    // hmacSha1 hands back the raw digest, which hexLower renders. hmacSha1Base64 must encode those
    // same bytes.
    const platform::Sha1Digest mac = platform::hmacSha1(c.key, c.data);
    EXPECT_EQ(platform::hexLower(mac.data(), mac.size()), c.hex);
    EXPECT_EQ(platform::hmacSha1Base64(c.key, c.data), c.base64);
  }
}

TEST(CryptoTest, Base64Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::base64Encode(in.data(), in.size()), out);
  // Long input: no line breaks, length 4 * ceil(n / 3).
  const std::string big(100000, 'x');
  const std::string encoded = platform::base64Encode(big.data(), big.size());
  // The expected length is 4 * ceil(n / 3) in integer arithmetic: (100000 + 2) / 3 = 33334, and 4
  // * 33334 = 133336.
  EXPECT_EQ(encoded.size(), 4u * ((big.size() + 2) / 3));
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
}

TEST(CryptoTest, RandomBytesDifferBetweenDraws) {
  std::uint8_t a[32] = {};
  std::uint8_t b[32] = {};
  ASSERT_TRUE(platform::randomBytes(a, sizeof a));
  ASSERT_TRUE(platform::randomBytes(b, sizeof b));
  // Two separate 32-byte draws compared as strings must differ. A zero-length request with a null
  // buffer must still report success.
  EXPECT_NE(std::string(a, a + 32), std::string(b, b + 32));
  EXPECT_TRUE(platform::randomBytes(nullptr, 0));
}

}  // namespace
