/*
 * Tests addPropEdges, which turns the store's "le_" elements into Box2D bodies built from their
 * segment outlines. A body gets its position, type, fixture settings and fixture code from the
 * element's kind, palette, texture, angle and mirroring. PropWorld owns a store and a world, and
 * links the two for the length of each test. The cases cover placement and tagging, a per-kind
 * fixture table, circles for round kinds, static-only runs, turned and mirrored outlines, and
 * damaged or missing input.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "game/world/ElementStore.h"
#include "game/world/PropFixtures.h"
#include "game/world/physics/Physics.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

struct PropWorld {
  // Declared before world, so it is destroyed after it.
  std::unique_ptr<GameData> gd = newStore();
  b2World world{b2Vec2(-9.81f, 0.0f)};
  PropWorld() { gd->setMyWorld(&world); }
  // Detached here because world is destroyed before gd, and the store must not keep a dangling
  // world pointer.
  ~PropWorld() { gd->setMyWorld(nullptr); }

  // An "le_" element of the given kind with a 1 m x 0.5 m rectangle outline (segments).
  std::shared_ptr<myElement> add(std::int32_t type, float x = 0.0f, float y = 0.0f, std::int32_t code = 2) {
    auto e = makeElement(type, x, y, 40.0f);
    e->name = "le_prop";
    e->user_data = code;
    const float pts[4][2] = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}};
    e->edge_count = 4;
    e->initEdge(16);
    for (int k = 0; k < 4; ++k) {
      e->setEdge(k, pts[k][0], pts[k][1], pts[(k + 1) % 4][0], pts[(k + 1) % 4][1]);
    }
    // addElement returns the new element's index, or a negative number on failure.
    EXPECT_GE(addElement(*gd, e), 0);
    return e;
  }
};

std::vector<b2Fixture*> fixturesOf(const b2Body* body) {
  std::vector<b2Fixture*> out;
  // GetFixtureList on a const body yields const fixtures, so the body is cast to collect mutable
  // pointers.
  for (b2Fixture* f = const_cast<b2Body*>(body)->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
  return out;
}

}  // namespace

// Of the three elements only e passes the filters. other lost its "le_" prefix after being added,
// and gone is marked removed, so the world ends with one body.
TEST(PropFixtures, BodiesArePlacedTaggedAndAsleep) {
  PropWorld w;
  auto e = w.add(2, 300.0f, 50.0f);
  auto other = w.add(2);
  other->name = "prop";  // not an "le_" mesh
  auto gone = w.add(2);
  gone->removed = true;
  // true lets dynamic kinds be built too; false builds static bodies only (see
  // WithoutDynamicKindsOnlyStaticBodies).
  addPropEdges(*w.gd, true);

  ASSERT_NE(e->bBody, nullptr);
  // Level (300, 50) lands at physics (0.5, −3), the same mapping as levelToPhysics.
  EXPECT_FLOAT_EQ(e->bBody->GetPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(e->bBody->GetPosition().y, -3.0f);
  EXPECT_EQ(e->bBody->GetAngle(), 0.0f);
  // A new prop body starts asleep.
  EXPECT_FALSE(e->bBody->IsAwake());
  EXPECT_EQ(physics::propUid(e->bBody), e->uid);
  EXPECT_EQ(other->bBody, nullptr);
  EXPECT_EQ(gone->bBody, nullptr);
  EXPECT_EQ(w.world.GetBodyCount(), 1);
}

// Each case sets type, palette and texture, then checks every fixture of the body. For example,
// type 2 with palette 2 is static with code 2. Texture 3 keeps it static but gives code 15.
// Texture 4 turns it dynamic with density 0.5, friction 0.35 and code 10. Sensor rows always carry
// group −1, and every fixture keeps category 1 and mask 0xFFFF.
TEST(PropFixtures, FixtureTable) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::int32_t palette;  // the element's user_data before
    int texture;           // 0: no texture variants
    b2BodyType body;
    float density, friction, restitution;
    bool sensor;
    int group;
    std::int32_t code;
  };
  const Case cases[] = {
      {"static solid", 2, 2, 0, b2_staticBody, 0, 7.0f, 0, false, 0, 2},
      {"static solid, texture 3", 2, 2, 3, b2_staticBody, 0, 7.0f, 0, false, 0, 15},
      {"sign, texture 3", 16, 8, 3, b2_staticBody, 0, 7.0f, 0, true, -1, 8},
      {"sign, texture 4", 16, 8, 4, b2_staticBody, 0, 7.0f, 0, true, -1, 8},
      {"static prop, texture 4", 2, 2, 4, b2_dynamicBody, 0.5f, 0.35f, 0, false, 0, 10},
      {"coin", 15, 7, 0, b2_staticBody, 0, 7.0f, 0, true, -1, 7},
      {"checkpoint", 11, 6, 0, b2_staticBody, 0, 7.0f, 0, true, -1, 6},
      {"back wall", 52, 11, 0, b2_staticBody, 0, 7.0f, 0, true, -1, 11},
      {"golden figure", 59, 16, 0, b2_staticBody, 0, 7.0f, 0, true, -1, 16},
      {"barrel", 10, 3, 0, b2_staticBody, 0, 7.0f, 0, false, 0, 3},
      {"crate", 20, 2, 0, b2_dynamicBody, 0.5f, 0.35f, 0, false, 0, 10},
      {"moving plank", 55, 2, 0, b2_dynamicBody, 0.5f, 0.35f, 0, false, 0, 10},
      {"tube", 61, 2, 0, b2_dynamicBody, 0.1f, 0.35f, 0, false, 0, 10},
      {"pumpkin", 56, 13, 0, b2_dynamicBody, 0.5f, 0.35f, 0, false, 0, 13},
      {"bomb pumpkin", 57, 14, 0, b2_dynamicBody, 0.5f, 0.35f, 0, false, 0, 14},
      {"bomb", 28, 5, 0, b2_dynamicBody, 1.0f, 1.0f, 0.25f, false, 0, 12},
      {"giant pumpkin", 60, 5, 0, b2_dynamicBody, 0.25f, 1.0f, 0.25f, false, 0, 10},
  };
  for (const Case& c : cases) {
    PropWorld w;
    auto e = w.add(c.type, 0, 0, c.palette);
    // Texture variants count only when can_change_texture is set, which here means a nonzero
    // texture.
    e->can_change_texture = c.texture != 0;
    e->texture_id = c.texture;
    addPropEdges(*w.gd, true);
    ASSERT_NE(e->bBody, nullptr) << c.name;
    EXPECT_EQ(e->bBody->GetType(), c.body) << c.name;
    const auto fixtures = fixturesOf(e->bBody);
    ASSERT_FALSE(fixtures.empty()) << c.name;
    for (b2Fixture* f : fixtures) {
      EXPECT_FLOAT_EQ(f->GetDensity(), c.density) << c.name;
      EXPECT_FLOAT_EQ(f->GetFriction(), c.friction) << c.name;
      EXPECT_FLOAT_EQ(f->GetRestitution(), c.restitution) << c.name;
      EXPECT_EQ(f->IsSensor(), c.sensor) << c.name;
      EXPECT_EQ(f->GetFilterData().groupIndex, c.group) << c.name;
      EXPECT_EQ(f->GetFilterData().categoryBits, 1) << c.name;
      EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF) << c.name;
      EXPECT_EQ(physics::fixtureCode(f), c.code) << c.name;
    }
  }
}

// Kinds 28 and 60 get one circle at the body origin instead of polygons. The bomb's bs_radius of
// 40 gives 0.2 m and angular damping 2. The giant's bs_radius of 70 gives 0.01 × 70 / 1.75 = 0.4 m
// and damping 0.75. Both rewrite user_data, 5 becoming 12 and 10.
TEST(PropFixtures, RoundKindsGetCirclesAndTheirCode) {
  PropWorld w;
  auto bomb = w.add(28, 0, 0, 5);
  bomb->bs_radius = 40.0f;
  auto giant = w.add(60, 0, 0, 5);
  giant->bs_radius = 70.0f;
  addPropEdges(*w.gd, true);
  const auto b = fixturesOf(bomb->bBody);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(b[0]->GetType(), b2Shape::e_circle);
  EXPECT_FLOAT_EQ(b[0]->GetShape()->m_radius, 0.2f);
  EXPECT_EQ(static_cast<const b2CircleShape*>(b[0]->GetShape())->m_p, b2Vec2(0, 0));
  EXPECT_FLOAT_EQ(bomb->bBody->GetAngularDamping(), 2.0f);
  EXPECT_EQ(bomb->user_data, 12);
  const auto g = fixturesOf(giant->bBody);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FLOAT_EQ(g[0]->GetShape()->m_radius, 0.01f * 70.0f / 1.75f);
  EXPECT_FLOAT_EQ(giant->bBody->GetAngularDamping(), 0.75f);
  EXPECT_EQ(giant->user_data, 10);
  EXPECT_EQ(physics::fixtureCode(g[0]), 10);
}

TEST(PropFixtures, WithoutDynamicKindsOnlyStaticBodies) {
  PropWorld w;
  auto solid = w.add(2);
  auto crate = w.add(20);
  auto loose = w.add(2);
  loose->can_change_texture = true;
  loose->texture_id = 4;
  // false skips the crate and the texture-4 element, which would be dynamic; only the plain solid
  // gets a body.
  addPropEdges(*w.gd, false);
  EXPECT_NE(solid->bBody, nullptr);
  EXPECT_EQ(crate->bBody, nullptr);
  EXPECT_EQ(loose->bBody, nullptr);
  // The second run rebuilds every element without freeing the first run's body: 1 + 3 = 4 bodies.
  addPropEdges(*w.gd, true);  // a second run makes second bodies, as the loader expects
  EXPECT_EQ(w.world.GetBodyCount(), 4);
}

// Angles are in degrees and turn counterclockwise, so 90 sends (1, 0.5) to (−0.5, 1). Mirroring
// flips the sign of y.
TEST(PropFixtures, OutlineIsTurnedAndMirrored) {
  // The rectangle's far corner (1, 0.5) in the body frame, by angle and mirroring.
  struct Case {
    float angle;
    bool mirrored;
    b2Vec2 corner;
  };
  const Case cases[] = {
      {0, false, {1, 0.5f}},
      {0, true, {1, -0.5f}},
      {90, false, {-0.5f, 1}},
  };
  for (const Case& c : cases) {
    PropWorld w;
    auto e = w.add(2);
    e->angle = c.angle;
    e->mirrored = c.mirrored;
    addPropEdges(*w.gd, true);
    const auto f = fixturesOf(e->bBody);
    ASSERT_EQ(f.size(), 1u);
    const auto* shape = static_cast<const b2PolygonShape*>(f[0]->GetShape());
    bool found = false;
    for (int i = 0; i < shape->m_count; ++i) {
      // Vertex order is not fixed, so the corner is searched for rather than indexed.
      found |= b2Distance(shape->m_vertices[i], c.corner) < 1e-5f;
    }
    EXPECT_TRUE(found) << c.angle << " " << c.mirrored;
    EXPECT_FLOAT_EQ(shape->m_radius, 0.0036f);
  }
}

// A count beyond the buffer is bounded by the buffer and still yields one fixture. An empty buffer
// yields a body with no fixtures. A round kind of radius 0 gets no circle but still has its
// user_data rewritten. A store without a world builds no body.
TEST(PropFixtures, DamagedOrMissingOutlinesAddNoFixtures) {
  PropWorld w;
  auto overcounted = w.add(2);
  overcounted->edge_count = 1000;  // more segments than the buffer holds: the buffer wins
  auto empty = w.add(2);
  empty->edge.clear();
  auto noRadius = w.add(28);
  noRadius->bs_radius = 0.0f;
  addPropEdges(*w.gd, true);
  EXPECT_EQ(fixturesOf(overcounted->bBody).size(), 1u);
  EXPECT_TRUE(fixturesOf(empty->bBody).empty());
  EXPECT_TRUE(fixturesOf(noRadius->bBody).empty());
  EXPECT_EQ(noRadius->user_data, 12);

  PropWorld noWorld;
  auto e = noWorld.add(2);
  noWorld.gd->setMyWorld(nullptr);
  addPropEdges(*noWorld.gd, true);
  EXPECT_EQ(e->bBody, nullptr);
}
