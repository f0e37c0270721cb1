/*
 * Adapts Box2D's debug drawing to an injected callback. Each Draw override reduces its shape to a
 * primitive mode and a vertex list. drawPrimitive then converts the vertices to level drawing
 * units and hands them to the sink. attachTestRideDebugDraw points the world and GameData at the
 * adapter.
 */
#include "game/world/PhysicsDebugDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/WorldServices.h"

gDebug::gDebug() : gDebug(100.0f) {}

// The second scale is a fifth of the first, 20 at the default scale of 100.
gDebug::gDebug(float scale) : scale_(scale), second_scale_(scale * 0.2f) {}

void gDebug::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  drawPrimitive(kDebugLineLoop, vertices, vertexCount, color);
}

void gDebug::DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) {}

void gDebug::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  circle(kDebugTriangleFan, center, radius, color);
}

// The outline plus one radius along `axis` shows how far the circle has turned.
void gDebug::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
  circle(kDebugLineLoop, center, radius, color);
  DrawSegment(center, center + radius * axis, color);
}

void gDebug::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  const b2Vec2 points[2] = {p1, p2};
  drawPrimitive(kDebugLines, points, 2, color);
}

void gDebug::DrawTransform(const b2Transform&) {}

// Box2D's own contact-point hook; our draw flags never ask for it.
void gDebug::DrawPoint(const b2Vec2&, float, const b2Color&) {}

void gDebug::circle(int mode, const b2Vec2& center, float radius, const b2Color& color) {
  b2Vec2 points[kDebugCircleVertices];
  for (int i = 0; i < kDebugCircleVertices; ++i) {
    // Twelve vertices, 30 degrees apart, starting on the positive x axis.
    const float a = 2.0f * b2_pi * static_cast<float>(i) / kDebugCircleVertices;
    points[i] = center + radius * b2Vec2(std::cos(a), std::sin(a));
  }
  drawPrimitive(mode, points, kDebugCircleVertices, color);
}

void gDebug::drawPrimitive(int mode, const b2Vec2* vertices, int count, const b2Color& color) {
  if (!sink_ || vertices == nullptr || count <= 0) return;
  std::vector<b2Vec2> drawn(static_cast<std::size_t>(count));
  std::transform(vertices, vertices + count, drawn.begin(),
                 [this](const b2Vec2& p) { return b2Vec2(-scale_ * p.y, scale_ * p.x); });
  sink_(mode, drawn.data(), count, color);
}

void attachTestRideDebugDraw(GameData& gd, const WorldServices& services, std::uint32_t flags) {
  gDebug* draw = services.physicsDebugDraw;
  // Flags are set even when there is no world; a null adapter leaves the world with no debug draw.
  if (draw) draw->SetFlags(flags);
  b2World* world = gd.myWorld();
  if (world == nullptr) return;
  world->SetDebugDraw(draw);
  gd.setBDebug(draw);
}
