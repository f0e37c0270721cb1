#pragma once
// The remaining geometry of the toolkit: bounding boxes and their visibility, batch
// transforms of point arrays, bounds of POD meshes and scenes, a line-plane intersection
// and the visible polygon of an infinite plane, skybox geometry, and small value classes.
// ToolMATRIXf layout and row vectors throughout, unless a class operation says otherwise.
#include <cstdint>

#include "scene/PodScene.h"

// Corners (min x, min y, min z), (min, min, max), (min, max, min), ..., (max, max, max).
void computeBoundingBox(float corners[8][3], const float* points, int count);
void computeBoundingBoxInterleaved(float corners[8][3], const std::uint8_t* data, int count, std::uint32_t offset,
                                   std::uint32_t stride);
bool isBoxVisible(const float corners[8][3], const ToolMATRIXf& matrix, bool* needsClipping);

// Only for 3-float positions; other meshes leave the outputs as they are.
void meshBoundsBox(const SPODMesh& mesh, float& minX, float& minY, float& minZ, float& maxX, float& maxY, float& maxZ);
void meshBoundsBox(const SPODMesh& mesh, float min[3], float max[3]);
void modelBoundsBox(PodScene& scene, float min[3], float max[3]);
void meshBoundingSphere(const SPODMesh& mesh, float centre[3], float& radius);
void modelBoundingSphere(const PodScene& scene, float centre[3], float& radius);
const std::uint8_t* interleavedPointer(const std::uint8_t* base, std::uint32_t offset);

void transformVec4Array(float* out, std::uint32_t outStride, const float* in, std::uint32_t inStride,
                        const ToolMATRIXf& matrix, int count);
void transformVec3Array(float* out, const float* in, int count, const ToolMATRIXf& matrix, float w);
void transformVec3ArrayBack(float* out, const float* in, int count, const ToolMATRIXf& matrix);
// Solves v_i = sum over j of matrix[4i + j] x_j; false (x untouched) when singular.
bool solveVec4ByMatrix(float x[4], const float v[4], const ToolMATRIXf& matrix);
void transformVec4(float out[4], const float v[4], const ToolMATRIXf& matrix);

// The point where the segment p0-p1 meets the plane (a, b, c, d). A segment parallel to
// the plane has no such point: out becomes p0 and the result is false.
bool linePlaneIntersection(float out[3], const float plane[4], const float p0[3], const float p1[3]);
// At most 5 points of the plane's visible part, written at `outStride` floats; the count.
int infinitePlanePolygon(float* out, std::uint32_t outStride, const float plane[4], const ToolMATRIXf& viewProjection,
                         const float camera[3], float farDistance);

// 24 vertices (72 floats) and 48 texture coordinates, array new; release with destroySkybox.
void createSkybox(float scale, bool adjustUVs, int textureSize, float** vertices, float** uvs);
void destroySkybox(float* vertices, float* uvs);
void setVertex(float* array, int i, float x, float y, float z);
void setUV(float* array, int i, float u, float v);

struct ToolVec2 {
  float x, y;
  ToolVec2() = default;
  ToolVec2(float x_, float y_) : x(x_), y(y_) {}
  explicit ToolVec2(const float* v) : x(v[0]), y(v[1]) {}
};

// Element [3r + c].
struct ToolMat3 {
  float f[9];
  ToolMat3() = default;
  explicit ToolMat3(const struct ToolMat4& m);  // the upper-left 3x3
  static ToolMat3 rotationX(float angle);
  static ToolMat3 rotationY(float angle);
  static ToolMat3 rotationZ(float angle);
};

// Element [4r + c].
struct ToolMat4 {
  float f[16];
  ToolMat4() = default;
  static ToolMat4 rotationX(float angle);
  static ToolMat4 rotationY(float angle);
  static ToolMat4 rotationZ(float angle);
  // out[4r + c] = sum over k of this[4k + c] x b[4r + k].
  ToolMat4 operator*(const ToolMat4& b) const;
  // The affine inverse; false (out untouched) only when the determinant is exactly 0.
  bool inverse(ToolMat4& out) const;
  // solveLinear's algorithm over this matrix's rows (n rows of n + 1 values in `rows`).
  static bool linearSolve(float* x, float** rows, int n);
};

ToolVec3 toolVec3FromArray(const float* v);
// out_r = sum over c of m[3r + c] v_c, and in place.
ToolVec3 operator*(const ToolVec3& v, const ToolMat3& m);
ToolVec3& operator*=(ToolVec3& v, const ToolMat3& m);
// out_r = sum over c of m[4r + c] v_c, and in place.
ToolVec4 operator*(const ToolVec4& v, const ToolMat4& m);
ToolVec4& operator*=(ToolVec4& v, const ToolMat4& m);
