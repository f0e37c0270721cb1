// What a nearer slab of scenery hides of a farther one, seen from a perspective eye: every
// point below the cut is hidden, the cut is no lower than it must be, and an occluder that
// cannot be counted on hides nothing. And the two pieces of camera arithmetic the cut
// needs: the eye of a scaled view, and a world plane in eye space.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/SceneSlabs.h"

namespace {

SceneSlab slab(float foot, float top, float back, float front) {
  SceneSlab s;
  s.foot = foot, s.lowestTop = top, s.top = top, s.back = back, s.front = front, s.valid = true;
  return s;
}
// The foreground, the track and the first range as the game places them (drawing units,
// nearer is +z).
const SceneSlab kForeground = slab(-2400.0f, -49.0f, 58.0f, 168.0f);
const SceneSlab kTrack = slab(-2402.0f, -4.0f, -112.0f, 28.0f);
const SceneSlab kRange = slab(-857.0f, 5.0f, -302.0f, -242.0f);

// Whether the line from the eye to the point (y, z) crosses the occluder's back inside it.
bool hidden(const float eye[3], const SceneSlab& o, float y, float z) {
  const float at = eye[1] + (y - eye[1]) * (eye[2] - o.back) / (eye[2] - z);
  return at < o.lowestTop && at > o.foot;
}

TEST(SceneSlabs, EveryPointBelowTheCutIsHiddenAndTheCutIsTight) {
  // Eyes high and low, near and far, as the ride, the crash close-up and the editor's far
  // view place them.
  const float eyes[][3] = {{0, 500, 930}, {0, 1600, 475}, {0, 60, 700}, {0, 900, 3000}};
  const struct {
    const char* what;
    SceneSlab occluder, slab;
  } pairs[] = {{"the track before a range", kTrack, kRange}, {"the foreground before the track", kForeground, kTrack}};
  for (const auto& eye : eyes)
    for (const auto& [what, occluder, behind] : pairs) {
      SCOPED_TRACE(std::string(what) + " from " + std::to_string(eye[1]) + ", " + std::to_string(eye[2]));
      const float cut = hiddenBelow(eye, occluder, behind);
      ASSERT_GT(cut, behind.foot) << "the foot is hidden";
      int tightAt = 0;
      for (int k = 0; k <= 10; ++k) {
        const float z = behind.back + (behind.front - behind.back) * float(k) / 10.0f;
        for (float y = behind.foot; y < cut - 0.01f; y += 7.0f)
          EXPECT_TRUE(hidden(eye, occluder, y, z)) << y << " " << z;
        tightAt += !hidden(eye, occluder, cut + 1.0f, z);
      }
      EXPECT_GT(tightAt, 0) << "a point just above the cut shows somewhere";
    }
}

TEST(SceneSlabs, AnOccluderThatCannotBeCountedOnHidesNothing) {
  const float eye[3] = {0, 500, 930};
  struct Case {
    const char* what;
    float eye[3];
    SceneSlab occluder, slab;
  } cases[] = {
      {"the occluder overlaps the slab's depth", {0, 500, 930}, kTrack, slab(-857, 5, -150, -50)},
      {"the eye stands inside the occluder's depth", {0, 500, 0}, kTrack, kRange},
      {"a line to the slab's foot passes under the occluder", {0, 500, 930}, slab(-300, -4, -112, 28), kRange},
      {"no occluder", {0, 500, 930}, SceneSlab{}, kRange},
  };
  for (const Case& c : cases) EXPECT_LT(hiddenBelow(c.eye, c.occluder, c.slab), c.slab.foot) << c.what;
  // Read from a mesh: a dip in the top is its lowest top; the floor and faces' bottom
  // corners are its foot.
  const std::vector<float> prism = {0, -800, -10, 100, -800, -10, 0, 40, -10, 50, -20, -10, 100, 60, -10,
                                    0, -800, 10,  100, -800, 10,  0, 40, 10,  50, -20, 10,  100, 60, 10};
  xt::Mat4 place = xt::Mat4::identity;
  place.m[13] = 5.0f;
  place.m[14] = -300.0f;
  const SceneSlab read = sceneSlabOf(prism, place);
  ASSERT_TRUE(read.valid);
  EXPECT_FLOAT_EQ(read.foot, -795.0f);
  EXPECT_FLOAT_EQ(read.lowestTop, -15.0f);
  EXPECT_FLOAT_EQ(read.top, 65.0f);
  EXPECT_FLOAT_EQ(read.left, 0.0f);
  EXPECT_FLOAT_EQ(read.right, 100.0f);
  EXPECT_FLOAT_EQ(read.back, -310.0f);
  EXPECT_FLOAT_EQ(read.front, -290.0f);
  EXPECT_FALSE(sceneSlabOf({0, 1, 2, 3, 1, 2}, xt::Mat4::identity).valid) << "no top above the foot";
  EXPECT_GT(hiddenBelow(eye, kTrack, read), read.foot);
}

TEST(SceneSlabs, TheEyeAndWorldPlanesComeThroughAScaledView) {
  // The game's view takes drawing units to metres (a hundredth) and rolls with the slope.
  const float eye[3] = {120.0f, 480.0f, 930.0f}, target[3] = {100.0f, 90.0f, 0.0f}, up[3] = {0.2f, 1.0f, 0.0f};
  xt::Mat4 look, scale = xt::Mat4::identity, view, projection, clip;
  xt::Mat4::lookAt(look, eye, target, up);
  scale.m[0] = scale.m[5] = scale.m[10] = 0.01f;
  xt::Mat4::multiply(view, look, scale);
  xt::Mat4::perspective(projection, 40.0f, 16.0f / 9.0f, 0.1f, 100.0f);
  xt::Mat4::multiply(clip, projection, view);
  float found[3];
  ASSERT_TRUE(perspectiveEye(clip, found));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(found[k], eye[k] * 100.0f, 0.5f) << k;
  xt::Mat4 ortho;
  xt::Mat4::ortho(ortho, 0, 1280, 0, 720, -100, 100);
  EXPECT_FALSE(perspectiveEye(ortho, found)) << "a parallel projection has no eye";

  // What the screen spans along x at a depth, for a camera looking straight along -z: as
  // wide as the field of view there.
  const float straightEye[3] = {50.0f, 20.0f, 1000.0f}, ahead[3] = {50.0f, 20.0f, 0.0f}, upright[3] = {0, 1, 0};
  xt::Mat4 straight, straightClip;
  xt::Mat4::lookAt(straight, straightEye, ahead, upright);
  xt::Mat4::multiply(straightClip, projection, straight);
  float span[2];
  ASSERT_TRUE(viewSpanAt(straightClip, straightEye, -300.0f, span));
  const float half = 1300.0f * std::tan(20.0f * 3.14159265f / 180.0f) * 16.0f / 9.0f;
  EXPECT_NEAR(span[0], 50.0f - half, 0.5f);
  EXPECT_NEAR(span[1], 50.0f + half, 0.5f);
  // The rolled, scaled view spans its eye's x at any depth before it.
  ASSERT_TRUE(viewSpanAt(clip, found, -300.0f, span));
  EXPECT_LT(span[0], found[0]);
  EXPECT_GT(span[1], found[0]);
  EXPECT_FALSE(viewSpanAt(clip, found, found[2] + 10.0f, span)) << "a depth behind the eye";

  // y = 37 in the world, in eye space: every point of the world keeps its side and distance.
  const float plane[4] = {0.0f, 1.0f, 0.0f, -37.0f};
  float inEye[4];
  ASSERT_TRUE(eyeSpacePlane(view, plane, inEye));
  for (const auto& w : {std::array<float, 3>{0, 37, 0}, {500, 40, -300}, {-80, -900, 20}}) {
    float e[3];
    xt::Mat4::transformPoints3(view, 1, e, w.data());
    EXPECT_NEAR(inEye[0] * e[0] + inEye[1] * e[1] + inEye[2] * e[2] + inEye[3], w[1] - 37.0f, 1e-2f);
  }
}

}  // namespace
