// The screen corners on the world plane, the bike passing a checkpoint gate (and what the
// rider collected since the last one becoming final), and the crashed rider's arms letting
// go once the body has nearly come to rest.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/RaceResults.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"

namespace {

constexpr std::int32_t kCheckpointBubbleTicks = 30;
constexpr float kRagdollRestSpeed = 3.0f;

// The checkpoint frame: a physics point (x, y) is the level point (-y, x).
GamePoint checkpointFrame(const b2Body* body) {
  if (body == nullptr) return {};
  const b2Vec2 p = body->GetPosition();
  return {-p.y, p.x};
}

void storeScreenCorners(GameData& gd) {
  const float maxX = static_cast<float>(gd.touch_max_x());
  const float maxY = static_cast<float>(gd.touch_max_y());
  // The margins reach past the visible area, far wider once the rider tumbles about.
  const bool crashed = gd.isCrashed();
  const float top = crashed ? -348.0f : -140.0f;
  const float bottom = maxX + (crashed ? 300.0f : 80.0f);
  const float left = crashed ? -330.0f : -300.0f;
  const float right = maxY + (crashed ? 660.0f : 40.0f);
  gd.setScreen_tl(screenToWorldPoint(gd, {top, left}));
  gd.setScreen_bl(screenToWorldPoint(gd, {bottom, left}));
  gd.setScreen_tr(screenToWorldPoint(gd, {top, right}));
  gd.setScreen_br(screenToWorldPoint(gd, {bottom, right}));
}

struct Segment {
  GamePoint a, b;
};

bool crosses(const checkpoint& gate, const Segment& s) {
  float t = 0.0f;
  return segmentIntersection(gate.position.x, gate.position.y, gate.end_point.x, gate.end_point.y, s.a.x, s.a.y, s.b.x,
                             s.b.y, &t);
}

// The checked gate's voice line, when the run is as fast as the best one there.
void sayCheckpointLine(GameData& gd, SoundSink& sound) {
  RiderVoiceMemory& memory = gd.riderVoices();
  const std::int32_t character = gd.player_character();
  if (character == 5) {
    memory.checkpointPick = 0;
    return;
  }
  const bool deepVoice = character == 2 || character == 4;
  const std::int32_t pick = pickOtherThan(gd, deepVoice ? 5 : 3, memory.checkpointPick);
  sayRiderLine(gd, sound, deepVoice ? 12 + pick : 20 + pick);
  memory.checkpointPick = pick;
}

void commitCollected(GameData& gd) {
  gd.setRace_coins_count(gd.race_coins_count() + gd.race_coins_queued_count());
  gd.setRace_pumpkins_count(gd.race_pumpkins_count() + gd.race_pumpkins_queued_count());
  flushRemovedCoinsQueue(gd);
  gd.setRace_backflip_count(gd.race_backflip_count() + gd.race_backflip_queued_count());
  gd.setRace_backflip_queued_count(0);
  gd.setRace_frontflip_count(gd.race_frontflip_count() + gd.race_frontflip_queued_count());
  gd.setRace_frontflip_queued_count(0);
}

// The time at the gate against the best run's time there, as a bubble over the bike.
void compareWithBestRun(GameData& gd, SoundSink& sound, std::int32_t index, std::int32_t ms) {
  const std::int32_t mode = gd.player_checkpoints();
  // Mode 2 rides without checkpoints; the record keeps times of the first 50 gates only.
  if (mode != 0 && mode != 1) return;
  if (index < 0 || index >= 50) return;
  const std::int32_t best = gd.getActualLevelInfo().checkpoint_times[mode][index];
  if (best <= 0) return;
  const std::int32_t d = ms - best;
  std::uint8_t r = 255, g = 150;
  if (d <= 0) {
    sayCheckpointLine(gd, sound);
    r = 150;
    g = 255;
  }
  const GamePoint bike = checkpointFrame(gd.mainBody());
  const float world[3] = {bike.x, bike.y + 1.7f, 0.0f};
  GamePoint screen = worldToScreenPoint(gd, world);
  if (gd.iRetina()) screen = {screen.x * 2.0f, screen.y * 2.0f};
  addBubble(gd, GameVec3{screen.x, screen.y, 10.0f}, 0, gd.intToTimeDiff(static_cast<float>(d)), "", r, g, 150,
            kCheckpointBubbleTicks);
}

void crossCheckpoints(GameData& gd, SoundSink& sound) {
  updateCheckpoints(gd);
  const GamePoint f = checkpointFrame(gd.frontWheelBody());
  const GamePoint b = checkpointFrame(gd.backWheelBody());
  const GamePoint m{(f.x + b.x) / 2.0f, (f.y + b.y) / 2.0f};
  const GamePoint h{(b.x - f.x) / 2.0f, (b.y - f.y) / 2.0f};
  // The wheelbase turned a quarter turn about its middle catches a gate the bike runs
  // nearly along.
  const float c = std::cos(1.5707963705062866f);
  const float s = 1.0f;
  const GamePoint rh{h.x * c - h.y * s, h.x * s + h.y * c};
  const Segment wheelbase{f, b};
  const Segment turned{{m.x + rh.x, m.y + rh.y}, {m.x - rh.x, m.y - rh.y}};

  for (std::int32_t i = 0; i < gd.checkpoint_count() && !gd.isCrashed(); ++i) {
    checkpoint gate = getCheckpoint(gd, i);
    if (gate.checked) continue;
    if (!crosses(gate, wheelbase) && !crosses(gate, turned)) continue;
    gate.checked = true;
    setCheckpoint(gd, i, gate);
    gd.setLast_checked_checkpoint(i);
    commitCollected(gd);

    const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
    const float speed = gd.mainBody() ? gd.mainBody()->GetLinearVelocity().Length() : 0.0f;
    const std::int32_t ms = static_cast<std::int32_t>(raceTimeMs(frame, speed));
    addCheckpointTimeToQueue(gd, i, ms);
    compareWithBestRun(gd, sound, i, ms);
  }
}

void relaxRagdollArms(GameData& gd) {
  const b2Body* body = gd.ragdollBody();
  if (body == nullptr || body->GetLinearVelocity().Length() >= kRagdollRestSpeed) return;
  if (b2RevoluteJoint* arm = gd.ragdollArmR()) arm->EnableMotor(false);
  if (b2RevoluteJoint* arm = gd.ragdollArmL()) arm->EnableMotor(false);
}

}  // namespace

void updateCheckpointsAndCounters(GameData& gd, GameTick& tick) {
  storeScreenCorners(gd);
  const std::int32_t state = gd.game_state();
  if (!gd.isCrashed() && (state == kStateRiding || state == kStateReplay))
    crossCheckpoints(gd, tick.services.world.sound());
  if (gd.isCrashed() && gd.driverCreated()) relaxRagdollArms(gd);
}
