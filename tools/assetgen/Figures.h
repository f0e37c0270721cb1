#pragma once
// The figures, the menu's coin and golden figure, and the star models.
#include <vector>

#include "tools/assetgen/RootModels.h"

namespace assetgen {

std::vector<RootModel> figureModels();
std::vector<Texture> figureTextures();

}  // namespace assetgen
