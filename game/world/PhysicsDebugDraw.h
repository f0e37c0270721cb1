#pragma once
// gDebug: the Box2D debug-draw adapter used on test rides of edited levels. Box2D hands it
// shapes and joints; it turns each into one primitive (an OpenGL primitive mode and a few
// vertices) and gives that to a callback. The world library has no GL, so the callback is
// injected by whoever draws; without one the adapter draws nothing.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>

class GameData;
struct WorldServices;

// OpenGL primitive numbers the callback receives.
inline constexpr int kDebugLines = 1;
inline constexpr int kDebugLineLoop = 2;
inline constexpr int kDebugTriangleFan = 6;
// Vertices of a drawn circle.
inline constexpr int kDebugCircleVertices = 12;

// mode, vertices, vertex count, colour. Vertices are in drawing units of the level frame:
// a physics point (x, y) becomes (-scale y, scale x), as every drawn object of the level.
using DebugPrimitiveSink = std::function<void(int mode, const b2Vec2* vertices, int count, const b2Color& color)>;

class gDebug : public b2Draw {
 public:
  gDebug();
  explicit gDebug(float scale);
  ~gDebug() override = default;

  void setPrimitiveSink(DebugPrimitiveSink sink) { sink_ = std::move(sink); }
  float scale() const { return scale_; }
  float secondScale() const { return second_scale_; }

  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  // Box2D draws every polygon fixture through this one; the adapter leaves it empty, so
  // only circles, joints and segments show.
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

 protected:
  // Every drawing operation ends here; `vertices` are physics points.
  virtual void drawPrimitive(int mode, const b2Vec2* vertices, int count, const b2Color& color);

 private:
  void circle(int mode, const b2Vec2& center, float radius, const b2Color& color);

  float scale_;
  float second_scale_;
  DebugPrimitiveSink sink_;
};

// What the adapter is asked to draw.
inline constexpr std::uint32_t kDebugDrawShapes = b2Draw::e_shapeBit;
inline constexpr std::uint32_t kDebugDrawJoints = b2Draw::e_jointBit;

// Points the world and GameData::bDebug at the test ride's adapter of `services` (the
// shell's one, scale 100, kept for the whole game) drawing what `flags` asks for (b2Draw
// bits); with no adapter in `services` both are left without one. Nothing without a world.
void attachTestRideDebugDraw(GameData& gd, const WorldServices& services, std::uint32_t flags);
