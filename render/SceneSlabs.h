#pragma once
// The scenery's tiles as solid slabs: what a nearer one hides of a farther one. A range of
// hills behind the track is drawn down to a foot deep enough for the highest camera, yet for
// most cameras most of its front lies behind the ground or the range before it, where a
// software rasteriser fills it for nothing. Drawing units.
#include <vector>

#include "xt/Mat4.h"

// A tile drawn as a prism: solid from its foot (lowest point) up to a top no lower than
// lowestTop and no higher than top, between the depths back and front (back < front: nearer
// the eye is larger z), and from left to right along x.
struct SceneSlab {
  float foot = 0.0f;
  float lowestTop = 0.0f;
  float top = 0.0f;
  float back = 0.0f;
  float front = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
  bool valid = false;
};

// The slab of a node's vertices (x, y, z triples) as placed by `matrix`; not valid without
// vertices or without a top above its foot.
SceneSlab sceneSlabOf(const std::vector<float>& positions, const xt::Mat4& matrix);

// The height under which every point of `slab` is hidden from `eye` by `occluder`, which
// stands wholly in front of it: the line from the eye to such a point crosses the
// occluder's back below its lowest top and above its foot. Lower than slab.foot when the
// occluder hides none of it (or cannot be counted on to). The occluder is taken to reach
// along x wherever such a line crosses it (see viewSpanAt).
float hiddenBelow(const float eye[3], const SceneSlab& occluder, const SceneSlab& slab);

// The eye of a perspective camera: the point its clip matrix (projection times view) takes
// to x = y = w = 0. False for a parallel projection, which has none.
bool perspectiveEye(const xt::Mat4& clip, float eye[3]);
// The plane (a, b, c, d: a x + b y + c z + d = 0) of world space as it lies in the eye space
// of `view`. False when the view cannot be undone.
bool eyeSpacePlane(const xt::Mat4& view, const float plane[4], float out[4]);
// The span along x (least, greatest) the view of the clip matrix (projection times view),
// from `eye`, covers at depth z: a line from the eye to anything on the screen crosses that
// depth within it. False when it cannot be told (z not in front of the eye).
bool viewSpanAt(const xt::Mat4& clip, const float eye[3], float z, float span[2]);
