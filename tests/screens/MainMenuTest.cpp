// The main menu over the recording canvas: the checkpoint setting, the top lists with their
// rows, cuts and highlight, which buttons show and their pressed looks, the counters, the
// figures, the cross-fade to the character panel, the carousel and its clipping window, the
// chosen rider's name and story lines, and values outside every table.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "screens/MainMenu.h"
#include "screens/StoryCreditsTable.h"
#include "screens/UiMetrics.h"

namespace {

// The screen every test draws on. SetUp hands both sides to gd as whole pixels.
constexpr float kW = 1024.0f;
constexpr float kH = 768.0f;
// kF is the unit that the expected text scales are multiples of: 0.06 x 768 = 46.08, so 0.9 kF =
// 41.472 and 1.2 kF = 55.296.
constexpr float kF = 0.06f * kH;
// kP = 268.8 is the carousel's slot step. Offsets and portrait centres below move in whole
// multiples of it, and a full turn is 6 kP = 1612.8.
constexpr float kP = 0.35f * kH;
// kC = 1024 - 1.45 x 268.8 = 634.24. The slot-0 portrait is centred here at zero offset, and the
// panel's name, frame, story lines and clipping window are placed from it.
constexpr float kC = kW - 1.45f * kP;

// Fixture holding one GameData and the canvas that records every quad, text, mesh and event of a
// drawMainMenu call.
class MainMenu : public ::testing::Test {
 protected:
  // Puts gd on a 1024x768 screen with no pointer, checkpoint setting 0 and rider 0. Each test then
  // changes only what it checks.
  void SetUp() override {
    gd.setScreen_max_x(static_cast<int>(kW));
    gd.setScreen_max_y(static_cast<int>(kH));
    // The screen size is stored in gd before initUiMetrics is handed gd, so the metrics are set up
    // for 1024x768.
    initUiMetrics(canvas.metrics(), gd, 0.0);
    // The pointer is cleared after the metrics are set up, so no button starts in its pressed
    // look.
    noPointer();
    gd.setPlayer_checkpoints(0);
    gd.setPlayer_character(0);
    gd.setLevel_difficulty_buttons_offset(1.0f);
  }
  void noPointer() {
    // INT_MIN lies far outside every button rectangle, so no pressed sprite is drawn until pointAt
    // moves the pointer.
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
  }
  // The pointer on an overlay point (touch units: from the top, from the left).
  void pointAt(float x, float y) {
    // Overlay y counts up from the bottom while the pointer counts down from the top. For example,
    // y = 738 becomes 768 - 738 = 30 from the top.
    canvas.metrics().pointerFromTop = kH - y;
    canvas.metrics().pointerFromLeft = x;
  }
  void showPanel() {
    // Panel on with the switch timer at 0: the fade then shows the panel whole, as the {true, 0}
    // fade case asserts.
    gd.setCharacter_menu_on(true);
    gd.setLe_cam_change_timer(0.0f);
  }
  void draw(const char* alias = nullptr) {
    // Each call starts from an empty record, so assertions see only this frame. alias is handed
    // through as the signed-in name, with nullptr meaning nobody.
    canvas.clear();
    drawMainMenu(gd, canvas, alias);
  }
  // The top-list rows, by where rows stand: three world rows from 0.74 H, five friends rows
  // from 0.48 H, 0.05 H apart, all at the box's left edge.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const RecordedText& t : canvas.texts) {
      // Both lists share the box's left edge at 1024 - 0.43 x 768 = 693.76. Texts anywhere else
      // are skipped.
      if (std::fabs(t.x - (kW - 0.43f * kH)) > 1e-3f) continue;
      for (int i = 0; i < 5; ++i) {
        const float d = 0.05f * kH * static_cast<float>(i);
        // World slots are 568.32, 529.92 and 491.52, and friends slots run from 368.64 down to
        // 215.04. No two slots share a height, so each text is pushed at most once, and rows keep
        // their draw order.
        if ((i < 3 && std::fabs(t.y - (0.74f * kH - d)) < 1e-3f) || std::fabs(t.y - (0.48f * kH - d)) < 1e-3f)
          out.push_back(t.text);
      }
    }
    return out;
  }
  // True when at least one quad used this sprite in the last draw.
  bool drew(const std::string& sprite) const { return !canvas.quadsOf(sprite).empty(); }

  GameData gd;
  RecordingCanvas canvas;
};

// ---- the menu proper --------------------------------------------------------------------

TEST_F(MainMenu, CheckpointIconFollowsTheSettingAndAnUnknownSettingShowsNone) {
  // Settings 0 to 2 map to one icon each. 3, -1 and INT_MIN must draw no checkpoint icon at all.
  const struct {
    int setting;
    const char* icon;
  } cases[] = {{0, "Menu-Item-Checkpoints-02-Some.tga"},
               {1, "Menu-Item-Checkpoints-01-Extra.tga"},
               {2, "Menu-Item-Checkpoints-03-None.tga"},
               {3, nullptr},
               {-1, nullptr},
               {INT_MIN, nullptr}};
  // The sprites are sized so the drawn quad can be checked: 1.2 x 200 = 240 wide, with its left
  // edge at 512 - 120 = 392.
  canvas.setSprite("Menu-Item-Checkpoints-02-Some.tga", 200, 100);
  canvas.setSprite("Menu-Item-Checkpoints-01-Extra.tga", 200, 100);
  canvas.setSprite("Menu-Item-Checkpoints-03-None.tga", 200, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    gd.setPlayer_checkpoints(c.setting);
    draw();
    int icons = 0;
    // Every quad whose sprite begins with the prefix is counted, so a second icon of any setting
    // would show up here.
    for (const RecordedQuad& q : canvas.quads) icons += q.sprite.find("Menu-Item-Checkpoints-") == 0;
    if (!c.icon) {
      EXPECT_EQ(icons, 0);
      continue;
    }
    ASSERT_EQ(icons, 1);
    const RecordedQuad q = canvas.quadsOf(c.icon).at(0);
    EXPECT_FLOAT_EQ(q.minX(), 0.5f * kW - 120.0f);  // 1.2 x the sprite, centred
    EXPECT_FLOAT_EQ(q.maxX() - q.minX(), 240.0f);
    EXPECT_FLOAT_EQ(q.maxY(), 0.33f * kH);
    EXPECT_FLOAT_EQ(q.z(), 6.8f);
  }
  // checkpointLabel maps a setting to its text. 7 is outside the table and gives an empty label.
  EXPECT_STREQ(checkpointLabel(1), "EXTRA CHECKPOINTS");
  EXPECT_STREQ(checkpointLabel(7), "");
}

TEST_F(MainMenu, ServiceBoxAndItsButtonsShowOnlyWhenTheServiceIsAvailable) {
  // Each list holds one entry, because empty lists hide the box on their own. Here only
  // availability decides whether it shows.
  gd.addTopTenGlobalLeaderboardEntry("ANNA", 1);
  gd.addTopTenFriendsLeaderboardEntry("BORIS", 2);
  for (bool available : {true, false}) {
    SCOPED_TRACE(available);
    gd.setGc_available(available);
    draw();
    EXPECT_EQ(drew("Leaderboards-Background.tga"), available);
    EXPECT_EQ(drew("Menu-Item-Achievements.tga"), available);
    EXPECT_EQ(drew("Menu-Item-Leaderboards.tga"), available);
    EXPECT_EQ(canvas.textOf("WORLD:") != nullptr, available);
    EXPECT_EQ(canvas.textOf("FRIENDS:") != nullptr, available);
    // The rest of the menu stays.
    EXPECT_TRUE(drew("Menu-Item-Options.tga"));
    EXPECT_TRUE(drew("Menu-Item-Exit-Mac.tga"));
    EXPECT_TRUE(drew("Menu-Item-Easy.tga"));
    EXPECT_TRUE(canvas.textOf("STARS") && canvas.textOf("ACHIEVEMENTS") && canvas.textOf("GOLDEN PELLINO"));
  }
}

TEST_F(MainMenu, TopListsShowAtMostThreeWorldAndFiveFriendsRows) {
  gd.setGc_available(true);
  // Setting 2 labels the box NO CHECKPOINTS, at its left edge and 0.86 x 768 = 660.48 high.
  gd.setPlayer_checkpoints(2);
  // Eight entries per list, more than either list shows, so both cuts are exercised.
  for (int i = 1; i <= 8; ++i) {
    gd.addTopTenGlobalLeaderboardEntry("W" + std::to_string(i), i);
    gd.addTopTenFriendsLeaderboardEntry("F" + std::to_string(i), i);
  }
  draw();
  const float L = kW - 0.43f * kH;
  const RecordedText* label = canvas.textOf("NO CHECKPOINTS");
  ASSERT_TRUE(label);
  EXPECT_FLOAT_EQ(label->x, L);
  EXPECT_FLOAT_EQ(label->y, 0.86f * kH);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1. W1", "2. W2", "3. W3", "1. F1", "2. F2", "3. F3", "4. F4", "5. F5"}));
  const RecordedText* w3 = canvas.textOf("3. W3");
  const RecordedText* f5 = canvas.textOf("5. F5");
  // The third world row is two steps of 38.4 below 568.32, at 491.52. The fifth friends row is
  // four steps below 368.64, at 215.04.
  EXPECT_FLOAT_EQ(w3->y, 0.74f * kH - 0.1f * kH);
  EXPECT_FLOAT_EQ(f5->y, 0.48f * kH - 0.2f * kH);
  EXPECT_FLOAT_EQ(w3->x, L);
}

TEST_F(MainMenu, EmptyListsShowNoBackgroundAndOneListAloneStillShowsIt) {
  gd.setGc_available(true);
  // With no entries in either list, nothing of the box is drawn even though the service is
  // available.
  draw();
  EXPECT_FALSE(drew("Leaderboards-Background.tga"));
  EXPECT_FALSE(canvas.textOf("WORLD:"));
  // One friends entry and no world entry: the box comes back, but the WORLD: heading stays away.
  gd.addTopTenFriendsLeaderboardEntry("ONLY FRIEND", 4);
  draw();
  EXPECT_TRUE(drew("Leaderboards-Background.tga"));
  EXPECT_FALSE(canvas.textOf("WORLD:"));
  EXPECT_TRUE(canvas.textOf("4. ONLY FRIEND"));
  // A count beyond what the list holds reads no rows past it.
  gd.setTopTenFriendsCount(1000);
  gd.setTopTenGlobalCount(-5);
  draw();
  // Five rows in all, no more than the friends list's cap, even with a friends count of 1000 and a
  // negative world count.
  EXPECT_EQ(rows().size(), 5u);
}

TEST_F(MainMenu, RowsAreCutAtTwentyOneCharactersOnCharacterBoundaries) {
  // Rows of 21 or more characters keep their first 18 and gain "..", giving 20. The rank prefix
  // counts, so "12. " plus 17 letters is 21 and keeps only 14 letters.
  const struct {
    std::int32_t rank;
    std::string name, shown;
  } cases[] = {
      {kUnrankedRank, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},   // 20: whole
      {kUnrankedRank, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQR.."},  // 21: 18 and ".."
      {12, "ABCDEFGHIJKLMNOPQ", "12. ABCDEFGHIJKLMN.."},                 // the rank counts too
      {3, "ÅSA-BRITT ÖSTERGÅRD", "3. ÅSA-BRITT ÖSTER.."},                // characters, not bytes
      {kUnrankedRank, "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"},   // 20 two-byte characters
      {kUnrankedRank, "100% PLAYERS", "100% PLAYERS"},
      {-7, "", "-7. "},
  };
  // One OverlayText is reused across the cases. Each call must replace its earlier contents, or
  // the exact comparisons below would fail.
  OverlayText text;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // kUnrankedRank gives no number prefix. Any other rank, even -7, is written as the rank
    // followed by ". ".
    topListRowText(text, c.rank, c.name.c_str());
    EXPECT_EQ(std::string(text.c_str()), c.shown);
  }
  // A null name is written like an empty one after the rank.
  topListRowText(text, 1, nullptr);
  EXPECT_STREQ(text.c_str(), "1. ");
}

TEST_F(MainMenu, NobodySignedInShowsTheListsOwnRowsWithoutHighlight) {
  gd.setGc_available(true);
  gd.addTopTenGlobalLeaderboardEntry("LEADER", 1);
  gd.addTopTenGlobalLeaderboardEntry("ME ON THE BOARD", 40);
  gd.addTopTenGlobalLeaderboardEntry("512 players", kUnrankedRank);
  gd.setTopTenLocalRank(40);
  gd.addTopTenFriendsLeaderboardEntry("PAL", 1);
  gd.addTopTenFriendsLeaderboardEntry("BUDDY", 2);
  gd.setTopTenLocalFriendsRank(9);
  // Both a null and an empty alias count as nobody signed in. Local ranks 40 and 9 are set, but
  // the rows stay the lists' own.
  for (const char* alias : {static_cast<const char*>(nullptr), ""}) {
    draw(alias);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"1. LEADER", "40. ME ON THE BOARD", "512 players", "1. PAL", "2. BUDDY"}));
    // A highlighted row has red below green, so equal red and green on every text means no row is
    // picked out.
    for (const RecordedText& t : canvas.texts) EXPECT_FLOAT_EQ(t.colour[0], t.colour[1]) << t.text;
  }
}

TEST_F(MainMenu, TopListTextsAndStoryLinesStayInsideTheirBoxes) {
  gd.setGc_available(true);
  gd.setPlayer_checkpoints(1);
  // The 26-letter name is cut to "1. ABCDEFGHIJKLMNO..". At 0.9 kF that is 20 x 0.5 x 41.472 =
  // 414.72 pixels, past the box width of 0.37 x 768 = 284.16, so it must shrink.
  gd.addTopTenGlobalLeaderboardEntry("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1);
  gd.addTopTenFriendsLeaderboardEntry("SHORT", 1);
  draw();
  const float L = kW - 0.43f * kH;
  for (const char* t : {"EXTRA CHECKPOINTS", "1. ABCDEFGHIJKLMNO..", "WORLD:", "FRIENDS:", "1. SHORT"}) {
    SCOPED_TRACE(t);
    const RecordedText* r = canvas.textOf(t);
    ASSERT_TRUE(r);
    EXPECT_LE(L + RecordingCanvas::width(t, r->scale), L + 0.37f * kH + 1e-3f);
  }
  // "1. SHORT" measures 8 x 0.5 x 41.472 = 165.9, inside 284.16, so it is not shrunk.
  EXPECT_FLOAT_EQ(canvas.textOf("1. SHORT")->scale, 0.9f * kF);  // one that fits keeps its scale
  EXPECT_FLOAT_EQ(canvas.textOf("WORLD:")->scale, 1.2f * kF);
  // The story: the widest line ends inside the plate and all four share one scale.
  showPanel();
  gd.setPlayer_character(2);
  draw();
  // A scale of -1 marks that none has been taken yet. Empty story lines are skipped.
  float scale = -1.0f, widest = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const std::string line = storyLine(2, i);
    if (line.empty()) continue;
    const RecordedText* r = canvas.textOf(line);
    ASSERT_TRUE(r);
    if (scale < 0.0f) scale = r->scale;
    EXPECT_FLOAT_EQ(r->scale, scale);
    widest = std::max(widest, RecordingCanvas::width(line, r->scale));
  }
  // Lines start at kC - kP, so a width of at most kP + 0.4 x 768 = 576 ends by kC + 0.4 x 768.
  EXPECT_LE(widest, kP + 0.4f * kH + 1e-3f);
  EXPECT_LE(scale, 0.9f * kF);
}

TEST_F(MainMenu, SignedInPlayerIsNamedAndPickedOutInBothLists) {
  // When signed in, the row at the player's local rank shows the alias in place of the list's
  // name.
  gd.setGc_available(true);
  gd.addTopTenGlobalLeaderboardEntry("LEADER", 1);
  gd.addTopTenGlobalLeaderboardEntry("OLD NAME", 40);
  gd.setTopTenLocalRank(40);
  gd.addTopTenFriendsLeaderboardEntry("PAL", 1);
  gd.addTopTenFriendsLeaderboardEntry("BUDDY", 2);
  gd.setTopTenLocalFriendsRank(9);
  draw("RIDER");
  // World rank 40 is in the list, so "OLD NAME" becomes RIDER. Friends rank 9 is past the two
  // friends rows, and the expected rows show it in the second row's place as "9. RIDER".
  EXPECT_EQ(rows(), (std::vector<std::string>{"1. LEADER", "40. RIDER", "1. PAL", "9. RIDER"}));
  // Picked-out rows have red 150/255, about 0.588, and full green. Other rows keep red 1.
  const float g = 150.0f / 255.0f;
  EXPECT_FLOAT_EQ(canvas.textOf("40. RIDER")->colour[0], g);
  EXPECT_FLOAT_EQ(canvas.textOf("40. RIDER")->colour[1], 1.0f);
  EXPECT_FLOAT_EQ(canvas.textOf("9. RIDER")->colour[0], g);
  EXPECT_FLOAT_EQ(canvas.textOf("1. LEADER")->colour[0], 1.0f);
  // Ranking above the last friend shown: the rows stay the friends'.
  gd.setTopTenLocalFriendsRank(2);
  draw("RIDER");
  // At rank 2 the friends row is highlighted but keeps BUDDY's name.
  EXPECT_TRUE(canvas.textOf("2. BUDDY"));
  EXPECT_FLOAT_EQ(canvas.textOf("2. BUDDY")->colour[0], g);
}

TEST_F(MainMenu, ButtonsShowTheirPressedLookOnTheirOwnRectangles) {
  gd.setGc_available(true);
  // Sprite sizes are set so the pressed rectangles and drawn sizes come out in known numbers.
  canvas.setSprite("Menu-Item-Options.tga", 100, 60);
  canvas.setSprite("Menu-Item-Exit-Mac.tga", 80, 80);
  canvas.setSprite("Menu-Item-Achievements.tga", 100, 50);
  canvas.setSprite("Menu-Item-Achievements-Pressed.tga", 120, 50);
  canvas.setSprite("Menu-Item-Leaderboards.tga", 100, 50);
  const struct {
    float x, y;
    const char* pressed;
  } cases[] = {
      // Options: drawn at 0.05 W but pressed on the rectangle centred on 0.15 H.
      {0.15f * kH, 0.99f * kH - 30.0f, "Menu-Item-Options-Pressed.tga"},
      // Exit: anywhere in the top-right fifth.
      {0.9f * kW, 0.9f * kH, "Menu-Item-Exit-Mac-Pressed.tga"},
      {0.5f * kW - 60.0f, kH - 30.0f, "Menu-Item-Achievements-Pressed.tga"},
      {0.5f * kW + 60.0f, kH - 30.0f, "Menu-Item-Leaderboards-Pressed.tga"},
  };
  // Each frame must draw exactly the pressed sprite of the button under the pointer and none of
  // the other three.
  const char* pressedNames[] = {"Menu-Item-Options-Pressed.tga", "Menu-Item-Exit-Mac-Pressed.tga",
                                "Menu-Item-Achievements-Pressed.tga", "Menu-Item-Leaderboards-Pressed.tga"};
  // With no pointer, no pressed sprite at all.
  draw();
  for (const char* n : pressedNames) EXPECT_FALSE(drew(n)) << n;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressed);
    pointAt(c.x, c.y);
    draw();
    for (const char* n : pressedNames) EXPECT_EQ(drew(n), std::string(n) == c.pressed) << n;
  }
  // Options drawn where it stands, at its plain sprite's size, pressed or not.
  pointAt(0.15f * kH, 0.99f * kH - 30.0f);
  draw();
  // Drawn at 0.05 x 1024 = 51.2 with its top at 0.99 x 768 = 760.32, and 100 wide like the plain
  // sprite, though the pressed sprite is the one used. The pointer at 730.32 is half the 60-high
  // sprite below that top.
  const RecordedQuad o = canvas.quadsOf("Menu-Item-Options-Pressed.tga").at(0);
  EXPECT_FLOAT_EQ(o.minX(), 0.05f * kW);
  EXPECT_FLOAT_EQ(o.maxY(), 0.99f * kH);
  EXPECT_FLOAT_EQ(o.maxX() - o.minX(), 100.0f);
  // The pressed achievements button keeps its right edge on the middle at its own width.
  pointAt(0.5f * kW - 60.0f, kH - 30.0f);
  draw();
  // The pressed sprite, set 120 wide, draws at 1.2 x 120 = 144 with its right edge on 512.
  const RecordedQuad a = canvas.quadsOf("Menu-Item-Achievements-Pressed.tga").at(0);
  EXPECT_FLOAT_EQ(a.maxX(), 0.5f * kW);
  EXPECT_FLOAT_EQ(a.maxX() - a.minX(), 144.0f);
  // The exit button: 0.6 of its sprite, centred 0.15 H from the right edge.
  noPointer();
  draw();
  const RecordedQuad e = canvas.quadsOf("Menu-Item-Exit-Mac.tga").at(0);
  // 0.6 x 80 = 48 wide, centred 115.2 from the right edge: left edge 1024 - 115.2 - 24 = 884.8,
  // top at 0.97 x 768 = 744.96.
  EXPECT_FLOAT_EQ(e.minX(), kW - 0.15f * kH - 24.0f);
  EXPECT_FLOAT_EQ(e.maxY(), 0.97f * kH);
}

TEST_F(MainMenu, CountersShowTheirValuesCentredUnderTheFigures) {
  // 57 of 417 stars give the text "57/417".
  gd.setStars_unlocked(57);
  gd.setStars_total(417);
  // Two golden pellino entries are set, which gives the 2 in "2/7".
  gd.setGoldenPellino(0, 7, true);
  gd.setGoldenPellino(3, 206, true);
  draw();
  // Worked case: GOLDEN PELLINO has 14 characters, and 215.04 / 7 = 30.72 is below 0.8 kF =
  // 36.864, so it shrinks. STARS allows 86.016 and keeps 36.864.
  const struct {
    std::string text;
    float y, scale;
  } cases[] = {{"STARS", 0.7f, 0.8f},
               {"57/417", 0.66f, 0.9f},
               {"ACHIEVEMENTS", 0.5f, 0.8f},
               {"GOLDEN PELLINO", 0.3f, 0.8f},
               {"2/7", 0.26f, 0.9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RecordedText* t = canvas.textOf(c.text);
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->y, c.y * kH);
    // At its scale, or shrunk to the counters' column of 0.28 H.
    EXPECT_FLOAT_EQ(t->scale, std::min(c.scale * kF, 0.28f * kH / (0.5f * static_cast<float>(c.text.size()))));
    // Centred: the left x plus half the width lands on 0.15 x 768 = 115.2.
    EXPECT_FLOAT_EQ(t->x + RecordingCanvas::width(c.text, t->scale) / 2.0f, 0.15f * kH);
    EXPECT_EQ(t->font, 1);
  }
  // The achievements counter is built from gd's own totals rather than fixed numbers.
  const std::string achievements =
      std::to_string(gd.countAchievementsUnlocked()) + "/" + std::to_string(gd.achievements_count());
  EXPECT_TRUE(canvas.textOf(achievements)) << achievements;
  EXPECT_EQ(canvas.font, 0);  // left in the plain font
}

TEST_F(MainMenu, FiguresDrawTheirMeshesBackwardsWithoutOutlinesInModelMode) {
  // The star model lists three meshes and the golden pellino two. The lee_ meshes are the ones
  // expected to be left out.
  canvas.models["star.pod"] = {"star_body", "lee_star_outline", "star_rim"};
  canvas.models["le_coin_gold.pod"] = {"coin"};
  canvas.models["le_goldenpellino.pod"] = {"lee_figure", "figure"};
  gd.setCharacter_menu_on(false);
  gd.setLe_cam_change_duration(20.0f);
  gd.setLe_cam_change_timer(5.0f);  // the menu face fading in, half way
  draw();
  // Four meshes are drawn: the star's rim and body in reverse of their listed order, then the
  // coin, then the figure.
  ASSERT_EQ(canvas.meshes.size(), 4u);
  EXPECT_EQ(canvas.meshes[0].mesh, "star_rim");
  EXPECT_EQ(canvas.meshes[1].mesh, "star_body");
  EXPECT_EQ(canvas.meshes[2].mesh, "coin");
  EXPECT_EQ(canvas.meshes[3].mesh, "figure");
  // The menu is coming in with the timer at 5 of 20, so the fade gives |5 - 10| / 10 = 0.5, shared
  // by every mesh.
  for (const auto& m : canvas.meshes) EXPECT_FLOAT_EQ(m.opacity, 0.5f);
  // Placed on the counters' column, each at its height and depth.
  EXPECT_FLOAT_EQ(canvas.meshes[0].transform.m[12], 0.15f * kH);
  EXPECT_FLOAT_EQ(canvas.meshes[0].transform.m[13], 0.75f * kH);
  EXPECT_FLOAT_EQ(canvas.meshes[0].transform.m[14], 30.0f);
  EXPECT_FLOAT_EQ(canvas.meshes[2].transform.m[13], 0.55f * kH);
  EXPECT_FLOAT_EQ(canvas.meshes[3].transform.m[13], 0.35f * kH);
  // Each figure between a switch to the model mode and back.
  std::vector<std::string> modes;
  // Only mode switches and mesh draws are kept, so other events between them do not matter. The
  // star's two meshes share one mode 7 to mode 8 bracket.
  for (const std::string& e : canvas.events)
    if (e.rfind("mode", 0) == 0 || e == "mesh") modes.push_back(e);
  EXPECT_EQ(modes, (std::vector<std::string>{"mode 7", "mesh", "mesh", "mode 8", "mode 7", "mesh", "mode 8", "mode 7",
                                             "mesh", "mode 8"}));
}

TEST_F(MainMenu, EachGameStartsItsFiguresSwingingAfresh) {
  canvas.models["star.pod"] = {"star_body"};
  gd.setCharacter_menu_on(false);
  gd.setLe_cam_change_duration(20.0f);
  gd.setLe_cam_change_timer(5.0f);
  draw();
  ASSERT_EQ(canvas.meshes.size(), 1u);
  // First-frame transform, kept to compare with a fresh game's first frame.
  const xt::Mat4 firstFrame = canvas.meshes[0].transform;
  draw();
  // The swing phase lives in gd and moves by -0.03 per draw, so two draws give -0.06.
  EXPECT_FLOAT_EQ(gd.main_menu_figure_swing[0].phase, -0.06f);  // kept from frame to frame

  // A second game in the same process: its star starts from the first frame's turn.
  auto game = std::make_unique<GameData>();  // tens of megabytes: on the heap
  GameData& second = *game;
  // The second game gets only the screen size, the offset and the switch timer. Its swing starts
  // like a new FigureSwing, so one draw gives -0.03 and the same transform as the first game's
  // first frame.
  second.setScreen_max_x(static_cast<int>(kW));
  second.setScreen_max_y(static_cast<int>(kH));
  second.setLevel_difficulty_buttons_offset(1.0f);
  second.setLe_cam_change_duration(20.0f);
  second.setLe_cam_change_timer(5.0f);
  canvas.clear();
  // Drawn directly, because draw() uses the fixture's gd.
  drawMainMenu(second, canvas, nullptr);
  ASSERT_EQ(canvas.meshes.size(), 1u);
  EXPECT_FLOAT_EQ(second.main_menu_figure_swing[0].phase, -0.03f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(canvas.meshes[0].transform.m[i], firstFrame.m[i]) << i;
}

TEST(MainMenuSwing, SwingsBetweenAboutMinusAndPlusHalfARadian) {
  FigureSwing s;
  float lo = 0.0f, hi = 0.0f;
  // Each call steps by 0.03. The first step goes negative.
  EXPECT_FLOAT_EQ(swingFigure(s, 0.03f), -0.03f);  // starts turning one way
  // 1000 steps cover many swings. The extremes pass ±0.5, but by less than two steps (0.06).
  for (int i = 0; i < 1000; ++i) {
    const float p = swingFigure(s, 0.03f);
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  EXPECT_LT(lo, -0.5f);
  EXPECT_GT(lo, -0.5f - 2 * 0.03f);
  EXPECT_GT(hi, 0.5f);
  EXPECT_LT(hi, 0.5f + 2 * 0.03f);
}

// ---- the cross-fade ---------------------------------------------------------------------

TEST(MainMenuFadeTest, OldFaceFadesOutThenTheNewOneIn) {
  // Length 20 throughout, and the face switches at half the length, t = 10. Opacity is |t - 10| /
  // 10: t = 15 shows the old face at 0.5, t = 5 the new face at 0.5, and t = 10 draws nothing. on
  // picks the new face: the panel when true, the menu when false.
  const struct {
    bool on;
    float t;
    bool panel;
    float opacity;
    bool visible;
  } cases[] = {
      {true, 0.0f, true, 1.0f, true},
      {true, 20.0f, false, 1.0f, true},
      {true, 15.0f, false, 0.5f, true},
      {true, 10.0f, true, 0.0f, false},
      {true, 5.0f, true, 0.5f, true},
      {true, -3.0f, true, 1.0f, true},
      {false, 0.0f, false, 1.0f, true},
      {false, 20.0f, true, 1.0f, true},
      {false, 15.0f, true, 0.5f, true},
      {false, 10.0f, false, 0.0f, false},
      {false, 5.0f, false, 0.5f, true},
      // A timer beyond the switch's length holds the old face whole rather than over-opaque.
      {true, 35.0f, false, 1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << " t=" << c.t);
    const MainMenuFade f = mainMenuFade(c.on, c.t, 20.0f);
    EXPECT_EQ(f.visible, c.visible);
    // In the invisible cases, face and opacity are not checked.
    if (!c.visible) continue;
    EXPECT_EQ(f.panel, c.panel);
    EXPECT_FLOAT_EQ(f.opacity, c.opacity);
  }
}

TEST(MainMenuFadeTest, SwitchWithoutLengthShowsTheChosenFaceAtOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Zero, negative, NaN and infinite lengths all show the chosen face whole at a timer of 3.
  for (const float d : {0.0f, -4.0f, nan, inf}) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(testing::Message() << d << " " << on);
      const MainMenuFade f = mainMenuFade(on, 3.0f, d);
      EXPECT_TRUE(f.visible);
      EXPECT_EQ(f.panel, on);
      EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    }
  }
  // A NaN timer with a normal length also shows the chosen face whole.
  const MainMenuFade f = mainMenuFade(true, nan, 20.0f);
  EXPECT_TRUE(f.panel && f.visible && f.opacity == 1.0f);
}

TEST_F(MainMenu, FadeDecidesTheFaceDrawnAndItsAlpha) {
  gd.setLe_cam_change_duration(20.0f);
  gd.setCharacter_menu_on(true);
  // The menu being left, at a half.
  gd.setLe_cam_change_timer(15.0f);
  draw();
  ASSERT_TRUE(drew("Menu-Item-Options.tga"));
  EXPECT_FALSE(drew("Store-Selector-Frame.tga"));
  // colour[3] carries the fade's alpha.
  EXPECT_FLOAT_EQ(canvas.quadsOf("Menu-Item-Options.tga")[0].colour[3], 0.5f);
  // The midpoint: nothing at all.
  gd.setLe_cam_change_timer(10.0f);
  draw();
  // At t = 10, no quad or text is recorded at all.
  EXPECT_TRUE(canvas.quads.empty());
  EXPECT_TRUE(canvas.texts.empty());
  // The panel coming in, at a quarter.
  gd.setLe_cam_change_timer(7.5f);
  draw();
  ASSERT_TRUE(drew("Store-Selector-Frame.tga"));
  EXPECT_FALSE(drew("Menu-Item-Options.tga"));
  // |7.5 - 10| / 10 = 0.25.
  EXPECT_FLOAT_EQ(canvas.quadsOf("Store-Selector-Frame.tga")[0].colour[3], 0.25f);
  // The title is never faded; the story lines are.
  EXPECT_FLOAT_EQ(canvas.textOf("CHOOSE CHARACTER")->colour[3], 1.0f);
  EXPECT_FLOAT_EQ(canvas.textOf(storyLine(0, 0))->colour[3], 0.25f);
}

// ---- the character panel ----------------------------------------------------------------

TEST_F(MainMenu, PanelShowsTheChosenRidersNameAndStoryLines) {
  showPanel();
  // With a 300x400 frame, the name's height depends on the frame's 1.2 x 400 = 480 pixels.
  canvas.setSprite("Store-Selector-Frame.tga", 300, 400);
  for (int c = 0; c < kCharacterCount; ++c) {
    SCOPED_TRACE(c);
    gd.setPlayer_character(c);
    draw();
    const RecordedText* name = canvas.textOf(characterName(c));
    ASSERT_TRUE(name);
    EXPECT_FLOAT_EQ(name->colour[0], 0.08f);
    // The name is centred 7.68 left of kC, at 626.56.
    EXPECT_FLOAT_EQ(name->x + RecordingCanvas::width(characterName(c), name->scale) / 2.0f, kC - 0.01f * kH);
    // The name sits 480 below 0.88 x 768 = 675.84, then 3.84 lower, which is 192 plus half its
    // scale.
    EXPECT_FLOAT_EQ(name->y, 0.88f * kH - 1.2f * 400.0f - 0.005f * kH + 0.5f * name->scale);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // The lines are found by position: a rider's footnote may repeat another's text.
      const RecordedText* line = nullptr;
      // Lines start at 0.31 x 768 = 238.08 and step down by 38.4. The fourth line drops a further
      // 7.68.
      const float y = 0.31f * kH - 0.05f * kH * static_cast<float>(i) - (i == 3 ? 0.01f * kH : 0.0f);
      for (const RecordedText& t : canvas.texts)
        if (t.font == 1 && std::fabs(t.y - y) < 1e-3f && std::fabs(t.x - (kC - kP)) < 1e-3f) line = &t;
      ASSERT_TRUE(line);
      EXPECT_EQ(line->text, storyLine(c, i));
      EXPECT_LE(line->scale, 0.9f * kF);
      // The fourth line is brighter: red 0.9 against 0.66.
      EXPECT_FLOAT_EQ(line->colour[0], i == 3 ? 0.9f : 0.66f);
    }
  }
  EXPECT_STREQ(characterName(1), "RALLYVANE");
  EXPECT_STREQ(characterName(5), "MR COOL");
}

TEST_F(MainMenu, RiderOutsideTheTableShowsNoNameAndNoStory) {
  showPanel();
  // Riders just past and far past the table, -1, and both int extremes.
  for (const int c : {6, -1, 24, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(c);
    gd.setPlayer_character(c);
    draw();
    EXPECT_STREQ(characterName(c), "");
    for (const RecordedText& t : canvas.texts) {
      // Besides empty texts, only the title and SELECT may appear.
      EXPECT_TRUE(t.text.empty() || t.text == "CHOOSE CHARACTER" || t.text == "SELECT") << t.text;
    }
    // The carousel still shows every rider.
    int portraits = 0;
    for (const RecordedQuad& q : canvas.quads) portraits += q.sprite.find("Store-Selector-Character-") == 0;
    // Six riders, two copies each, whatever rider is chosen.
    EXPECT_EQ(portraits, 12);
  }
}

TEST_F(MainMenu, LongNameIsShrunkToExactlyAQuarterScreenHigh) {
  showPanel();
  // "VAZIVADU" at 1.2 F measures 8 x 0.5 x 55.3 = 221 pixels, more than 0.25 H = 192.
  gd.setPlayer_character(4);
  draw();
  const RecordedText* name = canvas.textOf("VAZIVADU");
  ASSERT_TRUE(name);
  // The scale shrinks until the width is 192: 192 / (8 x 0.5) = 48.
  EXPECT_NEAR(RecordingCanvas::width("VAZIVADU", name->scale), 0.25f * kH, 1e-3);
  // A short one keeps its scale.
  gd.setPlayer_character(3);
  draw();
  // 5 x 0.5 x 55.296 = 138.24 fits under 192.
  EXPECT_FLOAT_EQ(canvas.textOf("SANTA")->scale, 1.2f * kF);
}

TEST_F(MainMenu, CarouselRingTurnsWithTheOffsetAndWraps) {
  showPanel();
  canvas.setSprite("Store-Selector-Character-YoungTolvar.tga", 200, 300);
  // Portrait width is 0.55 x 1.35 x 200 = 148.5, so its centre is the left edge plus 74.25.
  const float pw = 0.55f * 1.35f * 200.0f;
  // Offsets move the ring in slots of kP, taken modulo six slots: -13 wraps like -1 to five slots
  // on. NaN and infinity give no shift.
  const struct {
    float offset;
    float youngAceCentre;  // of the copy at slot 0
  } cases[] = {
      {0.0f, kC},
      {kP, kC + kP},
      {-kP, kC + 5.0f * kP},          // one step back is five steps on
      {6.0f * kP, kC},                // a full turn
      {-13.0f * kP, kC + 5.0f * kP},  // far back wraps the same way
      {std::numeric_limits<float>::quiet_NaN(), kC},
      {std::numeric_limits<float>::infinity(), kC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    gd.setCharacter_menu_offset(c.offset);
    draw();
    const std::vector<RecordedQuad> q = canvas.quadsOf("Store-Selector-Character-YoungTolvar.tga");
    // Two copies of each portrait, the second one full turn (1612.8) to the left of the first.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].minX() + pw / 2.0f, c.youngAceCentre, 0.05f);
    EXPECT_NEAR(q[1].minX() + pw / 2.0f, c.youngAceCentre - 6.0f * kP, 0.05f);
    // Top edge at 0.75 x 768 = 576.
    EXPECT_FLOAT_EQ(q[0].maxY(), 0.75f * kH);
  }
  // The shift stays inside one turn, even for a hair below zero.
  for (const float o : {-1e-6f, -1e-3f, 5e7f, -5e7f}) {
    // -1e-6 added to 1612.8 rounds to 1612.8 in float, yet the shift must stay strictly below the
    // turn.
    const float r = carouselShift(o, kP);
    EXPECT_GE(r, 0.0f) << o;
    EXPECT_LT(r, 6.0f * kP) << o;
  }
  // A zero step gives a zero shift rather than a division result.
  EXPECT_FLOAT_EQ(carouselShift(3.0f, 0.0f), 0.0f);
}

TEST_F(MainMenu, RingOrderAndTheClippingWindowAroundIt) {
  showPanel();
  draw();
  // Expected ring order. Each portrait is drawn twice in a row.
  const char* order[] = {"MrCool", "YoungTolvar", "Zadodiz", "Santa", "Vazivadu", "Rallyvane"};
  std::vector<std::string> portraits;
  for (const RecordedQuad& q : canvas.quads)
    if (q.sprite.find("Store-Selector-Character-") == 0) portraits.push_back(q.sprite);
  ASSERT_EQ(portraits.size(), 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(portraits[size_t(2 * i)], std::string("Store-Selector-Character-") + order[i] + ".tga");
    EXPECT_EQ(portraits[size_t(2 * i + 1)], portraits[size_t(2 * i)]);
  }
  // Flush, window on, portraits, flush, window off.
  const std::string box = "scissor " + std::to_string(static_cast<int>(kC - 1.38f * kP)) + " 0 " +
                          std::to_string(static_cast<int>(2.76f * kP)) + " " + std::to_string(static_cast<int>(kH));
  auto at = [&](const std::string& e) { return std::find(canvas.events.begin(), canvas.events.end(), e); };
  const auto on = at(box);
  ASSERT_NE(on, canvas.events.end()) << box;
  // A flush must come right before the window goes on and right before it goes off, and on must
  // come before off.
  EXPECT_EQ(*(on - 1), "flush");
  const auto off = at("scissor off");
  ASSERT_NE(off, canvas.events.end());
  EXPECT_EQ(*(off - 1), "flush");
  EXPECT_LT(on, off);
}

TEST_F(MainMenu, PanelButtonsAndFrameSizes) {
  showPanel();
  canvas.setSprite("Menu-Item-Back.tga", 90, 70);
  canvas.setSprite("Store-Selector-Frame.tga", 300, 400);
  // Atlas scale 2 for this frame.
  canvas.atlasScale = 2.0f;
  draw();
  const RecordedQuad frame = canvas.quadsOf("Store-Selector-Frame.tga").at(0);
  // 720 wide, starting 1.2 x 300 = 360 left of kC, so centred on kC.
  EXPECT_FLOAT_EQ(frame.maxX() - frame.minX(), 1.2f * 2.0f * 300.0f);
  EXPECT_FLOAT_EQ(frame.minX(), kC - 1.2f * 300.0f);
  EXPECT_FLOAT_EQ(frame.z(), 6.85f);
  EXPECT_FALSE(drew("Menu-Item-Back-Pressed.tga"));
  EXPECT_TRUE(drew("Button-Blue-Thin.png"));
  const RecordedText* select = canvas.textOf("SELECT");
  ASSERT_TRUE(select);
  // SELECT text is white while its button is not pressed.
  EXPECT_FLOAT_EQ(select->colour[0], 1.0f);
  // Pressed looks.
  pointAt(0.05f * kW + 10.0f, 0.2f * kH - 10.0f);
  draw();
  EXPECT_TRUE(drew("Menu-Item-Back-Pressed.tga"));
  // The pointer at 845.84, 112.88 is over SELECT. Pressed, its text dims to red below 1.
  pointAt(kC + 0.75f * kP + 10.0f, 0.16f * kH - 10.0f);
  draw();
  EXPECT_TRUE(drew("Button-Blue-Thin-Pressed.png"));
  EXPECT_LT(canvas.textOf("SELECT")->colour[0], 1.0f);
}

TEST_F(MainMenu, MissingSpritesGiveFiniteGeometry) {
  // Sprites with no size set now measure -1 by -1. Both faces must still give finite corners and
  // text positions.
  canvas.defaultWidth = -1;
  canvas.defaultHeight = -1;
  for (const bool panel : {false, true}) {
    gd.setCharacter_menu_on(panel);
    gd.setGc_available(true);
    draw();
    for (const RecordedQuad& q : canvas.quads)
      for (float v : q.corners) EXPECT_TRUE(std::isfinite(v)) << q.sprite;
    for (const RecordedText& t : canvas.texts) EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << t.text;
  }
}

}  // namespace
