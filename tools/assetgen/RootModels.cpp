#include "tools/assetgen/RootModels.h"

#include "tools/assetgen/Characters.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/ShadowCasters.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {

namespace {

// The ride shows the bikes, riders and figures a hundred-odd pixels across, where a
// rasteriser pays per triangle for roundness nobody sees: they are drawn from meshes built
// at this detail. Their shadows still come from the full meshes' stand-ins.
constexpr float kRideDetail = 0.5f;

// The drawn parts of `model` replaced by the same parts of `build()` run at the ride's
// detail; the stand-ins already added stay.
template <typename Build>
void drawnAtRideDetail(Model& model, Build build) {
  const Model coarse = [&] {
    const DetailScope scope(kRideDetail);
    return build();
  }();
  for (const Part& c : coarse.parts)
    for (Part& p : model.parts)
      if (p.node == c.node) p.mesh = c.mesh;
}

}  // namespace

std::vector<RootModel> rootModels() {
  std::vector<RootModel> out;
  const auto& list = characters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Model bike = bikeModel(list[i], static_cast<int>(i));
    addShadowCasters(bike, {"bike_body", "bike_front_wheel", "bike_back_wheel"});
    drawnAtRideDetail(bike, [&] { return bikeModel(list[i], static_cast<int>(i)); });
    out.push_back({list[i].bikeFile, std::move(bike)});
    Model driver = driverModel(list[i]);
    // Every part of a rider casts.
    std::vector<std::string> riderParts;
    for (const Part& p : driver.parts) riderParts.push_back(p.node);
    addShadowCasters(driver, riderParts);
    drawnAtRideDetail(driver, [&] { return driverModel(list[i]); });
    out.push_back({list[i].driverFile, std::move(driver)});
  }
  std::vector<RootModel> figures = figureModels();
  for (std::size_t k = 0; k < figures.size(); ++k) {
    RootModel& m = figures[k];
    // The figures the riders carry cast and ride along at the ride's detail; the menu's
    // coin, stars and golden figure, shown large, do neither.
    for (const char* figure : {"Pellino", "YoungPellino", "Skull"})
      if (!m.model.parts.empty() && m.model.parts.front().node == figure) {
        addShadowCasters(m.model, {figure});
        drawnAtRideDetail(m.model, [k] { return figureModels()[k].model; });
      }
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
