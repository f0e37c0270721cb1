#include "render/PhysicsDebugShapes.h"

#include <cmath>

#include "game/world/PhysicsDebugDraw.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"

namespace {

// The adapter with its polygons outlined: the game's own leaves solid polygons out, and
// every prop and piece of ground is one, so without them the view would show only wheels
// and joints.
class OutlinedDebugDraw final : public gDebug {
 public:
  OutlinedDebugDraw() : gDebug(100.0f) {}
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override {
    DrawPolygon(vertices, vertexCount, color);
  }
};

// Restores the world's own debug drawer however the drawing ends.
struct DrawerSwap {
  DrawerSwap(b2World& world, b2Draw* previous) : world_(world), previous_(previous) {}
  ~DrawerSwap() { world_.SetDebugDraw(previous_); }
  b2World& world_;
  b2Draw* previous_;
};

}  // namespace

bool physicsDebugLineQuad(float ax, float ay, float bx, float by, float width, float corners[12]) {
  const float dx = bx - ax, dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  const float nx = -dy / length * 0.5f * width, ny = dx / length * 0.5f * width;
  const float quad[12] = {ax - nx, ay - ny, 0, bx - nx, by - ny, 0, bx + nx, by + ny, 0, ax + nx, ay + ny, 0};
  for (int i = 0; i < 12; ++i) corners[i] = quad[i];
  return true;
}

void drawPhysicsDebugShapes(ResourceContext& rc, b2World& world, b2Draw* previous, const ScenePass& pass) {
  if (!rc.renderQueue) return;
  RenderQueue& q = *rc.renderQueue;
  const xt::Sprite* white = rc.interfaceSprite("white01.png");
  q.setMode(5);
  q.setDepthRange(0.0f, pass.depthMax);

  OutlinedDebugDraw draw;
  draw.SetFlags(kDebugDrawShapes | kDebugDrawJoints);
  draw.setPrimitiveSink([&](int mode, const b2Vec2* v, int count, const b2Color& c) {
    const float colour[4] = {c.r, c.g, c.b, 1.0f};
    // Lines come in pairs; loops and fans are drawn as their outline.
    const bool closed = mode != kDebugLines;
    const int step = mode == kDebugLines ? 2 : 1;
    const int edges = mode == kDebugLines ? count / 2 * 2 : (closed ? count : count - 1);
    for (int i = 0; i + (mode == kDebugLines ? 1 : 0) < edges; i += step) {
      const b2Vec2& a = v[i];
      const b2Vec2& b = mode == kDebugLines ? v[i + 1] : v[(i + 1) % count];
      float corners[12];
      if (physicsDebugLineQuad(a.x, a.y, b.x, b.y, kPhysicsDebugLineWidth, corners))
        q.addSprite(corners, 4, white, pass.view, colour, nullptr);
    }
  });
  DrawerSwap swap(world, previous);
  world.SetDebugDraw(&draw);
  world.DebugDraw();
}
