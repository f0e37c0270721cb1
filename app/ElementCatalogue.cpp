/*
 * Registers the level editor's palette from a fixed table of element kinds, and registers the
 * debris models of breakable objects. registerElementCatalogue empties GameData's palette and
 * walks the table in order through registerRow and addLeObject. Each row's model file is chosen by
 * catalogueModelPath, cached in the resource layer under the row's uid and loaded into a template
 * element. The start and finish models are loaded between the first 32 rows and the rest. The
 * palette's order is the table's order, so moving a row moves its palette entry.
 */
#include "app/ElementCatalogue.h"

#include "app/ShellServices.h"
#include "game/state/GameData.h"
#include "game/world/LevelPalette.h"
#include "game/world/ModelOutline.h"

// clang-format off
const std::array<CatalogueEntry, kCatalogueSize> kElementCatalogue = {{
  {2, false, "le_box_02.pod", nullptr, "tiny box deprecated", 2, true, 0},
  {1, false, "le_box_01.pod", nullptr, "small box", 2, true, 0},
  {3, false, "le_box_03.pod", nullptr, "medium box", 2, true, 0},
  {26, false, "le_box_04.pod", nullptr, "tiny box", 2, true, 0},
  {4, false, "le_plank_01.pod", nullptr, "long plank", 2, true, 0},
  {24, false, "le_plank_02.pod", nullptr, "very long plank", 2, true, 0},
  {5, false, "le_ramp_01.pod", nullptr, "thin ramp 45", 2, true, 0},
  {23, false, "le_ramp_04.pod", nullptr, "thin ramp 22.5", 2, true, 0},
  {6, false, "le_triangle_01.pod", nullptr, "triangle", 2, true, 0},
  {12, false, "le_corner_01.pod", nullptr, "corner", 2, true, 0},
  {14, false, "le_ramp_03.pod", nullptr, "mild ramp", 2, true, 0},
  {27, false, "le_backwall_01.pod", nullptr, "backwall", 11, true, 0},
  {20, false, "le_box_01.pod", nullptr, "small box (dynamic)", 10, true, 0},
  {21, false, "le_plank_01.pod", nullptr, "long plank (dynamic)", 10, true, 0},
  {22, false, "le_plank_02.pod", nullptr, "very long plank", 10, true, 0},
  {53, false, "le_box_11.pod", nullptr, "normal box (dynamic)", 10, true, 0},
  {54, false, "le_plank_10.pod", nullptr, "long plank (dynamic)", 10, true, 0},
  {55, false, "le_plank_11.pod", nullptr, "very long plank", 10, true, 0},
  {40, true, "le_box_10.pod", nullptr, "square box", 2, true, 0},
  {41, true, "le_box_11.pod", nullptr, "normal box", 2, true, 0},
  {42, true, "le_box_12.pod", nullptr, "tall box", 2, true, 0},
  {43, true, "le_box_13.pod", nullptr, "tiny box", 2, true, 0},
  {44, true, "le_plank_10.pod", nullptr, "long plank", 2, true, 0},
  {45, true, "le_plank_11.pod", nullptr, "very long plank", 2, true, 0},
  {46, true, "le_ramp_10.pod", nullptr, "ramp 22.5", 2, true, 0},
  {47, true, "le_ramp_11.pod", nullptr, "ramp 45", 2, true, 0},
  {48, true, "le_ramp_12.pod", nullptr, "ramp 90", 2, true, 0},
  {49, true, "le_ramp_13.pod", nullptr, "mild ramp", 2, true, 0},
  {9, true, "le_ramp_02.pod", nullptr, "wide ramp", 2, true, 0},
  {50, true, "le_triangle_10.pod", nullptr, "triangle", 2, true, 0},
  {51, true, "le_corner_10.pod", nullptr, "corner", 2, true, 0},
  {29, false, "le_tavern_n.pod", nullptr, "tavern", 2, false, 0},
  {10, true, "le_barrel_01.pod", nullptr, "explosive barrel", 3, false, 0},
  {28, true, "le_bomb_01.pod", "le_bomb_01_low.pod", "explosive bomb", 12, false, 0},
  {56, true, "le_pumpkin_01.pod", "le_pumpkin_01_lowpoly.pod", "destructible pumpkin", 13, false, 0},
  {57, true, "le_bombkin_01.pod", "le_bombkin_01_lowpoly.pod", "destructible pumpkin", 14, false, 0},
  {30, true, "le_sheep_01.pod", "le_sheep_01_lowpoly.pod", "sheep 1", 10, false, 10},
  {32, true, "le_moose.pod", nullptr, "moose", 10, false, 1},
  {11, true, "le_checkpoint_animated_01.pod", nullptr, "checkpoint", 6, false, 25},
  {58, true, "le_checkpoint_animated_02.pod", nullptr, "checkpoint for Zadodiz", 6, false, 25},
  {15, true, "le_coin_gold_lowpoly.pod", nullptr, "gold coin", 7, false, 0},
  {17, true, "le_jetpack_01.pod", nullptr, "jet-pack", 9, false, 0},
  {16, true, "le_sign.pod", nullptr, "sign", 8, true, 0},
  {25, true, "le_pillar_01.pod", nullptr, "pillar", 11, false, 0},
  {52, true, "le_backwall_10.pod", nullptr, "backwall", 11, true, 0},
  {31, true, "le_stool_01_n.pod", "le_stool_01_lowpoly_n.pod", "stool 1", 10, false, 10},
  {59, false, "le_goldenpellino.pod", nullptr, "golden pellino", 16, false, 0},
  {60, true, "le_giantpumpkin_01.pod", nullptr, "big round pumpkin", 10, false, 10},
  {61, false, "le_tube_01_n.pod", nullptr, "big round tube", 10, false, 3},
}};
// clang-format on

const std::array<const char*, 6> kDebrisModels = {
    "le_pumpkin_piece_01.pod", "le_pumpkin_piece_02.pod", "le_pumpkin_piece_03.pod",
    "le_ice_piece_01.pod",     "le_ice_piece_02.pod",     "le_ice_piece_03.pod",
};

namespace {

// The prefix of every model path built here: catalogue rows, the start and finish, and debris.
const std::string kConstantFolder = "Constant/";

// Forwards one table row to addLeObject with the model chosen for the screen. The row's refusal is
// not passed back, so registration goes on past a full palette.
void registerRow(GameData& gd, Rallyvane& resources, const std::string& dataPath, const CatalogueEntry& e,
                 bool detailedModels) {
  addLeObject(gd, resources, dataPath, e.uid, e.visible, catalogueModelPath(e, detailedModels), e.label, e.userData,
              e.canChangeTexture, e.maxCount);
}

}  // namespace

// The low-polygon file is taken only when detailed models are off and the row names one; rows with
// a null lowModel always use their main model. Example: without detailed models the sheep row
// gives "Constant/le_sheep_01_lowpoly.pod", and with them "Constant/le_sheep_01.pod". The moose
// row gives "Constant/le_moose.pod" either way.
std::string catalogueModelPath(const CatalogueEntry& entry, bool detailedModels) {
  const char* file = (!detailedModels && entry.lowModel) ? entry.lowModel : entry.model;
  return kConstantFolder + file;
}

bool addLeObject(GameData& gd, Rallyvane& resources, const std::string& dataPath, std::int32_t uid, bool visible,
                 const std::string& modelPath, const std::string& label, std::int32_t userData, bool canChangeTexture,
                 std::int32_t maxCount) {
  if (gd.le_objects_size() >= GameData::le_objects_capacity) {
    // Refused before any model is loaded for an entry that would not be kept.
    rvTableFull("le_objects", GameData::le_objects_capacity);
    return false;
  }
  // The resource layer's cache takes the model under the uid before the template element is loaded
  // from the same path.
  resources.addLeObject(uid, modelPath);
  le_object entry;
  entry.uid = uid;
  entry.visible = visible;
  entry.name = label;
  entry.user_data = userData;
  entry.max_count = maxCount;
  entry.current_count = 0;
  // The template may come back null. The entry is still appended then, but without the texture
  // flag or palette template, which are set only on a loaded element.
  entry.element = loadPodToElement(gd, dataPath, modelPath);
  if (entry.element) {
    entry.element->can_change_texture = canChangeTexture;
    preparePaletteTemplate(uid, *entry.element);
  }
  // True only when GameData takes the entry; its current count starts at 0 and counts against
  // maxCount in the editor.
  return gd.le_objects_append(std::move(entry));
}

void registerElementCatalogue(GameData& gd, Rallyvane& resources, const std::string& dataPath) {
  // The detailed models on large or sharp screens: every screen this game runs on, as
  // start-up marks the machine as one.
  const bool detailed = gd.iPad() || gd.iRetina();
  // Emptied first, so that a second registration replaces the palette instead of appending after
  // the old entries.
  gd.le_objects_clear();
  // Rows 0 to 31, the last of them the tavern.
  for (std::int32_t i = 0; i < kCatalogueRowsBeforeStartFinish; ++i) {
    registerRow(gd, resources, dataPath, kElementCatalogue[i], detailed);
  }
  // The resource layer's start and finish models, then GameData's own start and finish elements,
  // come between the two halves of the table.
  resources.loadStartFinish();
  gd.setLe_start(loadPodToElement(gd, dataPath, kConstantFolder + "le_start.pod"));
  gd.setLe_finish(loadPodToElement(gd, dataPath, kConstantFolder + "le_finish_02.pod"));
  // Rows 32 to 48, from the explosive barrel on.
  for (std::int32_t i = kCatalogueRowsBeforeStartFinish; i < kCatalogueSize; ++i) {
    registerRow(gd, resources, dataPath, kElementCatalogue[i], detailed);
  }
}

void registerDebrisModels(Rallyvane& resources) {
  // The slot is the model's index in kDebrisModels: 0 to 2 are the pumpkin pieces and 3 to 5 the
  // ice pieces.
  for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kDebrisModels.size()); ++slot) {
    resources.addParticleObject(slot, kConstantFolder + kDebrisModels[slot]);
  }
}
