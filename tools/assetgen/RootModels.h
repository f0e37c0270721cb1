#pragma once
// The models that live at the top of the resource folder rather than under "Constant/":
// the six bikes and riders, the figures, the coin and the golden figure of the menus,
// the star models, the theme scenery and the main-menu scene; and their texture sheets.
#include <string>
#include <vector>

#include "tools/assetgen/Model.h"
#include "tools/assetgen/Textures.h"

namespace assetgen {

struct RootModel {
  std::string file;  // file name under the resource folder
  Model model;
};

std::vector<RootModel> rootModels();
std::vector<Texture> rootTextures();

}  // namespace assetgen
