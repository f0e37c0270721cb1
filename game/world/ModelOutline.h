#pragma once
// Element models and their collision outlines. Every element kind is a POD model that
// carries, besides its visible mesh, a flat collision node ("lee_..." or "edge...") whose
// triangles cover the element's solid side view. The outline is the boundary of that
// mesh: one closed loop of segments, which the prop-fixture builder turns into a polygon.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/myElement.h"

// The collision outline of a triangle mesh, in metres with y flipped (model units are
// centimetres, y up): segments (x1, y1, x2, y2), 4 floats each, chained so that every
// segment starts where the one before it ends and the last ends where the first starts.
//
// `positions` holds x, y, z per vertex; `triangles` three vertex indices per triangle.
// Vertices at exactly the same place are merged first, so a mesh exported with split
// vertices gives the same loop. A boundary segment is a triangle edge no other triangle
// shares, taken in the direction its triangle runs.
//
// When the boundary is not one closed loop the result keeps the first closed loop found,
// or is empty when the chain breaks before it closes (an open or branching outline); the
// reason is logged. An index outside the vertices also gives an empty outline.
std::vector<float> buildModelOutline(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles,
                                     const std::string& nodeName = {});

// The positions (x, y, z per vertex) of a mesh of float positions; empty when it has none.
std::vector<float> floatPositions(const SPODMesh& mesh);
// The mesh's triangles as three indices each (strips unrolled, each triangle keeping its
// direction); empty when the indices are not 16-bit. Indices are not checked against the
// vertices.
std::vector<std::uint32_t> triangleIndices(const SPODMesh& mesh);

// Loads the model `file` (below `dataPath`, the resources' data folder) into a new element: its visible
// mesh, material, placement and bounding sphere, and with `buildOutline` its collision
// outline. With a `prefix`, only nodes whose name begins with it are visible parts;
// otherwise, when the model has "lee_" collision nodes, only "le_" nodes; otherwise every
// node. A file that cannot be read gives an element without mesh or outline.
//
// Like every model load of the palette at start-up, this empties the element store.
std::shared_ptr<myElement> loadPodToElement(GameData& gd, const std::string& dataPath, const std::string& file,
                                            const std::string& prefix = {}, bool buildOutline = true);
// The same on a scene already read (shared with the element, whose mesh and material
// records point into it).
std::shared_ptr<myElement> loadPodToElement(GameData& gd, std::shared_ptr<PodScene> scene, const std::string& prefix,
                                            bool buildOutline);
