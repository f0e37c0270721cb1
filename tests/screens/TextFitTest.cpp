// Every text every screen and panel draws, at every window size the game allows, measured
// with the game's own fonts: each is fitted to a box (a panel, a button's bar, a card, a
// badge, a plate, or the screen itself) and lies inside it, on the screen. The texts are not
// listed here: each screen is drawn through the overlay frame and whatever it draws is
// checked, so a text added later is checked too, and one added without a box fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTable.h"
#include "screens/SettingsPanel.h"
#include "screens/StoryCreditsTable.h"

namespace {

using screentable::Screen;

std::string where(const Screen& screen, const ScreenSize& s, std::int32_t frame, const RecordedText& t) {
  return screentable::at(screen, s, frame) + ": \"" + t.text + "\"";
}

}  // namespace

TEST(TextFit, EveryTextStaysInItsBoxAndOnTheScreenAtEverySize) {
  ASSERT_TRUE(GameArt::get().loaded());
  constexpr float kSlack = 0.5f;  // pixels: rounding of the layouts' own arithmetic
  ScreenServices services;
  for (const Screen& screen : screentable::screens()) {
    for (const ScreenSize& s : screentable::kSizes) {
      for (const std::int32_t frame : screen.frames) {
        GameData gd;
        RecordingCanvas canvas;
        screentable::draw(screen, s, frame, gd, canvas, services);
        const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
        for (const RecordedText& t : canvas.texts) {
          if (t.text.empty()) continue;
          // Every text is fitted to what it belongs to: a new text cannot go unchecked.
          EXPECT_TRUE(t.boxed) << where(screen, s, frame, t) << " has no box";
          if (t.boxed) {
            EXPECT_GE(t.left, t.boxLeft - kSlack) << where(screen, s, frame, t);
            EXPECT_LE(t.right, t.boxRight + kSlack) << where(screen, s, frame, t);
            EXPECT_GE(t.bottom, t.boxBottom - kSlack) << where(screen, s, frame, t);
            EXPECT_LE(t.top, t.boxTop + kSlack) << where(screen, s, frame, t);
            // A box reaching past the screen's edge belongs to a row that scrolls there.
            if (t.boxLeft < 0.0f || t.boxRight > W || t.boxBottom < 0.0f || t.boxTop > H) continue;
          }
          EXPECT_GE(t.left, -kSlack) << where(screen, s, frame, t);
          EXPECT_LE(t.right, W + kSlack) << where(screen, s, frame, t);
          EXPECT_GE(t.bottom, -kSlack) << where(screen, s, frame, t);
          EXPECT_LE(t.top, H + kSlack) << where(screen, s, frame, t);
        }
        EXPECT_EQ(!canvas.texts.empty(), screen.texts) << screentable::at(screen, s, frame);
        // The alert's title and message lines never run into one another.
        if (gd.ui_alert_on()) {
          auto alertLine = [&gd](const RecordedText& t) {
            return !t.text.empty() && (t.text == gd.ui_alert_title() || gd.ui_alert_message().find(t.text) == 0 ||
                                       gd.ui_alert_message().find(" " + t.text) != std::string::npos);
          };
          for (std::size_t i = 0; i < canvas.texts.size(); ++i) {
            for (std::size_t j = i + 1; j < canvas.texts.size(); ++j) {
              const RecordedText &a = canvas.texts[i], &b = canvas.texts[j];
              if (!alertLine(a) || !alertLine(b)) continue;
              const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
              EXPECT_TRUE(apart) << where(screen, s, frame, a) << " and \"" << b.text << "\"";
            }
          }
        }
      }
    }
  }
}

// The version drawn with the settings panel: on its paper (the panel once covered it), and
// clear of BACK and of every text a page draws, on each page at every size.
TEST(TextFit, TheVersionLiesOnTheSettingsPaperClearOfBackAndThePagesTexts) {
  const std::string version = std::string("ver: ") + settingsVersionText();
  ScreenServices services;
  for (const Screen& screen : screentable::screens()) {
    const std::string name = screen.name;
    if (name != "settings" && name != "key set-up" && name != "statistics") continue;
    for (const ScreenSize& s : screentable::kSizes) {
      GameData gd;
      RecordingCanvas canvas;
      screentable::draw(screen, s, 0, gd, canvas, services);
      const RecordedText* v = canvas.textOf(version);
      ASSERT_NE(v, nullptr) << at(s, screen.name);
      const OverlayRect paper = boxOf(canvas.quadsOf("Level-Editor-Pause-Background.png"));
      EXPECT_GE(v->left, paper.x) << at(s, screen.name);
      EXPECT_LE(v->right, paper.x + paper.w) << at(s, screen.name);
      EXPECT_LE(v->top, paper.y) << at(s, screen.name);
      EXPECT_GE(v->bottom, paper.y - paper.h) << at(s, screen.name);
      const OverlayRect back = boxOf(canvas.quadsOf("Menu-Item-Back.tga"));
      EXPECT_TRUE(v->right <= back.x || back.x + back.w <= v->left || v->top <= back.y - back.h || back.y <= v->bottom)
          << at(s, screen.name);
      for (const RecordedText& t : canvas.texts) {
        if (&t == v || t.text.empty()) continue;
        const bool apart = v->right <= t.left || t.right <= v->left || v->top <= t.bottom || t.top <= v->bottom;
        EXPECT_TRUE(apart) << at(s, screen.name) << ": \"" << t.text << "\"";
      }
    }
  }
}

// What players found in the texts and pictures, a row each, checked at every size: each row
// failed before the screen was mended.
namespace {

// A picture's corners as drawn (its quad's corners are bottom-left, bottom-right, top-right,
// top-left) and the point `across` of its width in from the left and `down` of its height
// under its top.
OverlayPoint pointOn(const RecordedQuad& q, float across, float down) {
  const float tlx = q.corners[9], tly = q.corners[10];
  const float trx = q.corners[6], try_ = q.corners[7];
  const float blx = q.corners[0], bly = q.corners[1];
  return {tlx + across * (trx - tlx) + down * (blx - tlx), tly + across * (try_ - tly) + down * (bly - tly)};
}

bool overlaps(float l0, float r0, float b0, float t0, float l1, float r1, float b1, float t1) {
  return l0 < r1 && l1 < r0 && b0 < t1 && b1 < t0;
}

struct Found {
  const char* what;
  std::function<void(GameData&)> show;
  std::int32_t frame;
  // Checks the screen drawn at size `s` (W x H); adds a failure when the case is back.
  std::function<void(const RecordingCanvas&, float W, float H)> check;
  // What the canvas holds beyond the game's pictures (the own levels' thumbnails).
  std::function<void(RecordingCanvas&)> dress = nullptr;
};

// ---- The cards ----

// The level list of the easy tab with its first levels opened and played: the cards show
// their numbers, titles, stars and icons.
void openedLevelList(GameData& gd) {
  gd.setGame_state(kStateLevelSelect);
  gd.setMenu_levels_tab(0);
  gd.setLevel_difficulty_buttons_offset(0.88f);
  const std::int32_t* order = levelMenuOrder(0);
  for (std::int32_t p = 0; p < 8; ++p) {
    level_info info = GameData::freshLevelInfo(order[p]);
    info.unlocked = true;
    info.played = true;
    gd.levels_append(info);
  }
}

// The cards' numbers (one or two digits standing on a face of `faces`: not the tabs'
// counts, not the star balance) each in the middle of the round plate of the face it
// stands on, inside the plate's face. The plate is centred 40 of the face's 276 pixels in
// and 34 of its 400 down, its face 26 across from the centre; the faces stand upright here.
void numbersOnTheirPlates(const RecordingCanvas& c, std::initializer_list<const char*> faceSprites) {
  std::vector<RecordedQuad> faces;
  for (const char* name : faceSprites) {
    for (const RecordedQuad& q : c.quadsOf(name)) faces.push_back(q);
  }
  std::size_t numbers = 0;
  for (const RecordedText& t : c.texts) {
    if (t.text.empty() || t.text.size() > 2 || t.text.find_first_not_of("0123456789") != std::string::npos) continue;
    const OverlayPoint mid{0.5f * (t.left + t.right), 0.5f * (t.bottom + t.top)};
    bool onAFace = false;
    for (const RecordedQuad& f : faces)
      onAFace = onAFace || (f.minX() <= mid.x && mid.x <= f.maxX() && f.minY() <= mid.y && mid.y <= f.maxY());
    if (!onAFace) continue;
    ++numbers;
    float best = 1e9f, radius = 0.0f;
    OverlayPoint plate{};
    for (const RecordedQuad& f : faces) {
      const OverlayPoint p = pointOn(f, 40.0f / 276.0f, 34.0f / 400.0f);
      const float d = std::hypot(p.x - mid.x, p.y - mid.y);
      if (d < best) {
        best = d;
        plate = p;
        radius = 26.0f / 276.0f * (f.maxX() - f.minX());
      }
    }
    EXPECT_LE(best, 0.15f * radius) << "\"" << t.text << "\" off its plate's middle";
    for (const float x : {t.left, t.right}) {
      for (const float y : {t.bottom, t.top})
        EXPECT_LE(std::hypot(x - plate.x, y - plate.y), radius) << "\"" << t.text << "\" out of its plate";
    }
  }
  EXPECT_GT(numbers, 0u);
}

// Every own level has a thumbnail 320 x 240 (a 4:3 window's frame).
void thumbnailsForAll(RecordingCanvas& canvas) {
  canvas.thumbnails = true;
  for (int id = 0; id < 16; ++id) canvas.setSprite("thumbnail " + std::to_string(id), 320, 240);
}

// Whether `p` lies inside the upright quad `q`, `slack` pixels in from its edges.
bool inside(const RecordedQuad& q, float x, float y, float slack = 0.0f) {
  return q.minX() + slack <= x && x <= q.maxX() - slack && q.minY() + slack <= y && y <= q.maxY() - slack;
}

// ---- The tabs ----

// Where a tab's picture keeps what is written on it, in its pixels from the top-left, read
// from the picture itself: its top edge (the first opaque row), its name (the outline round
// the letters: opaque pixels far darker than the face beside them) and the lowest row of its
// chevrons (the near-white pixels above its percentage's dark well).
struct TabArt {
  int w = 0, h = 0;
  int edge = -1;
  int nameLeft = 1 << 20, nameRight = -1, nameTop = 1 << 20, nameBottom = -1;
  int chevronsBottom = -1;
};

float luminance(const unsigned char* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

const TabArt& tabArt(const std::string& sprite) {
  static std::map<std::string, TabArt> read;
  const auto found = read.find(sprite);
  if (found != read.end()) return found->second;
  TabArt& art = read[sprite];
  const GameArt::Picture pic = GameArt::get().picture(sprite);
  art.w = pic.w;
  art.h = pic.h;
  if (pic.w < 60 || pic.h < 60) return art;
  // The straight part of the top edge starts 30 of its 200 pixels in (a rounded corner).
  const int column = 32 * pic.w / 200;
  for (int y = 0; y < pic.h && art.edge < 0; ++y)
    if (pic.at(column, y)[3] > 240) art.edge = y;
  // The well the percentage stands in starts 0.46 of the height down.
  const int well = 46 * pic.h / 100;
  for (int y = art.edge; y >= 0 && y < well; ++y) {
    const float face = luminance(pic.at(column, y));
    for (int x = 0; x < pic.w; ++x) {
      const unsigned char* p = pic.at(x, y);
      if (p[3] <= 240) continue;
      if (luminance(p) < 0.6f * face) {
        art.nameLeft = std::min(art.nameLeft, x);
        art.nameRight = std::max(art.nameRight, x);
        art.nameTop = std::min(art.nameTop, y);
        art.nameBottom = std::max(art.nameBottom, y);
      }
      if (x >= pic.w / 4 && x < 3 * pic.w / 4 && luminance(p) > 225.0f) art.chevronsBottom = y;
    }
  }
  return art;
}

// The four tabs of the level lists and their pictures' art, as drawn.
struct DrawnTab {
  RecordedQuad quad;
  const TabArt* art;
};
std::vector<DrawnTab> drawnTabs(const RecordingCanvas& c) {
  std::vector<DrawnTab> out;
  for (const char* name : {"Menu-Item-Easy.tga", "Menu-Item-Easy-Blue.tga", "Menu-Item-Easy-Pressed.tga",
                           "Menu-Item-Medium.tga", "Menu-Item-Medium-Pressed.tga", "Menu-Item-Hard.tga",
                           "Menu-Item-Hard-Pressed.tga", "Menu-Item-Extreme.tga", "Menu-Item-Extreme-Pressed.tga"}) {
    for (const RecordedQuad& q : c.quadsOf(name)) out.push_back({q, &tabArt(name)});
  }
  return out;
}

// A tab picture's pixel (x across, y down) on the screen.
OverlayPoint onTab(const DrawnTab& t, float x, float y) {
  return pointOn(t.quad, x / static_cast<float>(t.art->w), y / static_cast<float>(t.art->h));
}

// Where the names written on the tabs land as the screen draws the tabs' pictures, each
// inside the face its border frames, rounded corners included: two screen pixels in at least
// (at 800 x 600 "EDITOR" touched its white border at the top and sides).
void namesInsideTheirBorders(const RecordingCanvas& c) {
  constexpr float kApart = 2.0f;  // screen pixels
  std::size_t names = 0;
  for (const char* sprite :
       {"Menu-Item-Easy.tga", "Menu-Item-Easy-Blue.tga", "Menu-Item-Easy-Pressed.tga", "Menu-Item-Medium.tga",
        "Menu-Item-Medium-Pressed.tga", "Menu-Item-Hard.tga", "Menu-Item-Hard-Pressed.tga", "Menu-Item-Extreme.tga",
        "Menu-Item-Extreme-Pressed.tga", "Menu-Item-Editor.tga", "Menu-Item-Editor-Pressed.tga"}) {
    const std::vector<GameArt::Written> written = GameArt::get().written(sprite);
    const std::vector<GameArt::Face> faces = GameArt::get().faces(sprite);
    const GameArt::Picture picture = GameArt::get().picture(sprite);
    for (const RecordedQuad& q : c.quadsOf(sprite)) {
      ASSERT_FALSE(written.empty()) << sprite << ": no name published";
      ASSERT_FALSE(faces.empty()) << sprite << ": no face published";
      ASSERT_GT(picture.w, 0) << sprite;
      // The margin in the picture's pixels, as this quad draws them.
      const float m = kApart * static_cast<float>(picture.w) / (q.maxX() - q.minX());
      const GameArt::Face& f = faces.front();
      for (const GameArt::Written& t : written) {
        ++names;
        const OverlayPoint tl = pointOn(q, t.x0 / static_cast<float>(picture.w), t.y0 / static_cast<float>(picture.h));
        const OverlayPoint br = pointOn(q, t.x1 / static_cast<float>(picture.w), t.y1 / static_cast<float>(picture.h));
        const std::string what = std::string(sprite) + "'s \"" + t.text + "\" drawn from " + std::to_string(tl.x) +
                                 ", " + std::to_string(tl.y) + " to " + std::to_string(br.x) + ", " +
                                 std::to_string(br.y);
        EXPECT_GE(t.x0, f.x0 + m) << what << ": on the border's left";
        EXPECT_LE(t.x1, f.x1 - m) << what << ": on the border's right";
        EXPECT_GE(t.y0, f.y0 + m) << what << ": on the border's top";
        EXPECT_LE(t.y1, f.y1 - m) << what << ": on the border's bottom";
        // In a rounded corner the border curves in: the letters' corner keeps inside the curve.
        for (const float x : {t.x0, t.x1}) {
          for (const float y : {t.y0, t.y1}) {
            const float cx = x < f.x0 + f.radius ? f.x0 + f.radius : x > f.x1 - f.radius ? f.x1 - f.radius : x;
            const float cy = y < f.y0 + f.radius ? f.y0 + f.radius : y > f.y1 - f.radius ? f.y1 - f.radius : y;
            if (cx == x || cy == y) continue;
            EXPECT_LE(std::hypot(x - cx, y - cy), f.radius - m) << what << ": on the border's rounded corner";
          }
        }
      }
    }
  }
  EXPECT_EQ(names, 5u);  // the four difficulties and the editor
}

void levelListTabs(GameData& gd) {
  gd.setGame_state(kStateLevelSelect);
  gd.setMenu_levels_tab(1);
  gd.setLevel_difficulty_buttons_offset(0.88f);
}

void topLists(GameData& gd, std::int32_t checkpoints) {
  gd.setGame_state(kStateMainMenu);
  gd.setGc_available(true);
  gd.setLevel_difficulty_buttons_offset(0.49f);
  gd.setPlayer_checkpoints(checkpoints);
  for (std::int32_t i = 1; i <= 10; ++i) {
    gd.addTopTenGlobalLeaderboardEntry("PLAYER " + std::to_string(i), i);
    gd.addTopTenFriendsLeaderboardEntry("FRIEND " + std::to_string(i), i);
  }
}

// The top lists' title lies on the panel's face: clear of its border along the top and of
// its rounded corner on the right (the border is 3 and the corner 22 of the panel's 200
// pixels across).
void titleOnTheListsPanel(const RecordingCanvas& canvas, const char* title) {
  const RecordedText* t = canvas.textOf(title);
  ASSERT_NE(t, nullptr) << title;
  const OverlayRect panel = boxOf(canvas.quadsOf("Leaderboards-Background.tga"));
  const float unit = panel.w / 200.0f;
  EXPECT_GE(t->left, panel.x + 8.0f * unit) << title << " at the panel's left";
  EXPECT_LE(t->right, panel.x + panel.w - 22.0f * unit) << title << " in the panel's right corner";
  EXPECT_LE(t->top, panel.y - 8.0f * unit) << title << " on the panel's top border";
}

// The editor's menu button (top right, drawn over the menu) and the menu's panel (a nine-
// patch): apart by a two-hundredth of H at least (at 4:3 the button covered the panel's
// top-right corner).
void buttonClearOfPanel(const RecordingCanvas& c, float H) {
  const OverlayRect panel = boxOf(c.quadsOf("Level-Editor-Pause-Background.png"));
  const OverlayRect button = quadOf(c, "button_pause.tga");
  ASSERT_GT(button.w, 0.0f);
  const float gap = 0.005f * H;
  const bool beside = panel.x + panel.w + gap <= button.x || button.x + button.w + gap <= panel.x;
  const bool apart = panel.y + gap <= button.y - button.h || button.y + gap <= panel.y - panel.h;
  EXPECT_TRUE(beside || apart) << "the button at " << button.x << ", " << button.y << ", the panel's corner at "
                               << panel.x + panel.w << ", " << panel.y;
  // On the screen, the panel whole.
  EXPECT_GE(panel.x, 0.0f);
}

// The pause screen of a level of the player's own named `name`, ridden from the editor.
void pausedOwnLevel(GameData& gd, const char* name) {
  screentable::testRide(gd);
  gd.setActual_level_name(name);
  gd.setGame_state(kStatePaused);
}

// The title's letters, those hanging below its line too, all above "GAME PAUSED"'s (they
// covered the tails of "copy": it read "copv").
void titleClearOfTheHeading(const RecordingCanvas& c, const char* name, float H) {
  const RecordedText* title = c.textOf(name);
  const RecordedText* heading = c.textOf("GAME PAUSED");
  ASSERT_NE(title, nullptr) << name;
  ASSERT_NE(heading, nullptr);
  EXPECT_GE(title->bottom, heading->top) << "\"" << name << "\" reaches down to " << title->bottom
                                         << ", the heading up to " << heading->top;
  // About its full size (1.1 x 0.06 H; a line's own letters may shrink it a little to keep
  // it in its line), not shrunk out of the heading's way; the heading above its own dotted
  // line.
  EXPECT_GE(title->scale, 0.95f * 1.1f * 0.06f * H) << name;
  const RecordedText* dots = c.textOf(". . . . . . . . . . . . . . . . . .");
  ASSERT_NE(dots, nullptr);
  EXPECT_GE(heading->bottom, dots->top);
  // What the screen writes after the dots (the author lines, the goal list, the statistics
  // line, the buttons' keys) stays under them.
  for (const RecordedText* t = dots + 1; t != c.texts.data() + c.texts.size(); ++t)
    EXPECT_LE(t->top, dots->bottom) << "\"" << t->text << "\" up to " << t->top << ", the dots down to "
                                    << dots->bottom;
}

const std::vector<Found>& found() {
  static const std::vector<Found> table = {
      {"the pause title \"Dune Run copy\" clear of GAME PAUSED",
       [](GameData& gd) { pausedOwnLevel(gd, "Dune Run copy"); }, 0,
       [](const RecordingCanvas& c, float, float H) { titleClearOfTheHeading(c, "Dune Run copy", H); }},
      {"the pause title \"jpgqy\" clear of GAME PAUSED", [](GameData& gd) { pausedOwnLevel(gd, "jpgqy"); }, 0,
       [](const RecordingCanvas& c, float, float H) { titleClearOfTheHeading(c, "jpgqy", H); }},
      {"the pause title of the deepest letters a name takes clear of GAME PAUSED",
       [](GameData& gd) { pausedOwnLevel(gd, "Hgjy_(|)Q,;"); }, 0,
       [](const RecordingCanvas& c, float, float H) { titleClearOfTheHeading(c, "Hgjy_(|)Q,;", H); }},
      {"a built-in level's pause title and goals clear of GAME PAUSED",
       [](GameData& gd) {
         screentable::ridden(gd);
         gd.setGame_state(kStatePaused);
       },
       0, [](const RecordingCanvas& c, float, float H) { titleClearOfTheHeading(c, "#3 BABY III", H); }},
      {"the top lists' title, extra checkpoints", [](GameData& gd) { topLists(gd, 1); }, 0,
       [](const RecordingCanvas& c, float, float) { titleOnTheListsPanel(c, "EXTRA CHECKPOINTS"); }},
      {"the top lists' title, no checkpoints", [](GameData& gd) { topLists(gd, 2); }, 0,
       [](const RecordingCanvas& c, float, float) { titleOnTheListsPanel(c, "NO CHECKPOINTS"); }},
      {"the level list's percentages above the bottom bar",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         const OverlayRect bar = boxOf(c.quadsOf("Menu-Item-Bottom-Bar.tga"));
         std::size_t percentages = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.back() != '%') continue;
           ++percentages;
           EXPECT_GE(t.bottom, bar.y) << "\"" << t.text << "\" under the bar";
         }
         EXPECT_EQ(percentages, 8u);  // four, each with its shadow
       }},
      {"the level list's bubbles clear of the tabs' names", levelListTabs, 0,
       [](const RecordingCanvas& c, float, float) {
         // The bubble's red face is 3 pixels in from its picture's edge (44 across); the name
         // as the tab's picture has it ("9" touched "EXTREME").
         const std::vector<RecordedQuad> bubbles = c.quadsOf("Menu-Item-NotificationBubble.tga");
         ASSERT_FALSE(bubbles.empty());
         const std::vector<DrawnTab> tabs = drawnTabs(c);
         ASSERT_EQ(tabs.size(), 4u);
         for (const DrawnTab& tab : tabs) {
           ASSERT_GE(tab.art->nameRight, 0) << tab.quad.sprite << ": no name found";
           const OverlayPoint a =
               onTab(tab, static_cast<float>(tab.art->nameLeft), static_cast<float>(tab.art->nameTop));
           const OverlayPoint b =
               onTab(tab, static_cast<float>(tab.art->nameRight + 1), static_cast<float>(tab.art->nameBottom + 1));
           for (const RecordedQuad& q : bubbles) {
             const float inset = 3.0f / 44.0f * (q.maxX() - q.minX());
             EXPECT_FALSE(
                 overlaps(a.x, b.x, b.y, a.y, q.minX() + inset, q.maxX() - inset, q.minY() + inset, q.maxY() - inset))
                 << "a bubble over the name of " << tab.quad.sprite;
           }
         }
       }},
      {"the tabs' names inside their borders", levelListTabs, 0,
       [](const RecordingCanvas& c, float, float) { namesInsideTheirBorders(c); }},
      {"the tabs' names inside their borders, the editor's chosen",
       [](GameData& gd) {
         screentable::userLevels(gd);
         gd.setMenu_levels_tab(4);
       },
       0, [](const RecordingCanvas& c, float, float) { namesInsideTheirBorders(c); }},
      {"the tabs' percentages apart from the chevrons and the bar", levelListTabs, 0,
       [](const RecordingCanvas& c, float, float) {
         // Three of the picture's 150 pixels under its chevrons, and a thirtieth of the tab
         // above the bar (the chevrons touched the top of "0%", which sat on the bar).
         const OverlayRect bar = boxOf(c.quadsOf("Menu-Item-Bottom-Bar.tga"));
         const std::vector<DrawnTab> tabs = drawnTabs(c);
         ASSERT_EQ(tabs.size(), 4u);
         std::size_t percentages = 0, onATab = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.back() != '%') continue;
           ++percentages;
           const float mid = 0.5f * (t.left + t.right);
           for (const DrawnTab& tab : tabs) {
             if (mid < tab.quad.minX() || mid > tab.quad.maxX()) continue;
             ++onATab;
             const float h = tab.quad.maxY() - tab.quad.minY();
             ASSERT_GE(tab.art->chevronsBottom, 0) << tab.quad.sprite;
             const float chevrons = onTab(tab, 0.5f * tab.art->w, tab.art->chevronsBottom + 1.0f).y;
             EXPECT_LE(t.top, chevrons - 3.0f / 150.0f * h) << "\"" << t.text << "\" under " << tab.quad.sprite;
             EXPECT_GE(t.bottom, bar.y + h / 30.0f) << "\"" << t.text << "\" on the bar";
           }
         }
         EXPECT_EQ(percentages, 8u);  // four, each with its shadow
         EXPECT_EQ(onATab, percentages);
       }},
      {"the tabs' counts on their bubbles' red faces",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         // The face is centred 22 across and 21 down the bubble's 44 pixels, 16 across.
         const std::vector<RecordedQuad> bubbles = c.quadsOf("Menu-Item-NotificationBubble.tga");
         std::size_t counts = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.find_first_not_of("0123456789") != std::string::npos) continue;
           for (const RecordedQuad& q : bubbles) {
             const OverlayPoint centre = pointOn(q, 0.5f, 21.0f / 44.0f);
             const float r = 16.0f / 44.0f * (q.maxX() - q.minX());
             // The shadow is a pixel right and down.
             if (std::abs(0.5f * (t.left + t.right) - centre.x) > r) continue;
             ++counts;
             for (const float x : {t.left, t.right}) {
               for (const float y : {t.bottom, t.top})
                 EXPECT_LE(std::hypot(x - centre.x, y - centre.y), r + 1.5f) << "\"" << t.text << "\" off its bubble";
             }
           }
         }
         EXPECT_EQ(counts, 2 * bubbles.size());
       }},
      {"the user levels' numbers in the middle of their plates", screentable::userLevels, 0,
       [](const RecordingCanvas& c, float, float) { numbersOnTheirPlates(c, {"Card-05-User.tga"}); }},
      {"the level list's numbers in the middle of their plates", openedLevelList, 0,
       [](const RecordingCanvas& c, float, float) {
         numbersOnTheirPlates(c, {"Card-00-Tutorial.tga", "Card-01-Easy.tga", "Card-Locked-01-Easy.tga"});
       }},
      {"the user levels' thumbnails fill their windows, under their plates", screentable::userLevels, 0,
       [](const RecordingCanvas& c, float, float) {
         // The window is 18 of the face's 276 pixels in from either side, from 18 to 196 of
         // its 400 down: the picture covers it (the blueprint and its pencil showed above a
         // thumbnail) and keeps inside it; the plate lies over the picture again.
         const std::vector<RecordedQuad> faces = c.quadsOf("Card-05-User.tga");
         const std::vector<RecordedQuad> plates = c.quadsOf("Card-Number-Plate.png");
         std::size_t pictures = 0;
         for (const RecordedQuad& q : c.quads) {
           if (q.sprite.rfind("thumbnail ", 0) != 0) continue;
           ++pictures;
           const RecordedQuad* face = nullptr;
           for (const RecordedQuad& f : faces) {
             if (inside(f, 0.5f * (q.minX() + q.maxX()), 0.5f * (q.minY() + q.maxY()))) face = &f;
           }
           ASSERT_NE(face, nullptr) << q.sprite << " on no card";
           const OverlayPoint tl = pointOn(*face, 18.0f / 276.0f, 18.0f / 400.0f);
           const OverlayPoint br = pointOn(*face, 258.0f / 276.0f, 196.0f / 400.0f);
           EXPECT_NEAR(q.minX(), tl.x, 0.5f) << q.sprite;
           EXPECT_NEAR(q.maxX(), br.x, 0.5f) << q.sprite;
           EXPECT_NEAR(q.maxY(), tl.y, 0.5f) << q.sprite;
           EXPECT_NEAR(q.minY(), br.y, 0.5f) << q.sprite;
           const OverlayPoint centre = pointOn(*face, 40.0f / 276.0f, 34.0f / 400.0f);
           bool plated = false;
           for (const RecordedQuad& p : plates) {
             plated = plated || (std::abs(0.5f * (p.minX() + p.maxX()) - centre.x) < 0.5f &&
                                 std::abs(0.5f * (p.minY() + p.maxY()) - centre.y) < 0.5f && p.z() > q.z());
           }
           EXPECT_TRUE(plated) << q.sprite << " hides its number plate";
         }
         EXPECT_GT(pictures, 0u);
       },
       thumbnailsForAll},
      {"the user levels' icons on their own cards", screentable::userLevels, 0,
       [](const RecordingCanvas& c, float, float) {
         // A card lies over the one after it: an icon stays on its own card's face, or off
         // every card (the delete icon on the corner covered the next card's number plate).
         const RecordedQuad* own = nullptr;
         std::vector<const RecordedQuad*> faces;
         for (const RecordedQuad& q : c.quads)
           if (q.sprite == "Card-05-User.tga") faces.push_back(&q);
         std::size_t icons = 0;
         for (const RecordedQuad& q : c.quads) {
           if (q.sprite == "Card-05-User.tga") own = &q;
           if (q.sprite != "le_icon_delete2.png" && q.sprite != "le_icon_edit.png") continue;
           ASSERT_NE(own, nullptr) << q.sprite;
           ++icons;
           for (int k = 0; k < 4; ++k) {
             const float x = q.corners[3 * k], y = q.corners[3 * k + 1];
             if (inside(*own, x, y)) continue;
             for (const RecordedQuad* f : faces)
               EXPECT_FALSE(f != own && inside(*f, x, y, 0.5f)) << q.sprite << " over another card";
           }
         }
         EXPECT_GT(icons, 0u);
       },
       thumbnailsForAll},
      {"a fetched card's pencil clear of its tag's words",
       [](GameData& gd) {
         // The row scrolled to its end, where the fetched card stands after the own levels.
         screentable::userLevels(gd);
         gd.setLe_slots_offset(-(static_cast<float>(gd.save_slots_count()) - 0.5f) * gd.polaroid_width());
       },
       0,
       [](const RecordingCanvas& c, float W, float) {
         // The pencil's disc is centred 23 of its picture's 48 pixels down, 20 across (its
         // shadow 5 more). It lies over the start of the tag (as the card places them): the
         // words keep two screen pixels beyond its shadow (it hid the "D" of "DOWNLOADED").
         const std::vector<RecordedQuad> pencils = c.quadsOf("le_icon_edit.png");
         const std::vector<RecordedQuad> tags = c.quadsOf("Card-Tag-Downloaded.png");
         const std::vector<GameArt::Written> words = GameArt::get().written("Card-Tag-Downloaded.png");
         const GameArt::Picture tag = GameArt::get().picture("Card-Tag-Downloaded.png");
         ASSERT_FALSE(words.empty());
         ASSERT_GT(tag.w, 0);
         std::size_t seen = 0;
         for (const RecordedQuad& p : pencils) {
           if (p.maxX() <= 0.0f || p.minX() >= W) continue;
           const OverlayPoint centre = pointOn(p, 0.5f, 23.0f / 48.0f);
           const float reach = 25.0f / 48.0f * (p.maxX() - p.minX()) + 2.0f;
           for (const RecordedQuad& t : tags) {
             for (const GameArt::Written& w : words) {
               ++seen;
               // The words' box on the screen; the tag stands nearly upright.
               const OverlayPoint a = pointOn(t, w.x0 / static_cast<float>(tag.w), w.y0 / static_cast<float>(tag.h));
               const OverlayPoint b = pointOn(t, w.x1 / static_cast<float>(tag.w), w.y1 / static_cast<float>(tag.h));
               const float x = std::clamp(centre.x, std::min(a.x, b.x), std::max(a.x, b.x));
               const float y = std::clamp(centre.y, std::min(a.y, b.y), std::max(a.y, b.y));
               EXPECT_GE(std::hypot(x - centre.x, y - centre.y), reach)
                   << "the pencil at " << centre.x << ", " << centre.y << " over \"" << w.text << "\"";
             }
           }
         }
         EXPECT_GT(seen, 0u);
       }},
      {"the editor's menu button clear of the level menu's panel",
       [](GameData& gd) { screentable::levelMenu(gd, "Hill"); }, 0,
       [](const RecordingCanvas& c, float, float H) { buttonClearOfPanel(c, H); }},
      {"the editor's menu button clear of the sharing panel",
       [](GameData& gd) {
         screentable::levelMenu(gd, "Hill", true);
         gd.setLe_sharing_menu_on(true);
       },
       0, [](const RecordingCanvas& c, float, float H) { buttonClearOfPanel(c, H); }},
      {"the checkpoint setting clear of the top lists", [](GameData& gd) { topLists(gd, 0); }, 0,
       [](const RecordingCanvas& c, float, float H) {
         // A two-hundredth of H apart at least (at 4:3 the switch touched the lists' panel).
         const OverlayRect lists = boxOf(c.quadsOf("Leaderboards-Background.tga"));
         const OverlayRect bar = quadOf(c, "Menu-Item-Checkpoints-02-Some.tga");
         ASSERT_GT(bar.w, 0.0f);
         const bool beside = bar.x + bar.w + 0.005f * H <= lists.x;
         const bool apart = bar.y <= lists.y - lists.h || lists.y <= bar.y - bar.h;
         EXPECT_TRUE(beside || apart) << "the switch ends at " << bar.x + bar.w << ", the lists start at " << lists.x;
       }},
      {"the about page shows its credits from the start",
       [](GameData& gd) {
         screentable::settings(gd);
         gd.setAbout_on(true);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         EXPECT_NE(c.textOf(storyCreditsRecord(kCreditsFirstRecord + 1)), nullptr) << "no credits at first";
       }},
  };
  return table;
}

}  // namespace

TEST(TextFit, WhatPlayersFoundStaysMended) {
  ASSERT_TRUE(GameArt::get().loaded());
  ScreenServices services;
  for (const Found& f : found()) {
    for (const ScreenSize& s : screentable::kSizes) {
      SCOPED_TRACE(::at(s, f.what));
      GameData gd;
      RecordingCanvas canvas;
      if (f.dress) f.dress(canvas);
      const screentable::Screen screen{f.what, f.show};
      screentable::draw(screen, s, f.frame, gd, canvas, services);
      f.check(canvas, static_cast<float>(s.w), static_cast<float>(s.h));
    }
  }
}
