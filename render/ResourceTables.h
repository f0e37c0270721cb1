#pragma once
// The fixed tables resource loading reads: level themes, characters, the sprite names looked
// up per atlas, and the node names that cast no shadow (the sounds are the sound bank's).
// File names are relative to the resource folder; atlas names to the resource manager's
// base, without extension.
#include <array>
#include <cstdint>
#include <iterator>

#include "render/ResourceNames.h"

// The themes and riders are the name tables' own (render/ResourceNames.h), which the resource
// generator paints and packs from: written once.
using ThemeResources = rv::names::Theme;
using CharacterResources = rv::names::Character;
using rv::names::kCharacters;
using rv::names::kThemes;
inline constexpr int32_t kThemeCount = static_cast<int32_t>(std::size(kThemes));
inline constexpr int32_t kCharacterCount = static_cast<int32_t>(std::size(kCharacters));

// Null outside 0..5: a theme or character number may come from a level file or a
// preferences file made anywhere.
const ThemeResources* themeResources(int32_t theme);
const CharacterResources* characterResources(int32_t character);

// The atlas and sprite names are the ones the resource generator paints and packs
// (render/ResourceNames.h); the loaders read that same list.
using rv::names::kBikeWheelAtlas;
using rv::names::kCardSprites;
using rv::names::kCheckpointBeamSprite;
using rv::names::kEditorSprites;
using rv::names::kEffectSprites;
using rv::names::kMacAtlas;
using rv::names::kMacSprites;
using rv::names::kMaterialSprites;
using rv::names::kMinimapSprites;
using rv::names::kSignSprites;
using rv::names::kSplashAtlas;
using rv::names::kSplashSprite;
using rv::names::kTutorialSprites;
using rv::names::kUiAtlases;
using rv::names::kUiSprites;

extern const std::array<const char*, 14> kNoShadowNames;

// The game fonts and their page atlas, which the game cannot run without (beside the effect
// files of the render queue's slots and the first character's bike).
extern const std::array<const char*, 4> kEssentialFontFiles;
