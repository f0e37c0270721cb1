// What of the overlay moves on the game's clocks, as the frame's drawing decides whether to
// draw again: a screen that moves every tick says so every tick; a still one changes its
// word only where its picture changes (a blink, a statistic fading, a sway's half pixel),
// and what it draws stays the same in between.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "screens/LevelSelect.h"
#include "screens/LevelShareMenu.h"
#include "screens/OverlayMotion.h"
#include "screens/RaceStats.h"
#include "screens/UserLevels.h"
#include "xt/Mat4.h"

namespace {

class OverlayMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setIanimator(std::make_shared<Animations>());
    gd.setAnimator(std::make_shared<Animations>());
    layoutScreen(gd, canvas, {1280, 800});
  }
  // The interface clock at `frame`, and the motion the overlay reports there.
  std::int64_t at(std::int32_t frame) {
    gd.ianimator()->setFrame(frame);
    return overlayMotion(gd);
  }
  // How many times the motion changes from one tick to the next over `ticks` ticks.
  int changes(std::int32_t ticks) {
    int n = 0;
    std::int64_t before = at(1000);
    for (std::int32_t f = 1001; f <= 1000 + ticks; ++f) {
      const std::int64_t now = at(f);
      n += now != before;
      before = now;
    }
    return n;
  }

  GameData gd;
  RecordingCanvas canvas;
};

TEST_F(OverlayMotion, EachScreenMovesAsOftenAsItsPictureChanges) {
  struct Case {
    const char* what;
    void (*setUp)(GameData&);
    int changesIn60Ticks;
  };
  const Case cases[] = {
      {"a race", [](GameData& g) { g.setGame_state(kStateRiding); }, 60},
      // Ticks 1000 to 1060 take the star from 17 degrees through -20 to 13: a half-pixel
      // step where it swings fastest, fewer at the ends; the cards sway a step each 16 ticks.
      {"the level list (the star swings in steps, the cards sway)",
       [](GameData& g) { g.setGame_state(kStateLevelSelect); }, 32},
      {"the editor (the palette turns)", [](GameData& g) { g.setGame_state(kStateEditor); }, 60},
      {"the main menu (its own timer is GameData's)", [](GameData& g) { g.setGame_state(kStateMainMenu); }, 0},
      {"the user levels (a sway step each 16 ticks)", [](GameData& g) { g.setGame_state(kStateUserLevels); }, 4},
      {"the user levels' code panel (and its cursor's 8 blinks)",
       [](GameData& g) {
         g.setGame_state(kStateUserLevels);
         g.setLe_download_menu_on(true);
       },
       12},
      {"the level menu (its name's cursor blinks)", [](GameData& g) { g.setGame_state(kStateEditorMenu); }, 8},
      {"the level menu's sharing steps",
       [](GameData& g) {
         g.setGame_state(kStateEditorMenu);
         g.setLe_sharing_menu_on(true);
       },
       0},
      // Ticks 1000 to 1060: the fade in of one statistic (5 steps), its fade out (5), the
      // next one's first frame and its fade in (5); opaque in between; and the camera's sway
      // behind in its half-pixel steps, slow there (sin(f / 50) near its turn).
      {"the pause screen (a statistic fading out and the next in, the camera's sway)",
       [](GameData& g) {
         g.setGame_state(kStatePaused);
         g.setScreen_max_y(800);
       },
       25},
      {"the keys panel capturing a key (it blinks)",
       [](GameData& g) {
         g.setGame_state(kStateMainMenu);
         g.setSettings_menu_on(true);
         g.setConfiguration_capture_key(2);
       },
       6},
  };
  for (const Case& c : cases) {
    gd.setGame_state(kStateMainMenu);
    gd.setLe_download_menu_on(false);
    gd.setLe_sharing_menu_on(false);
    gd.setSettings_menu_on(false);
    gd.setConfiguration_capture_key(0);
    c.setUp(gd);
    EXPECT_EQ(changes(60), c.changesIn60Ticks) << c.what;
  }
}

TEST_F(OverlayMotion, TheCreditsScrollOnTheRaceClock) {
  gd.setGame_state(kStateMainMenu);
  gd.setSettings_menu_on(true);
  gd.setAbout_on(true);
  const std::int64_t before = overlayMotion(gd);
  gd.ianimator()->incrementBy(1);
  EXPECT_EQ(overlayMotion(gd), before);
  gd.animator()->incrementBy(1);
  EXPECT_NE(overlayMotion(gd), before);
}

// The 3D stars a screen draws, each as where the corners of the star model's box land
// (its points reach 64 units from its centre, and it is 14 deep).
class StarCorners final : public LevelSelectModels {
 public:
  void drawStar(const char*, const xt::Mat4& model, float opacity) override {
    std::vector<float> corners;
    for (const float x : {-64.0f, 64.0f})
      for (const float y : {-64.0f, 64.0f})
        for (const float z : {-7.0f, 7.0f}) {
          float p[3] = {x, y, z};
          xt::Mat4::transformPointProjective(model, p);
          corners.insert(corners.end(), {p[0], p[1], opacity * 255.0f});
        }
    stars.push_back(std::move(corners));
  }
  std::vector<std::vector<float>> stars;
};

// What a screen draws, to half a pixel: its quads' corners, its texts with their places
// and colours, and its stars' corners.
struct Picture {
  std::vector<RecordedQuad> quads;
  std::vector<RecordedText> texts;
  std::vector<std::vector<float>> stars;
  bool sameAs(const Picture& o) const {
    if (quads.size() != o.quads.size() || texts.size() != o.texts.size() || stars.size() != o.stars.size())
      return false;
    for (std::size_t i = 0; i < stars.size(); ++i) {
      for (std::size_t k = 0; k < stars[i].size(); ++k)
        if (std::abs(stars[i][k] - o.stars[i][k]) >= 0.5f) return false;
    }
    for (std::size_t i = 0; i < quads.size(); ++i) {
      if (quads[i].sprite != o.quads[i].sprite) return false;
      for (int k = 0; k < 12; ++k)
        if (std::abs(quads[i].corners[k] - o.quads[i].corners[k]) >= 0.5f) return false;
      for (int k = 0; k < 4; ++k)
        if (std::abs(quads[i].colour[k] - o.quads[i].colour[k]) >= 1.0f / 255.0f) return false;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const RecordedText &a = texts[i], &b = o.texts[i];
      if (a.text != b.text || std::abs(a.x - b.x) >= 0.5f || std::abs(a.y - b.y) >= 0.5f) return false;
      for (int k = 0; k < 4; ++k)
        if (std::abs(a.colour[k] - b.colour[k]) >= 1.0f / 255.0f) return false;
    }
    return true;
  }
};

// Between two changes of the motion a still screen draws the same picture: drawn at every
// tick of a stretch of the interface clock, each picture matches the one drawn where the
// motion last changed.
TEST_F(OverlayMotion, WhileTheMotionStandsTheScreenDrawsTheSame) {
  appendSaveSlot(gd, "Hill", true, "QX7A");
  appendSaveSlot(gd, "Dunes", false, "");
  const float angles[] = {0.06f, -0.0628f, 0.05f, -0.04f};
  struct Case {
    const char* what;
    void (*setUp)(GameData&);
    void (*draw)(GameData&, RecordingCanvas&, std::span<const float>, StarCorners&);
    // Of the 400 ticks drawn, how many at least show the picture before them again.
    int standsAtLeast = 200;
  };
  const Case cases[] = {
      {"the level list's swaying cards and swinging star", [](GameData& g) { g.setGame_state(kStateLevelSelect); },
       [](GameData& g, RecordingCanvas& c, std::span<const float> a, StarCorners& s) { drawLevelSelect(g, c, s, a); },
       // The star's half-pixel steps come most ticks in the middle of its swing.
       150},
      {"the user levels' swaying cards", [](GameData& g) { g.setGame_state(kStateUserLevels); },
       [](GameData& g, RecordingCanvas& c, std::span<const float> a, StarCorners&) {
         drawUserLevels(g, c, c.metrics(), a);
       }},
      {"the code panel's cursor",
       [](GameData& g) {
         g.setGame_state(kStateUserLevels);
         g.setLe_download_menu_on(true);
         g.setLevelCodeDownload("ab");
       },
       [](GameData& g, RecordingCanvas& c, std::span<const float> a, StarCorners&) {
         drawUserLevels(g, c, c.metrics(), a);
       }},
      {"the level name's cursor", [](GameData& g) { g.setGame_state(kStateEditorMenu); },
       [](GameData& g, RecordingCanvas& c, std::span<const float>, StarCorners&) {
         drawLevelShareMenu(g, c, c.metrics());
       }},
      {"the pause screen's statistics line", [](GameData& g) { g.setGame_state(kStatePaused); },
       [](GameData& g, RecordingCanvas& c, std::span<const float>, StarCorners&) { drawRaceStats(g, c, 1.0f); },
       // The camera's sway behind steps most ticks where it swings fastest.
       100},
  };
  for (const Case& c : cases) {
    gd.setGame_state(kStateMainMenu);
    gd.setLe_download_menu_on(false);
    c.setUp(gd);
    Picture last;
    std::int64_t motion = 0;
    int stands = 0;
    for (std::int32_t f = 0; f < 400; ++f) {
      gd.ianimator()->setFrame(f);
      canvas.clear();
      StarCorners stars;
      c.draw(gd, canvas, std::span<const float>(angles), stars);
      const Picture now{canvas.quads, canvas.texts, stars.stars};
      const std::int64_t m = overlayMotion(gd);
      if (f > 0 && m == motion) {
        ++stands;
        EXPECT_TRUE(now.sameAs(last)) << c.what << ": the picture changed at tick " << f << " with the motion standing";
      } else {
        last = now;
        motion = m;
      }
    }
    // It did stand still most of the time.
    EXPECT_GT(stands, c.standsAtLeast) << c.what;
  }
}

}  // namespace
