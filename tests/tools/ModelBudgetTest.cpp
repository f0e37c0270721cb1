// Triangle budgets of the generated models, per kind: on a software renderer every
// triangle drawn costs set-up and edge walking whether it covers ten pixels or none, and a
// model grows one careful detail at a time. A kind over its budget fails here, with the
// model that broke it, before any frame gets slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "render/ResourceNames.h"
#include "scene/PodScene.h"

namespace {

namespace fs = std::filesystem;

const std::string kModelData = std::string(RV_RESOURCES_DIR) + "/myResources/";

struct Budget {
  const char* prefix;  // of the file name
  const char* kind;
  std::uint64_t triangles;  // the most one model of the kind may draw
};

// The first prefix that matches names the kind. The bike and its rider are drawn large,
// so they may carry the detail that keeps their look; a theme's scenery is many tiles of
// one model; a prop is drawn as often as a level places it. The budgets sit just above
// the largest model of each kind today: a model may shrink, never grow unseen.
constexpr Budget kBudgets[] = {
    {"bike_", "bike", 9600},
    {"driver_", "rider", 4800},
    // The ranges' feet cut where no camera sees them cost a few hundred triangles for a
    // sixth of the scenery's fill.
    {"level_base_", "theme ground and hills (all tiles of one theme)", 2800},
    {"level_elements_", "theme decorations (all kinds of one theme)", 14200},
    // Drawn alone, on the menu only.
    {"main_menu_scene", "main-menu scene", 185000},
    {"Constant/le_", "level prop", 3300},
    {"", "figure or star", 4000},
};

const Budget& budgetOf(const std::string& relative) {
  for (const Budget& b : kBudgets)
    if (relative.rfind(b.prefix, 0) == 0) return b;
  return kBudgets[std::size(kBudgets) - 1];
}

bool endsWith(const char* name, const char* suffix) {
  const std::size_t n = std::strlen(name), s = std::strlen(suffix);
  return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

// The triangles a model draws: every mesh node, without the shadow casters' coarse
// stand-ins and the props' collision outlines, which are never drawn.
std::uint64_t drawnTriangles(const PodScene& scene) {
  std::uint64_t triangles = 0;
  for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i) {
    const PodNode& n = scene.nodes[i];
    const char* name = n.name ? n.name : "";
    if (endsWith(name, rv::names::kShadowCasterSuffix) || std::strncmp(name, "lee_", 4) == 0) continue;
    if (n.objectIndex < 0 || std::uint32_t(n.objectIndex) >= scene.meshCount) continue;
    triangles += scene.meshes[n.objectIndex].indexCount() / 3;
  }
  return triangles;
}

TEST(ModelBudget, EveryGeneratedModelStaysWithinItsKindsTriangleBudget) {
  std::map<std::string, std::uint64_t> largest;
  int models = 0;
  for (const fs::path& folder : {fs::path(kModelData), fs::path(kModelData) / "Constant"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".pod") continue;
      const std::string relative = fs::relative(entry.path(), kModelData).generic_string();
      PodScene scene;
      ASSERT_EQ(scene.readFromFile(entry.path().c_str()), 0u) << relative;
      const std::uint64_t triangles = drawnTriangles(scene);
      const Budget& budget = budgetOf(relative);
      EXPECT_LE(triangles, budget.triangles) << relative << " (" << budget.kind << ")";
      std::uint64_t& most = largest[budget.kind];
      most = std::max(most, triangles);
      ++models;
    }
  }
  // Every kind is met, so a renamed file cannot slip out of its budget unseen.
  EXPECT_GT(models, 40);
  for (const Budget& b : kBudgets) EXPECT_GT(largest[b.kind], 0u) << b.kind;
  for (const auto& [kind, most] : largest) std::printf("%-50s largest %llu\n", kind.c_str(), (unsigned long long)most);
}

}  // namespace
