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
#include "screens/LevelShareMenu.h"
#include "screens/OverlayMotion.h"
#include "screens/RaceStats.h"
#include "screens/UserLevels.h"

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
      {"the level list (the star swings)", [](GameData& g) { g.setGame_state(kStateLevelSelect); }, 60},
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
      // next one's first frame and its fade in (5); opaque in between.
      {"the pause screen (a statistic fading out and the next in)", [](GameData& g) { g.setGame_state(kStatePaused); },
       15},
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

// What a screen draws, to half a pixel: its quads' corners and its texts with their places
// and colours.
struct Picture {
  std::vector<RecordedQuad> quads;
  std::vector<RecordedText> texts;
  bool sameAs(const Picture& o) const {
    if (quads.size() != o.quads.size() || texts.size() != o.texts.size()) return false;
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
    void (*draw)(GameData&, RecordingCanvas&, std::span<const float>);
  };
  const Case cases[] = {
      {"the user levels' swaying cards", [](GameData& g) { g.setGame_state(kStateUserLevels); },
       [](GameData& g, RecordingCanvas& c, std::span<const float> a) { drawUserLevels(g, c, c.metrics(), a); }},
      {"the code panel's cursor",
       [](GameData& g) {
         g.setGame_state(kStateUserLevels);
         g.setLe_download_menu_on(true);
         g.setLevelCodeDownload("ab");
       },
       [](GameData& g, RecordingCanvas& c, std::span<const float> a) { drawUserLevels(g, c, c.metrics(), a); }},
      {"the level name's cursor", [](GameData& g) { g.setGame_state(kStateEditorMenu); },
       [](GameData& g, RecordingCanvas& c, std::span<const float>) { drawLevelShareMenu(g, c, c.metrics()); }},
      {"the pause screen's statistics line", [](GameData& g) { g.setGame_state(kStatePaused); },
       [](GameData& g, RecordingCanvas& c, std::span<const float>) { drawRaceStats(g, c, 1.0f); }},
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
      c.draw(gd, canvas, std::span<const float>(angles));
      const Picture now{canvas.quads, canvas.texts};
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
    EXPECT_GT(stands, 200) << c.what;
  }
}

}  // namespace
