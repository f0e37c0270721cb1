#include "game/world/WorldServices.h"

#include "game/world/LevelFileWriter.h"

struct WorldServices::StandIns {
  SoundSink silent;
  WorldResources resources;
};

std::shared_ptr<WorldServices::StandIns> WorldServices::makeStandIns() { return std::make_shared<StandIns>(); }

SoundSink& WorldServices::sound() const { return soundSink ? *soundSink : standIns->silent; }

WorldResources& WorldServices::resources() const { return worldResources ? *worldResources : standIns->resources; }

// With no writer nothing is pending, so this reports success at once.
bool WorldServices::finishLevelWrites() const { return !levelFileWriter || levelFileWriter->finish(); }
