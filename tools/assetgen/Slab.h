#pragma once
// Slabs textured to the world: a side-view outline extruded through its depth with its
// front and back edges bevelled, the texture repeating at a fixed size per unit of
// length (running on round the outline's curves, so the boards of a curved ramp follow
// it), and the faces cut where the texture repeats, since the atlases the textures end
// up in cannot wrap. The result is closed: every cut point is shared by both faces it
// lies between, as the shadow volumes need.
#include <optional>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen {

struct WorldTexture {
  float period = 100;  // level units one repeat of the texture covers
  UvRect rect;         // where the texture lies in its image
  // Where the texture of the faces round the outline (and the bevels) lies, when they
  // take another one than the front and back.
  std::optional<UvRect> around;
  // The front and back show `rect` once over the outline's box (a picture, such as a
  // painted house front) rather than repeating it.
  bool pictureFaces = false;
};

// A texture repeating every `period` units, the same all over.
inline WorldTexture worldTexture(const UvRect& rect, float period = 100) {
  WorldTexture t;
  t.period = period;
  t.rect = rect;
  return t;
}

// The counter-clockwise outline from z0 to z1. Front and back faces take the texture as
// seen from the side, anchored at the outline's lower left corner (so boards line up with
// its bottom edge); the faces round the outline take it lengthwise, u along the outline,
// v through the depth.
Mesh worldSlab(const Poly& outline, float z0, float z1, float bevel, const WorldTexture& texture);

// A solid of revolution about the y axis through the profile's (radius, y) points, which
// run from the bottom up round the outside (and, when `closed`, back down the inside to
// the first point). The texture repeats a whole number of times round the widest ring,
// as near to `period` as that allows, so it closes without a seam, and every `period`
// along the profile; the faces are cut where it repeats. Smooth where neighbouring faces
// meet at less than `creaseDegrees`.
Mesh worldLathe(const std::vector<Vec2>& profile, int segments, bool closed, const WorldTexture& texture,
                float creaseDegrees = 40);

// Moves positions closer than `tolerance` onto one point and drops the triangles that
// collapse, so that cut points computed from either side of an edge become one.
void weld(Mesh& mesh, float tolerance);

}  // namespace assetgen
