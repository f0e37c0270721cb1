#pragma once
// Two mesh tools that reorder an indexed triangle list (16-bit indices, three per
// triangle) for faster drawing, in place on the caller's arrays.
#include <cstdint>

// Flag bit 0: regroup the triangles into blocks that each touch at most `blockVertexLimit`
// vertices and hold at most `blockTriangleLimit` triangles. Unless bit 1 is set, the
// vertices are then renumbered in order of first use (`stride` bytes each; vertices no
// index uses keep their order after the used ones). False, with nothing changed, when an
// index lies outside the vertices.
bool sortGeometry(void* vertexData, std::uint16_t* indices, std::uint32_t stride, std::uint32_t vertexCount,
                  std::uint32_t triangleCount, std::uint32_t blockVertexLimit, std::uint32_t blockTriangleLimit,
                  std::uint32_t flags);

// Joins triangles that share an edge with consistent winding into strips. Per strip,
// `stripIndices` holds its length + 2 indices and `stripLengths` its triangle count; both
// are malloc'd for the caller (null when there are no triangles). Every triangle is in
// exactly one strip, with its winding. The search draws random numbers from a generator
// of its own (seeded 0 to 4 for its five attempts), never from the C library's.
void buildStrips(std::uint16_t** stripIndices, std::uint32_t** stripLengths, std::uint32_t* stripCount,
                 const std::uint16_t* indices, std::uint32_t triangleCount);

// Rewrites the triangle list in strip order (each triangle keeps its winding).
void stripTriangles(std::uint16_t* indices, std::uint32_t triangleCount);
