/*
 * Tests the physics helper layer. Body tags pack a kind and a uid into one word and decode back to
 * None when the word is malformed. Fixture codes and fixture tags share the fixture's user data
 * without reading as each other. The shape factories accept some point sets and refuse others,
 * leaving a refused shape untouched. Push helpers wake sleeping bodies, angles come back wrapped,
 * and level and physics coordinates convert both ways.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "game/world/physics/Physics.h"

using namespace physics;

namespace {

// Owns a Box2D world whose gravity points along negative x; every body made through body() belongs
// to it and dies with it.
struct World {
  b2World world{b2Vec2(-9.81f, 0.0f)};
  // Bodies default to dynamic and awake; tests pass awake = false to start a body asleep.
  b2Body* body(b2BodyType type = b2_dynamicBody, bool awake = true) {
    b2BodyDef def;
    def.type = type;
    def.awake = awake;
    return world.CreateBody(&def);
  }
};

}  // namespace

TEST(BodyTag, EveryKindAndUidRoundTrips) {
  // The uids cover zero, both signs and both 32-bit extremes, so the encoding must keep the full
  // signed range.
  const std::int32_t uids[] = {0, 1, 42, -1, INT_MAX, INT_MIN};
  for (int k = 1; k < kBodyKindCount; ++k) {
    for (std::int32_t uid : uids) {
      const BodyTag tag{static_cast<BodyKind>(k), uid};
      EXPECT_EQ(decodeBodyTag(encodeBodyTag(tag)), tag) << k << " " << uid;
    }
  }
  // The uid 7 is dropped: a None tag is the zero word.
  EXPECT_EQ(encodeBodyTag(BodyKind::None, 7), 0u);
  EXPECT_EQ(decodeBodyTag(0).kind, BodyKind::None);
  // A fixture code, or a word with a kind out of range, is no tag.
  EXPECT_EQ(decodeBodyTag(12).kind, BodyKind::None);
  // The mark is present but the kind field holds 200 (shifted to bit 32), which lies beyond
  // kBodyKindCount, so decoding yields None.
  EXPECT_EQ(decodeBodyTag(kTagMark | (std::uintptr_t{200} << 32)).kind, BodyKind::None);
  // The mark with an empty kind field also decodes as None.
  EXPECT_EQ(decodeBodyTag(kTagMark).kind, BodyKind::None);
}

// Prop has the empty name. The loop starts at 2, so it leaves out kinds 0 and 1, and every kind it
// checks must map back from its name.
TEST(BodyTag, NamesOfTheFixedTags) {
  EXPECT_EQ(bodyKindName(BodyKind::BikeBody), "bike_body");
  EXPECT_EQ(bodyKindName(BodyKind::Edge), "edge");
  EXPECT_EQ(bodyKindName(BodyKind::RagdollLegL2), "ragdoll_legl2");
  EXPECT_EQ(bodyKindName(BodyKind::Prop), "");
  for (int k = 2; k < kBodyKindCount; ++k) {
    const auto kind = static_cast<BodyKind>(k);
    EXPECT_EQ(bodyKindFromName(bodyKindName(kind)), kind);
  }
  // Lookup is exact. The empty name gives nothing, so Prop cannot be reached by name, and the
  // prefix "bike" matches nothing.
  EXPECT_FALSE(bodyKindFromName("").has_value());
  EXPECT_FALSE(bodyKindFromName("bike").has_value());
}

TEST(BodyTag, BodiesAndFixturesCarryTagsAndCodes) {
  World w;
  b2BodyDef def;
  // A tag set on the def before CreateBody is carried into the body, so propUid reads the uid
  // straight back.
  setBodyTag(def, BodyKind::Prop, 1234);
  b2Body* prop = w.world.CreateBody(&def);
  EXPECT_EQ(propUid(prop), 1234);
  b2Body* bike = w.body();
  setBodyTag(bike, BodyKind::BikeBody);
  EXPECT_TRUE(isBodyKind(bike, BodyKind::BikeBody));
  EXPECT_FALSE(propUid(bike).has_value());
  EXPECT_FALSE(propUid(nullptr).has_value());
  // A body that was never tagged decodes as None.
  EXPECT_EQ(bodyTag(w.body()).kind, BodyKind::None);

  b2CircleShape circle;
  ASSERT_TRUE(makeCircleShape(0.1f, b2Vec2(0, 0), circle));
  b2FixtureDef fd;
  fd.shape = &circle;
  setFixtureTag(fd, BodyKind::BikeBody);
  b2Fixture* tagged = bike->CreateFixture(&fd);
  // A fixture that holds a tag reads as code 0, the value also returned for a null fixture.
  EXPECT_EQ(fixtureCode(tagged), 0);  // a tag matches no code
  EXPECT_EQ(fixtureTag(tagged).kind, BodyKind::BikeBody);

  // Every code reads back exactly, including 0, negatives and INT_MAX, and no code decodes as a
  // tag. The setter on a live fixture then overwrites the code that came from the def.
  for (std::int32_t code : {1, 3, 12, 16, 0, -7, INT_MAX}) {
    setFixtureCode(fd, code);
    b2Fixture* f = prop->CreateFixture(&fd);
    EXPECT_EQ(fixtureCode(f), code);
    EXPECT_EQ(fixtureTag(f).kind, BodyKind::None);
    setFixtureCode(f, kFixtureDynamicProp);
    EXPECT_EQ(fixtureCode(f), kFixtureDynamicProp);
  }
  EXPECT_EQ(fixtureCode(nullptr), 0);
}

TEST(PolygonFactory, AcceptsAndRefuses) {
  struct Case {
    const char* name;
    std::vector<b2Vec2> points;
    bool ok;
    int count;  // vertices of the built shape
  };
  // A NaN used to test how the factory treats non-finite points.
  const float nan = std::nanf("");
  // Points closer than the weld distance merge. Non-finite points are dropped, so the square with
  // a NaN corner keeps three vertices. Concave input yields its hull. Too few distinct points,
  // collinear or nearly collinear points, nine points, or a point 1e6 away are all refused.
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 4},
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, 4},
      {"near points welded", {{0, 0}, {0.001f, 0.001f}, {1, 0}, {1, 1}, {0, 1}}, true, 4},
      {"welds to two points", {{0, 0}, {0.002f, 0}, {0, 0.002f}, {1, 1}}, false, 0},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false, 0},
      {"nearly collinear", {{0, 0}, {1, 0}, {2, 1e-7f}}, false, 0},
      {"two points", {{0, 0}, {1, 0}}, false, 0},
      {"nine distinct points", {{1, 0}, {0.77f, 0.64f}, {0.17f, 0.98f}, {-0.5f, 0.87f}, {-0.94f, 0.34f},
                                {-0.94f, -0.34f}, {-0.5f, -0.87f}, {0.17f, -0.98f}, {0.77f, -0.64f}}, false, 0},
      {"not finite", {{0, 0}, {1, 0}, {nan, 1}, {0, 1}}, true, 3},
      {"only non-finite left", {{0, 0}, {1, 0}, {nan, 1}}, false, 0},
      {"far away", {{0, 0}, {1e6f, 0}, {0, 1}}, false, 0},
      {"concave points give their hull", {{0, 0}, {1, 0}, {0.5f, 0.2f}, {1, 1}, {0, 1}}, true, 4},
  };
  for (const Case& c : cases) {
    b2PolygonShape shape;
    // The 99 marks the shape: an accepted shape must come back with the 0.0036 skin radius, and a
    // refused one must still hold 99.
    shape.m_radius = 99.0f;
    const bool ok = makePolygonShape(c.points.data(), static_cast<std::int32_t>(c.points.size()), shape);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(shape.m_count, c.count) << c.name;
      EXPECT_FLOAT_EQ(shape.m_radius, 0.0036f) << c.name;
      EXPECT_TRUE(shape.Validate()) << c.name;
    } else {
      EXPECT_EQ(shape.m_radius, 99.0f) << c.name << ": a refused shape is left alone";
    }
  }
  b2PolygonShape shape;
  // A null point array is refused even with a nonzero count.
  EXPECT_FALSE(makePolygonShape(nullptr, 4, shape));
}

TEST(PolygonFactory, BoxesCirclesAndFixtures) {
  b2PolygonShape box;
  // Overload with a center and an angle; the box still has four vertices and the same skin radius.
  ASSERT_TRUE(makeBoxShape(0.1f, 0.5f, b2Vec2(-0.02f, 0), 0.3f, box));
  EXPECT_FLOAT_EQ(box.m_radius, 0.0036f);
  EXPECT_EQ(box.m_count, 4);
  // A half-width of 0.001 is refused, as is a NaN size.
  EXPECT_FALSE(makeBoxShape(0.001f, 1.0f, box));
  EXPECT_FALSE(makeBoxShape(std::nanf(""), 1.0f, box));
  b2CircleShape circle;
  // A circle radius must be positive and finite.
  EXPECT_FALSE(makeCircleShape(0.0f, b2Vec2(0, 0), circle));
  EXPECT_FALSE(makeCircleShape(-1.0f, b2Vec2(0, 0), circle));
  EXPECT_FALSE(makeCircleShape(INFINITY, b2Vec2(0, 0), circle));

  World w;
  b2Body* body = w.body();
  b2FixtureDef proto;
  proto.density = 2.0f;
  proto.friction = 0.35f;
  // The code, density and friction set on the prototype def all reach the fixture that
  // createPolygonFixture builds.
  setFixtureCode(proto, kFixtureBomb);
  const b2Vec2 tri[] = {{0, 0}, {1, 0}, {0, 1}};
  b2Fixture* f = createPolygonFixture(body, proto, tri, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fixtureCode(f), kFixtureBomb);
  EXPECT_FLOAT_EQ(f->GetFriction(), 0.35f);
  EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.0036f);
  const b2Vec2 line[] = {{0, 0}, {1, 0}, {2, 0}};
  // A refused outline returns null and adds nothing; the body's fixture list still holds only f.
  EXPECT_EQ(createPolygonFixture(body, proto, line, 3), nullptr);
  EXPECT_EQ(body->GetFixtureList(), f);
  EXPECT_EQ(f->GetNext(), nullptr);
}

// Each of the six push helpers must wake a body that was created asleep.
TEST(Motion, PushesWakeSleepingBodies) {
  World w;
  using Push = void (*)(b2Body*);
  const Push pushes[] = {
      [](b2Body* b) { applyForce(b, b2Vec2(1, 0), b->GetPosition()); },
      [](b2Body* b) { applyForceToCenter(b, b2Vec2(1, 0)); },
      [](b2Body* b) { applyTorque(b, 1.0f); },
      [](b2Body* b) { applyLinearImpulse(b, b2Vec2(1, 0), b->GetPosition()); },
      [](b2Body* b) { applyLinearImpulseToCenter(b, b2Vec2(1, 0)); },
      [](b2Body* b) { applyAngularImpulse(b, 1.0f); },
  };
  for (Push push : pushes) {
    b2Body* body = w.body(b2_dynamicBody, false);
    b2CircleShape circle;
    ASSERT_TRUE(makeCircleShape(0.1f, b2Vec2(0, 0), circle));
    // Density 1 gives the body mass before it is pushed.
    body->CreateFixture(&circle, 1.0f);
    ASSERT_FALSE(body->IsAwake());
    push(body);
    EXPECT_TRUE(body->IsAwake());
  }
  // A null body is ignored.
  applyTorque(nullptr, 1.0f);  // harmless
}

TEST(Motion, AngleFromRotationStaysInRange) {
  World w;
  b2Body* body = w.body();
  // 7π + 0.25 equals 8π − π + 0.25, so the wrapped angle is −π + 0.25. In-range angles such as
  // −0.5 pass through unchanged.
  body->SetTransform(b2Vec2(0, 0), 7.0f * b2_pi + 0.25f);
  EXPECT_NEAR(bodyAngle(body), -b2_pi + 0.25f, 1e-4f);
  body->SetTransform(b2Vec2(0, 0), -0.5f);
  EXPECT_NEAR(bodyAngle(body), -0.5f, 1e-6f);
  // A null body reads as angle 0.
  EXPECT_EQ(bodyAngle(nullptr), 0.0f);
}

TEST(Units, LevelAndPhysicsFrames) {
  // Level point (300, 50) maps to physics (0.5, −3), and physicsToLevel brings it back exactly.
  const b2Vec2 p = levelToPhysics(300.0f, 50.0f);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, -3.0f);
  const b2Vec2 back = physicsToLevel(p);
  EXPECT_FLOAT_EQ(back.x, 300.0f);
  EXPECT_FLOAT_EQ(back.y, 50.0f);
}
