/*
 * Looks up the theme and character tables by number, returning null for any number outside them,
 * and defines the two fixed name lists the header declares: the node names kept out of the shadow
 * volumes and the font files the game needs.
 */
#include "render/ResourceTables.h"

#include <cstddef>

// Both bounds are checked before the index is converted, so -1 and kThemeCount both give null
// instead of reading past the table.
const ThemeResources* themeResources(int32_t theme) {
  return theme >= 0 && theme < kThemeCount ? &kThemes[std::size_t(theme)] : nullptr;
}

const CharacterResources* characterResources(int32_t character) {
  return character >= 0 && character < kCharacterCount ? &kCharacters[std::size_t(character)] : nullptr;
}

// "lee_" is the same fragment SceneDrawing.cpp skips nodes by when it queues element, figure and
// debris models.
const std::array<const char*, 14> kNoShadowNames = {"lee_",
                                                    "le_gold_coin",
                                                    "le_start_01",
                                                    "le_jetpack",
                                                    "le_sign",
                                                    "le_checkpoint_active_light_01",
                                                    "le_checkpoint_active_light_02",
                                                    "le_checkpoint_active_handle_01",
                                                    "le_Tavern-Hat",
                                                    "le_Tavern-Stool-05",
                                                    "le_Tavern-Mug",
                                                    "le_Tavern-Zadodiz",
                                                    "le_Tavern-Counter",
                                                    "Glow"};

const std::array<const char*, 4> kEssentialFontFiles = {"Fonts/Aldo_0.fnt", "Fonts/Aldo_outline_0.fnt",
                                                        "Fonts/FontAtlas.atlas", "Fonts/FontAtlas.png"};
