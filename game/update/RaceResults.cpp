// The pieces the finish, the checkpoints and the flips share.
#include "game/update/RaceResults.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"

float raceTimeMs(std::int32_t frame, float speed) {
  // Single precision throughout, as the clock and the speed are kept.
  const float credit = std::min(20.0f, speed) / 20.0f / 30.0f;
  // On the very first tick the credit could reach back before the start: no time is
  // shorter than none.
  return std::max(0.0f, std::floor((static_cast<float>(frame) / 30.0f - credit) * 1000.0f));
}

std::int32_t pickOtherThan(GameData& gd, std::int32_t range, std::int32_t last) {
  std::int32_t pick = gd.rand_Int() % range;
  // A random source stuck on one value would keep answering the same line for ever: after
  // a few draws the next line along is taken instead.
  for (int tries = 0; pick == last && tries < 16; ++tries) pick = gd.rand_Int() % range;
  if (pick == last) pick = (pick + 1) % range;
  return pick;
}

void sayRiderLine(GameData& gd, SoundSink& sound, std::int32_t voice) {
  sound.playVoice(gd.player_character(), voice, gd.sfx_volume() * 3.0f, false);
  addSfxReplayFrame(gd, gd.game_frame_count(), voice, 3.0f, false);
}

bool isCheckpointMode(std::int32_t mode) { return mode >= 0 && mode <= 2; }
