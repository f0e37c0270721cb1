#pragma once
// The level-object models: every prop the editor palette and the level files name, the
// start and finish markers and the debris pieces, written under "Constant/".
#include <string>
#include <vector>

#include "tools/assetgen/Model.h"

namespace assetgen {

struct ModelFile {
  std::vector<std::string> names;  // file names under "Constant/" that hold this model
  Model model;
};

std::vector<ModelFile> levelObjectModels();

}  // namespace assetgen
