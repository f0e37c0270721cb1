#pragma once
// Does a frame show a theme's sky? The band along the top of the screen is compared with
// the top colour of every theme's sky: the frame's own theme must be the nearest.
#include <string>

#include "tools/screenshot/Capture.h"

namespace shot {

struct SkyVerdict {
  bool ok = false;
  std::string detail;
};

SkyVerdict checkSky(const Image& image, int theme);

// The same for a sky seen through a shade (the pause screen darkens the whole frozen race):
// the band's hue, its colour whatever its brightness, must be nearest the theme's. The dark
// skies (blue night, moon) share one hue, so this tells the bright themes apart best.
SkyVerdict checkShadedSky(const Image& image, int theme);

}  // namespace shot
