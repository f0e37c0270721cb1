#pragma once
// The sound files the game loads, by the names and in the order it loads them: the game's
// own table (sound/SoundNames.h), seen from the generator. Paths are relative to the game's
// data folder ("Resources/myResources/").
#include <array>
#include <string_view>

#include "sound/SoundNames.h"

namespace assetgen {

inline constexpr const auto& kEffectFiles = ::kSoundEffectFiles;
inline constexpr const auto& kHumanVoiceFiles = ::kHumanVoiceFiles;
inline constexpr const auto& kZadodizVoiceFiles = ::kZadodizVoiceFiles;

// The distinct tracks: the menu track, then the theme tracks (themes 2 to 5 share the desert
// track, so it is written once).
inline constexpr std::array<std::string_view, 4> kMusicFiles = {::kMenuMusicFile, ::kThemeMusicFiles[0],
                                                                ::kThemeMusicFiles[1], ::kThemeMusicFiles[2]};
static_assert(std::string_view(::kThemeMusicFiles[3]) == ::kThemeMusicFiles[2] &&
                  std::string_view(::kThemeMusicFiles[4]) == ::kThemeMusicFiles[2] &&
                  std::string_view(::kThemeMusicFiles[5]) == ::kThemeMusicFiles[2],
              "themes 2 to 5 share one track; a theme with a track of its own needs it written here");

// Effects the game plays looped: the two engine loops, and the crowd the settings screen
// previews on a loop.
inline constexpr std::array<int, 3> kLoopingEffects = {kSoundEngineIdle, kSoundEngineUpLoop, 40};

}  // namespace assetgen
