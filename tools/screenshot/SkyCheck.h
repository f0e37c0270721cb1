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

}  // namespace shot
