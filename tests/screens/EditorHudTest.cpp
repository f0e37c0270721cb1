// The level editor's overlay over the recording canvas: the fade while an element is
// dragged, the help pictures of a new level, the palette strip's models, badges, backdrop
// and scroll bar, and the buttons of the selected element.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/myElement.h"
#include "render/RenderQueue.h"
#include "screens/EditorHud.h"
#include "screens/EditorLayout.h"
#include "screens/GoalList.h"

namespace {

constexpr float kW = 1024.0f, kH = 768.0f;

// Every kind has a model of two meshes: its visible part and its pick shape.
class KindModels final : public OverlayModels {
 public:
  KindModels() {
    list.geometries.resize(2);
    list.names = {"le_box", "lee_box"};
    list.textureNames = {"box.png", ""};
    list.matrices.resize(2);
  }
  const PodMeshList* model(const char*) override { return nullptr; }
  const PodMeshList* kindModel(std::int32_t) override { return &list; }
  const xt::Sprite* meshSprite(const char*) override { return &sprite; }
  void drawMesh(const PodMeshList& l, std::int32_t mesh, const xt::Sprite* s, const xt::Mat4& transform,
                float opacity) override {
    drawn.push_back({l.names[static_cast<std::size_t>(mesh)], s == &sprite ? "own" : "other", opacity, transform});
  }
  struct Drawn {
    std::string mesh, texture;
    float opacity;
    xt::Mat4 transform;
    // Where the model's origin lands (overlay pixels, depth) and how much it is enlarged:
    // the turns keep lengths, so the length of its first axis is its scale.
    float x() const { return transform.m[12]; }
    float y() const { return transform.m[13]; }
    float z() const { return transform.m[14]; }
    float scale() const { return std::hypot(transform.m[0], transform.m[1], transform.m[2]); }
  };
  PodMeshList list;
  xt::Sprite sprite;
  std::vector<Drawn> drawn;
};

class EditorHud : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(static_cast<int>(kW));
    gd->setScreen_max_y(static_cast<int>(kH));
    gd->setGame_state(kStateEditor);
    gd->setLe_selected_element(-1);
    gd->setIanimator(std::make_shared<Animations>());
    m.screenWidth = kW;
    m.screenHeight = kH;
    m.uiScale = kH / 768.0f;
    m.baseFontSize = 0.06f * kH;
    m.pointerFromTop = -1000.0f;
    m.pointerFromLeft = -1000.0f;
    models.sprite.width = 64;
    models.sprite.height = 64;
    for (std::int32_t uid : {40, 11, 15}) {
      le_object entry;
      entry.uid = uid;
      entry.visible = true;
      entry.element = std::make_shared<myElement>();
      entry.element->bs_radius = 100.0f;
      entry.element->can_change_texture = uid == 40;
      gd->le_objects_append(entry);
    }
  }
  void draw() {
    canvas.clear();
    models.drawn.clear();
    drawEditorHud(*gd, canvas, m, models);
  }
  std::shared_ptr<myElement> place(std::int32_t type, bool texture) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->can_change_texture = texture;
    addElement(*gd, e);
    return e;
  }

  std::unique_ptr<GameData> gd;
  RecordingCanvas canvas;
  KindModels models;
  UiMetrics m;
};

TEST_F(EditorHud, TheOverlayFadesAwayDuringADrag) {
  struct Case {
    std::int32_t ticks;
    float alpha;
  };
  for (const Case c : {Case{0, 1.0f}, Case{10, 1.0f}, Case{11, 0.8f}, Case{12, 0.6f}, Case{13, 0.4f}, Case{14, 0.2f},
                       Case{15, 0.0f}, Case{16, 0.0f}, Case{40, 0.0f}}) {
    SCOPED_TRACE(c.ticks);
    gd->setElement_selected_timer(c.ticks);
    draw();
    for (const RecordedQuad& q : canvas.quads) {
      const float expected = q.sprite == "white01.png" && q.maxX() - q.minX() > 0.1f * kH ? 0.4f * c.alpha : c.alpha;
      EXPECT_NEAR(q.colour[3], expected, 1e-5f) << q.sprite;
    }
    for (const KindModels::Drawn& d : models.drawn)
      EXPECT_NEAR(d.opacity, std::floor(255.0f * c.alpha) / 255.0f, 1e-5f);
  }
}

TEST_F(EditorHud, HelpShowsOnlyOnANewLevel) {
  gd->setShow_le_help(true);
  place(7, false);
  place(8, false);
  draw();
  EXPECT_EQ(canvas.quadsOf("Tutorial-Screen-03.tga").size(), 1u);
  EXPECT_EQ(canvas.quadsOf("Tutorial-Screen-04.tga").size(), 1u);
  place(40, true);
  draw();
  EXPECT_TRUE(canvas.quadsOf("Tutorial-Screen-03.tga").empty());
  EXPECT_TRUE(canvas.quadsOf("Tutorial-Screen-04.tga").empty());
}

TEST_F(EditorHud, TheStripShowsEveryKindWithoutItsPickShapeAndCountsWhatIsLeft) {
  gd->le_objects_at(1)->max_count = 25;
  gd->le_objects_at(1)->current_count = 25;
  gd->le_objects_at(2)->max_count = 3;
  gd->le_objects_at(2)->current_count = 1;
  draw();
  // Each kind: its part and the white rim behind it, never the pick shape.
  ASSERT_EQ(models.drawn.size(), 6u);
  for (const KindModels::Drawn& d : models.drawn) EXPECT_EQ(d.mesh, "le_box");
  // The box changes texture: shown in wood, not its own; the rim is white.
  EXPECT_EQ(models.drawn[0].texture, "other");
  EXPECT_EQ(models.drawn[2].texture, "own");
  // The checkpoints are used up: faint.
  EXPECT_NEAR(models.drawn[2].opacity, 35.0f / 255.0f, 1e-6f);
  ASSERT_NE(canvas.textOf("0"), nullptr);
  ASSERT_NE(canvas.textOf("2"), nullptr);
  EXPECT_EQ(canvas.quadsOf("Menu-Item-NotificationBubble.tga").size(), 2u);
}

// The count of what is left of a kind stands on the bubble drawn for it, whatever its number
// of digits: measured from the bubble's quad as drawn and the count's letters as they land,
// the count lies inside the bubble with its middle on the bubble's middle half.
TEST_F(EditorHud, TheBadgeCountStandsOnItsBubble) {
  canvas.setSprite("Menu-Item-NotificationBubble.tga", 44, 44);
  struct Case {
    std::int32_t max, used;
    const char* shown;
  };
  for (const Case& c : {Case{3, 1, "2"}, Case{25, 5, "20"}, Case{1000, 1, "999"}}) {
    SCOPED_TRACE(c.shown);
    gd->le_objects_at(2)->max_count = c.max;
    gd->le_objects_at(2)->current_count = c.used;
    draw();
    const RecordedText* count = canvas.textOf(c.shown);
    ASSERT_NE(count, nullptr);
    // At most 0.7 of the base font: a longer count shrinks rather than leave its bubble.
    EXPECT_LE(count->scale, 0.7f * 0.06f * kH + 1e-3f);
    const std::vector<RecordedQuad> bubbles = canvas.quadsOf("Menu-Item-NotificationBubble.tga");
    ASSERT_EQ(bubbles.size(), 1u);
    const RecordedQuad& bubble = bubbles[0];
    EXPECT_GE(count->left, bubble.minX());
    EXPECT_LE(count->right, bubble.maxX());
    EXPECT_GE(count->bottom, bubble.minY());
    EXPECT_LE(count->top, bubble.maxY());
    const float bw = bubble.maxX() - bubble.minX(), bh = bubble.maxY() - bubble.minY();
    EXPECT_NEAR(0.5f * (count->left + count->right), 0.5f * (bubble.minX() + bubble.maxX()), 0.25f * bw);
    EXPECT_NEAR(0.5f * (count->bottom + count->top), 0.5f * (bubble.minY() + bubble.maxY()), 0.25f * bh);
  }
}

// Each kind's model turns on its slot's centre, 40 in from the left and 90 apart from 45
// under the top edge, enlarged to fit a ball of 30 (its template's is 100 across here); a
// checkpoint's (11) is a fifth of that and stands 25 lower, so that its flag shows whole.
// Behind each model (at depth 10 against its 30) its white rim is the same model a tenth
// larger on the same centre, in front of the model on a large Retina screen.
TEST_F(EditorHud, EachModelAndItsRimStandOnTheirSlotAtTheirSize) {
  struct Case {
    const char* what;
    std::int32_t slot;
    float drop, scale;
  };
  const Case cases[] = {{"box", 0, 0.0f, 0.3f}, {"checkpoint", 1, 25.0f, 0.06f}, {"other kind", 2, 0.0f, 0.3f}};
  for (const bool largeRetina : {false, true}) {
    gd->setIPad(largeRetina);
    gd->setIRetina(largeRetina);
    gd->ianimator()->setFrame(70);
    draw();
    // Each kind: its model, then its rim.
    ASSERT_EQ(models.drawn.size(), 6u);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (largeRetina ? " on a large Retina screen" : ""));
      const KindModels::Drawn& model = models.drawn[2 * static_cast<std::size_t>(c.slot)];
      const KindModels::Drawn& rim = models.drawn[2 * static_cast<std::size_t>(c.slot) + 1];
      const float slotY = kH - 45.0f - 90.0f * static_cast<float>(c.slot);
      EXPECT_NEAR(model.x(), 40.0f, 1e-3f);
      EXPECT_NEAR(model.y(), slotY - c.drop, 1e-3f);
      EXPECT_NEAR(model.z(), 30.0f, 1e-3f);
      EXPECT_NEAR(model.scale(), c.scale, 1e-5f);
      EXPECT_NEAR(rim.x(), model.x(), 1e-3f);
      EXPECT_NEAR(rim.y(), model.y(), 1e-3f);
      EXPECT_NEAR(rim.z(), largeRetina ? -10.0f : 10.0f, 1e-3f);
      EXPECT_NEAR(rim.scale(), 1.1f * c.scale, 1e-5f);
    }
  }
}

// The scroll bar is the share of the strip in view, as far down its track as the strip is
// scrolled: at the top edge unscrolled, half way the same gap above it as below, scrolled
// to the strip's end on the bottom edge.
TEST_F(EditorHud, TheScrollBarShowsTheShareOfTheStripInViewWhereItIs) {
  struct Case {
    const char* what;
    std::int32_t kinds;
    float offset;
    float top, length;
  };
  // Three slots of 90 are shorter than the screen: the bar is longer than the screen.
  // Twelve are 1080 long, 312 more than the screen.
  const float twelve = kH * kH / 1080.0f;
  const Case cases[] = {
      {"three slots", 3, 0.0f, kH, kH * kH / 270.0f},
      {"twelve slots", 12, 0.0f, kH, twelve},
      {"twelve slots, half way", 12, -156.0f, kH - 0.5f * (kH - twelve), twelve},
      {"twelve slots, at the end", 12, -312.0f, twelve, twelve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (gd->le_objects_size() < c.kinds) {
      le_object entry = *gd->le_objects_at(0);
      entry.uid = 40 + gd->le_objects_size();
      gd->le_objects_append(entry);
    }
    gd->setLe_dash_off(c.offset);
    draw();
    const auto whites = canvas.quadsOf("white01.png");
    ASSERT_EQ(whites.size(), 2u);
    const RecordedQuad& backdrop = whites[0];
    EXPECT_EQ(backdrop.maxY(), kH);
    EXPECT_NEAR(backdrop.maxX(), 0.12f * kH, 1e-3f);
    const RecordedQuad& bar = whites[1];
    EXPECT_NEAR(bar.maxY(), c.top, 1e-2f);
    EXPECT_NEAR(bar.maxY() - bar.minY(), c.length, 1e-2f);
  }
}

TEST_F(EditorHud, TheSelectionsButtonsFollowWhatItIs) {
  struct Case {
    std::int32_t type;
    bool texture, deleteButton;
  };
  for (const Case c : {Case{7, false, false}, Case{8, true, false}, Case{40, true, true}, Case{15, false, true}}) {
    SCOPED_TRACE(c.type);
    clearElements(*gd);
    place(c.type, c.texture);
    gd->setLe_selected_element(0);
    draw();
    EXPECT_EQ(canvas.quadsOf(kEditorDelete).size(), c.deleteButton ? 1u : 0u);
    EXPECT_EQ(canvas.quadsOf(kEditorTexture).size(), c.texture ? 1u : 0u);
  }
}

TEST_F(EditorHud, TheSnapButtonShowsItsState) {
  gd->setLe_snap_on(true);
  draw();
  EXPECT_EQ(canvas.quadsOf(kEditorSnapOn).size(), 1u);
  EXPECT_TRUE(canvas.quadsOf(kEditorSnapOff).empty());
  gd->setLe_snap_on(false);
  draw();
  EXPECT_EQ(canvas.quadsOf(kEditorSnapOff).size(), 1u);
  // Pressed under the pointer, with its own pressed picture.
  m.pointerFromTop = kH - 10.0f;
  m.pointerFromLeft = 0.1f * kW + 10.0f;
  draw();
  EXPECT_EQ(canvas.quadsOf(kEditorSnapOffPressed).size(), 1u);
}

}  // namespace
