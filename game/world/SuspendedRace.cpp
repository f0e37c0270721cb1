// Putting a suspended race back: the level loaded, the bike, the rider (on the bike or
// thrown off it), the level's moving and removed objects and the race's counts.
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/Ragdoll.h"
#include "game/world/ReplayFile.h"
#include "game/world/SuspendedRecord.h"
#include "game/world/WorldResources.h"
#include "game/world/myElement.h"
#include "platform/Paths.h"
#include "xt/base/FixedString.h"
#include "xt/base/Log.h"

namespace suspended {

namespace {

// Destroys a prop body by the uid it carries, and forgets it in every element that held it.
void destroyPropBody(GameData& gd, std::int32_t uid) {
  b2World* world = gd.myWorld();
  if (world == nullptr) return;
  for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    if (physics::propUid(body) != uid) continue;
    for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
      if (const std::shared_ptr<myElement> e = getElement(gd, i); e && e->bBody == body) e->bBody = nullptr;
    }
    world->DestroyBody(body);
    return;
  }
}

bool ragdollPoseIsSane(const RagdollPose& pose) {
  bool sane = RecordReader::saneBodyPose("ragdoll torso", pose.torso, pose.torsoAngle) &&
              RecordReader::saneBodyPose("ragdoll head", pose.head, pose.headAngle);
  for (const RagdollLimbPose* limb : {&pose.armR, &pose.armL, &pose.legR, &pose.legL}) {
    sane = sane && RecordReader::saneBodyPose("ragdoll limb", limb->upper, limb->upperAngle) &&
           RecordReader::saneBodyPose("ragdoll limb", limb->lower, limb->lowerAngle) &&
           RecordReader::saneBodyPose("ragdoll joint", limb->joint, 0.0f);
  }
  return sane;
}

void restoreRagdoll(GameData& gd, const RecordReader& r) {
  // The rider left the bike: its probes and the wheel joints go, the wheels are loose.
  if (b2World* world = gd.myWorld()) {
    if (gd.motor_front()) world->DestroyJoint(gd.motor_front());
    if (gd.motor_back()) world->DestroyJoint(gd.motor_back());
    if (gd.driverCollisionBody()) world->DestroyBody(gd.driverCollisionBody());
    if (gd.driverPickupBody()) world->DestroyBody(gd.driverPickupBody());
  }
  gd.setMotor_front(nullptr);
  gd.setMotor_back(nullptr);
  gd.setDriverCollisionBody(nullptr);
  gd.setDriverPickupBody(nullptr);

  RagdollPose pose;
  pose.torso = r.position(kTorsoKeys);
  pose.torsoAngle = r.f(kTorsoKeys.angle);
  pose.head = r.position(kHeadKeys);
  pose.headAngle = r.f(kHeadKeys.angle);
  RagdollLimbPose* limbs[4] = {&pose.armR, &pose.armL, &pose.legR, &pose.legL};
  for (std::int32_t k = 0; k < 4; ++k) {
    const BodyKeys upper = namedBody(kLimbNames[2 * k]);
    const std::string lowerName = kLimbNames[2 * k + 1];
    const BodyKeys lower = namedBody(lowerName);
    limbs[k]->upper = r.position(upper);
    limbs[k]->upperAngle = r.f(upper.angle);
    limbs[k]->lower = r.position(lower);
    limbs[k]->lowerAngle = r.f(lower.angle);
    limbs[k]->joint = b2Vec2(r.f(lowerName + ".j.pos_x"), r.f(lowerName + ".j.pos_y"));
  }
  // Building the ragdoll replaces the golden figure, so the figure comes after it. A part
  // stored beyond the level gives the rider the bike's own pose instead.
  if (ragdollPoseIsSane(pose)) {
    createDriver(gd, false, pose);
  } else {
    createDriver(gd, false);
  }
  gd.setDriverCreated(true);
  r.setVelocities(kTorsoKeys, gd.ragdollBody());
  r.setVelocities(kHeadKeys, gd.ragdollHead());
  for (std::int32_t k = 0; k < kLimbSegments; ++k) r.setVelocities(namedBody(kLimbNames[k]), limbBody(gd, k));
  if (pellinoRides(gd)) {
    createPellino(gd, false);
    r.placeBody(kPellinoKeys, gd.pellinoBody());
  }
}

void restoreAnimatedRider(GameData& gd, const RecordReader& r) {
  gd.setDriver_offset(r.point("driver_offset.x", "driver_offset.y"));
  gd.setDriver_pos(r.point("driver_pos.x", "driver_pos.y"));
  gd.setDriver_angle(r.f("driver_angle"));
  gd.setHead_pos(r.point("head_pos.x", "head_pos.y"));
  gd.setHead_angle(r.f("head_angle"));
  gd.setArmb(r.point("armb.x", "armb.y"));
  gd.setArmm(r.point("armm.x", "armm.y"));
  gd.setArme(r.point("arme.x", "arme.y"));
  gd.setDriver_angle_arm_r_s1(r.f("driver_angle_arm_r_s1"));
  gd.setDriver_angle_arm_r_s2(r.f("driver_angle_arm_r_s2"));
  gd.setLegb(r.point("legb.x", "legb.y"));
  gd.setLegm(r.point("legm.x", "legm.y"));
  gd.setLege(r.point("lege.x", "lege.y"));
  gd.setDriver_angle_leg_r_s1(r.f("driver_angle_leg_r_s1"));
  gd.setDriver_angle_leg_r_s2(r.f("driver_angle_leg_r_s2"));
}

void restoreDynamicElement(GameData& gd, const RecordReader& r, std::int32_t k) {
  const std::int32_t uid = r.i(formatted("de%d.uid", k));
  const std::shared_ptr<myElement> e = getElementById(gd, uid);
  if (!e) return;
  const b2Vec2 position(r.f(formatted("de%d.pos_x", k)), r.f(formatted("de%d.pos_y", k)));
  const float angle = r.f(formatted("de%d.angle", k));
  if (!RecordReader::saneBodyPose(formatted("de%d", k), position, angle)) return;
  b2Body* body = e->bBody;
  if (body && e->type != kElementBomb) {
    body->SetType(b2_dynamicBody);
    if (b2Fixture* first = body->GetFixtureList()) first->SetDensity(0.3f);
    body->ResetMassData();
    body->SetAwake(true);
  }
  e->dynamic = true;
  e->exploded = r.b(formatted("de%d.exploded", k));
  e->removed = r.b(formatted("de%d.removed", k));
  e->to_remove = r.b(formatted("de%d.to_remove", k));
  // The countdown keeps its fraction of a second: cutting it to whole seconds would end
  // it early (or at once, under one second).
  e->remove_timer = r.f(formatted("de%d.remove_timer", k));
  if (body) {
    body->SetTransform(position, angle);
    body->SetLinearVelocity(b2Vec2(r.f(formatted("de%d.lin_x", k)), r.f(formatted("de%d.lin_y", k))));
    body->SetAngularVelocity(r.f(formatted("de%d.lin_angle", k)));
  }
}

// The menus' place of the level, the bike's stored pose and the level itself; false when
// the level could not be loaded (the error is shown).
bool loadRaceLevel(GameData& gd, const WorldServices& world, const RecordReader& r) {
  gd.setMenu_levels_tab(r.i("menu_levels_tab"));
  gd.setMenu_levels_slot(r.i("menu_levels_slot"));
  gd.setMenu_levels_slot_orderd(r.i("menu_levels_slot_orderd"));
  gd.setOnline_level(r.i("online_level"));
  gd.setOnline_unofficial_level(r.i("online_unofficial_level"));
  gd.setOnline_level_id(r.i("online_level_id"));
  gd.setActual_cam_pos(r.point("actual_cam_pos_x", "actual_cam_pos_y"));

  auto player = std::make_shared<Player>();
  player->pos_x = r.f(kFrameKeys.posX);
  player->pos_y = r.f(kFrameKeys.posY);
  player->angle = r.f(kFrameKeys.angle);
  gd.setPlayer(player);
  // A bike stored beyond the level starts at the level's start instead.
  const bool bikeStored =
      RecordReader::saneBodyPose(kFrameKeys.posX, b2Vec2(player->pos_x, player->pos_y), player->angle);

  gd.setLoadlevel_a_init_pos(!bikeStored);
  gd.setLoadlevel_a_add_dynamic_elements(true);
  std::string path;
  if (gd.online_level() != 0) {
    const std::int32_t id = gd.online_level_id();
    path = platform::documentsDir() + formatted("/downloaded/%d/", id) + formatted("%d.dat", id);
    gd.setActual_luid(downloadedLevelLuid(id));
    gd.setActual_level_name(loadLevelName(path));
  } else {
    const std::int32_t tab = gd.menu_levels_tab();
    const std::int32_t slot = gd.menu_levels_slot();
    path = gd.getFullLevelPath(tab, slot + 1);
    gd.setActual_luid(tab * 100 + slot + 1);
    gd.setActual_level_name(gd.getLocalLevelName(tab, slot));
  }
  gd.setLoadlevel_a_file_path(path);
  const std::int32_t result = loadLevel(gd, world, path, !bikeStored, true);
  if (result != kLevelLoaded) {
    processLevelFileError(gd, world.resources(), result);
    return false;
  }
  return true;
}

// The checkpoints passed with their times, the ghost's replay, the ride's ticks and nitro.
void restoreRaceProgress(GameData& gd, const WorldServices& world, const RecordReader& r) {
  for (std::int32_t i = 0; i < gd.checkpoint_count(); ++i) {
    checkpoint c = getCheckpoint(gd, i);
    c.checked = r.b(formatted("chkpnt_%d_checked", i));
    setCheckpoint(gd, i, c);
  }
  gd.setLast_checked_checkpoint(r.i("last_checked_checkpoint"));
  if (gd.player_checkpoints() != kNoCheckpointsMode) {
    for (std::int32_t i = 0; i < kCheckpointTimes; ++i) {
      addCheckpointTimeToQueue(gd, i, r.i(formatted("checkpoint_times_queue_%d", i)));
    }
  }
  gd.setSave_ghost_replay(r.b("save_ghost_replay"));
  gd.setGame_frame_count(r.i("game_frame_count"));
  // How far the HUD has faded from the control hints to the clock: a race resumed mid-ride
  // goes on without the hints coming back over it. A race kept before the fade was kept
  // counts it from the ride's ticks, which run with it from a start.
  gd.setGame_fade_timer(r.has("game_fade_timer") ? r.i("game_fade_timer") : gd.game_frame_count());
  if (gd.save_ghost_replay() && loadReplay(gd, world.resources(), 0, false) != kReplayLoaded) {
    gameLog("[ERROR] Failed to load replay from file.");
  }
  gd.setNitro_fuel_amount(static_cast<float>(r.i("nitro_fuel_amount")));
}

// The race's flags, flips, pick-ups and clock.
void restoreRaceCounts(GameData& gd, const RecordReader& r) {
  gd.setRace_starting(r.flag("race_starting"));
  gd.setLe_can_edit(r.flag("le_can_edit"));
  gd.setLe_cam_type(r.i("le_cam_type"));
  gd.setIsFinished(r.flag("isFinished"));
  if (gd.isFinished()) gd.setRandom_number(gd.rand_FloatRange(0.0f, 0.99f));
  gd.setControls_enabled(r.flag("controls_enabled"));
  gd.setRace_finished(r.flag("race_finished"));
  gd.setRace_finished_time(r.f("race_finished_time"));
  gd.setRace_countdown(r.flag("race_countdown"));
  gd.setRace_retry_count(r.i("race_retry_count"));
  gd.setCamera_mode(r.flag("camera_mode"));
  gd.setJump_angle_start(r.f("jump_angle_start"));
  gd.setJump_angle_previous(r.f("jump_angle_previous"));
  gd.setJump_angle_total(r.f("jump_angle_total"));
  gd.setRace_backflip_count(r.i("race_backflip_count"));
  gd.setRace_backflip_queued_count(r.i("race_backflip_queued_count"));
  gd.setRace_frontflip_count(r.i("race_frontflip_count"));
  gd.setRace_frontflip_queued_count(r.i("race_frontflip_queued_count"));
  gd.setRace_coins_count(r.i("race_coins_count"));
  gd.setRace_coins_queued_count(r.i("race_coins_queued_count"));
  gd.setRace_pumpkins_count(r.i("race_pumpkins_count"));
  gd.setRace_pumpkins_queued_count(r.i("race_pumpkins_queued_count"));
  if (gd.animator()) gd.animator()->setFrame(r.i("animator_frame"));
  gd.setRace_finished_frame(r.i("race_finished_frame"));
}

// The coins taken, the level objects removed and those set moving.
void restoreLevelObjects(GameData& gd, const RecordReader& r) {
  gd.removed_coins_clear();
  const std::int32_t coins = r.bounded("removed_coins_count", 0, GameData::removed_coins_capacity);
  for (std::int32_t i = 0; i < coins; ++i) gd.removed_coins_append(r.i(formatted("removed_coins.%d", i)));
  gd.removed_coins_queue_clear();
  const std::int32_t queued = r.bounded("removed_coins_queue_count", 0, GameData::removed_coins_queue_capacity);
  for (std::int32_t i = 0; i < queued; ++i) gd.removed_coins_queue_append(r.i(formatted("removed_coins_queue.%d", i)));

  const std::int32_t removed = r.bounded("removed_elements_count", 0, GameData::removed_elements_capacity);
  gameLog("removing %d elements", removed);
  for (std::int32_t i = 0; i < removed; ++i) {
    const std::int32_t uid = r.i(formatted("removed_elements.%d", i));
    destroyPropBody(gd, uid);
    markElementRemovedById(gd, uid);
  }

  const std::int32_t moving = r.bounded("dynamic_elements_count", 0, GameData::elements_capacity);
  gameLog("adding %d dynamic elements", moving);
  for (std::int32_t k = 0; k < moving; ++k) restoreDynamicElement(gd, r, k);
}

}  // namespace

bool restoreRace(GameData& gd, const WorldServices& world, const RecordReader& r) {
  if (!loadRaceLevel(gd, world, r)) return false;
  restoreRaceProgress(gd, world, r);
  r.placeBody(kFrameKeys, gd.mainBody());
  r.placeBody(namedBody("frontWheelBody"), gd.frontWheelBody());
  r.placeBody(namedBody("backWheelBody"), gd.backWheelBody());

  gd.setIsCrashed(r.flag("isCrashed"));
  if (gd.isCrashed() && r.flag("driverCreated")) {
    restoreRagdoll(gd, r);
  } else {
    restoreAnimatedRider(gd, r);
  }

  restoreRaceCounts(gd, r);
  restoreLevelObjects(gd, r);
  gd.setGame_state(gd.isFinished() ? kStateRiding : kStatePaused);
  gameLog("[INFO] Resumed level %d at (%.3f, %.3f), game_state %d.", gd.actual_luid(),
          gd.mainBody() ? gd.mainBody()->GetPosition().x : 0.0f, gd.mainBody() ? gd.mainBody()->GetPosition().y : 0.0f,
          gd.game_state());
  return true;
}

}  // namespace suspended
