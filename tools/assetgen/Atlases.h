#pragma once
// Every texture atlas of the resource tree: the generated 2D art and the textures the
// tree's models name, each in the atlas the game has loaded when it draws them.
#include <filesystem>
#include <functional>
#include <vector>

#include "tools/assetgen/Textures.h"

namespace assetgen {

// Writes the atlases below `root` ("myResources/" and "myResourcesMAC/"), packing in the
// textures the POD models under "myResources/" name, looked up among `modelTextures` and
// then as image files in "myResources/". Call it after every model is written. `count`
// hears of each file, with true when its bytes changed. Throws when a sprite is missing
// or a model names a texture that does not exist.
void writeAtlases(const std::filesystem::path& root, const std::vector<Texture>& modelTextures,
                  const std::function<void(bool changed)>& count);

}  // namespace assetgen
