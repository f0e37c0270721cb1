// Where the level editor's overlay and the user levels screen put their pictures, read back
// from the recording canvas at 1024 x 768 and compared with the screens' own numbers, one
// table per screen (element, x, top y, width, height, opacity). The expected values are
// worked out here from the screen's rules (fractions of W and H, the pictures' sizes), never
// from the layout helpers the screens draw with: a layout that drifts from its rule fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/myElement.h"
#include "platform/Plist.h"
#include "render/RenderQueue.h"
#include "screens/EditorHud.h"
#include "screens/GoalList.h"
#include "screens/UserLevels.h"
#include "screens/UserLevelsLayout.h"

namespace {

constexpr float W = 1024.0f, H = 768.0f;
constexpr float kNone = -1.0f;  // a column the row does not check

// One drawn picture: the n-th quad of `sprite` (or the n-th three-part bar of it), where it
// lies on the screen and how opaque it is.
struct Place {
  const char* what;
  const char* sprite;
  std::size_t n;
  bool bar;
  float x, y, w, h, alpha;
};

void expectPlaces(const RecordingCanvas& canvas, const std::vector<Place>& table) {
  for (const Place& p : table) {
    SCOPED_TRACE(p.what);
    const std::vector<RecordedQuad> all = canvas.quadsOf(p.sprite);
    const std::size_t quads = p.bar ? 3 : 1;
    ASSERT_GE(all.size(), quads * (p.n + 1)) << p.sprite;
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(quads * p.n);
    const std::vector<RecordedQuad> mine(first, first + static_cast<std::ptrdiff_t>(quads));
    const OverlayRect r = boxOf(mine);
    constexpr float kTolerance = 1e-2f;
    EXPECT_NEAR(r.x, p.x, kTolerance) << "x";
    EXPECT_NEAR(r.y, p.y, kTolerance) << "top y";
    if (p.w != kNone) {
      EXPECT_NEAR(r.w, p.w, kTolerance) << "width";
    }
    if (p.h != kNone) {
      EXPECT_NEAR(r.h, p.h, kTolerance) << "height";
    }
    for (const RecordedQuad& q : mine) EXPECT_NEAR(q.colour[3], p.alpha, 1e-4f) << "opacity";
  }
}

// ---- The level editor's overlay ----------------------------------------------------------------

// Every palette kind has a model of one mesh; the models themselves are not pictures.
class OneMeshModels final : public OverlayModels {
 public:
  OneMeshModels() {
    list.geometries.resize(1);
    list.names = {"le_box"};
    list.textureNames = {"box.png"};
    list.matrices.resize(1);
    sprite.width = sprite.height = 64;
  }
  const PodMeshList* model(const char*) override { return nullptr; }
  const PodMeshList* kindModel(std::int32_t) override { return &list; }
  const xt::Sprite* meshSprite(const char*) override { return &sprite; }
  void drawMesh(const PodMeshList&, std::int32_t, const xt::Sprite*, const xt::Mat4&, float) override {}
  PodMeshList list;
  xt::Sprite sprite;
};

class EditorPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setScreen_max_x(static_cast<int>(W));
    gd.setScreen_max_y(static_cast<int>(H));
    gd.setGame_state(kStateEditor);
    gd.setLe_selected_element(-1);
    gd.setIanimator(std::make_shared<Animations>());
    m.screenWidth = W;
    m.screenHeight = H;
    m.uiScale = 1.0f;
    m.baseFontSize = 0.06f * H;
    m.pointerFromTop = -1000.0f;
    m.pointerFromLeft = -1000.0f;
    // Pictures of different sizes, so that no two rules can stand in for each other.
    canvas.setSprite("Tutorial-Screen-03.tga", 400, 300);
    canvas.setSprite("Tutorial-Screen-04.tga", 380, 320);
    canvas.setSprite("button_pause.tga", 80, 70);
    canvas.setSprite("Level-Editor-Item-Camera.tga", 100, 90);
    canvas.setSprite("Level-Editor-Item-SnapOff.tga", 110, 92);
    canvas.setSprite("Level-Editor-Item-SnapOn.tga", 110, 92);
    canvas.setSprite("Level-Editor-Item-Locations.tga", 120, 94);
    canvas.setSprite("Level-Editor-Item-TestLevel.tga", 130, 100);
    canvas.setSprite("Level-Editor-Item-Delete.tga", 96, 88);
    canvas.setSprite("Level-Editor-Item-Texture.tga", 104, 86);
    canvas.setSprite("Menu-Item-NotificationBubble.tga", 40, 30);
    canvas.setSprite("white01.png", 4, 4);
    // Two palette entries, the first with a limit (its count badge).
    for (const std::int32_t uid : {40, 15}) {
      le_object entry;
      entry.uid = uid;
      entry.visible = true;
      entry.element = std::make_shared<myElement>();
      entry.element->bs_radius = 100.0f;
      entry.max_count = uid == 40 ? 3 : 0;
      gd.le_objects_append(entry);
    }
  }
  std::int32_t place(std::int32_t type, bool texture) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->can_change_texture = texture;
    addElement(gd, e);
    return gd.elements_size() - 1;
  }
  void draw() {
    canvas.clear();
    drawEditorHud(gd, canvas, m, models);
  }

  GameData gd;
  RecordingCanvas canvas;
  OneMeshModels models;
  UiMetrics m;
};

}  // namespace

// A new level (start and finish only) with its help shown, the finish selected, and an
// element dragged for 12 ticks: every picture at 0.6 opacity, the backdrop at 0.4 of that.
TEST_F(EditorPositions, EveryPictureWhereTheOverlaysRulesPutIt) {
  gd.setShow_le_help(true);
  place(7, false);
  gd.setLe_selected_element(place(8, true));
  gd.setElement_selected_timer(12);
  draw();
  const float a = 0.6f;
  // The strip: two slots 90 apart, so 180 long; the first slot centred 45 under the top.
  const float length = 180.0f, x0 = 40.0f, y0 = H - 45.0f;
  const std::vector<Place> table = {
      {"help: build", "Tutorial-Screen-03.tga", 0, false, 0.1f * W, 0.5f * H + 0.5f * 300 * 1.13f, 400 * 1.13f,
       300 * 1.13f, a},
      {"help: test ride", "Tutorial-Screen-04.tga", 0, false, 0.6f * W, 0.5f * H + 0.5f * 320 * 1.13f, 380 * 1.13f,
       320 * 1.13f, a},
      {"pause", "button_pause.tga", 0, false, W - 80, H, 80, 70, a},
      {"camera", "Level-Editor-Item-Camera.tga", 0, false, 0.55f * W, 90, 100, 90, a},
      {"snap", "Level-Editor-Item-SnapOff.tga", 0, false, 0.1f * W, 92, 110, 92, a},
      {"locations", "Level-Editor-Item-Locations.tga", 0, false, 0.65f * W, 94, 120, 94, a},
      {"test ride", "Level-Editor-Item-TestLevel.tga", 0, false, 0.7f * W, H, 130, 100, a},
      {"count badge", "Menu-Item-NotificationBubble.tga", 0, false, x0 + 0.3f * 40, y0 + 0.8f * 30, 40, 30, a},
      {"strip backdrop", "white01.png", 0, false, 0.0f, H, 0.12f * H, H, 0.4f * a},
      {"scroll bar", "white01.png", 1, false, 0.11f * H, H, 0.008f * H, H * H / length, a},
      {"texture (finish selected)", "Level-Editor-Item-Texture.tga", 0, false, 0.31f * W, 86, 104, 86, a},
  };
  expectPlaces(canvas, table);
  // The start and finish are never deleted.
  EXPECT_TRUE(canvas.quadsOf("Level-Editor-Item-Delete.tga").empty());
}

TEST_F(EditorPositions, TheSelectionsButtonsOnTheBottomEdge) {
  place(7, false);
  place(8, false);
  gd.setLe_selected_element(place(40, true));
  draw();
  expectPlaces(canvas, {
                           {"delete", "Level-Editor-Item-Delete.tga", 0, false, W - 96, 88, 96, 88, 1.0f},
                           {"texture", "Level-Editor-Item-Texture.tga", 0, false, 0.31f * W, 86, 104, 86, 1.0f},
                       });
  // Three elements: no help any more.
  EXPECT_TRUE(canvas.quadsOf("Tutorial-Screen-03.tga").empty());
}

// ---- The user levels screen --------------------------------------------------------------------

namespace {

class UserLevelPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    layoutScreen(gd, canvas, {1024, 768});
    canvas.setSprite("Card-06-UserMenu.tga", 250, 380);
    canvas.setSprite("Button-Create.tga", 200, 60);
    canvas.setSprite("Button-Download.tga", 210, 64);
    canvas.setSprite("Card-Tag-MyLevel.png", 90, 40);
    canvas.setSprite("Card-Tag-Downloaded.png", 96, 42);
    canvas.setSprite("le_icon_delete2.png", 40, 40);
    canvas.setSprite("le_icon_edit.png", 36, 36);
    canvas.setSprite("Menu-Item-Back.tga", 120, 70);
    canvas.setSprite("Menu-Item-Download.tga", 150, 50);
    canvas.setSprite("Button-Blue-Thin.png", 60, 48);
    gd.setGame_state(kStateUserLevels);
    gd.setIanimator(std::make_shared<Animations>());
    P = gd.polaroid_width();
    C = P / 0.69f;
  }
  // Card k's centre, the row unscrolled: the cards stand upright here.
  float tx(std::int32_t k) const { return gd.le_slots_offset() + P * (static_cast<float>(k) + 0.55f); }
  float ty() const { return 0.83f * H - 0.5f * C; }
  void addSlot(const char* name, bool approved, const char* code) { appendSaveSlot(gd, name, approved, code); }
  void addFetched(std::int32_t id, const char* name) {
    gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                  {"id", platform::PlistValue::integer(id)},
                                                                  {"name", platform::PlistValue::string(name)}}));
  }
  void draw() {
    canvas.clear();
    const float upright[8] = {};
    drawUserLevels(gd, canvas, canvas.metrics(), upright);
  }

  GameData gd;
  RecordingCanvas canvas;
  float P = 0.0f, C = 0.0f;
};

}  // namespace

// The menu card, an own level never test-ridden (its SHARE faded) and a fetched level.
TEST_F(UserLevelPositions, TheCardsPartsWhereTheScreensRulesPutThem) {
  addSlot("Hill", false, "");
  addFetched(7, "Fetched");
  draw();
  const float bw = 0.75f * 1.03f * P, bh = 0.285f * bw;
  const float faded = 80.0f / 255.0f;
  // The cards are drawn from the row's far end: the fetched level's bars first.
  const std::vector<Place> table = {
      {"menu card", "Card-06-UserMenu.tga", 0, false, tx(0) - 125, ty() + 0.5f * 1.03f * P * 40 / 35, 250, 380, 1},
      {"create", "Button-Create.tga", 0, false, tx(0) - 100, ty() + 1.03f * 60, 200, 60, 1},
      {"download", "Button-Download.tga", 0, false, tx(0) - 105, ty() - 0.03f * 64, 210, 64, 1},
      {"own card's shadow", "Card-Shadow.png", 1, false, tx(1) - 0.5f * 1.08306f * P, ty() + 0.5f * 1.08306f * C,
       1.08306f * P, 1.08306f * C, 1},
      {"own card", "Card-05-User.tga", 1, false, tx(1) - 0.5f * 1.03f * P, ty() + 0.5f * 1.03f * C, 1.03f * P,
       1.03f * C, 1},
      {"own card's tag", "Card-Tag-MyLevel.png", 0, false, tx(1) + 0.02f * 1.03f * P, ty() + 1.01f * 0.5f * 1.03f * C,
       90, 40, 1},
      // In the picture window's top-right corner (18 of the face's 276 pixels in from its
      // right edge), a hundredth of the face in from it and under the tag: on its own card.
      {"own card's delete", "le_icon_delete2.png", 1, false, tx(1) + (0.5f - 18.0f / 276.0f - 0.01f) * 1.03f * P - 40,
       ty() + 1.01f * 0.5f * 1.03f * C - 40 - 0.01f * 1.03f * C, 40, 40, 1},
      {"own card's PLAY/EDIT", "Button-Blue-Thin.png", 2, true, tx(1) - 0.5f * bw, ty() - 0.45f * bh, bw, bh, 1},
      {"own card's faded SHARE", "Button-Blue-Thin.png", 3, true, tx(1) - 0.5f * bw, ty() - 1.4f * bh, bw, bh, faded},
      {"fetched card", "Card-05-User.tga", 0, false, tx(2) - 0.5f * 1.03f * P, ty() + 0.5f * 1.03f * C, 1.03f * P,
       1.03f * C, 1},
      {"fetched card's tag", "Card-Tag-Downloaded.png", 0, false, tx(2) + 0.02f * 1.03f * P,
       ty() + 1.01f * 0.5f * 1.03f * C, 96, 42, 1},
      {"fetched card's edit", "le_icon_edit.png", 0, false, tx(2) - 0.5f * 36, ty() + 0.515f * C + 0.3f * 36, 36, 36,
       1},
      {"fetched card's PLAY", "Button-Blue-Thin.png", 0, true, tx(2) - 0.5f * bw, ty() - 0.45f * bh, bw, bh, 1},
      {"fetched card's RESHARE", "Button-Blue-Thin.png", 1, true, tx(2) - 0.5f * bw, ty() - 1.4f * bh, bw, bh, 1},
      {"back", "Menu-Item-Back.tga", 0, false, 0.05f * W, 0.99f * H, 120, 70, 1},
  };
  expectPlaces(canvas, table);
}

// A slot's SHARE is bright only once the level was test-ridden and has its code.
TEST_F(UserLevelPositions, ShareIsFadedUntilTheLevelIsApprovedWithACode) {
  const struct {
    bool approved;
    const char* code;
    float alpha;
  } cases[] = {{false, "", 80.0f}, {false, "QX7A", 80.0f},  {true, "", 80.0f},
               {true, "0", 80.0f}, {true, "(null)", 80.0f}, {true, "QX7A", 255.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.approved ? "approved, " : "not approved, ") + "code \"" + c.code + "\"");
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
    addSlot("Hill", c.approved, c.code);
    draw();
    const float bw = 0.75f * 1.03f * P, bh = 0.285f * bw;
    expectPlaces(canvas, {{"SHARE", "Button-Blue-Thin.png", 1, true, tx(1) - 0.5f * bw, ty() - 1.4f * bh, bw, bh,
                           c.alpha / 255.0f}});
  }
}

// Only a card reaching onto the screen is drawn: its right side, 1.2 card widths from its
// left edge, past 0, and its left edge before W (both strictly).
TEST_F(UserLevelPositions, OnlyCardsReachingOntoTheScreenAreDrawn) {
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"}) addSlot(name, false, "");
  const struct {
    const char* what;
    float offset;
    std::int32_t first, last;  // the cards drawn
  } cases[] = {
      // Card 1's right side 0.5 past 0 and card 6's left edge 0.5 before W... (6 - 2.2) P < W.
      {"card 1 just in", -2.2f * P + 0.5f, 1, 5},
      {"card 1 just out", -2.2f * P - 0.5f, 2, 5},
      {"card 4 just in at the right", W - 4.0f * P - 0.5f, 0, 4},
      {"card 4 just out at the right", W - 4.0f * P + 0.5f, 0, 3},
      // On the edges themselves a card is out: its right side on 0, its left edge on W.
      {"card 1's right side on the left edge", -2.2f * P, 2, 5},
      {"card 4's left edge on the right edge", W - 4.0f * P, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gd.setLe_slots_offset(c.offset);
    draw();
    // The menu card is card 0; a level card k shows its number and its face.
    std::vector<std::int32_t> drawn;
    if (!canvas.quadsOf("Card-06-UserMenu.tga").empty()) drawn.push_back(0);
    for (std::int32_t k = 1; k <= 8; ++k)
      if (canvas.textOf(std::to_string(k))) drawn.push_back(k);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), c.first);
    EXPECT_EQ(drawn.back(), c.last);
    EXPECT_EQ(canvas.quadsOf("Card-05-User.tga").size() + (drawn.front() == 0 ? 1u : 0u), drawn.size());
  }
}

// The code entry: the dimming, its back button, the grey field, the download button, and
// the typed code centred on the field whether its cursor shows or not; the reshare panel's
// back button and code the same way.
TEST_F(UserLevelPositions, ThePanelsWhereTheScreensRulesPutThem) {
  gd.setLe_download_menu_on(true);
  gd.setLevelCodeDownload("abc");
  // The cursor shows 8 frames of every 15, from the first.
  for (const auto& [frame, cursor] : {std::pair{0, true}, std::pair{7, true}, std::pair{8, false}, std::pair{14, false},
                                      std::pair{15, true}, std::pair{22, true}}) {
    SCOPED_TRACE(frame);
    gd.ianimator()->setFrame(frame);
    draw();
    expectPlaces(canvas, {
                             {"dimming", "black.png", 0, false, 0, H, W, H, 0.78f},
                             {"code panel's back", "Menu-Item-Back.tga", 1, false, 0.18f * W, 0.93f * H, 120, 70, 1},
                             {"code field", "white01.png", 0, false, 0.4f * W, 0.75f * H, 0.2f * W, 0.09f * H, 1},
                             {"download", "Menu-Item-Download.tga", 0, false, 0.5f * (W - 150), 0.65f * H, 150, 50, 1},
                         });
    const RecordedText* code = canvas.textOf(cursor ? "abc_" : "abc");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(canvas.textOf(cursor ? "abc" : "abc_"), nullptr);
    // Shifted right by half the cursor's width, so that the code itself is centred.
    const float whole = RecordingCanvas::width("abc_", code->scale),
                cursorWidth = RecordingCanvas::width("_", code->scale);
    EXPECT_NEAR(code->x, 0.5f * W - 0.5f * whole + 0.5f * cursorWidth, 1e-2f);
  }
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(true);
  gd.setLe_reshare_code("QX7A");
  draw();
  expectPlaces(canvas, {
                           {"reshare panel's back", "Menu-Item-Back.tga", 1, false, 0.15f * W, 0.93f * H, 120, 70, 1},
                           {"code field", "white01.png", 0, false, 0.4f * W, 0.75f * H, 0.2f * W, 0.09f * H, 1},
                           {"EMAIL FRIEND", "Button-Blue-Thin.png", 0, true, 0.36f * W, 0.65f * H, 0.28f * W, 48, 1},
                       });
  const RecordedText* code = canvas.textOf("QX7A");
  ASSERT_NE(code, nullptr);
  EXPECT_NEAR(code->x, 0.5f * W - 0.5f * RecordingCanvas::width("QX7A", code->scale), 1e-2f);
}

// Where the screen's texts stand: each centred across on its x, the top of its line at its
// y (the recording canvas hangs a text's capitals from a tenth of its scale under that).
// A card's title stands on the card's middle, 0.4 of the card's height under its centre;
// each panel's title at 0.85 H, its footer's two lines at 0.5 H and 0.45 H.
TEST_F(UserLevelPositions, TheTextsWhereTheScreensRulesPutThem) {
  struct Text {
    const char* text;
    float x, top;
  };
  const auto expectTexts = [this](const std::vector<Text>& table) {
    for (const Text& t : table) {
      SCOPED_TRACE(t.text);
      const RecordedText* drawn = canvas.textOf(t.text);
      ASSERT_NE(drawn, nullptr);
      EXPECT_NEAR(0.5f * (drawn->left + drawn->right), t.x, 1e-2f) << "across";
      EXPECT_NEAR(drawn->top + 0.1f * drawn->scale, t.top, 1e-2f) << "the line's top";
    }
  };
  addSlot("Hill", true, "QX7A");
  addFetched(7, "Fetched");
  draw();
  expectTexts({{"Hill", tx(1), ty() - 0.4f * C}, {"Fetched", tx(2), ty() - 0.4f * C}});

  gd.setLe_reshare_menu_on(true);
  gd.setLe_reshare_code("QX7A");
  draw();
  const std::vector<Text> footer = {{"GET MORE CODES AT", 0.5f * W, 0.5f * H},
                                    {"THE RALLYVANE LEVEL SERVER", 0.5f * W, 0.45f * H}};
  expectTexts({{"SHARE LEVEL CODE", 0.5f * W, 0.85f * H}});
  expectTexts(footer);

  gd.setLe_reshare_menu_on(false);
  gd.setLe_download_menu_on(true);
  draw();
  expectTexts({{"ENTER LEVEL CODE", 0.5f * W, 0.85f * H}});
  expectTexts(footer);
}

// Each card leans by its own angle from the table (card k by entry k, the menu card by the
// first), swaying with the frame counter F by 0.01 sin(F a / 10) radians about its centre.
TEST_F(UserLevelPositions, EachCardLeansByItsOwnAngleAndSways) {
  addSlot("Hill", true, "QX7A");
  addFetched(7, "Fetched");
  const float angles[] = {0.05f, -0.04f, 0.03f, 0.06f};
  for (const std::int32_t frame : {0, 250}) {
    SCOPED_TRACE(frame);
    gd.ianimator()->setFrame(frame);
    canvas.clear();
    drawUserLevels(gd, canvas, canvas.metrics(), angles);
    // The level cards are drawn from the row's far end; the menu card has a face of its own.
    const std::vector<RecordedQuad> levelFaces = canvas.quadsOf("Card-05-User.tga");
    const std::vector<RecordedQuad> menuFaces = canvas.quadsOf("Card-06-UserMenu.tga");
    ASSERT_EQ(levelFaces.size(), 2u);
    ASSERT_EQ(menuFaces.size(), 1u);
    const RecordedQuad faces[3] = {menuFaces[0], levelFaces[1], levelFaces[0]};
    for (std::int32_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const RecordedQuad& face = faces[k];
      const float a = angles[k];
      const float lean = a + 0.01f * std::sin(static_cast<float>(frame) * a / 10.0f);
      // Its bottom edge (the first two corners) runs at the card's lean.
      EXPECT_NEAR(std::atan2(face.corners[4] - face.corners[1], face.corners[3] - face.corners[0]), lean, 1e-5f);
      if (k == 0) continue;
      // A level card's face is centred on the card's centre.
      EXPECT_NEAR(0.5f * (face.corners[0] + face.corners[6]), tx(k), 1e-2f);
      EXPECT_NEAR(0.5f * (face.corners[1] + face.corners[7]), ty(), 1e-2f);
    }
  }
}

// The code field is pressed where it is drawn.
TEST_F(UserLevelPositions, TheCodeFieldIsPressedWhereItIsDrawn) {
  gd.setLe_download_menu_on(true);
  draw();
  const UserLevelPanels panels = userLevelPanels(gd, canvas.metrics(), canvas);
  expectSameRect(panels.codeField, quadOf(canvas, "white01.png"), "the code field");
}
