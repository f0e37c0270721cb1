#include "screens/EditorHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelPalette.h"
#include "render/RenderQueue.h"
#include "screens/Controls.h"
#include "screens/EditorLayout.h"
#include "screens/GoalList.h"
#include "screens/OverlayToolkit.h"
#include "screens/ScreenServices.h"

namespace {

constexpr const char* kHelpBuild = "Tutorial-Screen-03.tga";
constexpr const char* kHelpTest = "Tutorial-Screen-04.tga";
constexpr const char* kBadge = "Menu-Item-NotificationBubble.tga";
constexpr const char* kWhite = "white01.png";
constexpr const char* kWood = "Material-Wood-01.png";
constexpr const char* kSignFace = "Sign-01.tga";
constexpr const char* kJetpackFlame = "le_jetpack_01-submesh1";

OverlayColour faded(float a) { return {1.0f, 1.0f, 1.0f, a}; }

// `pointed`: the editor's control under the pointer (Controls.h), which a press there acts
// on; the button shows pressed while that is its own control.
void drawButton(OverlayCanvas& canvas, const ScreenControl* pointed, ControlId id, const LayoutButton& b,
                const char* normal, const char* pressed, float z, float a) {
  const bool down = isControl(pointed, id);
  const OverlayRect& r = down ? b.pressed : b.drawn;
  drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(down ? pressed : normal), faded(a), z);
}

// The two help pictures of a new level; they fade with the rest of the overlay, or they
// would hide the element being dragged.
void drawHelp(GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, float a) {
  if (!gd.show_le_help() || gd.propCount() > 2) return;
  const float W = m.screenWidth, H = m.screenHeight;
  const struct {
    const char* name;
    float x;
  } pictures[] = {{kHelpBuild, 0.1f * W}, {kHelpTest, 0.6f * W}};
  for (const auto& p : pictures) {
    const OverlaySize size = canvas.spriteSize(p.name);
    const float w = size.w * m.uiScale * 1.13f, h = size.h * m.uiScale * 1.13f;
    drawPlainQuad(canvas, p.x, 0.5f * H + 0.5f * h, w, h, canvas.sprite(p.name), faded(a), 6.8f);
  }
}

// The texture a palette model's mesh is shown with; null when it has none.
const xt::Sprite* slotTexture(OverlayCanvas& canvas, OverlayModels& models, const myElement& templ, std::int32_t kind,
                              const PodMeshList& list, std::size_t mesh, bool& blended) {
  const std::string& name = list.names[mesh];
  const bool own = !templ.can_change_texture || (kind == 16 && name.find("le_sign_wood") != std::string::npos);
  if (own) {
    if (mesh >= list.textureNames.size() || list.textureNames[mesh].empty()) return nullptr;
    const xt::Sprite* sprite = models.meshSprite(list.textureNames[mesh].c_str());
    return sprite && sprite->width > 0 ? sprite : nullptr;
  }
  if (kind == 16) {
    blended = true;
    return canvas.sprite(kSignFace);
  }
  return canvas.sprite(kWood);
}

xt::Mat4 slotTransform(const PodMeshList& list, std::int32_t kind, std::size_t mesh, float x, float y, float z,
                       float scale, float turn) {
  xt::Mat4 t = overlayTranslation(x, y, z);
  t.multiply(overlayRotation(1.0f, 0.0f, 0.0f, 20.0f));
  t.multiply(overlayRotation(0.0f, 1.0f, 0.0f, turn));
  t.multiply(overlayScale(scale));
  // The checkpoints' parts are placed by their nodes (the pole and the banner apart).
  if ((kind == 11 || kind == 58) && mesh < list.matrices.size() && !list.matrices[mesh].empty())
    t.multiply(list.matrices[mesh][0]);
  return t;
}

void drawSlotModel(GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const UiMetrics& m,
                   const le_object& entry, float x0, float yi, float a) {
  const myElement& templ = *entry.element;
  const PodMeshList* list = models.kindModel(entry.uid);
  if (!list || !(templ.bs_radius > 0.0f)) return;
  const std::int32_t kind = entry.uid;
  const float s = m.uiScale;
  const bool checkpoint = kind == 11 || kind == 58;
  const float k = 30.0f / templ.bs_radius * s * (checkpoint ? 0.2f : 1.0f);
  const float y = checkpoint ? yi - 25.0f * s : yi;
  const bool used = entry.max_count > 0 && entry.current_count >= entry.max_count;
  const std::int32_t A =
      used ? static_cast<std::int32_t>(35.0f * a) : static_cast<std::int32_t>(std::floor(255.0f * a));
  const float opacity = static_cast<float>(A) / 255.0f;
  const float turn = gd.ianimator() ? static_cast<float>(gd.ianimator()->getFrame()) : 0.0f;
  const float outlineDepth = gd.iPad() && gd.iRetina() ? -10.0f : 10.0f;
  const xt::Sprite* white = canvas.sprite(kWhite);

  const std::size_t count = std::min(list->geometries.size(), list->names.size());
  for (std::size_t j = count; j-- > 0;) {
    const std::string& name = list->names[j];
    if (name.find("lee_") != std::string::npos) continue;  // the pick shapes
    const bool flame = kind == 17 && name.find(kJetpackFlame) != std::string::npos;
    bool blended = A != 255 || flame;
    const xt::Sprite* texture = slotTexture(canvas, models, templ, kind, *list, j, blended);
    canvas.setMode(blended ? 5 : 0);
    canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
    const auto mesh = static_cast<std::int32_t>(j);
    if (texture) models.drawMesh(*list, mesh, texture, slotTransform(*list, kind, j, x0, y, 30.0f, k, turn), opacity);
    // A white copy a tenth larger behind the model gives it a rim against the level.
    if (kind == 16 || flame) continue;
    models.drawMesh(*list, mesh, white, slotTransform(*list, kind, j, x0, y, outlineDepth, 1.1f * k, turn), opacity);
  }
}

void drawSlotBadge(OverlayCanvas& canvas, const UiMetrics& m, const le_object& entry, float x0, float yi, float a) {
  if (entry.max_count <= 0) return;
  canvas.setMode(5);
  const OverlaySize size = canvas.spriteSize(kBadge);
  const float w = size.w * m.uiScale, h = size.h * m.uiScale;
  // The bubble covers x0 + 0.3w .. x0 + 1.3w and yi - 0.2h .. yi + 0.8h.
  drawQuad(canvas, 0.3f * w, 0.8f * h, w, h, canvas.sprite(kBadge), faded(a), 0.0f, overlayTranslation(x0, yi, 70.0f));
  // Drawn now, or the queued bubble would be drawn over its own number.
  canvas.flushAll();
  char text[16];
  std::snprintf(text, sizeof text, "%d", entry.max_count - entry.current_count);
  canvas.setFont(1);
  // 0.7 F centred on 0.75 w, hanging from 0.65 h; a count of several digits shrinks to
  // stay on the bubble's face (its inner four fifths).
  canvas.setTextScale(0.7f * m.baseFontSize);
  canvas.setTextScale(fitTextScale(canvas.textScale(), canvas.textWidth(text), 0.8f * w));
  canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  const float tw = canvas.textWidth(text);
  const float left = x0 + 0.75f * w - 0.5f * tw, top = yi + 0.65f * h;
  canvas.textBox(x0 + 0.35f * w, yi + 0.8f * h, 0.8f * w, h);
  canvas.drawText(left, top, text);
  canvas.flushText(overlayTranslation(0.0f, 0.0f, 71.0f));
  canvas.setFont(0);
}

void drawStrip(GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const UiMetrics& m, float a) {
  const float H = m.screenHeight, s = m.uiScale;
  const std::int32_t n = getVisibleObjectsCount(gd);
  const float x0 = std::trunc(40.0f * s);
  for (std::int32_t i = 0; i < n; ++i) {
    const le_object entry = getVisibleLeObject(gd, i);
    if (!entry.element) continue;
    const float yi = std::trunc(H - gd.le_dash_off() - (kPaletteSlotPitch * static_cast<float>(i) + 45.0f) * s);
    drawSlotModel(gd, canvas, models, m, entry, x0, yi, a);
    drawSlotBadge(canvas, m, entry, x0, yi, a);
  }
  canvas.setMode(5);
  drawPlainQuad(canvas, 0.0f, H, 0.12f * H, H, canvas.sprite(kWhite), faded(0.4f * a), -1.0f);
  // The scroll bar: the share of the strip in view, where it is.
  const float length = kPaletteSlotPitch * static_cast<float>(n) * s;
  if (length > 0.0f) {
    drawPlainQuad(canvas, 0.11f * H, H + H * gd.le_dash_off() / length, 0.008f * H, H * H / length,
                  canvas.sprite(kWhite), faded(a), 0.0f);
  }
}

}  // namespace

float editorHudOpacity(std::int32_t dragTicks) {
  if (dragTicks <= 10) return 1.0f;
  if (dragTicks > 15) return 0.0f;
  // Counted down to the tick it is gone at: 1 - 3/5 lands a hair under 0.4 in floats, and
  // the models' opacity byte, floor(255 a), would lose a step.
  return static_cast<float>(15 - dragTicks) / 5.0f;
}

void drawEditorHud(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services) {
  drawEditorHud(gd, canvas, canvas.metrics(), services.overlay());
}

void drawEditorHud(GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, OverlayModels& models) {
  const float a = editorHudOpacity(gd.element_selected_timer());
  canvas.setMode(5);
  drawHelp(gd, canvas, m, a);

  const EditorLayout l = editorLayout(m, canvas, gd.le_snap_on());
  const ScreenControls controls = editorControls(gd, m, canvas);
  const ScreenControl* pointed = controls.underPointer(gd, m);
  drawButton(canvas, pointed, ControlId::EditorMenu, l.menu, kEditorMenu, kEditorMenuPressed, 6.8f, a);
  drawButton(canvas, pointed, ControlId::EditorZoom, l.zoom, kEditorZoom, kEditorZoomPressed, 6.8f, a);
  if (gd.le_snap_on()) {
    drawButton(canvas, pointed, ControlId::EditorSnap, l.snap, kEditorSnapOn, kEditorSnapOnPressed, 6.8f, a);
  } else {
    drawButton(canvas, pointed, ControlId::EditorSnap, l.snap, kEditorSnapOff, kEditorSnapOffPressed, 6.8f, a);
  }
  drawButton(canvas, pointed, ControlId::EditorLocations, l.locations, kEditorLocations, kEditorLocationsPressed, 6.0f,
             a);
  drawButton(canvas, pointed, ControlId::EditorTestRide, l.testRide, kEditorTestRide, kEditorTestRidePressed, 6.0f, a);

  drawStrip(gd, canvas, models, m, a);

  canvas.setMode(5);
  if (const std::shared_ptr<myElement> e = getElement(gd, gd.le_selected_element())) {
    if (e->type != kElementStart && e->type != kElementFinish)
      drawButton(canvas, pointed, ControlId::EditorDelete, l.remove, kEditorDelete, kEditorDeletePressed, 6.8f, a);
    if (e->can_change_texture)
      drawButton(canvas, pointed, ControlId::EditorTexture, l.texture, kEditorTexture, kEditorTexturePressed, 6.0f, a);
  }
  canvas.setMode(5);
}
