#pragma once
// Slabs textured to the world: a side-view outline extruded through its depth with its
// front and back edges bevelled, the texture repeating at a fixed size per unit of
// length (running on round the outline's curves, so the boards of a curved ramp follow
// it), and the faces cut where the texture repeats, since the atlases the textures end
// up in cannot wrap. The result is closed: every cut point is shared by both faces it
// lies between, as the shadow volumes need.
#include "tools/assetgen/Geometry.h"

namespace assetgen {

struct WorldTexture {
  float period = 100;  // level units one repeat of the texture covers
  UvRect rect;         // where the texture lies in its image
};

// The counter-clockwise outline from z0 to z1. Front and back faces take the texture as
// seen from the side, anchored at the outline's lower left corner (so boards line up with
// its bottom edge); the faces round the outline take it lengthwise, u along the outline,
// v through the depth.
Mesh worldSlab(const Poly& outline, float z0, float z1, float bevel, const WorldTexture& texture);

// Moves positions closer than `tolerance` onto one point and drops the triangles that
// collapse, so that cut points computed from either side of an edge become one.
void weld(Mesh& mesh, float tolerance);

}  // namespace assetgen
