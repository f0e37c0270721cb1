#include "editor/EditLevel.h"

#include <memory>
#include <string>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/EditorLevels.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/RaceTeardown.h"
#include "game/world/WorldResources.h"
#include "game/world/myElement.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

// Fixture codes of the start gate and the finish.
constexpr std::int32_t kStartUserData = 4;
constexpr std::int32_t kFinishUserData = 5;
constexpr std::int32_t kGoalCount = 3;
// The goals are cleared mode by mode in this order.
constexpr std::int32_t kGoalModes[] = {1, 0, 2};

// A gate of a new level: the template's model and flags at (x, y), upright, unmirrored and
// without an outline (the bike rides through gates).
std::shared_ptr<myElement> newGate(const std::shared_ptr<myElement>& templ, float x, float y, std::int32_t type,
                                   std::int32_t userData) {
  const myElement none;
  const myElement& t = templ ? *templ : none;
  auto e = std::make_shared<myElement>();
  e->setTranslation(x, y, t.translation.z);
  e->angle = 0.0f;
  e->mesh = t.mesh;
  e->model = t.model;
  e->material = t.material;
  e->material_id = t.material_id;
  e->bs_center = t.bs_center;
  e->bs_radius = t.bs_radius;
  e->tri_count = t.tri_count;
  e->texture_id = t.texture_id;
  e->name = t.name;
  e->vbo_index = t.vbo_index;
  e->ibo_index = t.ibo_index;
  e->dynamic = t.dynamic;
  e->exploded = t.exploded;
  e->removed = t.removed;
  e->to_remove = t.to_remove;
  e->remove_timer = t.remove_timer;
  e->mirrored = false;
  e->type = type;
  e->edge_count = 0;
  e->user_data = userData;
  return e;
}

// Reads the slot's level file; the reader's code.
std::int32_t loadSlotLevel(GameData& gd, const WorldServices& world, std::int32_t slot) {
  // The file as last saved, not as the writer has got so far (a failed write is logged).
  static_cast<void>(world.finishLevelWrites());
  const std::int32_t read = loadLevelFile(gd, world, levelSavePath(getSaveSlotFileId(gd, slot), "dat"));
  if (read != kLevelFileOk) return read;
  setSaveSlotLevelName(gd, slot, gd.actual_level_name());
  loadLevelTheme(gd, world.resources());
  return kLevelFileOk;
}

// A new level in the slot just made: its stale files gone, theme 0, a start gate and a
// finish 15 m on, written at once.
void makeNewLevel(GameData& gd, const WorldServices& world) {
  gameLog("new level!");
  gd.setNew_levels_made(gd.new_levels_made() + 1);
  const std::int32_t fileId = getSaveSlotFileId(gd, gd.actual_les());
  gd.saveUserPrefs();
  // A deleted level's archive and thumbnail must not be taken for this one's.
  deleteStaleFile(levelSavePath(fileId, "zip"));
  deleteStaleFile(levelSavePath(fileId, "jpg"));

  gd.setLevel_theme(0);
  gd.setLevelDifficulty(0);
  gd.setLevelWeather(0);
  applyLevelGravity(gd);
  gd.setLevelName("");
  gd.setActual_level_name("");
  loadLevelTheme(gd, world.resources());

  gd.setLevel_start({kNewLevelStartX / 100.0f, kNewLevelGateY / 100.0f});
  gd.setLevel_start_angle(0.0f);
  addElement(gd, newGate(gd.le_start(), kNewLevelStartX, kNewLevelGateY, kElementStart, kStartUserData),
             world.shadowLink());
  gd.setLevel_finish({gd.level_start().x + 15.0f, gd.level_start().y});
  addElement(gd, newGate(gd.le_finish(), kNewLevelFinishX, kNewLevelGateY, kElementFinish, kFinishUserData),
             world.shadowLink());
  gameLog("[INFO] New level: the start at (%.2f, %.2f) m, the finish at (%.2f, %.2f) m",
          static_cast<double>(gd.level_start().x), static_cast<double>(gd.level_start().y),
          static_cast<double>(gd.level_finish().x), static_cast<double>(gd.level_finish().y));
  // The editor looks at the start, as it does for a level read from its file.
  gd.setLe_cam_pos(gd.level_start());

  // Logged when it fails; the level is in memory and the first edit saves it again.
  static_cast<void>(saveLevel(gd, world, false, false));
  world.resources().prepareLevelShadows(gd);
}

// What every opened level shares: no bodies, its id, goals and checkpoints fresh, the
// editor's camera and help, game state 9.
void openEditor(GameData& gd, WorldResources& resources) {
  destroyRaceWorld(gd);
  const std::int32_t luid = editorLevelLuid(getSaveSlotFileId(gd, gd.actual_les()));
  gd.setActual_luid(luid);
  gd.setMenu_levels_slot(-1);
  for (std::int32_t goal = 0; goal < kGoalCount; ++goal) {
    for (std::int32_t mode : kGoalModes) gd.addLevelGoal(mode, luid, goal, 0, 0.0f);
  }

  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(1);
  uncheckCheckpoints(gd);
  gd.setLe_locations_counter(1);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  gd.setLe_sharing_menu_on(false);
  clearCheckpoints(gd);
  addCheckpointsOfElements(gd);
  orderCheckpoints(gd);
  recalculateCheckpointsEndPoints(gd, true);

  resources.loadLevelEditorAtlas();
  gd.setGame_state(kStateEditor);
  gd.setGame_state_start(gd.animator() ? gd.animator()->getFrame() : 0);
  gd.setShow_le_help(true);
}

}  // namespace

void addCheckpointsOfElements(GameData& gd) {
  std::int32_t leftOut = 0;
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || e->removed || (e->type != kElementCheckpoint && e->type != kElementCheckpointAlt)) continue;
    // A downloaded level may hold any number of gates; the table holds 200.
    if (gd.checkpoints_size() >= GameData::checkpoints_capacity) {
      ++leftOut;
      continue;
    }
    addCheckpoint(gd, 0.01f * e->translation.x, 0.01f * e->translation.y, e->angle, e->uid, e->type);
  }
  if (leftOut > 0) {
    gameLog("[ERROR] %d checkpoints left out: a level holds %d", leftOut, GameData::checkpoints_capacity);
  }
}

std::int32_t editLevel(GameData& gd, const WorldServices& world, std::int32_t slotNumber) {
  // Counted in 64 bits: any int can arrive here.
  const std::int64_t les = static_cast<std::int64_t>(slotNumber) - 1;
  const std::int32_t used = gd.save_slots_size();
  const bool existing = les >= 0 && les < used && isSlotUsed(gd, static_cast<std::int32_t>(les)) &&
                        getSaveSlotFileId(gd, static_cast<std::int32_t>(les)) >= 0;
  if (!existing && les > used + 1) {
    // Past the first free slot there is no level, and no slot to keep one in.
    gameLog("[ERROR] editLevel: no save slot %d to open", slotNumber);
    return 0;
  }
  std::int32_t slot = static_cast<std::int32_t>(les);
  if (!existing) {
    // Made before anything is cleared: a full table leaves the screen as it was, with the
    // alert newSaveSlot opens.
    slot = newSaveSlot(gd, world.resources());
    if (slot < 0) return 0;
  }

  world.resources().markElementShadowsStale();
  gd.setActual_les(slot);
  clearElements(gd);
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setLe_can_edit(true);

  if (existing) {
    const std::int32_t read = loadSlotLevel(gd, world, slot);
    if (read != kLevelFileOk) return read;
  } else {
    makeNewLevel(gd, world);
  }
  openEditor(gd, world.resources());
  return 0;
}

}  // namespace editor
