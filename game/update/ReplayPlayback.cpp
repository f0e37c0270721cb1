// Playing a recorded run back, one recorded frame per tick: its sounds, pick-ups, controls
// and particles happen again; the pause button or the end of the recording stops it.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/HudCorners.h"
#include "game/update/MenuActions.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/ElementStore.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"

namespace {

// The HUD's pause button, where the race had it: playback draws no HUD, but the corner
// answers as it did while riding.
bool pauseButtonTouched(const GameData& gd, const GameTick& tick) {
  const HudRect r = hudCorners(tick).pause.area;
  return isRectTouched2(gd, r.x, r.y, r.w, r.h);
}

// The end of playback: the race restarted, paused.
void endPlayback(GameData& gd, const WorldServices& world) {
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setCamera_mode(false);
  gd.setGame_frame_count(0);
  resetGame(gd, world.sound());
  rebuildElementShadows(world);
  gd.setGame_state(kStatePaused);
}

void replayFrameEvents(GameData& gd, SoundSink& sound, std::int32_t t) {
  for (std::int32_t k = 0, n = getSfxReplayFrameCount(gd, t); k < n; ++k) {
    const replay_sfx_frame f = getSfxReplayFrame(gd, t, k);
    sound.playSfx(f.sfx_id, gd.sfx_volume() * f.sfx_volume, f.sfx_loop);
  }
  for (std::int32_t k = 0, n = getPickupReplayFrameCount(gd, t); k < n; ++k) {
    markElementRemovedById(gd, getPickupReplayFrame(gd, t, k).prop_id);
  }
  for (std::int32_t k = 0, n = getControlsReplayFrameCount(gd, t); k < n; ++k) {
    const replay_controls_frame f = getControlsReplayFrame(gd, t, k);
    gd.setAcc_down(f.acc_down);
    gd.setBrake_down(f.brake_down);
    gd.setLeft_down(f.left_down);
    gd.setRight_down(f.right_down);
  }
  for (std::int32_t k = 0, n = getParticleReplayFrameCount(gd, t); k < n; ++k) {
    const replay_particle_frame f = getParticleReplayFrame(gd, t, k);
    addParticle(gd, f.position, f.direction, f.life, f.speed, f.growth_speed, f.size, f.texture_id, f.type);
  }
}

}  // namespace

void playReplayTick(GameData& gd, GameTick& tick) {
  gd.setGame_frame_count(gd.game_frame_count() + 1);
  if (pauseButtonTouched(gd, tick) || gd.game_frame_count() > replayLength(gd)) endPlayback(gd, tick.services.world);
  // The frame now current plays too, in the tick that ended playback as well.
  replayFrameEvents(gd, tick.services.world.sound(), gd.game_frame_count());
}
