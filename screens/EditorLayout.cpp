/*
 * Works out where each editor button is drawn, shown pressed and touched, from the screen size and
 * the sprite sizes scaled by uiScale. Each rectangle is x, y, w, h with y as the top edge counted
 * up from the bottom, so y = H hangs a button from the top edge and y = h stands it on the bottom
 * edge. The zoom, snap and delete buttons then get their own touch area.
 */
#include "screens/EditorLayout.h"

namespace {

// A button whose top-left corner depends on its own size: `place` answers the rectangle for
// a size, and the pressed picture is placed again from its own size.
template <typename Place>
LayoutButton placed(const UiMetrics& m, SpriteSizes& sizes, const char* normal, const char* pressed, Place place) {
  const OverlaySize n = sizes.spriteSize(normal);
  const OverlaySize p = sizes.spriteSize(pressed);
  const OverlayRect drawn = place(n.w * m.uiScale, n.h * m.uiScale);
  // The drawn rectangle is returned a second time as the default touch area, which some callers
  // below replace.
  return {drawn, place(p.w * m.uiScale, p.h * m.uiScale), drawn};
}

}  // namespace

EditorLayout editorLayout(const UiMetrics& m, SpriteSizes& sizes, bool snapOn) {
  const float W = m.screenWidth, H = m.screenHeight;
  EditorLayout l;
  l.menu = placed(m, sizes, kEditorMenu, kEditorMenuPressed, [&](float w, float h) {
    return OverlayRect{W - w, H, w, h};
  });
  l.zoom = placed(m, sizes, kEditorZoom, kEditorZoomPressed, [&](float w, float h) {
    return OverlayRect{0.55f * W, h, w, h};
  });
  {
    // The zoom area is 1.2 times the picture's size at the same left edge, with its top at its own
    // height, so it grows rightwards and upwards. A 100 x 50 picture answers on 120 x 60.
    const OverlaySize z = sizes.spriteSize(kEditorZoom);
    const float w = 1.2f * z.w * m.uiScale, h = 1.2f * z.h * m.uiScale;
    l.zoom.area = {0.55f * W, h, w, h};
  }
  l.snap = placed(m, sizes, snapOn ? kEditorSnapOn : kEditorSnapOff,
                  snapOn ? kEditorSnapOnPressed : kEditorSnapOffPressed, [&](float w, float h) {
                    return OverlayRect{0.1f * W, h, w, h};
                  });
  {
    // Measured from the snap-on picture whatever `snapOn` is, so toggling snap never moves the
    // spot to press.
    const OverlaySize on = sizes.spriteSize(kEditorSnapOn);
    l.snap.area = {0.1f * W, on.h * m.uiScale, on.w * m.uiScale, on.h * m.uiScale};
  }
  l.locations = placed(m, sizes, kEditorLocations, kEditorLocationsPressed, [&](float w, float h) {
    return OverlayRect{0.65f * W, h, w, h};
  });
  l.testRide = placed(m, sizes, kEditorTestRide, kEditorTestRidePressed, [&](float w, float h) {
    return OverlayRect{0.7f * W, H, w, h};
  });
  l.remove = placed(m, sizes, kEditorDelete, kEditorDeletePressed, [&](float w, float h) {
    return OverlayRect{W - w, h, w, h};
  });
  {
    // Anchored at W - w of the larger size and resting on the bottom edge, so the area grows
    // leftwards and upwards from the screen's bottom-right corner.
    const OverlaySize d = sizes.spriteSize(kEditorDelete);
    const float w = 1.2f * d.w * m.uiScale, h = 1.2f * d.h * m.uiScale;
    l.remove.area = {W - w, h, w, h};
  }
  l.texture = placed(m, sizes, kEditorTexture, kEditorTexturePressed, [&](float w, float h) {
    return OverlayRect{0.31f * W, h, w, h};
  });
  l.strip = {0.0f, H, 0.1f * W, H};
  return l;
}
