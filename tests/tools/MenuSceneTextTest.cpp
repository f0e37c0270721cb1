// The words painted on the main menu's scene: the speech bubble's word stands whole on the
// bubble's face, the ellipse its outline cuts from its panel of the scene's texture.
#include <gtest/gtest.h>

#include <string>

#include "xt/FileStream.h"
#include "xt/gl/Image.h"

namespace {

const std::string kSceneTexture = std::string(RV_RESOURCES_DIR) + "/myResources/MainMenu-Scene.png";

// The bubble's panel (the sheet's right decal: 128 x 64 from (128, 192)) as its texture
// coordinates reach it, three pixels in from each edge, and the face's ellipse within it:
// the outline's 60 x 28 half-axes less its bevel of one.
constexpr float kLeft = 128.0f + 3.0f, kRight = 256.0f - 3.0f, kTop = 192.0f + 3.0f, kBottom = 256.0f - 3.0f;
constexpr float kFaceX = 59.0f / 60.0f, kFaceY = 27.0f / 28.0f;

bool onFace(int x, int y) {
  const float u = (static_cast<float>(x) + 0.5f - kLeft) / (kRight - kLeft) * 2.0f - 1.0f;
  const float v = (static_cast<float>(y) + 0.5f - kTop) / (kBottom - kTop) * 2.0f - 1.0f;
  return (u / kFaceX) * (u / kFaceX) + (v / kFaceY) * (v / kFaceY) < 1.0f;
}

}  // namespace

TEST(MenuSceneText, TheSpeechBubblesWordStandsWholeOnItsFace) {
  xt::FileInStream stream(xt::String(kSceneTexture.c_str()));
  const xt::Image sheet = xt::Image::load(stream);
  ASSERT_EQ(sheet.width, 256);
  ASSERT_EQ(sheet.height, 256);
  // The word's ink (40, 40, 40) is nowhere else on the sheet.
  int onIt = 0, off = 0;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      const std::uint8_t* p = sheet.pixelBytes(x, y);
      if (p[0] != 40 || p[1] != 40 || p[2] != 40) continue;
      if (onFace(x, y)) {
        ++onIt;
      } else {
        ++off;
        ADD_FAILURE() << "the word's ink at " << x << "," << y << " lies off the bubble's face";
        if (off > 5) return;
      }
    }
  }
  // A word of six letters of the 5 x 7 font at three pixels or more a font pixel.
  EXPECT_GT(onIt, 6 * 9 * 9);
}
