#include "tools/assetgen/RootModels.h"

#include "tools/assetgen/Characters.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {

std::vector<RootModel> rootModels() {
  std::vector<RootModel> out;
  const auto& list = characters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    out.push_back({list[i].bikeFile, bikeModel(list[i], static_cast<int>(i))});
    out.push_back({list[i].driverFile, driverModel(list[i])});
  }
  for (RootModel& m : figureModels()) out.push_back(std::move(m));
  for (RootModel& m : themeModels()) out.push_back(std::move(m));
  for (RootModel& m : menuModels()) out.push_back(std::move(m));
  return out;
}

std::vector<Texture> rootTextures() {
  std::vector<Texture> out;
  out.push_back({kWheelSheet, wheelSheet().canvas().png()});
  for (const Character& c : characters()) {
    out.push_back({bikeSheetName(c), bikeSheet(c).canvas().png()});
    out.push_back({driverSheetName(c), driverSheet(c).canvas().png()});
  }
  for (Texture& t : figureTextures()) out.push_back(std::move(t));
  for (Texture& t : themeTextures()) out.push_back(std::move(t));
  for (Texture& t : menuTextures()) out.push_back(std::move(t));
  return out;
}

}  // namespace assetgen
