#include "game/world/WorldServices.h"

namespace {
SoundSink g_silent_sound;
SoundSink* g_sound = nullptr;
}  // namespace

SoundSink& worldSound() { return g_sound ? *g_sound : g_silent_sound; }

void setWorldServices(const WorldServices& services) { g_sound = services.sound; }
