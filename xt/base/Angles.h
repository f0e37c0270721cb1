#pragma once
// Pi and the degree conversion in single precision, once for the game: the float nearest
// pi, which is what every file that spelt out its own copy of the digits got.
#include <numbers>

namespace xt {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegreesPerRadian = 180.0f / kPi;

static_assert(kPi == 3.14159265358979323846f && kDegreesPerRadian == 180.0f / 3.14159265358979f);

}  // namespace xt
