#pragma once
// Splits a simple polygon (a level prop's collision outline in metres) into convex pieces
// of at most 8 vertices and adds every usable piece to a body as a polygon fixture.
//
// Three stages: ear clipping into triangles, greedy merging of neighbouring triangles into
// convex pieces, and a usability test of every piece before it becomes a fixture. Every
// shape is finally built by MakePolygonShape, so a piece that would make Box2D assert is
// dropped instead of aborting the game.
#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace convex {

inline constexpr int32_t kMaxPieceVertices = 8;
inline constexpr float kAngularTolerance = 0.03490659f;  // 2 degrees
inline constexpr float kLinearSlop = 0.0018f;            // minimum thickness of a piece
inline constexpr float kPinchTolerance = 0.001f;
inline constexpr float kEpsilon = 1.1920929e-7f;
inline constexpr float kInitialEarScore = -10.0f;

// A counter-clockwise (or degenerate) triangle: corners are reordered on construction.
struct DecompTriangle {
  float x[3] = {0.0f, 0.0f, 0.0f};
  float y[3] = {0.0f, 0.0f, 0.0f};

  DecompTriangle() = default;
  DecompTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

  // Strictly inside (a point on an edge or a corner is not).
  bool ContainsPoint(float px, float py) const;
};

class b2Polygon {
 public:
  b2Polygon() = default;
  b2Polygon(const b2Vec2* points, int32_t count);
  b2Polygon(const float* xs, const float* ys, int32_t count);
  explicit b2Polygon(const DecompTriangle& t);
  b2Polygon(const b2Polygon&) = default;
  b2Polygon& operator=(const b2Polygon& other);
  b2Polygon(b2Polygon&&) = default;
  b2Polygon& operator=(b2Polygon&&) = default;

  int32_t nVertices = 0;
  std::vector<float> x;
  std::vector<float> y;

  b2Vec2 vertex(int32_t i) const { return b2Vec2(x[i], y[i]); }

  // Positive for counter-clockwise order; remembered in `area`.
  float GetSignedArea() const;
  bool IsConvexPolygon() const;
  bool IsSimplePolygon() const;
  // Usable as a Box2D polygon: 3..8 vertices, convex, simple, counter-clockwise with
  // area, corners of more than 2 degrees, thicker than the linear slop everywhere.
  bool ValidatePolygon() const;
  // The same without the 2-degree corner rule, for the right-angled parts a sliver
  // triangle is cut into (each keeps the sliver's sharp corner).
  bool ValidateSplitPart() const { return validate(false); }
  void MergeParallelEdges(float tolerance);
  void ReverseVertexOrder();
  // Sets `shape` from the vertices (leaving out a vertex equal to the next) and points the
  // definition at it. False, with the definition untouched, when the vertices make no
  // shape Box2D accepts.
  bool AddTo(b2FixtureDef& fd, b2PolygonShape& shape) const;
  // The polygon grown by the triangle across an edge they share; nullopt without one.
  std::optional<b2Polygon> AddTriangle(const DecompTriangle& t) const;

  mutable float area = 0.0f;
  mutable bool areaIsSet = false;

 private:
  bool validate(bool checkCorners) const;
};

// Adds one polygon fixture per usable convex piece of `p` to `body`, each a copy of the
// prototype (shape aside). The polygon is not changed.
void AddConvexPiecesTo(const b2Polygon& p, b2Body* body, const b2FixtureDef& prototype);

// Convex pieces of `p`, at most maxPieces of them appended to `out`; answers how many were
// stored, 0 for fewer than 3 vertices and -1 when no triangle could be made.
int32_t DecomposeToConvexPieces(const b2Polygon& p, std::vector<b2Polygon>& out, int32_t maxPieces);

// Ear clipping of a clockwise polygon; appends the triangles to `out` and answers their
// number, or -1 when not one triangle could be made.
int32_t TriangulatePolygon(const float* xv, const float* yv, int32_t n, std::vector<DecompTriangle>& out);

bool IsEarAt(int32_t i, const float* xv, const float* yv, int32_t n);

// Where the outline touches itself (two non-neighbouring vertices within the pinch
// tolerance), the two loops it falls into.
struct PinchSplit {
  b2Polygon a;
  b2Polygon b;
};
std::optional<PinchSplit> SplitAtPinchPoint(const b2Polygon& p);

int32_t MergeTrianglesToPieces(const DecompTriangle* triangles, int32_t count, std::vector<b2Polygon>& out,
                               int32_t maxPieces);

// Whether two segments cross at a point strictly inside both; the point in `crossing`.
bool SegmentsCross(const b2Vec2& a0, const b2Vec2& a1, const b2Vec2& b0, const b2Vec2& b1,
                   b2Vec2* crossing = nullptr);

}  // namespace convex
