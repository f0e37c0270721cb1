#include "render/ResourceTables.h"

#include <cstddef>

const std::array<ThemeResources, kThemeCount> kThemes = {{
    {"GreenHills", "ThemeGreenHillsAtlas", "Theme-GreenHills-Sky.png", "level_base_greenhills.pod",
     "level_elements_greenhills.pod", "Level-Editor-Theme-GreenHills.tga"},
    {"ColdMountains", "ThemeColdMountainsAtlas", "ColdMountains-Sky.png", "level_base_coldmountains.pod",
     "level_elements_coldmountains.pod", "Level-Editor-Theme-ColdMountains.tga"},
    {"Desert", "ThemeDesertAtlas", "Desert-Sky.png", "level_base_desert.pod", "level_elements_desert.pod",
     "Level-Editor-Theme-Desert.tga"},
    {"BlueNight", "ThemeBlueNightAtlas", "BlueNight-Sky.png", "level_base_bluenight.pod",
     "level_elements_bluenight.pod", "Level-Editor-Theme-BlueNight.tga"},
    {"HardRocks", "ThemeHardRocksAtlas", "HardRocks-Sky.png", "level_base_hardrocks.pod",
     "level_elements_hardrocks.pod", "Level-Editor-Theme-HardRocks.tga"},
    {"Moon", "ThemeMoonAtlas", "Moon-Sky.png", "level_base_moon.pod", "level_elements_moon.pod",
     "Level-Editor-Theme-Moon.tga"},
}};

const std::array<CharacterResources, kCharacterCount> kCharacters = {{
    {"driver_youngtolvar.pod", "bike_american.pod", "20/YoungTolvarAndBikeAtlas"},
    {"driver_tolvar.pod", "bike_red.pod", "20/RallyvaneAndBikeAtlas"},
    {"driver_zadodiz.pod", "bike_yellow.pod", "20/ZadodizAndBikeAtlas"},
    {"driver_santa.pod", "bike_white.pod", "20/SantaAndBikeAtlas"},
    {"driver_vazivadu.pod", "bike_black.pod", "20/VazivaduAndBikeAtlas"},
    {"driver_mrcool.pod", "bike_cool.pod", "20/MrCoolAndBikeAtlas"},
}};

const ThemeResources* themeResources(int32_t theme) {
  return theme >= 0 && theme < kThemeCount ? &kThemes[std::size_t(theme)] : nullptr;
}

const CharacterResources* characterResources(int32_t character) {
  return character >= 0 && character < kCharacterCount ? &kCharacters[std::size_t(character)] : nullptr;
}

const std::array<const char*, 6> kCharacterAtlases = {"20/RallyvaneAndBikeAtlas",   "20/SantaAndBikeAtlas",
                                                      "20/ZadodizAndBikeAtlas",     "20/VazivaduAndBikeAtlas",
                                                      "20/YoungTolvarAndBikeAtlas", "20/MrCoolAndBikeAtlas"};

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
