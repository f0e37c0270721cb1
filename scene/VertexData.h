#pragma once
// The one place where typed, strided vertex components become floats and back, the
// matching 16-bit index access, and the tangent-space generator for indexed meshes.
// Every multi-byte value is little-endian in memory, as in the model files.
#include <cstdint>

// Component encodings of vertex attributes; values are stored in model files.
enum class PodDataType : std::int32_t {
  None = 0,
  Float32 = 1,
  Int32 = 2,
  UInt16 = 3,
  ColourRGBA8 = 4,     // packed: one word per attribute
  ColourARGB8 = 5,     // packed
  ColourARGB8Alt = 6,  // packed, read and written as ColourARGB8
  Byte4 = 7,           // packed, not scaled
  Signed10x3 = 8,      // packed, three signed 10-bit fields
  Fixed16_16 = 9,
  UInt8 = 10,
  Int16 = 11,
  Int16Normalised = 12,
  Int8 = 13,
  Int8Normalised = 14,
  UInt8Normalised = 15,
  UInt16Normalised = 16,
};

// Bytes per component: 4, 4, 2, 4, 4, 4, 4, 4, 4, 1, 2, 2, 1, 1, 1, 2 for 1..16; 0 otherwise.
std::uint32_t podDataTypeSize(PodDataType type);
// Types 4 to 8 hold a whole attribute in one word, whatever the component count.
bool podDataTypeIsPacked(PodDataType type);
// Bytes one vertex's attribute of `components` components is read from: one word for a
// packed type, else the component size times the count.
std::uint64_t podAttributeBytes(PodDataType type, std::uint32_t components);

// out becomes (0, 0, 0, 1), then `count` components are read (the packed types read their
// word whatever the count). A type outside 1..16 leaves the preset.
void readVertexValue(float out[4], const void* data, PodDataType type, int count);
// Writes `count` components of `in` (at most 4; at most 3 for Signed10x3). A type outside
// 1..16 writes nothing.
void writeVertexValue(void* dest, PodDataType type, int count, const float* in);
// Only UInt16 is an index type: other types leave *out / the destination untouched.
void readVertexIndex(std::uint32_t* out, const void* data, PodDataType type);
void writeVertexIndex(void* dest, PodDataType type, std::uint16_t value);

// Tangent and binormal at the corner whose position is p0 and texture coordinate c0.
void computeTriangleTangentBasis(float tangent[3], float binormal[3], const float normal[3], const float p0[3],
                                 const float p1[3], const float p2[3], const float c0[2], const float c1[2],
                                 const float c2[2]);

// Derives per-vertex tangents and binormals for an indexed triangle list, splitting a
// vertex where the bases of its triangles disagree by more than `threshold` (a dot
// product). On success (0) `newVertexData` is a malloc'd buffer of `newVertexCount`
// vertices the caller frees, and `indices` is rewritten to refer to it. On failure
// (1, or 2 when more than 65,536 vertices would be needed) nothing is handed out:
// newVertexData is null, newVertexCount 0 and `indices` unchanged.
std::uint32_t generateTangentSpace(std::uint32_t& newVertexCount, std::uint8_t*& newVertexData, std::uint16_t* indices,
                                   int vertexCount, const std::uint8_t* vertexData, std::uint32_t stride,
                                   std::uint32_t positionOffset, PodDataType positionType, std::uint32_t normalOffset,
                                   PodDataType normalType, std::uint32_t texCoordOffset, PodDataType texCoordType,
                                   std::uint32_t tangentOffset, PodDataType tangentType, std::uint32_t binormalOffset,
                                   PodDataType binormalType, int triangleCount, float threshold);
