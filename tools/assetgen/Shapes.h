#pragma once
// Shape helpers for the characters and the figures: tubes swept along a path, rounded
// boxy solids, bevelled slabs, one smooth-normal generator shared by every curved part,
// and the checks the shadow volumes need (closed, wound outwards). Units and axes as in
// Geometry.h; every builder returns a closed mesh whose seams share positions, which is
// what the shadow code joins edges by.
#include <array>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen {

using Vec3 = std::array<float, 3>;

// One station of a swept tube: the centre, the half size across the path in the
// path's plane (`a`) and across it (`b`, along the reference axis of the sweep).
struct Station {
  Vec3 at;
  float a, b;
};

enum class TubeEnd { flat, round };

// A tube through the stations with `sides` corners round it, ends closed flat or with a
// half dome. `reference` fixes which way `b` points (it must not run along the path);
// the default suits paths in the side-view plane. Texture u runs round, v along.
Mesh sweep(const std::vector<Station>& stations, int sides, TubeEnd ends = TubeEnd::round, Vec3 reference = {0, 0, 1});
// A capsule of radius r from a to b.
Mesh capsule(Vec3 a, Vec3 b, float r, int sides = 12);
// Smooth points of a quadratic Bezier a-c-b (n segments), for bent tubes.
std::vector<Vec3> bend(Vec3 a, Vec3 control, Vec3 b, int n);
// Stations along points with radius changing linearly from r0 to r1.
std::vector<Station> taper(const std::vector<Vec3>& points, float r0, float r1);

// A rounded box: |x/rx|^(2/e) + ... = 1, e near 0 is boxy, 1 is an ellipsoid. Centred
// on the origin.
Mesh roundBox(float rx, float ry, float rz, float e, int segments = 24, int rings = 16);
// The counter-clockwise outline extruded from z0 to z1 with its front and back edges cut
// at 45 degrees by `bevel` (convex outlines, or gently concave ones).
Mesh bevelSlab(const Poly& poly, float z0, float z1, float bevel);

// Normals from the faces: at each position the faces whose own normals lie within
// `creaseDegrees` of the face a vertex belongs to are averaged (weighted by area), so
// curved surfaces shade smoothly and sharp edges stay sharp.
void smoothNormals(Mesh& mesh, float creaseDegrees);
// Drops triangles without area (the poles and closed ends of the builders).
void dropDegenerate(Mesh& mesh);
// Texture coordinates by projection on the side view: the box lo..hi (x, y) spans the
// rectangle, so one texture pixel covers the same area all over the part.
void sideUv(Mesh& mesh, float x0, float y0, float x1, float y1, const UvRect& rect);

// Signed volume enclosed (positive when wound counter-clockwise from outside).
double signedVolume(const Mesh& mesh);
// Every edge has a neighbouring triangle that runs it the other way, comparing
// positions (as the shadow volumes join them).
bool isClosed(const Mesh& mesh);

}  // namespace assetgen
