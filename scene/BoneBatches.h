#pragma once
// Splits a skinned, indexed triangle list into batches that each use at most a given
// number of bones, so that every batch fits one draw call's bone matrices.
#include <cstdint>

#include "scene/PodScene.h"

// Fills `batches` (its arrays malloc'd, released by CToolBoneBatches::release), reorders
// the triangles batch by batch in `indices`, and hands out a malloc'd copy of the vertices
// in which bone indices are positions in their batch's bone list (a vertex shared by
// batches that number its bones differently is duplicated). Results: 0 success; 1 bad
// arguments, a triangle needing more bones than a batch may hold, or an index outside the
// vertices; 2 when 65,536 or more vertices would be needed. On 1 and 2 nothing changes:
// `batches` is zeroed, the count and pointer are 0/null and `indices` is untouched.
std::uint32_t buildBoneBatches(CToolBoneBatches& batches, int& newVertexCount, std::uint8_t*& newVertexData,
                               std::uint16_t* indices, int vertexCount, const std::uint8_t* vertexData,
                               std::uint32_t stride, std::uint32_t weightOffset, PodDataType weightType,
                               std::uint32_t boneIndexOffset, PodDataType boneIndexType, int triangleCount,
                               int bonesPerBatch, int bonesPerVertex);
