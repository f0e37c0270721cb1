#pragma once
// A generated model: its visible parts (one mesh node each) and its collision outline,
// and how it becomes a POD file.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen {

struct Part {
  std::string node;  // node name; the game finds parts by it
  Mesh mesh;
  std::string texture;  // texture file name of the part's material
  // Material flags (rv::material::kUnlit, kAlphaCut): parts that glow or whose texture
  // cuts their shape get a material of their own.
  std::uint32_t materialFlags = 0;
  // The node stands at `pivot`; an animated part turns about the z axis there by the
  // given angle (degrees) in each frame of the model.
  float pivot[3] = {0, 0, 0};
  std::vector<float> turns;
};

struct Model {
  // In node order. The game takes an element's mesh, bounding sphere and place from its
  // last visible node, so the last part is the main body and spans the whole model.
  std::vector<Part> parts;
  // The solid shape in the side view, counter-clockwise, in model units; written as the
  // collision node `outlineNode` (a flat mesh at z = 0) when not empty.
  Poly outline;
  std::string outlineNode;
  std::uint32_t frames = 0;  // animation frames; 0 for a still model
  // Coarse stand-ins the shadow volumes are built from (ShadowCasters.h), written after
  // every other node so that the drawing, which stops at the first of them, never sees them.
  std::vector<Part> casters;
};

// Moves every part and the outline so that the middle of the parts' side-view extent
// lies on the origin.
void centre(Model& model);

// Writes the model as a POD file, after checking that the reader accepts it; false when
// the file already held these bytes. Throws on failure.
bool writeModel(const Model& model, const std::string& path);

}  // namespace assetgen
