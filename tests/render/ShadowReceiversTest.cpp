// How far a caster's shadow volume runs along the light: through the ground it hangs over,
// past a prop below it, and no further down than a tall receiver's foot, however far that
// receiver's box reaches along the light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/RenderQueue.h"
#include "render/ShadowReceivers.h"

namespace {

// Falling 0.8 for every 0.6 it goes back into the screen.
constexpr float kLight[3] = {0.0f, -0.8f, -0.6f};
constexpr float kCaster[3] = {0.0f, 300.0f, 0.0f};
constexpr float kRadius = 20.0f;

float along(const float p[3]) { return p[0] * kLight[0] + p[1] * kLight[1] + p[2] * kLight[2]; }

// The highest any point of the caster's ball comes once carried along the light to `floor`.
float highestAtFloor(float floor) {
  float highest = -1e30f;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const float n = std::sqrt(float(i * i + j * j + k * k));
        if (n == 0.0f) continue;
        const float p[3] = {kCaster[0] + kRadius * i / n, kCaster[1] + kRadius * j / n, kCaster[2] + kRadius * k / n};
        highest = std::max(highest, p[1] + (floor - along(p)) * kLight[1]);
      }
  return highest;
}

MeshBox boxOf(float x0, float y0, float z0, float x1, float y1, float z1) {
  MeshBox b;
  b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
  b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
  b.empty = false;
  return b;
}

// Where the caster's ball has wholly passed below height y, with the margin the volumes keep.
float passedBelow(float y) { return along(kCaster) + kRadius + (kCaster[1] + kRadius - y) / -kLight[1] + 2.0f * 20.0f; }

TEST(ShadowReceivers, AVolumeOverTheGroundReachesThroughItWithNothingElseInItsPath) {
  // A rider in the air with no prop or tree below: the ground alone takes the shadow.
  const ShadowReceivers receivers(kLight, 0.0f);
  const float floor = receivers.floorFor(kCaster, kRadius);
  EXPECT_LT(highestAtFloor(floor), 0.0f) << "the volume ends in the air above the ground";
  EXPECT_LE(floor, passedBelow(0.0f)) << "and runs on far past it";
  // Without ground (an editor view of no theme) it keeps to the caster.
  EXPECT_LE(ShadowReceivers(kLight, std::nullopt).floorFor(kCaster, kRadius), along(kCaster) + kRadius + 20.0f);
}

TEST(ShadowReceivers, AVolumeReachesPastAPropBelowItAndEndsUnderATallReceiversFoot) {
  using Motion = ShadowReceivers::Motion;
  // A plank deep in a pit (no ground near), where the caster's shadow falls: the volume
  // reaches past its far side.
  ShadowReceivers pit(kLight, std::nullopt);
  const xt::Mat4 still = xt::Mat4::identity;
  pit.addBox(boxOf(-100.0f, -400.0f, -620.0f, 100.0f, -380.0f, -420.0f), still, Motion::Still);
  const float plankFar[3] = {0.0f, -400.0f, -620.0f};
  EXPECT_GE(pit.floorFor(kCaster, kRadius), along(plankFar));

  // A row of trees behind the track, standing on the ground, wide and tall, its box
  // reaching 400 along the light: once the caster's ball is below the trees' feet nothing
  // of them is left to shadow, whatever the box says.
  for (const Motion motion : {Motion::Still, Motion::Sways}) {
    ShadowReceivers trees(kLight, 0.0f);
    trees.addBox(boxOf(-1500.0f, -10.0f, -600.0f, 1500.0f, 600.0f, -100.0f), still, motion);
    const float floor = trees.floorFor(kCaster, kRadius);
    EXPECT_LT(highestAtFloor(floor), -10.0f);
    // The sway reaches no lower than the box: the same floor as the still row, and well
    // short of the box's far end.
    EXPECT_LE(floor, passedBelow(-10.0f - 20.0f)) << int(motion);
  }
}

}  // namespace
