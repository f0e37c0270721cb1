#pragma once
// What the race world asks of the sound system. The world does not know it: it talks to
// this small interface, whose base version does nothing, so a race can be built, restarted
// and left in a test with no sound device. The game installs its real implementation at
// start-up with setWorldServices. Resources go through the one resource interface of
// "game/world/WorldResources.h".
#include "game/world/WorldResources.h"

// The sound calls the bike, the restart and the contact rules make. Volumes are the final
// volumes (already multiplied by the player's sfx or crowd volume).
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // One effect of the effect table (0 to 73).
  virtual void playSfx(int /*id*/, float /*volume*/, bool /*loop*/) {}
  // Starts the idle engine loop when it is not running.
  virtual void startEngineSound(float /*volume*/) {}
  virtual void stopEngineSound() {}
  // Silences the throttle loop, sets the idle loop to the volume and, with `withDownSample`,
  // plays one engine-down sample.
  virtual void playEngineDownSound(bool /*withDownSample*/, float /*volume*/) {}
  // One crowd reaction at a volume of at most `maxVolume`.
  virtual void playCrowdSound(float /*maxVolume*/) {}
};

struct WorldServices {
  SoundSink* sound = nullptr;
};

// The sound in use; never null (the do-nothing version until another is installed).
SoundSink& worldSound();
// Installs the sound; null goes back to the do-nothing version. Not owned.
void setWorldServices(const WorldServices& services);
