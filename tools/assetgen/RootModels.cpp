#include "tools/assetgen/RootModels.h"

#include "tools/assetgen/Characters.h"

namespace assetgen {

std::vector<RootModel> rootModels() {
  std::vector<RootModel> out;
  const auto& list = characters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    out.push_back({list[i].bikeFile, bikeModel(list[i], static_cast<int>(i))});
    out.push_back({list[i].driverFile, driverModel(list[i])});
  }
  return out;
}

std::vector<Texture> rootTextures() {
  std::vector<Texture> out;
  out.push_back({kWheelSheet, wheelSheet().canvas().png()});
  for (const Character& c : characters()) {
    out.push_back({bikeSheetName(c), bikeSheet(c).canvas().png()});
    out.push_back({driverSheetName(c), driverSheet(c).canvas().png()});
  }
  return out;
}

}  // namespace assetgen
