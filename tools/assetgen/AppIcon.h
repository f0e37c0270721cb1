#pragma once
// The game's icon for desktop menus and launchers: a rounded tile with a rider pulling a
// wheelie over the desert, painted at each size the icon theme asks for so that the small
// ones stay sharp instead of being shrunk from the large one.
#include <vector>

#include "tools/assetgen/Paint.h"

namespace assetgen {

// The sizes, in pixels, the install puts into the icon theme's "<size>x<size>/apps" folders.
inline const std::vector<int> kAppIconSizes = {48, 64, 128, 256};

// The icon painted on a transparent square of `size` pixels.
Canvas paintAppIcon(int size);

}  // namespace assetgen
