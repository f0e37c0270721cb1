#pragma once
// The nitro cheer's memory: the voice number of the previous cheer (-1: none yet). It
// lives as long as the program, across races, so two cheers in a row never use the same
// voice.
#include <cstdint>

std::int32_t lastNitroVoice();
void setLastNitroVoice(std::int32_t voice);
