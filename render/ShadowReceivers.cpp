#include "render/ShadowReceivers.h"

#include <algorithm>
#include <cmath>

#include "render/RenderQueue.h"
#include "render/ShadowVolume.h"

namespace {

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Added to every receiver's ball: the polygon offset of the passes and the faces of thin
// parts stay inside it.
constexpr float kReceiverMargin = 20.0f;

// A light falling more steeply than this lets a volume end once its caster has passed below
// a receiver; along a flatter one the receivers' own extents along the light count.
constexpr float kLeastFall = 0.05f;

}  // namespace

ShadowReceivers::ShadowReceivers(const float unit[3], std::optional<float> groundTop) : groundTop_(groundTop) {
  std::copy(unit, unit + 3, axis_[0]);
  // Across the light and the depth axis, or the x axis for a light along the depth.
  float p[3] = {unit[1], -unit[0], 0.0f};
  if (!vec3NormalizeChecked(p)) p[0] = 1.0f, p[1] = p[2] = 0.0f;
  std::copy(p, p + 3, axis_[1]);
  axis_[2][0] = unit[1] * p[2] - unit[2] * p[1];
  axis_[2][1] = unit[2] * p[0] - unit[0] * p[2];
  axis_[2][2] = unit[0] * p[1] - unit[1] * p[0];
}

void ShadowReceivers::ballExtents(Receiver& r) const {
  for (int a = 0; a < 3; ++a) {
    const float c = dot3(r.centre, axis_[a]);
    r.lo[a] = c - r.radius;
    r.hi[a] = c + r.radius;
  }
}

void ShadowReceivers::addBox(const MeshBox& box, const xt::Mat4& m, Motion motion) {
  if (box.empty) return;
  float mid[3], half[3];
  for (int k = 0; k < 3; ++k) {
    mid[k] = 0.5f * (box.min[k] + box.max[k]);
    half[k] = 0.5f * (box.max[k] - box.min[k]);
  }
  Receiver r{};
  float stretch = 0.0f;
  for (int c = 0; c < 3; ++c)
    stretch = std::max(stretch, std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] +
                                          m.m[c * 4 + 2] * m.m[c * 4 + 2]));
  const float diagonal = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  float extent = diagonal;
  // A node turned about its origin as it is drawn (the coins) sweeps a ball round that origin.
  if (motion == Motion::Spins) {
    extent += std::sqrt(mid[0] * mid[0] + mid[1] * mid[1] + mid[2] * mid[2]);
    std::fill(mid, mid + 3, 0.0f);
  }
  for (int k = 0; k < 3; ++k) r.centre[k] = m.m[k] * mid[0] + m.m[4 + k] * mid[1] + m.m[8 + k] * mid[2] + m.m[12 + k];
  r.radius = stretch * extent + kReceiverMargin;
  // Swaying shears a decoration by up to a tenth of its height: a tenth more ball holds it.
  if (motion == Motion::Sways) r.radius *= 1.1f;
  ballExtents(r);
  r.lowest = r.centre[1] - r.radius;
  if (motion != Motion::Spins) {
    // The box itself, turned into the light frame, is tighter than its ball: a tree beside
    // the track reaches across the light only as wide as its trunk and crown, where its ball
    // reaches as wide as it is tall. The sway moves no point further than a tenth of the
    // box's diagonal, and only along x: the box's lowest corner stays where it is.
    const float sway = motion == Motion::Sways ? 0.2f * stretch * diagonal : 0.0f;
    for (int a = 0; a < 3; ++a) {
      float reach = sway + kReceiverMargin;
      for (int c = 0; c < 3; ++c) reach += half[c] * std::fabs(dot3(&m.m[c * 4], axis_[a]));
      const float centre = dot3(r.centre, axis_[a]);
      r.lo[a] = std::max(r.lo[a], centre - reach);
      r.hi[a] = std::min(r.hi[a], centre + reach);
    }
    float below = kReceiverMargin;
    for (int c = 0; c < 3; ++c) below += half[c] * std::fabs(m.m[c * 4 + 1]);
    r.lowest = std::max(r.lowest, r.centre[1] - below);
  }
  bool finite = std::isfinite(r.radius) && std::isfinite(r.lowest);
  for (int a = 0; a < 3; ++a)
    finite = finite && std::isfinite(r.centre[a]) && std::isfinite(r.lo[a]) && std::isfinite(r.hi[a]);
  if (finite) receivers_.push_back(r);
}

void ShadowReceivers::addBall(const float centre[3], float radius) {
  Receiver r{};
  std::copy(centre, centre + 3, r.centre);
  r.radius = radius + kReceiverMargin;
  ballExtents(r);
  r.lowest = r.centre[1] - r.radius;
  if (std::isfinite(r.radius) && std::isfinite(r.lowest)) receivers_.push_back(r);
}

// A receiver is in the path when the caster's ball, swept along the light, meets its ball,
// and their extents across the light overlap. The ground, the one receiver that is no box,
// is met by every volume.
//
// A light that falls also ends the path below a receiver: no point of the sweep lies
// higher than the ball's top lowered by the fall since the ball's far side, so once that is
// under a receiver's lowest point the volume cannot meet it. A row of trees spans a whole
// tile and its box reaches kilometres along the light, but only its part above the ground
// can be shadowed, and the sweep has left that part as soon as it is underground.
float ShadowReceivers::floorFor(const float centre[3], float radius) const {
  const float* unit = axis_[0];
  const float own = dot3(centre, unit);
  const float across[2] = {dot3(centre, axis_[1]), dot3(centre, axis_[2])};
  const bool falls = unit[1] < -kLeastFall;
  auto passedBelow = [&](float y) { return own + radius + (centre[1] + radius - y) / -unit[1]; };
  float floor = own + radius;
  if (falls && groundTop_) floor = std::max(floor, passedBelow(*groundTop_));
  for (const Receiver& r : receivers_) {
    const float d[3] = {r.centre[0] - centre[0], r.centre[1] - centre[1], r.centre[2] - centre[2]};
    const float along = d[0] * unit[0] + d[1] * unit[1] + d[2] * unit[2];
    const float reach = radius + r.radius;
    if (along < -reach) continue;
    const float off = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along;
    if (off > reach * reach) continue;
    if (r.hi[0] < own - radius) continue;
    if (r.hi[1] < across[0] - radius || r.lo[1] > across[0] + radius) continue;
    if (r.hi[2] < across[1] - radius || r.lo[2] > across[1] + radius) continue;
    floor = std::max(floor, falls ? std::min(r.hi[0], passedBelow(r.lowest)) : r.hi[0]);
  }
  return floor + kReceiverMargin;
}
