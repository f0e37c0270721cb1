/*
 * Computes bounds and geometry helpers over POD scene data and plain float arrays: boxes as eight
 * corners, a clip-space visibility test for them, per-mesh and per-scene boxes and spheres, batch
 * point transforms, plane intersection, skybox geometry and the small ToolMat3/ToolMat4/vector
 * classes. Every mesh and model function first asks floatPositions whether the mesh has 3-float
 * Float32 positions that fit inside their buffer, and skips or zeroes the mesh otherwise. The
 * scene functions build on meshBoundsBox: a mesh's sphere is the sphere around its box, and model
 * spheres are merged pairwise by mergeSpheres. Matrix work uses ToolMATRIXf with row vectors and
 * leaves inversion and solving to matrixInverse and solveLinear.
 */
#include "scene/ToolBounds.h"

#include <cmath>
#include <cstring>

namespace {

// Corner i takes x from bit 2, y from bit 1 and z from bit 0 of i, a set bit choosing high; i = 5
// (binary 101) gives (high x, low y, high z), so corner 0 is all-low and corner 7 all-high.
void boxFromMinMax(float corners[8][3], const float low[3], const float high[3]) {
  for (int i = 0; i < 8; ++i) {
    corners[i][0] = (i & 4) ? high[0] : low[0];
    corners[i][1] = (i & 2) ? high[1] : low[1];
    corners[i][2] = (i & 1) ? high[2] : low[2];
  }
}

// Grows low and high on each axis to take in p; both must already hold a point, which is why every
// caller seeds them with the first vertex.
void extend(float low[3], float high[3], const float p[3]) {
  for (int k = 0; k < 3; ++k) {
    if (p[k] < low[k]) low[k] = p[k];
    if (p[k] > high[k]) high[k] = p[k];
  }
}

// The positions of a mesh whose sVertex holds 3 floats and lies inside its buffer.
const std::uint8_t* floatPositions(const SPODMesh& mesh) {
  const CPODData& p = mesh.sVertex;
  // An empty mesh or anything but three 32-bit floats per vertex is refused, so callers may read
  // 12 bytes per vertex; the zero check also keeps nNumVertex - 1 below from wrapping.
  if (p.eType != PodDataType::Float32 || p.n != 3 || mesh.nNumVertex == 0) return nullptr;
  const std::uint8_t* data = mesh.dataOf(p);
  if (data == nullptr) return nullptr;
  // The last vertex starts (count - 1) strides in and needs 12 bytes: 4 vertices at stride 12 need
  // 3 x 12 + 12 = 48 bytes. The product is formed in 64 bits so a large count times stride cannot
  // wrap.
  const std::uint64_t need = std::uint64_t(mesh.nNumVertex - 1) * p.nStride + 12;
  // Interleaved positions may use the shared buffer from nOffset on; separate ones are limited by
  // the attribute's own nDataSize.
  const std::uint64_t have = p.bInterleaved ? std::uint64_t(mesh.nInterleavedSize) - p.nOffset : p.nDataSize;
  return need <= have ? data : nullptr;
}

// Copying bytes instead of casting lets positions sit at any offset and stride without alignment
// or aliasing trouble.
void loadPoint(float out[3], const std::uint8_t* p) { std::memcpy(out, p, 12); }

float dotOf3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Replaces (centre, radius) with the smallest sphere that holds both it and (c2, r2).
void mergeSpheres(float centre[3], float& radius, const float c2[3], float r2) {
  const float delta[3] = {c2[0] - centre[0], c2[1] - centre[1], c2[2] - centre[2]};
  const float distanceSquared = dotOf3(delta, delta);
  const float difference = r2 - radius;
  // When |r2 - radius| is at least the distance between centres, one sphere already contains the
  // other and the larger one is kept; comparing squares avoids a square root.
  if (difference * difference >= distanceSquared) {
    if (r2 > radius) {
      std::memcpy(centre, c2, 12);
      radius = r2;
    }
    return;
  }
  const float distance = std::sqrt(distanceSquared);
  // The new diameter runs from the far side of one sphere to the far side of the other: centres
  // (0,0,0) and (4,0,0) with radius 1 give distance 4, radius 3, and shift (3 - 1) / 4 = 0.5 moves
  // the centre to (2,0,0).
  const float merged = (distance + radius + r2) * 0.5f;
  // For nearly coincident centres the division would explode, so only the radius grows.
  if (distance > 1e-5f) {
    const float shift = (merged - radius) / distance;
    for (int k = 0; k < 3; ++k) centre[k] += delta[k] * shift;
  }
  radius = merged;
}

}  // namespace

// The first point is read unconditionally, so count must be at least 1; count 1 gives eight equal
// corners.
void computeBoundingBox(float corners[8][3], const float* points, int count) {
  float low[3] = {points[0], points[1], points[2]}, high[3] = {points[0], points[1], points[2]};
  for (int i = 1; i < count; ++i) extend(low, high, points + 3 * i);
  boxFromMinMax(corners, low, high);
}

// As computeBoundingBox, but point i is 3 floats at byte offset + i x stride in data.
void computeBoundingBoxInterleaved(float corners[8][3], const std::uint8_t* data, int count, std::uint32_t offset,
                                   std::uint32_t stride) {
  float first[3];
  loadPoint(first, data + offset);
  float low[3] = {first[0], first[1], first[2]}, high[3] = {first[0], first[1], first[2]};
  for (int i = 1; i < count; ++i) {
    float p[3];
    loadPoint(p, data + offset + std::size_t(i) * stride);
    extend(low, high, p);
  }
  boxFromMinMax(corners, low, high);
}

// Each corner is taken as the row vector (x, y, z, 1) times m into clip space. left, right, bottom
// and top start at 8 and lose one per corner outside that side plane; any reaching 0 means all
// corners are outside one plane and the box is culled.
bool isBoxVisible(const float corners[8][3], const ToolMATRIXf& m, bool* needsClipping) {
  int left = 8, right = 8, bottom = 8, top = 8, behind = 0;
  for (int i = 0; i < 8; ++i) {
    const float* p = corners[i];
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = p[0] * m.f[c] + p[1] * m.f[4 + c] + p[2] * m.f[8 + c] + m.f[12 + c];
    if (v[0] < -v[3]) --left;
    if (v[0] > v[3]) --right;
    if (v[1] < -v[3]) --bottom;
    if (v[1] > v[3]) --top;
    // behind counts corners with clip z below 0: all eight behind also culls, while some behind
    // means the visible box crosses that plane, reported through needsClipping.
    if (v[2] < 0.0f) ++behind;
  }
  if (behind == 8 || left == 0 || right == 0 || bottom == 0 || top == 0) {
    if (needsClipping != nullptr) *needsClipping = false;
    return false;
  }
  if (needsClipping != nullptr) *needsClipping = behind > 0;
  return true;
}

void meshBoundsBox(const SPODMesh& mesh, float& minX, float& minY, float& minZ, float& maxX, float& maxY, float& maxZ) {
  float low[3], high[3];
  // Checked first because the array overload writes nothing for a refused mesh, which would leave
  // low and high uninitialised here.
  if (floatPositions(mesh) == nullptr) return;
  meshBoundsBox(mesh, low, high);
  minX = low[0], minY = low[1], minZ = low[2];
  maxX = high[0], maxY = high[1], maxZ = high[2];
}

// Seeds min and max with vertex 0 and walks the rest at nStride bytes; a refused mesh leaves both
// untouched.
void meshBoundsBox(const SPODMesh& mesh, float min[3], float max[3]) {
  const std::uint8_t* data = floatPositions(mesh);
  if (data == nullptr) return;
  loadPoint(min, data);
  std::memcpy(max, min, 12);
  for (std::uint32_t i = 1; i < mesh.nNumVertex; ++i) {
    float p[3];
    loadPoint(p, data + std::size_t(i) * mesh.sVertex.nStride);
    extend(min, max, p);
  }
}

// Only the first meshNodeCount nodes, bounded by nodeCount, are visited; nodes with an
// out-of-range objectIndex or a refused mesh are skipped, and if none qualifies min and max stay
// as they were.
void modelBoundsBox(PodScene& scene, float min[3], float max[3]) {
  bool first = true;
  for (std::uint32_t i = 0; i < scene.meshNodeCount && i < scene.nodeCount; ++i) {
    const PodNode& node = scene.nodes[i];
    if (node.objectIndex < 0 || std::uint32_t(node.objectIndex) >= scene.meshCount) continue;
    const SPODMesh& mesh = scene.meshes[node.objectIndex];
    if (floatPositions(mesh) == nullptr) continue;
    float low[3], high[3];
    meshBoundsBox(mesh, low, high);
    const ToolMATRIXf world = scene.worldMatrix(node);
    // Each axis's local bounds are multiplied by the length of world row k and shifted by f[12 +
    // k]; only that length and the translation enter, not the row's direction.
    for (int k = 0; k < 3; ++k) {
      const float* axis = world.f + 4 * k;
      const float scale = std::sqrt(dotOf3(axis, axis));
      low[k] = low[k] * scale + world.f[12 + k];
      high[k] = high[k] * scale + world.f[12 + k];
    }
    // The first accepted mesh seeds the result, so the caller's incoming min and max never take
    // part.
    if (first) {
      std::memcpy(min, low, 12);
      std::memcpy(max, high, 12);
      first = false;
    } else {
      for (int k = 0; k < 3; ++k) {
        min[k] = low[k] < min[k] ? low[k] : min[k];
        max[k] = high[k] > max[k] ? high[k] : max[k];
      }
    }
  }
}

// Outputs start at zero, so a refused mesh reports radius 0, which modelBoundingSphere skips.
void meshBoundingSphere(const SPODMesh& mesh, float centre[3], float& radius) {
  centre[0] = centre[1] = centre[2] = 0.0f;
  radius = 0.0f;
  const std::uint8_t* data = floatPositions(mesh);
  if (data == nullptr) return;
  float low[3], high[3];
  meshBoundsBox(mesh, low, high);
  float sum = 0.0f;
  // The sphere circumscribes the mesh's box: centre at its middle, radius half its diagonal; a box
  // from (0,0,0) to (2,2,2) gives centre (1,1,1) and radius sqrt(3).
  for (int k = 0; k < 3; ++k) {
    centre[k] = (low[k] + high[k]) * 0.5f;
    const float half = (high[k] - low[k]) * 0.5f;
    sum += half * half;
  }
  radius = std::sqrt(sum);
}

// Merges the local-space spheres of all meshes without node transforms. The running sphere starts
// as the point at the origin with radius 0, so the merged result always encloses the origin.
void modelBoundingSphere(const PodScene& scene, float centre[3], float& radius) {
  centre[0] = centre[1] = centre[2] = 0.0f;
  radius = 0.0f;
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    float c[3], r;
    meshBoundingSphere(scene.meshes[i], c, r);
    if (r > 0.0f) mergeSpheres(centre, radius, c, r);
  }
}

const std::uint8_t* interleavedPointer(const std::uint8_t* base, std::uint32_t offset) { return base + offset; }

// Both strides are in bytes; each input gives 3 floats taken with w = 1, each output gets 4
// floats. Results pass through r, so out may alias in element by element when the strides are
// equal and at least 16.
void transformVec4Array(float* out, std::uint32_t outStride, const float* in, std::uint32_t inStride,
                        const ToolMATRIXf& m, int count) {
  for (int i = 0; i < count; ++i) {
    const float* p =
        reinterpret_cast<const float*>(reinterpret_cast<const std::uint8_t*>(in) + std::size_t(i) * inStride);
    float* o = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(out) + std::size_t(i) * outStride);
    float r[4];
    for (int c = 0; c < 4; ++c) r[c] = p[0] * m.f[c] + p[1] * m.f[4 + c] + p[2] * m.f[8 + c] + m.f[12 + c];
    std::memcpy(o, r, sizeof r);
  }
}

// Packed 3-float arrays; w = 1 adds the translation row (points), w = 0 leaves it out
// (directions). Results pass through r, so out may equal in.
void transformVec3Array(float* out, const float* in, int count, const ToolMATRIXf& m, float w) {
  for (int i = 0; i < count; ++i) {
    const float* p = in + 3 * i;
    float r[3];
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m.f[c] + p[1] * m.f[4 + c] + p[2] * m.f[8 + c] + w * m.f[12 + c];
    std::memcpy(out + 3 * i, r, sizeof r);
  }
}

void transformVec3ArrayBack(float* out, const float* in, int count, const ToolMATRIXf& matrix) {
  // Identity first because matrixInverse writes nothing when it rejects a matrix; the points then
  // come back unchanged.
  ToolMATRIXf inverse;
  matrixIdentity(inverse);
  matrixInverse(inverse, matrix);
  transformVec3Array(out, in, count, inverse, 1.0f);
}

bool solveVec4ByMatrix(float x[4], const float v[4], const ToolMATRIXf& matrix) {
  float storage[4][5];
  float* rows[4];
  // Row i holds the constant v[i] in column 0 and matrix row i in columns 1 to 4, the layout
  // solveLinear expects; it overwrites this scratch.
  for (int i = 0; i < 4; ++i) {
    storage[i][0] = v[i];
    for (int j = 0; j < 4; ++j) storage[i][j + 1] = matrix.f[4 * i + j];
    rows[i] = storage[i];
  }
  float result[4];
  if (!solveLinear(result, rows, 4)) return false;
  // A solvable system can still yield infinities or NaN; these are refused so x stays untouched.
  for (float r : result)
    if (!std::isfinite(r)) return false;
  std::memcpy(x, result, sizeof result);
  return true;
}

// As a single row vector with its own w in v[3]; through r, out may be v.
void transformVec4(float out[4], const float v[4], const ToolMATRIXf& m) {
  float r[4];
  for (int c = 0; c < 4; ++c) r[c] = v[0] * m.f[c] + v[1] * m.f[4 + c] + v[2] * m.f[8 + c] + v[3] * m.f[12 + c];
  std::memcpy(out, r, sizeof r);
}

bool linePlaneIntersection(float out[3], const float plane[4], const float p0[3], const float p1[3]) {
  const float direction[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  // t is the line parameter, 0 at p0 and 1 at p1. Plane (0,0,1,0) with p0 (0,0,2) and p1 (0,0,-2):
  // denominator -4, t = 0.5, point (0,0,0). A zero denominator gives NaN and an overflow gives
  // infinity, both treated as no crossing.
  const float denominator = dotOf3(plane, direction);
  const float t = denominator != 0.0f ? -(dotOf3(plane, p0) + plane[3]) / denominator : NAN;
  if (!std::isfinite(t)) {  // parallel: no crossing point
    std::memcpy(out, p0, 12);
    return false;
  }
  for (int k = 0; k < 3; ++k) out[k] = p0[k] + t * direction[k];
  return true;
}

int infinitePlanePolygon(float* out, std::uint32_t outStride, const float plane[4], const ToolMATRIXf& m,
                         const float camera[3], float farDistance) {
  const float onPlane[3] = {camera[0] + plane[3] * plane[0], camera[1] + plane[3] * plane[1],
                            camera[2] + plane[3] * plane[2]};
  // For a unit normal this dot product is the camera's signed distance n·c + d; a negative value
  // returns 0 with nothing written.
  if (dotOf3(plane, onPlane) < 0.0f) return 0;
  static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float corners[4][3];
  // The four far corners: minus or plus row 0 and row 1 of m, plus rows 2 and 3, in the sign order
  // of kSigns so neighbours share an edge, all scaled by farDistance.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      corners[i][k] = (kSigns[i][0] * m.f[k] + kSigns[i][1] * m.f[4 + k] + m.f[8 + k] + m.f[12 + k]) * farDistance;
  auto side = [&](const float* p) { return dotOf3(plane, p) + plane[3]; };
  int written = 0;
  // Adds a crossing point only while fewer than 5 are written; parallel pairs add nothing, so
  // fewer points may return.
  auto emit = [&](const float* a, const float* b) {
    if (written >= 5) return;
    float point[3];
    if (linePlaneIntersection(point, plane, a, b)) std::memcpy(out + std::size_t(written++) * outStride, point, 12);
  };
  for (int i = 0; i < 4; ++i) {
    const float* a = corners[i];
    const float* b = corners[(i + 1) % 4];
    if (side(a) < 0.0f) emit(camera, a);  // the camera's ray to this corner meets the plane
    // An edge whose ends lie on opposite sides adds its own crossing; four edges with up to two
    // points each could give 8, which emit caps at 5.
    if ((side(a) < 0.0f) != (side(b) < 0.0f)) emit(a, b);
  }
  return written;
}

// Vertex 4f + k is corner k of face f from kCorners, and each face's four UVs follow the same
// corner order; the caller owns both new[] arrays.
void createSkybox(float scale, bool adjustUVs, int textureSize, float** vertices, float** uvs) {
  static const float kCorners[6][4][3] = {
      {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}},
      {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}};
  *vertices = new float[72];
  *uvs = new float[48];
  // Pulling the coordinates in by a few texels keeps filtering from sampling across faces.
  const float lo = adjustUVs && textureSize > 0 ? 4.0f / float(textureSize) : 0.0f;
  // With textureSize 256, lo = 4 / 256 = 0.015625 and hi = 0.984375; without adjustment or with a
  // non-positive size they are 0 and 1.
  const float hi = adjustUVs && textureSize > 0 ? 1.0f - 4.0f / float(textureSize) : 1.0f;
  for (int face = 0; face < 6; ++face) {
    for (int k = 0; k < 4; ++k) {
      const float* c = kCorners[face][k];
      setVertex(*vertices, face * 4 + k, c[0] * scale, c[1] * scale, c[2] * scale);
    }
    setUV(*uvs, face * 4 + 0, lo, hi);
    setUV(*uvs, face * 4 + 1, hi, hi);
    setUV(*uvs, face * 4 + 2, lo, lo);
    setUV(*uvs, face * 4 + 3, hi, lo);
  }
}

// Both arrays came from new[], so they go back with delete[].
void destroySkybox(float* vertices, float* uvs) {
  delete[] vertices;
  delete[] uvs;
}

// Vertex i occupies floats 3i to 3i + 2; no bound is checked.
void setVertex(float* array, int i, float x, float y, float z) {
  array[3 * i] = x;
  array[3 * i + 1] = y;
  array[3 * i + 2] = z;
}

// UV pair i occupies floats 2i and 2i + 1.
void setUV(float* array, int i, float u, float v) {
  array[2 * i] = u;
  array[2 * i + 1] = v;
}

// Copies rows and columns 0 to 2; the fourth row and column, with the translation, are dropped.
ToolMat3::ToolMat3(const ToolMat4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f[3 * r + c] = m.f[4 * r + c];
}

// Built through the 4x4 rotation, keeping its upper-left 3x3.
ToolMat3 ToolMat3::rotationX(float angle) { return ToolMat3(ToolMat4::rotationX(angle)); }
ToolMat3 ToolMat3::rotationY(float angle) { return ToolMat3(ToolMat4::rotationY(angle)); }
ToolMat3 ToolMat3::rotationZ(float angle) { return ToolMat3(ToolMat4::rotationZ(angle)); }

namespace {
// ToolMat4 and ToolMATRIXf share the 16-float [4r + c] layout, so a byte copy converts.
ToolMat4 fromTool(const ToolMATRIXf& m) {
  ToolMat4 out;
  std::memcpy(out.f, m.f, sizeof out.f);
  return out;
}
}  // namespace

ToolMat4 ToolMat4::rotationX(float angle) {
  ToolMATRIXf m;
  matrixRotationX(m, angle);
  return fromTool(m);
}

ToolMat4 ToolMat4::rotationY(float angle) {
  ToolMATRIXf m;
  matrixRotationY(m, angle);
  return fromTool(m);
}

ToolMat4 ToolMat4::rotationZ(float angle) {
  ToolMATRIXf m;
  matrixRotationZ(m, angle);
  return fromTool(m);
}

// Reading [4r + c] as row r, column c, this is the ordinary product b times this.
ToolMat4 ToolMat4::operator*(const ToolMat4& b) const {
  ToolMat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += f[4 * k + c] * b.f[4 * r + k];
      out.f[4 * r + c] = sum;
    }
  return out;
}

// The determinant comes from the upper-left 3x3 only, as the sum of its six signed triple
// products, with positive and negative terms summed separately in double.
bool ToolMat4::inverse(ToolMat4& out) const {
  const float* m = f;
  const float products[6] = {m[0] * m[5] * m[10],   m[4] * m[9] * m[2],     m[8] * m[1] * m[6],
                             -(m[8] * m[5] * m[2]), -(m[4] * m[1] * m[10]), -(m[0] * m[9] * m[6])};
  double positive = 0.0, negative = 0.0;
  for (float p : products) (p >= 0.0f ? positive : negative) += p;
  const double det = positive + negative;
  if (det == 0.0) return false;
  const double s = 1.0 / det;
  ToolMat4 r;
  // The new 3x3 block is the adjugate of the old one over det; the fourth column is set to (0, 0,
  // 0, 1).
  r.f[0] = float((m[5] * m[10] - m[9] * m[6]) * s);
  r.f[1] = float(-(m[10] * m[1] - m[9] * m[2]) * s);
  r.f[2] = float((m[1] * m[6] - m[5] * m[2]) * s);
  r.f[3] = 0.0f;
  r.f[4] = float(-(m[10] * m[4] - m[6] * m[8]) * s);
  r.f[5] = float((m[10] * m[0] - m[8] * m[2]) * s);
  r.f[6] = float(-(m[6] * m[0] - m[2] * m[4]) * s);
  r.f[7] = 0.0f;
  r.f[8] = float((m[4] * m[9] - m[8] * m[5]) * s);
  r.f[9] = float(-(m[0] * m[9] - m[8] * m[1]) * s);
  r.f[10] = float((m[0] * m[5] - m[4] * m[1]) * s);
  r.f[11] = 0.0f;
  // The translation row becomes minus the old translation times the inverted 3x3, so a point moved
  // by this matrix and then by the result comes back.
  r.f[12] = -(m[12] * r.f[0] + m[13] * r.f[4] + m[14] * r.f[8]);
  r.f[13] = -(m[12] * r.f[1] + m[13] * r.f[5] + m[14] * r.f[9]);
  r.f[14] = -(m[12] * r.f[2] + m[13] * r.f[6] + m[14] * r.f[10]);
  r.f[15] = 1.0f;
  // Entries that are not finite make the call return false with out untouched.
  for (float v : r.f)
    if (!std::isfinite(v)) return false;
  out = r;
  return true;
}

// Forwards to solveLinear, which overwrites the rows it is given.
bool ToolMat4::linearSolve(float* x, float** rows, int n) { return solveLinear(x, rows, n); }

ToolVec3 toolVec3FromArray(const float* v) { return ToolVec3{v[0], v[1], v[2]}; }

ToolVec3 operator*(const ToolVec3& v, const ToolMat3& m) {
  return ToolVec3{m.f[0] * v.x + m.f[1] * v.y + m.f[2] * v.z, m.f[3] * v.x + m.f[4] * v.y + m.f[5] * v.z,
                  m.f[6] * v.x + m.f[7] * v.y + m.f[8] * v.z};
}

ToolVec3& operator*=(ToolVec3& v, const ToolMat3& m) {
  v = v * m;
  return v;
}

ToolVec4 operator*(const ToolVec4& v, const ToolMat4& m) {
  ToolVec4 out;
  const float in[4] = {v.x, v.y, v.z, v.w};
  float r[4];
  for (int row = 0; row < 4; ++row)
    r[row] = m.f[4 * row] * in[0] + m.f[4 * row + 1] * in[1] + m.f[4 * row + 2] * in[2] + m.f[4 * row + 3] * in[3];
  out = ToolVec4{r[0], r[1], r[2], r[3]};
  return out;
}

ToolVec4& operator*=(ToolVec4& v, const ToolMat4& m) {
  v = v * m;
  return v;
}
