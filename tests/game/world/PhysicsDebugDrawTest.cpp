#include <gtest/gtest.h>

#include <vector>

#include "game/world/Motorbike.h"
#include "game/world/PhysicsDebugDraw.h"
#include "tests/game/world/RaceTestSupport.h"

namespace {

struct Primitive {
  int mode;
  std::vector<b2Vec2> vertices;
};

}  // namespace

TEST(PhysicsDebugDraw, ScalesAndEachOperationsPrimitive) {
  gDebug plain;
  EXPECT_FLOAT_EQ(plain.scale(), 100.0f);
  EXPECT_FLOAT_EQ(plain.secondScale(), 20.0f);
  gDebug half(50.0f);
  EXPECT_FLOAT_EQ(half.secondScale(), 10.0f);

  std::vector<Primitive> drawn;
  half.setPrimitiveSink([&](int mode, const b2Vec2* v, int count, const b2Color&) {
    drawn.push_back(Primitive{mode, std::vector<b2Vec2>(v, v + count)});
  });
  const b2Color white(1, 1, 1);
  const b2Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  half.DrawPolygon(square, 4, white);
  half.DrawSolidPolygon(square, 4, white);
  half.DrawCircle(b2Vec2(0, 0), 1.0f, white);
  half.DrawSolidCircle(b2Vec2(0, 0), 1.0f, b2Vec2(1, 0), white);
  half.DrawSegment(b2Vec2(1, 2), b2Vec2(3, 4), white);
  half.DrawTransform(b2Transform());
  half.DrawPoint(b2Vec2(0, 0), 1.0f, white);
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0].mode, kDebugLineLoop);
  EXPECT_EQ(drawn[0].vertices.size(), 4u);
  EXPECT_EQ(drawn[1].mode, kDebugTriangleFan);
  EXPECT_EQ(drawn[1].vertices.size(), 12u);
  EXPECT_EQ(drawn[2].mode, kDebugLineLoop);
  EXPECT_EQ(drawn[2].vertices.size(), 12u);
  EXPECT_EQ(drawn[3].mode, kDebugLines);  // the solid circle's radius line
  EXPECT_EQ(drawn[4].mode, kDebugLines);
  // Physics (x, y) is drawn at level (-scale y, scale x).
  EXPECT_FLOAT_EQ(drawn[4].vertices[0].x, -100.0f);
  EXPECT_FLOAT_EQ(drawn[4].vertices[0].y, 50.0f);
  EXPECT_FLOAT_EQ(drawn[3].vertices[1].y, 50.0f);
}

TEST(PhysicsDebugDraw, DrawsARaceWorldWithShapesAndJoints) {
  RaceWorld race;
  createMotorbike(*race.gd, 0.0f, 0.0f, 0.0f);
  gDebug debug;
  int lineLoops = 0, lines = 0;
  debug.setPrimitiveSink([&](int mode, const b2Vec2*, int, const b2Color&) {
    lineLoops += mode == kDebugLineLoop;
    lines += mode == kDebugLines;
  });
  debug.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
  race.world->SetDebugDraw(&debug);
  race.gd->setBDebug(&debug);
  race.world->DebugDraw();
  // Box2D draws polygon fixtures as solid ones, which the adapter leaves out: the two wheel
  // outlines remain, with their radius lines and the joints' lines.
  EXPECT_EQ(lineLoops, 2);
  EXPECT_GE(lines, 2 + 2);
  race.world->SetDebugDraw(nullptr);
  gDebug silent;  // no sink: draws nothing, and does not fail
  race.world->SetDebugDraw(&silent);
  silent.SetFlags(3);
  race.world->DebugDraw();
  race.world->SetDebugDraw(nullptr);
}
