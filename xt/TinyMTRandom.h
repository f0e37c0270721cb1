#pragma once
// The engine's small-state generator, the published TinyMT32 (parameters 0x8F7011EE,
// 0xFC78FF1F, 0x3793FDFF). Separate from the game's global generator in xt/base/LcgRandom.h.
#include <cstdint>

namespace xt {

class InStream;
class OutStream;

class Random {
 public:
  Random();  // seeded with 0x12345678

  void seed(std::uint32_t s);
  std::uint32_t nextU32();
  std::uint32_t peekU32() const;  // the next output's value without advancing
  float nextFloat();              // [0, 1)
  // Between the two bounds, both reachable, either order.
  std::int32_t rangeInt(std::int32_t a, std::int32_t b);
  // a + nextU32() modulo (b - a + 1).
  std::int32_t rangeIntMod(std::int32_t a, std::int32_t b);
  float rangeFloat(float a, float b);

  // The four state words as 32-bit little-endian integers.
  void load(InStream& stream);
  void save(OutStream& stream) const;

  std::uint32_t status[4];

 private:
  void advance();
  std::uint32_t temper() const;
};

}  // namespace xt
