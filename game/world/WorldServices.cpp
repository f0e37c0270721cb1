#include "game/world/WorldServices.h"

namespace {
SoundSink g_silent_sound;
RaceResources g_no_resources;
WorldServices g_services;
}  // namespace

SoundSink& worldSound() { return g_services.sound ? *g_services.sound : g_silent_sound; }

RaceResources& raceResources() { return g_services.resources ? *g_services.resources : g_no_resources; }

void setWorldServices(const WorldServices& services) { g_services = services; }
