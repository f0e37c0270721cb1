/*
 * Builds one Box2D body per level element whose name starts with "le_", choosing static or dynamic
 * by kind. Bombs and giant pumpkins get circle fixtures; everything else gets convex polygon
 * pieces of the element's outline. Each fixture carries a code for the contact handling, and the
 * element keeps its body in bBody. addPropEdges runs addPropBody over every live element,
 * optionally skipping dynamic kinds.
 */
#include "game/world/PropFixtures.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "ConvexDecomposition/ConvexDecomposition.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelPalette.h"
#include "game/world/physics/Physics.h"

namespace {

constexpr std::int32_t kElementSign = 16;
constexpr std::int32_t kElementTube = 61;
constexpr std::int32_t kElementBombPumpkin = 57;

bool isOneOf(std::int32_t type, std::initializer_list<std::int32_t> types) {
  for (std::int32_t t : types) {
    if (type == t) return true;
  }
  return false;
}

bool showsTexture(const myElement& e, std::int32_t texture) {
  // Signs never count as showing a texture, whatever their texture id.
  return e.type != kElementSign && e.can_change_texture && e.texture_id == texture;
}

// The outline in the body's frame: the first point of every segment, turned by the
// element's angle (the body itself is never turned) and mirrored when asked.
std::vector<b2Vec2> outlinePoints(const myElement& e) {
  // The buffer, not the count, bounds the read: a count larger than the buffer (a damaged
  // level) would otherwise add phantom points at the origin.
  const auto available = static_cast<std::int32_t>(e.edge.size() / 4);
  const std::int32_t count = std::max(0, std::min(e.edge_count, available));
  // At angle 0, a is -90 degrees, so (ex, ey) stays (ex, ey), or becomes (ex, -ey) when mirrored.
  const float a = (-90.0f - e.angle) / 180.0f * b2_pi;
  const float s = std::sin(a);
  const float c = std::cos(a);
  std::vector<b2Vec2> points;
  points.reserve(count);
  for (std::int32_t k = 0; k < count; ++k) {
    // Each segment takes four floats; only its first two, the start point, are used.
    const float ex = e.edge[4 * k];
    const float ey = e.edge[4 * k + 1];
    const float px = c * ey - s * ex;
    const float turned = c * ex + s * ey;
    points.emplace_back(px, e.mirrored ? turned : -turned);
  }
  return points;
}

void addPolygonPieces(const myElement& e, b2Body* body, const b2FixtureDef& prototype) {
  const std::vector<b2Vec2> points = outlinePoints(e);
  // Fewer than three points gives the body no fixture at all.
  if (points.size() < 3) return;
  convex::AddConvexPiecesTo(convex::b2Polygon(points.data(), static_cast<std::int32_t>(points.size())), body,
                            prototype);
}

void addCircle(b2Body* body, b2FixtureDef prototype, float radius) {
  b2CircleShape circle;
  // A model without a bounding sphere gives no circle rather than a shape of no size.
  if (!physics::makeCircleShape(radius, b2Vec2(0.0f, 0.0f), circle)) return;
  prototype.shape = &circle;
  physics::createFixture(body, prototype);
}

}  // namespace

bool isDynamicPropKind(const myElement& e) { return isMovingPaletteKind(e.type) || showsTexture(e, 4); }

std::int32_t staticFixtureCode(const myElement& e) {
  return showsTexture(e, 3) ? physics::kFixtureTexture3Prop : e.user_data;
}

b2Body* addPropBody(GameData& gd, myElement& e) {
  b2World* world = gd.myWorld();
  // rfind at position 0 is a prefix test: only names starting with "le_" get a body.
  if (world == nullptr || e.removed || e.name.rfind("le_", 0) != 0) return nullptr;

  const bool dynamic = isDynamicPropKind(e);
  b2BodyDef bodyDef;
  bodyDef.type = dynamic ? b2_dynamicBody : b2_staticBody;
  // Thousands of props cost nothing until something touches them.
  bodyDef.awake = false;
  if (e.type == kElementBomb) bodyDef.angularDamping = 2.0f;
  if (e.type == kElementGiantPumpkin) bodyDef.angularDamping = 0.75f;
  bodyDef.position = physics::levelToPhysics(e.translation.x, e.translation.y);
  bodyDef.angle = 0.0f;
  physics::setBodyTag(bodyDef, physics::BodyKind::Prop, e.uid);
  b2Body* body = world->CreateBody(&bodyDef);

  b2FixtureDef fd;
  fd.filter.categoryBits = 1;
  fd.filter.maskBits = 0xFFFF;
  fd.filter.groupIndex = 0;
  fd.restitution = 0.0f;
  fd.isSensor = false;
  if (e.type == kElementBomb) {
    fd.density = 1.0f;
    fd.friction = 1.0f;
    fd.restitution = 0.25f;
    // The bomb's code is also written back into the element, so later reads of user_data see it.
    e.user_data = physics::kFixtureBomb;
    physics::setFixtureCode(fd, physics::kFixtureBomb);
    // The radius is 0.005 of the model's bounding sphere radius: a bounding radius of 100 gives
    // 0.5.
    addCircle(body, fd, 0.005f * e.bs_radius);
  } else if (e.type == kElementGiantPumpkin) {
    fd.density = 0.25f;
    fd.friction = 1.0f;
    fd.restitution = 0.25f;
    e.user_data = physics::kFixtureDynamicProp;
    physics::setFixtureCode(fd, physics::kFixtureDynamicProp);
    // A bounding radius of 175 gives a circle of radius 1.
    addCircle(body, fd, 0.01f * e.bs_radius / 1.75f);
  } else {
    if (e.type == kElementTube) {
      fd.density = 0.1f;
      fd.friction = 0.35f;
      physics::setFixtureCode(fd, physics::kFixtureDynamicProp);
    } else if (e.type == kElementPumpkin || e.type == kElementBombPumpkin) {
      fd.density = 0.5f;
      fd.friction = 0.35f;
      // Pumpkins keep whatever code the element already carries.
      physics::setFixtureCode(fd, e.user_data);
    } else if (dynamic) {
      fd.density = 0.5f;
      fd.friction = 0.35f;
      physics::setFixtureCode(fd, physics::kFixtureDynamicProp);
    } else {
      fd.density = 0.0f;
      fd.friction = 7.0f;
      // These static types become sensors that report contact without pushing; group -1 keeps them
      // from ever colliding with other group -1 fixtures.
      if (isOneOf(e.type, {11, 15, 16, 17, 25, 27, 52, 58, 59})) {
        fd.isSensor = true;
        fd.filter.groupIndex = -1;
      }
      physics::setFixtureCode(fd, staticFixtureCode(e));
    }
    addPolygonPieces(e, body, fd);
  }
  e.bBody = body;
  return body;
}

void addPropEdges(GameData& gd, bool with_dynamic) {
  const std::int32_t count = gd.propCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || e->removed) continue;
    // addPropBody repeats the removed check and also skips names without the prefix, so not every
    // element visited gets a body.
    if (!with_dynamic && isDynamicPropKind(*e)) continue;
    addPropBody(gd, *e);
  }
}
