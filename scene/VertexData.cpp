/*
 * Converts vertex attributes between their stored encodings and floats, and builds per-vertex
 * tangent frames for indexed triangle meshes. Byte-level helpers load and store little-endian
 * words and reinterpret float bits. readVertexValue and writeVertexValue use those helpers to
 * handle each PodDataType. generateTangentSpace reads each triangle's positions, normals and
 * texture coordinates through readVertexValue, and gets one basis per corner from
 * computeTriangleTangentBasis. It then groups each vertex's bases by `threshold` and writes one
 * vertex copy per group through writeVertexValue, rewriting the caller's indices only once every
 * step has succeeded.
 */
#include "scene/VertexData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene/ToolMaths.h"

namespace {

constexpr float kByteScale = 0.003921569f;     // 1/255 as the colour formats store it
constexpr float kTenBitScale = 0.0019569471f;  // 1/511

// Assembles the bytes low first, so bytes 01 02 03 04 give 0x04030201 whatever the host's byte
// order.
std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Inverse of load32: the low byte goes to p[0].
void store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

void store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// memcpy copies the bit pattern, which the language allows where a pointer cast between float and
// integer types would break aliasing rules.
float bitsToFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t floatToBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The colour and byte formats: above 255 gives 255, anything not above 0 (NaN too) gives 0.
std::uint32_t clampByte(float scaled) {
  if (scaled > 255.0f) return 255;
  if (!(scaled > 0.0f)) return 0;
  return static_cast<std::uint32_t>(scaled);
}

// Scales to ±511, clamps, and keeps the low 10 bits of the two's-complement value: -1.0 gives
// -511, stored as 0x201.
std::uint32_t signed10(float v) {
  std::int32_t i = truncateToInt32(v * 511.0f);
  if (i > 511) i = 511;
  if (i < -511) i = -511;
  return static_cast<std::uint32_t>(i) & 0x3FFu;
}

// Sign-extends the 10-bit field by hand: 0x201 has bit 0x200 set, so it becomes 513 - 1024 = -511,
// and -511 / 511 gives -1.0 back.
float readSigned10(std::uint32_t word, int shift) {
  std::int32_t field = static_cast<std::int32_t>((word >> shift) & 0x3FFu);
  if (field & 0x200) field -= 1024;
  return static_cast<float>(field) * kTenBitScale;
}

// Negative counts read or write nothing; counts above `most` are cut to it.
int clampCount(int count, int most) { return count < 0 ? 0 : (count > most ? most : count); }

}  // namespace

// Indexed by the enum's value; the range check keeps None and unknown values from reading the
// table and gives them 0.
std::uint32_t podDataTypeSize(PodDataType type) {
  static const std::uint32_t sizes[17] = {0, 4, 4, 2, 4, 4, 4, 4, 4, 4, 1, 2, 2, 1, 1, 1, 2};
  const auto v = static_cast<std::int32_t>(type);
  return v >= 1 && v <= 16 ? sizes[v] : 0;
}

bool podDataTypeIsPacked(PodDataType type) {
  const auto v = static_cast<std::int32_t>(type);
  return v >= 4 && v <= 8;
}

// Float32 with 3 components needs 12 bytes, while Signed10x3 needs 4 whatever the count. The
// result is 64-bit so that offset plus size cannot wrap when checked against the stride.
std::uint64_t podAttributeBytes(PodDataType type, std::uint32_t components) {
  return podDataTypeIsPacked(type) ? 4u : static_cast<std::uint64_t>(podDataTypeSize(type)) * components;
}

void readVertexValue(float out[4], const void* data, PodDataType type, int count) {
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // n bounds only the per-component loops; the packed cases below always decode their full word,
  // and Signed10x3 fills three components.
  const int n = clampCount(count, 4);
  switch (type) {
    case PodDataType::Float32:
      for (int i = 0; i < n; ++i) out[i] = bitsToFloat(load32(p + 4 * i));
      break;
    case PodDataType::Int32:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<std::int32_t>(load32(p + 4 * i)));
      break;
    case PodDataType::UInt16:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(load16(p + 2 * i));
      break;
    // Here the top byte is red, while the ARGB cases take it as alpha.
    case PodDataType::ColourRGBA8: {
      const std::uint32_t w = load32(p);
      out[0] = static_cast<float>(w >> 24) * kByteScale;
      out[1] = static_cast<float>((w >> 16) & 0xFF) * kByteScale;
      out[2] = static_cast<float>((w >> 8) & 0xFF) * kByteScale;
      out[3] = static_cast<float>(w & 0xFF) * kByteScale;
      break;
    }
    case PodDataType::ColourARGB8:
    case PodDataType::ColourARGB8Alt: {
      const std::uint32_t w = load32(p);
      out[0] = static_cast<float>((w >> 16) & 0xFF) * kByteScale;
      out[1] = static_cast<float>((w >> 8) & 0xFF) * kByteScale;
      out[2] = static_cast<float>(w & 0xFF) * kByteScale;
      out[3] = static_cast<float>(w >> 24) * kByteScale;
      break;
    }
    // Components come out as 0..255, unscaled, byte 0 first.
    case PodDataType::Byte4: {
      const std::uint32_t w = load32(p);
      for (int i = 0; i < 4; ++i) out[i] = static_cast<float>((w >> (8 * i)) & 0xFF);
      break;
    }
    case PodDataType::Signed10x3: {
      const std::uint32_t w = load32(p);
      out[0] = readSigned10(w, 0);
      out[1] = readSigned10(w, 10);
      out[2] = readSigned10(w, 20);
      break;
    }
    // Signed 16.16 fixed point: 0x00018000 reads as 1.5.
    case PodDataType::Fixed16_16:
      for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(static_cast<std::int32_t>(load32(p + 4 * i))) * (1.0f / 65536.0f);
      break;
    case PodDataType::UInt8:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(p[i]);
      break;
    case PodDataType::Int16:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<std::int16_t>(load16(p + 2 * i)));
      break;
    case PodDataType::Int16Normalised:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<std::int16_t>(load16(p + 2 * i))) / 32767.0f;
      break;
    case PodDataType::Int8:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<std::int8_t>(p[i]));
      break;
    case PodDataType::Int8Normalised:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<std::int8_t>(p[i])) / 127.0f;
      break;
    case PodDataType::UInt8Normalised:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(p[i]) / 255.0f;
      break;
    case PodDataType::UInt16Normalised:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(load16(p + 2 * i)) / 65535.0f;
      break;
    default:
      break;
  }
}

void writeVertexValue(void* dest, PodDataType type, int count, const float* in) {
  auto* p = static_cast<std::uint8_t*>(dest);
  const int n = clampCount(count, 4);
  // The packed types take the first values given and 0 for the rest.
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < n; ++i) v[i] = in[i];
  switch (type) {
    case PodDataType::Float32:
      for (int i = 0; i < n; ++i) store32(p + 4 * i, floatToBits(in[i]));
      break;
    case PodDataType::Int32:
      for (int i = 0; i < n; ++i) store32(p + 4 * i, static_cast<std::uint32_t>(truncateToInt32(in[i])));
      break;
    case PodDataType::UInt16:
      for (int i = 0; i < n; ++i) store16(p + 2 * i, static_cast<std::uint32_t>(truncateToInt32(in[i])));
      break;
    // Colour components are taken as 0..1 and scaled before clamping: 0.5 becomes 127.5, stored as
    // 127.
    case PodDataType::ColourRGBA8:
      store32(p, clampByte(v[0] * 255.0f) << 24 | clampByte(v[1] * 255.0f) << 16 | clampByte(v[2] * 255.0f) << 8 |
                     clampByte(v[3] * 255.0f));
      break;
    case PodDataType::ColourARGB8:
    case PodDataType::ColourARGB8Alt:
      store32(p, clampByte(v[3] * 255.0f) << 24 | clampByte(v[0] * 255.0f) << 16 | clampByte(v[1] * 255.0f) << 8 |
                     clampByte(v[2] * 255.0f));
      break;
    case PodDataType::Byte4:
      // Byte4 clamps without scaling, matching its unscaled read, so 300 stores 255.
      store32(p, clampByte(v[3]) << 24 | clampByte(v[2]) << 16 | clampByte(v[1]) << 8 | clampByte(v[0]));
      break;
    case PodDataType::Signed10x3:
      store32(p, signed10(v[0]) | signed10(v[1]) << 10 | signed10(v[2]) << 20);
      break;
    case PodDataType::Fixed16_16:
      for (int i = 0; i < n; ++i) store32(p + 4 * i, static_cast<std::uint32_t>(truncateToInt32(in[i] * 65536.0f)));
      break;
    // Int8 shares this case: the low byte of the truncated value is its two's-complement form, so
    // -1 stores 0xFF.
    case PodDataType::UInt8:
    case PodDataType::Int8:
      for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(truncateToInt32(in[i]));
      break;
    case PodDataType::Int16:
      for (int i = 0; i < n; ++i) store16(p + 2 * i, static_cast<std::uint32_t>(truncateToInt32(in[i])));
      break;
    case PodDataType::Int16Normalised:
      for (int i = 0; i < n; ++i) store16(p + 2 * i, static_cast<std::uint32_t>(truncateToInt32(in[i] * 32767.0f)));
      break;
    case PodDataType::Int8Normalised:
      for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(truncateToInt32(in[i] * 127.0f));
      break;
    case PodDataType::UInt8Normalised:
      for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(truncateToInt32(in[i] * 255.0f));
      break;
    case PodDataType::UInt16Normalised:
      for (int i = 0; i < n; ++i) store16(p + 2 * i, static_cast<std::uint32_t>(truncateToInt32(in[i] * 65535.0f)));
      break;
    default:
      break;
  }
}

void readVertexIndex(std::uint32_t* out, const void* data, PodDataType type) {
  if (type == PodDataType::UInt16) *out = load16(static_cast<const std::uint8_t*>(data));
}

void writeVertexIndex(void* dest, PodDataType type, std::uint16_t value) {
  if (type == PodDataType::UInt16) store16(static_cast<std::uint8_t*>(dest), value);
}

// Both outputs stay zero when the normal has zero length or neither edge changes s.
void computeTriangleTangentBasis(float tangent[3], float binormal[3], const float normal[3], const float p0[3],
                                 const float p1[3], const float p2[3], const float c0[2], const float c1[2],
                                 const float c2[2]) {
  tangent[0] = tangent[1] = tangent[2] = 0.0f;
  binormal[0] = binormal[1] = binormal[2] = 0.0f;
  const ToolVec3 n{normal[0], normal[1], normal[2]};
  if (vecDot(n, n) == 0.0f) return;
  const ToolVec3 e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const ToolVec3 e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const float ds1 = c1[0] - c0[0], ds2 = c2[0] - c0[0];
  const float dt1 = c1[1] - c0[1], dt2 = c2[1] - c0[1];
  // D: the direction along which the texture's s stays constant, pointing up in t.
  ToolVec3 d;
  // With k = -ds1/ds2, e1 + k·e2 changes s by ds1 + k·ds2 = 0; for ds1 = 1 and ds2 = 2, k = -0.5.
  // Its change in t decides the sign, so D points towards increasing t.
  if (ds1 != 0.0f && ds2 != 0.0f) {
    const float k = -ds1 / ds2;
    d = ToolVec3{e1.x + k * e2.x, e1.y + k * e2.y, e1.z + k * e2.z};
    const float dt = dt1 + k * dt2;
    if (dt < 0.0f) d = ToolVec3{-d.x, -d.y, -d.z};
  } else if (ds1 != 0.0f) {
    // Here ds2 is 0, so e2 already keeps s constant; it is flipped when it runs down in t.
    d = dt2 < 0.0f ? ToolVec3{-e2.x, -e2.y, -e2.z} : e2;
  } else if (ds2 != 0.0f) {
    d = dt1 < 0.0f ? ToolVec3{-e1.x, -e1.y, -e1.z} : e1;
  } else {
    return;  // the corner's texture has no s direction
  }
  vecNormalize(d, d);
  ToolVec3 t, b;
  // T = N × D lies in the surface across the constant-s direction, and B = T × N is D projected
  // onto that surface; B is taken before the sign test below, so it never flips.
  vecCross(t, n, d);
  vecCross(b, t, n);
  // This holds when the texture triangle's signed area, ds1·dt2 - ds2·dt1, is positive; only the
  // tangent is negated.
  if (dt2 * ds1 > ds2 * dt1) t = ToolVec3{-t.x, -t.y, -t.z};
  vecNormalize(t, t);
  vecNormalize(b, b);
  tangent[0] = t.x;
  tangent[1] = t.y;
  tangent[2] = t.z;
  binormal[0] = b.x;
  binormal[1] = b.y;
  binormal[2] = b.z;
}

namespace {

// A vertex used by more than this many triangles makes generateTangentSpace return 1.
constexpr int kMaxEntries = 32;  // triangles one vertex may belong to

// One vertex's corner bases, one slot per triangle using it; the same layout also holds one group
// of bases that agree.
struct TangentEntries {
  int count;
  float tangents[kMaxEntries][3];
  float binormals[kMaxEntries][3];
  int triangles[kMaxEntries];
};

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Runs in three passes: check the layout, gather a basis per triangle corner, then split each used
// vertex into agreeing groups and emit one copy per group.
std::uint32_t generateTangentSpace(std::uint32_t& newVertexCount, std::uint8_t*& newVertexData, std::uint16_t* indices,
                                   int vertexCount, const std::uint8_t* vertexData, std::uint32_t stride,
                                   std::uint32_t positionOffset, PodDataType positionType, std::uint32_t normalOffset,
                                   PodDataType normalType, std::uint32_t texCoordOffset, PodDataType texCoordType,
                                   std::uint32_t tangentOffset, PodDataType tangentType, std::uint32_t binormalOffset,
                                   PodDataType binormalType, int triangleCount, float threshold) {
  newVertexCount = 0;
  newVertexData = nullptr;
  // Returns before anything is allocated, so no cleanup is needed here.
  if (vertexCount < 0 || triangleCount < 0) return 1;
  // Every attribute must lie inside one vertex, or reads and writes would leave it.
  if (static_cast<std::uint64_t>(positionOffset) + podAttributeBytes(positionType, 3) > stride ||
      static_cast<std::uint64_t>(normalOffset) + podAttributeBytes(normalType, 3) > stride ||
      static_cast<std::uint64_t>(texCoordOffset) + podAttributeBytes(texCoordType, 2) > stride ||
      static_cast<std::uint64_t>(tangentOffset) + podAttributeBytes(tangentType, 3) > stride ||
      static_cast<std::uint64_t>(binormalOffset) + podAttributeBytes(binormalType, 3) > stride)
    return 1;

  // Room for three copies per input vertex; a mesh needing more returns 1 at the capacity check
  // below.
  const std::size_t outCapacity = 3u * static_cast<std::size_t>(vertexCount);
  const std::size_t indexCount = 3u * static_cast<std::size_t>(triangleCount);
  // The +1 keeps every request nonzero, so a null result means failure even with zero vertices or
  // triangles.
  auto* output = static_cast<std::uint8_t*>(std::malloc(outCapacity * stride + 1));
  auto* newIndices = static_cast<std::uint16_t*>(std::malloc(indexCount * sizeof(std::uint16_t) + 1));
  // calloc starts every entry's count at 0; the + 1 keeps the size nonzero.
  auto* entries =
      static_cast<TangentEntries*>(std::calloc(static_cast<std::size_t>(vertexCount) + 1, sizeof(TangentEntries)));
  // A vertex has at most 32 bases and each group holds at least one, so 32 groups are enough.
  auto* groups = static_cast<TangentEntries*>(std::calloc(kMaxEntries, sizeof(TangentEntries)));
  auto fail = [&](std::uint32_t code) {
    // Nothing is handed out on failure, so nothing can leak at the caller.
    std::free(output);
    std::free(newIndices);
    std::free(entries);
    std::free(groups);
    newVertexCount = 0;
    return code;
  };
  if (!output || !newIndices || !entries || !groups) return fail(1);
  // Works on a copy: corners are looked up in the caller's original indices while new numbers go
  // into the copy, which is written back only on success.
  if (indexCount) std::memcpy(newIndices, indices, indexCount * sizeof(std::uint16_t));

  for (int tri = 0; tri < triangleCount; ++tri) {
    const int corner[3] = {indices[3 * tri], indices[3 * tri + 1], indices[3 * tri + 2]};
    // Rejecting repeated corners also guarantees that each triangle matches v at exactly one
    // corner during renumbering.
    if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) return fail(1);
    float pos[3][4], nrm[3][4], uv[3][4];
    for (int k = 0; k < 3; ++k) {
      // Indices are unsigned 16-bit, so only the upper bound needs checking.
      if (corner[k] >= vertexCount || entries[corner[k]].count >= kMaxEntries) return fail(1);
      const std::uint8_t* vertex = vertexData + static_cast<std::size_t>(corner[k]) * stride;
      readVertexValue(pos[k], vertex + positionOffset, positionType, 3);
      readVertexValue(nrm[k], vertex + normalOffset, normalType, 3);
      readVertexValue(uv[k], vertex + texCoordOffset, texCoordType, 2);
    }
    for (int k = 0; k < 3; ++k) {
      // Each corner gets its own basis, from its own normal, with the other two corners following
      // in winding order.
      const int a = k, b = (k + 1) % 3, c = (k + 2) % 3;
      TangentEntries& e = entries[corner[k]];
      computeTriangleTangentBasis(e.tangents[e.count], e.binormals[e.count], nrm[a], pos[a], pos[b], pos[c], uv[a],
                                  uv[b], uv[c]);
      e.triangles[e.count] = tri;
      ++e.count;
    }
  }

  for (int v = 0; v < vertexCount; ++v) {
    const TangentEntries& e = entries[v];
    if (e.count == 0) continue;  // no triangle uses it: it is dropped
    // groups[g] holds the members of group g: their tangents, binormals and triangles.
    int groupCount = 0;
    // Greedy grouping: a basis joins the first group where its tangent and binormal both reach
    // `threshold` in dot product with every member. At 0.9, tangents (1,0,0) and (0,1,0) give 0,
    // so they form separate groups and the vertex is split.
    for (int i = 0; i < e.count; ++i) {
      int g = 0;
      for (; g < groupCount; ++g) {
        bool fits = true;
        for (int m = 0; m < groups[g].count && fits; ++m)
          fits = dot3(e.tangents[i], groups[g].tangents[m]) >= threshold &&
                 dot3(e.binormals[i], groups[g].binormals[m]) >= threshold;
        if (fits) break;
      }
      // A new group's count restarts at 0, so data left in that slot from an earlier vertex is
      // overwritten as it fills.
      if (g == groupCount) groups[groupCount++].count = 0;
      TangentEntries& group = groups[g];
      std::memcpy(group.tangents[group.count], e.tangents[i], sizeof(float) * 3);
      std::memcpy(group.binormals[group.count], e.binormals[i], sizeof(float) * 3);
      group.triangles[group.count] = e.triangles[i];
      ++group.count;
    }
    for (int g = 0; g < groupCount; ++g) {
      const TangentEntries& group = groups[g];
      ToolVec3 t{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 0.0f};
      for (int m = 0; m < group.count; ++m) {
        t = ToolVec3{t.x + group.tangents[m][0], t.y + group.tangents[m][1], t.z + group.tangents[m][2]};
        b = ToolVec3{b.x + group.binormals[m][0], b.y + group.binormals[m][1], b.z + group.binormals[m][2]};
      }
      vecNormalize(t, t);
      vecNormalize(b, b);
      if (newVertexCount >= outCapacity) return fail(1);
      // 65535 is the last number a 16-bit index can hold, so the 65,537th vertex fails with 2.
      if (newVertexCount > 65535) return fail(2);
      for (int m = 0; m < group.count; ++m) {
        std::uint16_t* tri = newIndices + 3 * group.triangles[m];
        const std::uint16_t* original = indices + 3 * group.triangles[m];
        for (int k = 0; k < 3; ++k) {
          // Only the corner that was v is renumbered; the triangle's other corners are set when
          // their own vertices are processed.
          if (original[k] == v) {
            tri[k] = static_cast<std::uint16_t>(newVertexCount);
            break;
          }
        }
      }
      std::uint8_t* slot = output + static_cast<std::size_t>(newVertexCount) * stride;
      // The whole vertex is copied first, keeping position, normal and texture coordinates; only
      // tangent and binormal are then overwritten.
      std::memcpy(slot, vertexData + static_cast<std::size_t>(v) * stride, stride);
      const float tv[3] = {t.x, t.y, t.z}, bv[3] = {b.x, b.y, b.z};
      writeVertexValue(slot + tangentOffset, tangentType, 3, tv);
      writeVertexValue(slot + binormalOffset, binormalType, 3, bv);
      ++newVertexCount;
    }
  }

  std::free(entries);
  std::free(groups);
  // Shrinks the buffer to the vertices used; if realloc fails, the larger block is still valid and
  // is handed out instead.
  auto* shrunk =
      static_cast<std::uint8_t*>(std::realloc(output, static_cast<std::size_t>(newVertexCount) * stride + 1));
  newVertexData = shrunk ? shrunk : output;
  // This is the only path that changes the caller's indices.
  if (indexCount) std::memcpy(indices, newIndices, indexCount * sizeof(std::uint16_t));
  std::free(newIndices);
  return 0;
}
