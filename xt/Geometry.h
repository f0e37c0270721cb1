#pragma once
// 2D and 3D geometric predicates and constructions over plain float arrays, in the game's
// conventions: points are (x, y) or (x, y, z), segments (x0, y0, x1, y1), polygons n
// consecutive points, planes normal . p + d = 0, matrices the game's Matrix4 and viewports
// (x, y, width, height).
#include "xt/Matrix4.h"

// Crossing-number tests: an edge counts when exactly one end lies above p.y and the edge
// passes to the right of p; inside when an odd number count.
bool pointInTriangle(const float p[2], const float a[2], const float b[2], const float c[2]);
bool pointInPolygon(const float p[2], const float* points, int n);  // false for n = 0

// Ray origin + t direction against a plane. Parallel rays answer true with t = 0 only when
// the origin lies on the plane. t may be negative.
bool rayPlaneIntersection(const float origin[3], const float direction[3], const Plane& plane, float* t);

// World point to window coordinates and depth (0..1); false when the point projects to w = 0.
bool projectPoint(float x, float y, float z, const Matrix4& modelView, const Matrix4& projection, const int viewport[4],
                  float* windowX, float* windowY, float* depth);
bool projectPointCombined(float x, float y, float z, const Matrix4& combined, const int viewport[4], float* windowX,
                          float* windowY, float* depth);
// As projectPoint, answering 2 when w = 0 (nothing written), 1 when the point is behind the
// eye (w < 0) and 0 when in front.
int projectPointSide(float x, float y, float z, const Matrix4& modelView, const Matrix4& projection,
                     const int viewport[4], float* windowX, float* windowY, float* depth);
// Window point and depth back to the world through the inverse of (projection x model-view);
// false when w comes out 0 or the viewport has no area.
bool unprojectWithInverse(float windowX, float windowY, float depth, const Matrix4& inverse, const int viewport[4],
                          float* x, float* y, float* z);
// The same, inverting projection x model-view itself; false when that has no inverse.
bool unproject(float windowX, float windowY, float depth, const Matrix4& modelView, const Matrix4& projection,
               const int viewport[4], float* x, float* y, float* z);

// Parameter of the point of the segment nearest p, clamped to [0, 1].
void segmentParameter(const float p[2], const float segment[4], float* t);
// Nearest point and its distance; p itself and 0 when p is inside.
float closestPointOnTriangle(const float p[2], const float a[2], const float b[2], const float c[2], float out[2]);
float closestPointOnPolygon(const float p[2], const float* points, int n, float out[2]);
// Nearest point of the closed outline, inside or not; the largest float when n = 0.
float closestPointOnOutline(const float p[2], const float* points, int n, float out[2]);

// t is the parameter along a, or for overlapping collinear segments the start of the overlap
// along b.
bool segmentIntersection(const float a[4], const float b[4], float* t);
bool raySegmentIntersection(const float origin[2], const float direction[2], const float segment[4], float* t);
bool rayRayIntersection(const float origin1[2], const float direction1[2], const float origin2[2],
                        const float direction2[2], float* t);
// The line two planes (with unit normals) share; false when they are (nearly) parallel.
bool planePlaneIntersection(const Plane& plane1, const Plane& plane2, float point[3], float direction[3]);
// Parameters of the closest points of two segments, each in [0, 1].
void closestSegmentParameters(const float a[4], const float b[4], float* s, float* t);

// Signed area, positive for counter-clockwise points; 0 for fewer than 3.
float polygonArea(const float* points, int n);
// Rewrites points in counter-clockwise hull order and answers the hull's point count; the
// array needs room for n + 1 points since the first hull point is repeated after the last.
// Collinear and repeated points are dropped.
int convexHull(float* points, int n);
// Cyrus-Beck clipping of a segment to a convex polygon (either winding): the part inside
// runs from tEnter to tExit, entering through edge enterEdge and leaving through exitEdge
// (edge i runs from point i to point i + 1; -1 when the segment starts or ends inside).
bool clipSegmentToConvexPolygon(const float segment[4], const float* points, int n, float* tEnter, float* tExit,
                                int* enterEdge, int* exitEdge);
bool segmentCircleIntersection(const float a[2], const float b[2], const float centre[2], float radius, float* t);
void boundingCircle(const float* points, int n, float centre[2], float* radius);
// Centre of the box around n 3D points and half its diagonal.
void computePointsBounds(const float* points, int n, float centre[3], float* radius);
// The point at an arc length along the polyline and the unit direction of its segment.
void pointAlongPolyline(float distance, const float* points, int n, float outPoint[2], float outDirection[2]);
float polylineLength(const float* points, int n);

// The six planes (left, right, bottom, top, near, far) of a combined projection x view matrix.
void frustumPlanes(const Matrix4& matrix, Plane planes[6]);
bool pointInFrustum(const float point[3], const Plane* planes, int n);
bool sphereInFrustum(const float centre[3], float radius, const Plane* planes, int n);

// False for an ellipse with a zero radius.
bool pointInEllipse(float x, float y, float cx, float cy, float rx, float ry);
void mergeBounds(float outMin[3], float outMax[3], const float min1[3], const float max1[3], const float min2[3],
                 const float max2[3]);
void mergeSpheres(float outCentre[3], float* outRadius, const float centre1[3], float radius1, const float centre2[3],
                  float radius2);
// Scales both corners by the lengths of the matrix's axes, then adds its translation.
void scaleBoundsByMatrix(const Matrix4& matrix, float min[3], float max[3]);
