#pragma once
// How far along the shadow light each caster's volume must run: far enough to reach every
// prop, decoration, caster and the ground its shadow can fall on, and no further, since
// every step past them is fill a software rasteriser pays for with nothing to show.
// Drawing units throughout; render thread only.
#include <optional>
#include <vector>

#include "xt/Mat4.h"

struct MeshBox;

class ShadowReceivers {
 public:
  // How a receiver's node moves as it is drawn: not at all; turned about its origin (the
  // coins), sweeping a ball round that origin; or swaying (the decorations), sheared along
  // x by up to a tenth of its height.
  enum class Motion { Still, Spins, Sways };

  // unit: the light's direction, of length 1. groundTop: the height of the ground's top,
  // where every shadow nothing else catches lands; none where there is no ground.
  ShadowReceivers(const float unit[3], std::optional<float> groundTop);

  // A node's box as drawn with `place`.
  void addBox(const MeshBox& box, const xt::Mat4& place, Motion motion);
  // A ball (a caster's own, so the casters shadow each other).
  void addBall(const float centre[3], float radius);

  // The distance along the light (from the origin, as a point's dot product with the light)
  // past which nothing in the path of the caster within the ball at `centre` can be
  // shadowed by it: the floor ShadowVolume::updateWithin draws the volume out to.
  float floorFor(const float centre[3], float radius) const;

 private:
  // Its ball, its extent along the light and across it (lo, hi per axis of the light
  // frame), and its lowest point.
  struct Receiver {
    float centre[3];
    float radius;
    float lo[3], hi[3];
    float lowest;
  };
  void ballExtents(Receiver& r) const;

  // The light (u) and two directions across it (p, q), all at right angles: a receiver
  // lies in a caster's path only where their extents across the light overlap on both.
  float axis_[3][3];
  std::optional<float> groundTop_;
  std::vector<Receiver> receivers_;
};
