#include "game/world/WorldServices.h"

#include "game/world/LevelFileWriter.h"

SoundSink& WorldServices::sound() const {
  // The do-nothing sink keeps no state, so one serves every context that has no sound.
  static SoundSink silent;
  return soundSink ? *soundSink : silent;
}

WorldResources& WorldServices::resources() const {
  static WorldResources standIn;
  return worldResources ? *worldResources : standIn;
}

bool WorldServices::finishLevelWrites() const { return !levelFileWriter || levelFileWriter->finish(); }
