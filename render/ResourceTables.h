#pragma once
// The fixed tables resource loading reads: level themes, characters, the sound files of the
// effect table and the two rider voice sets (render/SoundNames.h), the sprite names looked up per atlas, and the
// node names that cast no shadow. File names are relative to the resource folder; atlas
// names to the resource manager's base, without extension.
#include <array>
#include <cstdint>

#include "render/SoundNames.h"

inline constexpr int32_t kThemeCount = 6;
inline constexpr int32_t kCharacterCount = 6;

struct ThemeResources {
  const char* name;
  const char* atlas;  // below "20/"
  const char* skySprite;
  const char* baseModel;
  const char* elementsModel;
  const char* editorIcon;
  const char* music;
};

enum class VoiceSet : int32_t { Human, Zadodiz, None };

struct CharacterResources {
  const char* driverModel;
  const char* bikeModel;
  const char* atlas;
  VoiceSet voices;
};

// Null outside 0..5: a theme or character number may come from a level file or a
// preferences file made anywhere.
const ThemeResources* themeResources(int32_t theme);
const CharacterResources* characterResources(int32_t character);

extern const std::array<ThemeResources, kThemeCount> kThemes;
extern const std::array<CharacterResources, kCharacterCount> kCharacters;

// Every character atlas, unloaded together when the rider changes; the wheel atlas they share.
extern const std::array<const char*, 6> kCharacterAtlases;
inline constexpr const char* kBikeWheelAtlas = "20/BikeWheelAtlas";

inline constexpr std::array<const char*, 3> kUiAtlases = {"20/ButtonsAndUIAtlas", "20/ButtonsAndUIAtlas2",
                                                          "20/ButtonsAndUIAtlas3"};
inline constexpr const char* kMacAtlas = "MacAtlas";
inline constexpr const char* kSplashAtlas = "MacSplashScreenAtlas";
inline constexpr const char* kSplashSprite = "SplashScreen.png";

extern const std::array<const char*, 94> kUiSprites;
extern const std::array<const char*, 10> kMacSprites;
extern const std::array<const char*, 5> kMaterialSprites;
extern const std::array<const char*, 25> kSignSprites;
// The seven effect sprites, the checkpoint beam and the eight minimap sprites.
extern const std::array<const char*, 16> kElementSprites;
extern const std::array<const char*, 2> kTutorialSprites;
extern const std::array<const char*, 25> kCardSprites;
// The editor's sprites before the theme icons, and after them.
extern const std::array<const char*, 20> kEditorSpritesBeforeIcons;
extern const std::array<const char*, 11> kEditorSpritesAfterIcons;

extern const std::array<const char*, 14> kNoShadowNames;

// The game fonts and their page atlas, which the game cannot run without (beside the effect
// files of the render queue's slots and the first character's bike).
extern const std::array<const char*, 4> kEssentialFontFiles;
