// Outlines from arbitrary bytes through the decomposition onto static and dynamic bodies:
// no input may make Box2D assert. Debian's Box2D keeps its assertions, so an assertion is
// an abort and libFuzzer reports it as a crash.
//
// Byte 0: bit 0 dynamic body, bit 1 raw floats (NaN and infinities included), bits 2..5
// a scale exponent; then the points, two little-endian int16 (scaled) or two floats each.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ConvexDecomposition/ConvexDecomposition.h"
#include "ConvexDecomposition/PolygonShapeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const bool dynamic = flags & 1;
  const bool raw = flags & 2;
  const float scale = std::ldexp(1.0f, static_cast<int>((flags >> 2) & 15) - 16);
  ++data;
  --size;
  std::vector<b2Vec2> points;
  constexpr std::size_t kMaxPoints = 64;  // outlines of the editor stay far below this
  if (raw) {
    for (std::size_t i = 0; i + 8 <= size && points.size() < kMaxPoints; i += 8) {
      float x, y;
      std::memcpy(&x, data + i, 4);
      std::memcpy(&y, data + i + 4, 4);
      points.emplace_back(x, y);
    }
  } else {
    for (std::size_t i = 0; i + 4 <= size && points.size() < kMaxPoints; i += 4) {
      const auto x = static_cast<std::int16_t>(data[i] | (data[i + 1] << 8));
      const auto y = static_cast<std::int16_t>(data[i + 2] | (data[i + 3] << 8));
      points.emplace_back(scale * x, scale * y);
    }
  }
  b2World world(b2Vec2(-9.81f, 0.0f));
  b2BodyDef def;
  def.type = dynamic ? b2_dynamicBody : b2_staticBody;
  b2Body* body = world.CreateBody(&def);
  b2FixtureDef prototype;
  prototype.density = 0.5f;
  convex::AddConvexPiecesTo(convex::b2Polygon(points.data(), static_cast<int32_t>(points.size())), body, prototype);
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const auto* shape = static_cast<const b2PolygonShape*>(f->GetShape());
    if (!shape->Validate() || shape->m_radius != convex::kPolygonShapeRadius) __builtin_trap();
  }
  // A step runs the contact and mass code over the new fixtures as well.
  world.Step(1.0f / 30.0f, 8, 3);
  return 0;
}
