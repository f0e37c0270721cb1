#pragma once
// Procedural meshes for the generated models: a few shape builders (extruded outlines,
// solids of revolution, boxes, cylinders, spheres, tori) and transforms that combine
// them into composite parts. Units are level units (100 to a metre), x to the right,
// y up, z towards the camera. Every builder winds its triangles counter-clockwise seen
// from outside, so face normals point out (the shadow volumes rely on that), and keeps
// its texture coordinates inside [0, 1] (textures end up in atlases, which cannot wrap).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Vec2 {
  float x, y;
};
using Poly = std::vector<Vec2>;

struct Vertex {
  float p[3];
  float n[3];
  float uv[2];
};

// A rectangle of texture space that a part's coordinates are squeezed into.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list

  Mesh& add(const Mesh& other);
  Mesh& translate(float x, float y, float z);
  Mesh& scale(float x, float y, float z);  // positive factors only
  Mesh& rotateX(float degrees);
  Mesh& rotateY(float degrees);
  Mesh& rotateZ(float degrees);
  Mesh& uvInto(const UvRect& rect);
  // Smallest and largest corner of the positions.
  void bounds(float lo[3], float hi[3]) const;
};

// How the flat faces of an extrusion map their texture: `fit` keeps the texture's
// proportions (the longer side of the face spans [0, 1]); `stretch` spans [0, 1] on both.
enum class UvMode { fit, stretch };

double signedArea(const Poly& poly);
Poly rectPoly(float x0, float y0, float x1, float y1);
// n points on a circle (or ellipse), counter-clockwise, the first at `phase` degrees.
Poly ellipsePoly(float cx, float cy, float rx, float ry, int n, float phaseDegrees = 0);
Poly translated(Poly poly, float dx, float dy);
// Convex hull of the points, counter-clockwise, cut down to at most `maxPoints` corners
// by dropping the corners that add the least area.
Poly convexHull(std::vector<Vec2> points, std::size_t maxPoints);
// Triangles of a simple counter-clockwise polygon by ear clipping; throws when the
// polygon is not simple enough to clip.
std::vector<std::uint32_t> triangulate(const Poly& poly);

// The polygon (counter-clockwise in x, y) as a prism from z0 to z1. The caps take
// `caps` of the texture, the sides `sides`.
Mesh extrude(const Poly& poly, float z0, float z1, UvMode mode = UvMode::fit, UvRect caps = {}, UvRect sides = {});
// A box centred on the origin.
Mesh box(float width, float height, float depth, UvMode mode = UvMode::fit);
// How finely the curved builders (lathe, sphere, cone, cylinder, sweep, capsule, round
// box) divide their surfaces while a scope is alive: the counts they are given are scaled
// by `fraction` (multiples of four stay multiples of four, so a shape keeps its points on
// both axes). The models the ride draws a hundred pixels across are built coarser than
// the ones shown large; a nested scope of 1 keeps a part at full detail (a tyre whose
// knobs follow its segments). Per thread: the atlas painters never see it.
class DetailScope {
 public:
  explicit DetailScope(float fraction);
  ~DetailScope();
  DetailScope(const DetailScope&) = delete;
  DetailScope& operator=(const DetailScope&) = delete;

 private:
  float previous_;
};
// `count` scaled by the detail in force, never below `least`.
int detailed(int count, int least = 3);
// The detail in force (1 outside any scope).
float currentDetail();

// Solid of revolution about the y axis. `profile` holds (radius, y) points running
// counter-clockwise in the (radius, y) half plane: from the bottom outwards, up, then
// inwards. Smooth profiles share normals along the profile; otherwise every profile
// segment is a band of its own with a sharp edge between bands. `closed` joins the last
// point to the first (a torus). `radial` scales the radius by the angle u (0..1) and the
// profile position t (0..1), for ribs.
Mesh lathe(const std::vector<Vec2>& profile, int segments, bool smooth, bool closed = false,
           const std::function<float(float u, float t)>& radial = {});
// `radial` as for `lathe`: lumps and ribs on the ball.
Mesh sphere(float radius, int segments, int rings, const std::function<float(float u, float t)>& radial = {});
// Axis along y, centred on the origin, with flat caps.
Mesh cylinder(float radius, float height, int segments);
// Axis along y from y0 (radius r0) to y1 (radius r1), capped.
Mesh cone(float r0, float r1, float y0, float y1, int segments);
// A rod of the given radius from a to b.
Mesh rod(const float a[3], const float b[3], float radius, int segments);
Mesh torus(float major, float minor, int segments, int sides);

}  // namespace assetgen
