#pragma once
// Tools that rework the vertex and index data of POD meshes in place: type conversion,
// component reordering, interleaving, triangle corner order, strips, de-indexing, vertex
// transformation and bone weight packing. The game loads its models as stored and calls
// none of these; the asset tools do.
//
// Every tool checks the buffers it works on against the vertex and index counts first and
// leaves the mesh as it was when they do not match.
#include <cstdint>

#include "scene/PodScene.h"

// Components one unit of the type holds: 1 for the counted types, 4 for the packed colour
// and byte types, 3 for Signed10x3, 0 outside 1..16.
std::uint32_t podDataTypeComponents(PodDataType type);

// Converts an attribute with its own buffer to `newType` (packed data spreads into
// separate components; a packed new type holds one unit).
void convertDataType(CPODData& data, std::uint32_t vertexCount, PodDataType newType);
// Maps the positions onto the value range of `newType` and converts them, with
// mUnpackMatrix taking stored values back to the positions. 0 on success; 1 for an
// interleaved mesh or a target type that is float or unknown (the mesh unchanged apart
// from mUnpackMatrix, which is reset to identity); 0 for a mesh without vertices.
std::uint32_t quantizePositions(SPODMesh& mesh, PodDataType newType);
// map: up to four entries ended by 0; 'x', 'y', 'z', 'w' pick a component, the negated
// letter picks it negated. An empty map frees the data.
void swizzleComponents(CPODData& data, std::uint32_t vertexCount, const int map[4]);
// Rewrites every triangle (i0, i1, i2) of the 16-bit face list as (i_a, i_b, i_c).
void reorderTriangleCorners(SPODMesh& mesh, int a, int b, int c);
// Separate buffers into one interleaved block (vertex size raised to a multiple of `align`
// when it is 2 or more), or the block back into tight separate buffers.
void toggleInterleaved(SPODMesh& mesh, std::uint32_t align);
// One copy of the vertex named by each index; the face list goes away.
void deindexInterleaved(SPODMesh& mesh);
// A 16-bit triangle list into strips (never across bone batches), or strips back into a
// triangle list. Both directions keep every triangle's winding, so two toggles give back
// the list they started from.
void toggleStrips(SPODMesh& mesh);
// Vertex `vertex` of `source` (own buffer) times the bones' matrices weighted, or times
// matrices[0] without bones, written into `target` in its type. With normalise the x, y,
// z of the result get length 1 (a zero result stays zero).
void transformVertexData(const CPODData& source, CPODData& target, std::uint32_t vertex, const ToolMATRIXf* matrices,
                         const float* boneIndices, const float* boneWeights, int boneCount, bool normalise);
// Byte weights that sum to 255. 1 when an index is 256 or more (with a message) or when
// every weight is 0; else 0.
std::uint32_t packBoneWeights(std::uint8_t weightsOut[4], int count, const int* boneIndices, const float* weights);
