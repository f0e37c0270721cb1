// Must build: the level world sees the sound calls it plays through.
#include "game/world/WorldServices.h"
#include "sound/SoundSink.h"
