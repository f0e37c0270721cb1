/*
 * Saves the suspended game into the user defaults and rebuilds it at the next start. saveGameState
 * runs only in the paused race or the editor's level menu: writeCommon writes the shared flags and
 * counts, then writeEditor or writeRace adds that state's entries, and the store is synchronized
 * once at the end. loadGameState reads "saved" and "game_state" and either rebuilds the editor
 * (restoreEditor, each placed element remade from its palette template) or hands the race to
 * restoreRace. With no record it starts a waiting online level, the first run's level or the main
 * menu. Every path ends by writing "saved" = 0, so a record is offered once.
 */
#include "game/world/SuspendedGame.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/state/SecureDefaults.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelExtent.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/LevelPalette.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/Ragdoll.h"
#include "game/world/ReplayFile.h"
#include "game/world/SuspendedRecord.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "xt/base/FixedString.h"
#include "xt/base/Log.h"

using namespace suspended;

namespace {

// ---- saving -----------------------------------------------------------------------------

void writeCommon(RecordWriter& w, GameData& gd) {
  // This flag is what loadGameState tests before reading anything else, and loadGameState clears
  // it again after every start.
  w.i("saved", 1);
  w.i("game_state", gd.game_state());
  w.i("race_starting", gd.race_starting());
  w.i("le_can_edit", gd.le_can_edit());
  w.i("le_cam_type", gd.le_cam_type());
  w.i("isFinished", gd.isFinished());
  w.f("jump_angle_start", gd.jump_angle_start());
  w.f("jump_angle_previous", gd.jump_angle_previous());
  w.f("jump_angle_total", gd.jump_angle_total());
  w.i("race_backflip_count", gd.race_backflip_count());
  w.i("race_backflip_queued_count", gd.race_backflip_queued_count());
  w.i("race_frontflip_count", gd.race_frontflip_count());
  w.i("race_frontflip_queued_count", gd.race_frontflip_queued_count());
  w.i("race_coins_count", gd.race_coins_count());
  w.i("race_coins_queued_count", gd.race_coins_queued_count());
  w.i("race_pumpkins_count", gd.race_pumpkins_count());
  w.i("race_pumpkins_queued_count", gd.race_pumpkins_queued_count());
  w.i("controls_enabled", gd.controls_enabled());
  w.i("race_finished", gd.race_finished());
  w.f("race_finished_time", gd.race_finished_time());
  w.i("race_countdown", gd.race_countdown());
  w.i("race_retry_count", gd.race_retry_count());
  w.i("camera_mode", gd.camera_mode());
}

void writeEditor(RecordWriter& w, GameData& gd) {
  saveLevelState(gd);
  w.f("le_cam_from_off_x", gd.le_cam_from_off_x());
  w.f("le_cam_from_off_y", gd.le_cam_from_off_y());
  w.f("le_cam_from_off_z", gd.le_cam_from_off_z());
  w.f("le_cam_to_off_x", gd.le_cam_to_off_x());
  w.f("le_cam_to_off_y", gd.le_cam_to_off_y());
  w.f("le_cam_to_off_z", gd.le_cam_to_off_z());
  w.f("le_view_angle", gd.le_view_angle());
  w.i("le_cam_type", gd.le_cam_type());
  w.point("le_cam_pos_x", "le_cam_pos_y", gd.le_cam_pos());
  w.i("actual_les", gd.actual_les());
  w.i("save_slots_count", gd.save_slots_count());
  w.i("actual_luid", gd.actual_luid());
  w.i("level_theme", gd.level_theme());
  w.i("levelDifficulty", gd.levelDifficulty());
  w.i("levelWeather", gd.levelWeather());
  w.s("levelName", gd.levelName());
  // Every index from 0 to n-1 gets its keys: an empty slot is written as a default myElement, so
  // the count and the es%d keys always agree for the reader.
  const std::int32_t n = gd.elements_saved_size();
  w.i("propCountSaved", n);
  for (std::int32_t i = 0; i < n; ++i) {
    const auto* slot = gd.elements_saved_at(i);
    const std::shared_ptr<myElement> e = slot ? *slot : nullptr;
    const myElement blank;
    const myElement& el = e ? *e : blank;
    w.i(formatted("es%d.uid", i), el.uid);
    w.i(formatted("es%d.type", i), el.type);
    w.f(formatted("es%d.translation_x", i), el.translation.x);
    w.f(formatted("es%d.translation_y", i), el.translation.y);
    w.f(formatted("es%d.translation_z", i), el.translation.z);
    w.i(formatted("es%d.can_change_texture", i), el.can_change_texture);
    w.i(formatted("es%d.texture_id", i), el.texture_id);
    w.b(formatted("es%d.mirrored", i), el.mirrored);
    w.f(formatted("es%d.angle", i), el.angle);
  }
}

// The world anchor of the last joint in the body's list, as the record keeps it for the
// second segment of each limb.
void writeJointAnchor(RecordWriter& w, const std::string& name, b2Body* body) {
  // GetAnchorA is the world anchor on the joint's first body, which need not be this body. Each
  // pass writes the same two keys, and a body with no joints writes neither.
  for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
    const b2Vec2 anchor = edge->joint->GetAnchorA();
    w.f(name + ".j.pos_x", anchor.x);
    w.f(name + ".j.pos_y", anchor.y);
  }
}

// The ragdoll is written whenever it exists after a crash, and read back by the same test
// (the "driverCreated" entry beside "isCrashed"): a race saved between the crash and the
// ragdoll keeps the animated pose and builds its ragdoll when the race goes on.
bool ragdollOut(const GameData& gd) { return gd.isCrashed() && gd.driverCreated() && gd.ragdollBody() != nullptr; }

void writeRider(RecordWriter& w, GameData& gd) {
  w.i("isCrashed", gd.isCrashed());
  // The stored flag is the full ragdollOut test, not driverCreated alone, so the reader only takes
  // the ragdoll path when the ragdoll's keys below were written.
  w.i("driverCreated", ragdollOut(gd));
  if (ragdollOut(gd)) {
    if (pellinoRides(gd) && gd.pellinoBody()) w.body(kPellinoKeys, gd.pellinoBody());
    w.body(kTorsoKeys, gd.ragdollBody());
    if (gd.ragdollHead()) w.body(kHeadKeys, gd.ragdollHead());
    for (std::int32_t k = 0; k < kLimbSegments; ++k) {
      b2Body* body = limbBody(gd, k);
      if (body == nullptr) continue;
      w.body(namedBody(kLimbNames[k]), body);
      // kLimbNames alternates upper and lower segments, as restoreRagdoll reads them: index 2k is
      // the upper and 2k+1 the lower. The odd, lower segments carry the ".j.pos" anchor that the
      // reader looks up by the lower segment's name.
      if (k % 2 == 1) writeJointAnchor(w, kLimbNames[k], body);
    }
    // With a ragdoll the animated pose is not written; the reader picks one of the two sets by the
    // same isCrashed and driverCreated flags.
    return;
  }
  w.point("driver_offset.x", "driver_offset.y", gd.driver_offset());
  w.point("driver_pos.x", "driver_pos.y", gd.driver_pos());
  w.f("driver_angle", gd.driver_angle());
  w.point("head_pos.x", "head_pos.y", gd.head_pos());
  w.f("head_angle", gd.head_angle());
  w.point("armb.x", "armb.y", gd.armb());
  w.point("armm.x", "armm.y", gd.armm());
  w.point("arme.x", "arme.y", gd.arme());
  w.f("driver_angle_arm_r_s1", gd.driver_angle_arm_r_s1());
  w.f("driver_angle_arm_r_s2", gd.driver_angle_arm_r_s2());
  w.point("legb.x", "legb.y", gd.legb());
  w.point("legm.x", "legm.y", gd.legm());
  w.point("lege.x", "lege.y", gd.lege());
  w.f("driver_angle_leg_r_s1", gd.driver_angle_leg_r_s1());
  w.f("driver_angle_leg_r_s2", gd.driver_angle_leg_r_s2());
}

void writeRace(RecordWriter& w, GameData& gd, const WorldResources& resources) {
  // A replay that could not be kept leaves the race resumable, only without its ghost.
  static_cast<void>(saveReplay(gd, resources, 0));
  w.b("save_ghost_replay", gd.save_ghost_replay());
  w.i("game_frame_count", gd.game_frame_count());
  w.i("game_fade_timer", gd.game_fade_timer());
  // Kept in whole units, as the record always has.
  w.i("nitro_fuel_amount", static_cast<std::int32_t>(gd.nitro_fuel_amount()));
  w.i("menu_levels_tab", gd.menu_levels_tab());
  w.i("menu_levels_slot", gd.menu_levels_slot());
  w.i("menu_levels_slot_orderd", gd.menu_levels_slot_orderd());
  w.i("online_level", gd.online_level());
  w.i("online_unofficial_level", gd.online_unofficial_level());
  w.i("online_level_id", gd.online_level_id());
  w.point("actual_cam_pos_x", "actual_cam_pos_y", gd.actual_cam_pos());
  // One flag per checkpoint of this level. The reader loops over the checkpoints of the level it
  // reloads, so the indices line up only when the same level file is loaded.
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i)
    w.b(formatted("chkpnt_%d_checked", i), gd.checkpoints_at(i)->checked);
  w.i("last_checked_checkpoint", gd.last_checked_checkpoint());
  // The time queue is written only outside the no-checkpoints mode; the reader tests the same
  // condition before reading it.
  if (gd.player_checkpoints() != kNoCheckpointsMode) {
    for (std::int32_t i = 0; i < kCheckpointTimes; ++i) {
      w.i(formatted("checkpoint_times_queue_%d", i), getCheckpointTimeFromQueue(gd, i));
    }
  }
  if (gd.mainBody()) w.body(kFrameKeys, gd.mainBody());
  if (gd.frontWheelBody()) w.body(namedBody("frontWheelBody"), gd.frontWheelBody());
  if (gd.backWheelBody()) w.body(namedBody("backWheelBody"), gd.backWheelBody());
  writeRider(w, gd);

  // Each list is written as a count and then its entries. The reader bounds every count by its
  // GameData capacity before reading entries.
  w.i("removed_coins_count", gd.removed_coins_size());
  for (std::int32_t i = 0; i < gd.removed_coins_size(); ++i)
    w.i(formatted("removed_coins.%d", i), *gd.removed_coins_at(i));
  w.i("removed_coins_queue_count", gd.removed_coins_queue_size());
  for (std::int32_t i = 0; i < gd.removed_coins_queue_size(); ++i) {
    w.i(formatted("removed_coins_queue.%d", i), *gd.removed_coins_queue_at(i));
  }
  w.i("removed_elements_count", gd.removed_elements_size());
  for (std::int32_t i = 0; i < gd.removed_elements_size(); ++i) {
    w.i(formatted("removed_elements.%d", i), *gd.removed_elements_at(i));
  }

  // Moving props still in play. One without a body has no pose to keep: it is left out
  // and stands where the level puts it when the race is resumed.
  std::int32_t m = 0;
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !e->dynamic || e->removed || e->bBody == nullptr) continue;
    w.i(formatted("de%d.uid", m), e->uid);
    w.b(formatted("de%d.exploded", m), e->exploded);
    // Removed props were skipped above, so this is always written false.
    w.b(formatted("de%d.removed", m), e->removed);
    w.i(formatted("de%d.type", m), e->type);
    w.b(formatted("de%d.to_remove", m), e->to_remove);
    w.f(formatted("de%d.remove_timer", m), e->remove_timer);
    w.f(formatted("de%d.pos_x", m), e->bBody->GetPosition().x);
    w.f(formatted("de%d.pos_y", m), e->bBody->GetPosition().y);
    w.f(formatted("de%d.angle", m), physics::bodyAngle(e->bBody));
    w.f(formatted("de%d.lin_x", m), e->bBody->GetLinearVelocity().x);
    w.f(formatted("de%d.lin_y", m), e->bBody->GetLinearVelocity().y);
    w.f(formatted("de%d.lin_angle", m), e->bBody->GetAngularVelocity());
    ++m;
  }
  w.i("dynamic_elements_count", m);
  // Without an animator the frame is stored as 0.
  w.i("animator_frame", gd.animator() ? gd.animator()->getFrame() : 0);
  w.i("race_finished_frame", gd.race_finished_frame());
}

// ---- the starts without a record ----------------------------------------------------------

void startOnlineLevel(GameData& gd, const PlayOnlineLevel& play) {
  // run_online is cleared before the level is played, so the same request does not start it again.
  // play gets the id copied from run_online_id, with editing off.
  gd.setOnline_unofficial_level(1);
  gd.setOnline_id(gd.run_online_id());
  gd.setOnline_ids(gd.run_online_code());
  gd.setOnline_name("");
  gd.setOnline_edit(false);
  gd.setMenu_levels_tab(kOnlineTab);
  gd.setRun_online(false);
  play(gd.online_id(), false);
}

void startFirstRun(GameData& gd) {
  // The prefs are saved with first_time_run off, so later starts no longer take this branch.
  gd.setFirst_time_run(false);
  gd.saveUserPrefs();
  gd.setMenu_levels_tab(0);
  // This uid follows the rule loadRaceLevel uses for local levels, tab * 100 + slot + 1: tab 0,
  // slot 0 gives 1.
  gd.setActual_luid(1);
  gd.setMenu_levels_slot(0);
  // The pause title numbers the level as the level list does ("#1"), though the list was
  // never opened.
  gd.setMenu_levels_slot_orderd(levelMenuPosition(0, 1));
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  gd.setActual_level_name(gd.getLocalLevelName(0, 0));
  // The level number passed is slot + 1, matching the slot 0 set above.
  const std::string path = gd.getFullLevelPath(0, 1);
  gameLog("Should load file: %s", path.c_str());
  gd.setLoadlevel_a_file_path(path);
  gd.setLoadlevel_a_init_pos(true);
  gd.setLoadlevel_a_add_dynamic_elements(true);
  gd.fadeIn(kFadeLoadLevel);
}

// ---- restoring the editor ----------------------------------------------------------------

void rebuildEditorElement(GameData& gd, ElementShadowLink* shadows, const RecordReader& r, std::int32_t i) {
  // Start and finish take their template from the editor's own start and finish elements; any
  // other type is looked up in the palette by its uid. Without a template a default element stands
  // in, so the element keeps its stored place but gets no mesh and no edges.
  const std::int32_t type = r.i(formatted("es%d.type", i));
  std::shared_ptr<myElement> templ;
  if (type == kElementStart) {
    templ = gd.le_start();
  } else if (type == kElementFinish) {
    templ = gd.le_finish();
  } else {
    templ = getLeObjectElementByUid(gd, type);
  }
  const myElement blank;
  const myElement& t = templ ? *templ : blank;

  const float x = r.f(formatted("es%d.translation_x", i));
  const float y = r.f(formatted("es%d.translation_y", i));
  const float angle = r.f(formatted("es%d.angle", i));
  // An element no level can hold would abort the test ride that builds its body.
  if (!isSaneElementPlace(x, y, angle)) {
    gameLog("[ERROR] Suspended game: editor element %d at (%g, %g), angle %g, is beyond the level; dropped.", i,
            static_cast<double>(x), static_cast<double>(y), static_cast<double>(angle));
    return;
  }
  auto e = std::make_shared<myElement>();
  e->setTranslation(x, y, r.f(formatted("es%d.translation_z", i)));
  e->mesh = t.mesh;
  e->model = t.model;  // the mesh record points into the model: keep it alive with it
  e->material = t.material;
  e->material_id = t.material_id;
  e->bs_center = t.bs_center;
  e->bs_radius = t.bs_radius;
  e->tri_count = t.tri_count;
  e->texture_id = r.i(formatted("es%d.texture_id", i));
  e->name = t.name;
  e->type = type;
  e->angle = angle;
  e->mirrored = r.b(formatted("es%d.mirrored", i));
  e->can_change_texture = t.can_change_texture;
  // Editor translations are scaled by 0.01 into the world's units: a start at x = 250 sets
  // level_start.x to 2.5.
  const GamePoint at{e->translation.x * 0.01f, e->translation.y * 0.01f};
  if (type == kElementStart) {
    gameLog("START");
    gd.setLevel_start(at);
    gd.setLevel_start_angle(e->angle);
  } else if (type == kElementFinish) {
    gameLog("FINISH");
    gd.setLevel_finish(at);
    gd.setLevel_finish_angle(e->angle);
  }
  // Only the segments the template really holds are taken.
  const std::int32_t segments =
      std::min<std::int32_t>(std::max(t.edge_count, 0), static_cast<std::int32_t>(t.edge.size() / 4));
  e->edge_count = segments;
  e->vbo_index = t.vbo_index;
  e->ibo_index = t.ibo_index;
  e->dynamic = t.dynamic || (e->texture_id == 4 && type >= 40 && type <= 51);
  e->exploded = t.exploded;
  e->removed = t.removed;
  e->to_remove = t.to_remove;
  e->remove_timer = t.remove_timer;
  // The same turn the editor gives a palette element it places.
  e->initEdge(4 * segments);
  // Each segment (a, b, c, d) of the template becomes (-b, -a, -d, -c).
  for (std::int32_t j = 0; j < segments; ++j) {
    e->setEdge(j, -t.getEdge(4 * j + 1), -t.getEdge(4 * j), -t.getEdge(4 * j + 3), -t.getEdge(4 * j + 2));
  }
  e->user_data = type == kElementStart ? 4 : type == kElementFinish ? 5 : getLeObjectUDataByUid(gd, type);
  // A negative uid means the element was not added; then no checkpoint is made for it.
  const std::int32_t uid = addElement(gd, e, shadows);
  if (uid >= 0 && (type == kElementCheckpoint || type == kElementCheckpointAlt)) {
    addCheckpoint(gd, at.x, at.y, e->angle, uid, type);
  }
}

void restoreEditor(GameData& gd, const WorldServices& world, const RecordReader& r) {
  gd.setLe_cam_from_off_x(r.f("le_cam_from_off_x"));
  gd.setLe_cam_from_off_y(r.f("le_cam_from_off_y"));
  gd.setLe_cam_from_off_z(r.f("le_cam_from_off_z"));
  gd.setLe_cam_to_off_x(r.f("le_cam_to_off_x"));
  gd.setLe_cam_to_off_y(r.f("le_cam_to_off_y"));
  gd.setLe_cam_to_off_z(r.f("le_cam_to_off_z"));
  gd.setLe_view_angle(r.f("le_view_angle"));
  gd.setLe_cam_type(r.i("le_cam_type"));
  gd.setLe_cam_pos(r.point("le_cam_pos_x", "le_cam_pos_y"));
  // bounded keeps the slot between -1 and the last save slot, and the theme within the known
  // themes.
  gd.setActual_les(r.bounded("actual_les", -1, GameData::save_slots_capacity - 1));
  gd.setActual_luid(r.i("actual_luid"));
  gd.setLevel_theme(r.bounded("level_theme", 0, kLastTheme));
  // The physics frame has level "up" along -x, as the level loader sets it.
  if (b2World* world = gd.myWorld()) {
    // The moon theme uses -3 and every other theme -9.81, along x.
    world->SetGravity(b2Vec2(gd.level_theme() == kSuspendedMoonTheme ? -3.0f : -9.81f, 0.0f));
  }
  gd.setLevelDifficulty(r.i("levelDifficulty"));
  gd.setLevelWeather(r.i("levelWeather"));
  const std::string name = r.s("levelName");
  gd.setLevelName(name);
  gd.setActual_level_name(name);
  WorldResources& resources = world.resources();
  loadLevelTheme(gd, resources);
  resources.loadLevelEditorAtlas();
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setLe_can_edit(true);

  // Checkpoints and elements are cleared first because rebuilding adds both anew. orderCheckpoints
  // and the end-point recalculation run only once all of them exist.
  const std::int32_t n = r.bounded("propCountSaved", 0, GameData::elements_capacity);
  clearCheckpoints(gd);
  clearElements(gd);
  for (std::int32_t i = 0; i < n; ++i) rebuildEditorElement(gd, world.shadowLink(), r, i);
  orderCheckpoints(gd);
  recalculateCheckpointsEndPoints(gd, true);
  // Level shadows are prepared only when a shadow link exists and it uses stencil shadows.
  if (const ElementShadowLink* link = world.shadowLink(); link && link->stencilShadows()) {
    resources.prepareLevelShadows(gd);
  }
}

}  // namespace

bool saveGameState(GameData& gd, const WorldServices& world) {
  const std::int32_t state = gd.game_state();
  // Other states have nothing to keep, which counts as success.
  if (state != kStatePaused && state != kStateEditorMenu) return true;
  const std::shared_ptr<platform::UserDefaults> store = gd.prefs();
  if (!store) {
    gameLog("[ERROR] No user defaults: the game state is not saved.");
    return false;
  }
  gameLog("[INFO] Saving game state.");
  RecordWriter w(*store);
  writeCommon(w, gd);
  if (state == kStateEditorMenu) {
    writeEditor(w, gd);
  } else {
    writeRace(w, gd, world.resources());
  }
  // The entries set above reach storage only here; if this fails, the record is lost even though
  // every field was written to the store.
  if (!store->synchronize()) {
    gameLog("[ERROR] The game state could not be written: the next start will not resume it.");
    return false;
  }
  return true;
}

// game_state is set last, after the scene, camera and music are in place.
void showMainMenuAtStart(GameData& gd, WorldResources& resources, bool loadScene) {
  if (loadScene) resources.loadMainMenuScene(gd);
  gd.setTimer_pause(false);
  gd.setRace_countdown(false);
  gd.setCamera_mode(false);
  gd.setLe_can_edit(false);
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  gd.setLevel_difficulty_buttons_offset(0.49f);
  gd.setGame_state_start(gd.animator() ? gd.animator()->getFrame() : 0);
  // Menu music starts only when the player's own music is off.
  if (!gd.user_music_on()) resources.startMenuMusic();
  gd.setGame_state(kStateMainMenu);
}

void loadGameState(GameData& gd, const WorldServices& world, const PlayOnlineLevel& playOnlineLevel) {
  gameLog("[INFO] Loading game state.");
  const std::shared_ptr<platform::UserDefaults> store = gd.prefs();
  if (!store) {
    gameLog("[ERROR] No user defaults: nothing to resume.");
    showMainMenuAtStart(gd, world.resources(), true);
    return;
  }
  const RecordReader r(*store);
  bool menu = false;
  bool menuSceneLoaded = false;  // the level-file error shows the menu's scene itself
  // A waiting online level wins over a saved record; the record is then dropped by the "saved" = 0
  // write below.
  if (r.i("saved") != 0 && !gd.run_online()) {
    const std::int32_t state = r.i("game_state");
    // The random tables are refilled before either restore path reads the record.
    world.resources().refillRandomTables(gd);
    if (state == kStateEditorMenu) {
      gd.setGame_state(state);
      restoreEditor(gd, world, r);
    } else if (state == kStatePaused) {
      gd.setGame_state(state);
      // When restoreRace fails, the level-file error has already shown the menu's scene, so the
      // main menu is set up without loading it again.
      menu = menuSceneLoaded = !restoreRace(gd, world, r);
    } else {
      gameLog("[ERROR] Suspended game in unknown state %d: starting in the main menu.", state);
      menu = true;
    }
  } else if (gd.run_online() && playOnlineLevel) {
    startOnlineLevel(gd, playOnlineLevel);
  } else if (gd.first_time_run()) {
    startFirstRun(gd);
  } else {
    if (gd.run_online())
      gameLog("[ERROR] No way to play online level %d yet: starting in the main menu.", gd.run_online_id());
    menu = true;
  }
  if (menu) showMainMenuAtStart(gd, world.resources(), !menuSceneLoaded);
  // Cleared on every path, including failed restores, so a record that breaks the start is not
  // tried twice.
  RecordWriter(*store).i("saved", 0);
  // If this write fails, the old "saved" = 1 can remain, and the next start may find the same
  // record again.
  if (!store->synchronize()) {
    gameLog("[ERROR] The user defaults could not be written: the next start may offer the same game again.");
  }
}
