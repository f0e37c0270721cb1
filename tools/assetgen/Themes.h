#pragma once
// The six themes' scenery ("level_base_*.pod", "level_elements_*.pod") and the
// main-menu scene.
#include <vector>

#include "tools/assetgen/RootModels.h"

namespace assetgen {

std::vector<RootModel> themeModels();
std::vector<Texture> themeTextures();
std::vector<RootModel> menuModels();
std::vector<Texture> menuTextures();

}  // namespace assetgen
