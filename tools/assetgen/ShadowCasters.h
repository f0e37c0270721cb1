#pragma once
// Stand-ins for the shadow volumes. A volume costs the rasteriser one long thin face per
// silhouette edge, whatever the size of the shadow, so the finely rounded bikes, riders
// and figures cast through coarse closed shapes of the same outline instead: each piece
// of a mesh becomes prisms of its side view, split where a single prism would fill much
// more than the piece does (the ring of a tyre, a bent tube).
#include <string>
#include <vector>

#include "tools/assetgen/Model.h"

namespace assetgen {

// The stand-in for one caster mesh: closed prisms in the mesh's own frame.
Mesh shadowCaster(const Mesh& mesh);

// Adds a caster node "<node>-shadow" (rv::names::kShadowCasterSuffix) for each named part
// of the model; the nodes come after every other node.
void addShadowCasters(Model& model, const std::vector<std::string>& nodes);

}  // namespace assetgen
