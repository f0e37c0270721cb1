#pragma once
// The generated 2D pictures, grouped by the part of the game that shows them. Each list
// holds every sprite name of its group exactly once; the atlas step places them.
#include <vector>

#include "tools/assetgen/Art.h"

namespace assetgen {

// Menus, buttons, the riding HUD, loading pictures and the character panel.
std::vector<SpriteArt> paintInterfaceSprites();
// The desktop atlas (key frames, crashed plate, exit button, achievements) and the splash.
std::vector<SpriteArt> paintDesktopSprites();
std::vector<SpriteArt> paintSplash();
// Signs, particles, effects, the checkpoint beam and the minimap icons.
std::vector<SpriteArt> paintElementSprites();
// One sky picture per level theme, under the theme's sky sprite name.
std::vector<SpriteArt> paintSkySprites();
// Level cards and their tags and buttons.
std::vector<SpriteArt> paintCardSprites();
// The level editor's buttons, icons and help pictures.
std::vector<SpriteArt> paintEditorSprites();
// The two riding tutorial pictures.
std::vector<SpriteArt> paintTutorialSprites();

}  // namespace assetgen
