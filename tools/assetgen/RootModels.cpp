#include "tools/assetgen/RootModels.h"

#include "tools/assetgen/Characters.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/ShadowCasters.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {

std::vector<RootModel> rootModels() {
  std::vector<RootModel> out;
  const auto& list = characters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Model bike = bikeModel(list[i], static_cast<int>(i));
    addShadowCasters(bike, {"bike_body", "bike_front_wheel", "bike_back_wheel"});
    out.push_back({list[i].bikeFile, std::move(bike)});
    Model driver = driverModel(list[i]);
    // Every part of a rider casts.
    std::vector<std::string> riderParts;
    for (const Part& p : driver.parts) riderParts.push_back(p.node);
    addShadowCasters(driver, riderParts);
    out.push_back({list[i].driverFile, std::move(driver)});
  }
  for (RootModel& m : figureModels()) {
    // The figures the riders carry cast; the menu's coin and stars do not.
    for (const char* figure : {"Pellino", "YoungPellino", "Skull"})
      if (!m.model.parts.empty() && m.model.parts.front().node == figure) addShadowCasters(m.model, {figure});
    out.push_back(std::move(m));
  }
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
