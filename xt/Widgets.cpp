/*
 * Keeps one frame of widget state in a WidgetContext. A frame runs beginFrame, setPointers, the
 * panel, button and scrollView calls with parents before children, and then endFrame. Each widget
 * call clips against logged parents, updates hot or active state and appends a record. Scroll
 * views keep their velocities across frames in a small table that is pruned once they rest. The
 * context-less forms forward to widgetContext().
 */
#include "xt/Widgets.h"

#include <cmath>
#include <cstring>

namespace xt::widgets {

namespace {

// Looks only at this frame's log and takes the first match, so a parent must be declared before
// its children, and a duplicated id resolves to its first record.
const WidgetRecord* loggedWidget(WidgetContext& c, std::uint32_t id) {
  for (std::int32_t i = 0; i < c.widgetCount; ++i)
    if (c.widgets[i].id == id) return &c.widgets[i];
  return nullptr;
}

void logWidget(WidgetContext& c, const WidgetRecord& record) {
  if (c.widgetCount >= kMaxWidgets) return;  // the log is full for this frame
  c.widgets[c.widgetCount++] = record;
}

ScrollState* findScrollState(WidgetContext& c, std::uint32_t id) {
  for (std::int32_t i = 0; i < c.scrollStateCount; ++i)
    if (c.scrollStates[i].id == id) return &c.scrollStates[i];
  return nullptr;
}

// Null when every state is taken: the view then scrolls without inertia or spring.
ScrollState* addScrollState(WidgetContext& c, std::uint32_t id) {
  if (c.scrollStateCount >= kMaxScrollStates) return nullptr;
  ScrollState& s = c.scrollStates[c.scrollStateCount++];
  s = ScrollState{id, 0.0f, 0.0f, 0.0f, 0.0f, false};
  return &s;
}

float decayed(float v, float factor) {
  v *= factor;
  // Snaps small speeds to exactly zero so that beginFrame can see the view at rest and free its
  // state.
  return std::fabs(v) < 0.01f ? 0.0f : v;
}

// Shared by panel and button: the offset parent's shift, then the clip by the parent.
// False when the parent clips it away entirely.
bool placeWidget(WidgetContext& c, WidgetRecord& record, std::uint32_t id, std::int32_t x, std::int32_t y,
                 std::int32_t w, std::int32_t h, std::int32_t value1, std::int32_t value2, std::uint32_t parentId,
                 std::uint32_t offsetParentId) {
  // Uses the offset parent's visible x and y. For a scroll view these are its rounded offsets, so
  // with offset (0, -120) a child declared at y 300 lands at y 180.
  if (const WidgetRecord* offsetParent = loggedWidget(c, offsetParentId)) {
    x += offsetParent->visible.x;
    y += offsetParent->visible.y;
  }
  record = WidgetRecord{0, id, value1, value2, parentId, {x, y, w, h}, {x, y, w, h}};
  // A parent not logged this frame, such as id 0, leaves the record unclipped.
  if (const WidgetRecord* parent = loggedWidget(c, parentId)) {
    if (!clipRect(record.visible, parent->visible)) {
      // Nothing of it shows: an empty rectangle, so no pointer can land on it.
      record.visible.w = 0;
      record.visible.h = 0;
      return false;
    }
  }
  return true;
}

void updateButtonHot(WidgetContext& c, std::uint32_t id, const WidgetRect& r) {
  // Once a drag has moved this touch, no button stays or becomes hot, so lifting the finger after
  // scrolling over a button does not press it.
  if (c.dragCaptured) {
    if (c.hotId == id) setHot(c, 0);
    return;
  }
  if (c.pointerCount != 1) return;  // left for endFrame
  const bool inside = pointInRect(c.pointers[0].x, c.pointers[0].y, r.x, r.y, r.w, r.h);
  if (inside) {
    if (c.hotId == 0) {
      setHot(c, id);
    } else if (c.hotId != id) {
      const WidgetRecord* hot = loggedWidget(c, c.hotId);
      if (hot != nullptr && hot->flags == 0) setHot(c, id);  // a panel or scroll view yields
    }
  } else if (c.hotId == id) {
    setHot(c, 0);
  }
}

void moveAxis(float& offset, float lo, float hi, float velocity, float& springVelocity, bool dragged, float dt) {
  if (lo == hi) return;
  // Inside the limits the velocity is the drag delta while dragging, and the decaying inertia
  // after release.
  if (offset >= lo && offset <= hi) {
    offset += velocity;
    return;
  }
  if (dragged) {
    offset += velocity * 0.25f;  // rubber band: past the limit the content lags the finger
    return;
  }
  // When released outside the limits, inertia still applies, then a 0.1 s damped spring pulls the
  // offset toward the nearer limit and snaps it on within 0.001.
  offset += velocity;
  const float limit = offset < lo ? lo : (offset > hi ? hi : offset);
  offset = smoothDamp(offset, limit, &springVelocity, dt, 0.1f);
  if (std::fabs(offset - limit) < 0.001f) {
    offset = limit;
    springVelocity = 0.0f;
  }
}

}  // namespace

WidgetContext& widgetContext() {
  // Zero-initialised static storage: ready before main, and never destroyed.
  static WidgetContext context;
  return context;
}

void resetWidgetContext(WidgetContext& c) { std::memset(&c, 0, sizeof(WidgetContext)); }

void beginFrame(WidgetContext& c, float dt) {
  c.dt = dt;
  c.hotChanged = false;
  c.widgetCount = 0;
  c.readCursor = 0;
  // Inertia falls to a thousandth per second whatever the frame rate: dt 1/60 gives a factor of
  // about 0.891 per frame.
  const float factor = std::pow(0.001f, dt);
  for (std::int32_t i = 0; i < c.scrollStateCount;) {
    ScrollState& s = c.scrollStates[i];
    if (s.id != c.activeId) {
      s.dragVelocityX = decayed(s.dragVelocityX, factor);
      s.dragVelocityY = decayed(s.dragVelocityY, factor);
      if (s.dragVelocityX == 0.0f && s.dragVelocityY == 0.0f && s.springVelocityX == 0.0f &&
          s.springVelocityY == 0.0f) {
        // The last entry fills this slot and i stays, so the moved entry is checked too.
        s = c.scrollStates[--c.scrollStateCount];
        continue;
      }
    }
    ++i;
  }
}

void setPointers(WidgetContext& c, const WidgetPoint* points, std::int32_t n) {
  // Only 0 or 1 is taken, and with 0 nothing is read from points.
  if (n < 0 || n >= 2) return;
  c.pointerCount = n;
  if (n == 1) c.pointers[0] = points[0];
}

void endFrame(WidgetContext& c) {
  // With no pointer down the touch is over, so hot and drag capture are cleared, after the buttons
  // have used this frame to report the release.
  if (c.pointerCount == 0) {
    if (c.hotId != 0) {
      c.hotId = 0;
      c.hotChanged = true;
    }
    c.dragCaptured = false;
  }
  // A frame without setPointers therefore counts as having no pointer.
  c.pointerCount = 0;
}

void panel(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::int32_t value1, std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId) {
  WidgetRecord record;
  // The clip result is ignored: a panel clipped away is still logged with an empty visible
  // rectangle, so its children find it and are clipped away too.
  placeWidget(c, record, id, x, y, w, h, value1, value2, parentId, offsetParentId);
  logWidget(c, record);
}

bool button(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
            std::int32_t value1, std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId) {
  WidgetRecord record;
  // A button clipped away is neither logged nor made hot.
  if (!placeWidget(c, record, id, x, y, w, h, value1, value2, parentId, offsetParentId)) return false;
  updateButtonHot(c, id, record.visible);
  record.flags = kWidgetButton | (c.hotId == id ? kWidgetHot : 0u);
  logWidget(c, record);
  // On the frame the finger lifts, the pointer count is 0 while hot still holds from the frame
  // before, so this returns true once; endFrame then clears hot.
  return c.pointerCount != 1 && c.hotId == id;
}

bool scrollView(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                float* scrollX, float* scrollY, float minX, float maxX, float minY, float maxY) {
  const bool onePointer = c.pointerCount == 1;
  const bool inside = onePointer && pointInRect(c.pointers[0].x, c.pointers[0].y, x, y, w, h);
  ScrollState* state = findScrollState(c, id);
  // A view becomes active on any frame the pointer is inside it while no view is active, and it
  // stops when the pointer leaves it or lifts.
  if (inside && c.activeId == 0) {
    c.activeId = id;
    c.lastPointer = WidgetVec{float(c.pointers[0].x), float(c.pointers[0].y)};
    c.dragDelta = WidgetVec{0.0f, 0.0f};
    if (state == nullptr) state = addScrollState(c, id);
  } else if (c.activeId == id && !inside) {
    c.activeId = 0;
  }

  const bool active = c.activeId == id;
  // Without a state of its own (all in use) the view still follows the finger, but has no
  // inertia and no spring memory.
  ScrollState scratch{id, 0.0f, 0.0f, 0.0f, 0.0f, false};
  if (active) {
    const WidgetVec pointer{float(c.pointers[0].x), float(c.pointers[0].y)};
    c.dragDelta = WidgetVec{pointer.x - c.lastPointer.x, pointer.y - c.lastPointer.y};
    c.lastPointer = pointer;
    ScrollState& s = state != nullptr ? *state : scratch;
    // The last delta is kept as velocity: a 12 px delta is applied again on the release frame,
    // then about 10.7 px on the next frame at dt 1/60.
    s.dragVelocityX = c.dragDelta.x;
    s.dragVelocityY = c.dragDelta.y;
    if (std::fabs(c.dragDelta.x) >= 1.0f || std::fabs(c.dragDelta.y) >= 1.0f) {
      s.moved = true;
      c.dragCaptured = true;
    }
    if (s.moved) c.dragCaptured = true;
  } else if (state == nullptr) {
    // A view left outside its limits springs back even when nothing was flung.
    const bool outsideX = minX != maxX && (*scrollX < minX || *scrollX > maxX);
    const bool outsideY = minY != maxY && (*scrollY < minY || *scrollY > maxY);
    if (outsideX || outsideY) state = addScrollState(c, id);
  }

  ScrollState& s = state != nullptr ? *state : scratch;
  moveAxis(*scrollX, minX, maxX, s.dragVelocityX, s.springVelocityX, active, c.dt);
  moveAxis(*scrollY, minY, maxY, s.dragVelocityY, s.springVelocityY, active, c.dt);

  WidgetRecord record{0, id, 0, 0, 0, {roundToInt(*scrollX), roundToInt(*scrollY), w, h}, {x, y, w, h}};
  logWidget(c, record);
  return active;
}

bool isHot(WidgetContext& c, std::uint32_t id) { return c.hotId == id; }

void setHot(WidgetContext& c, std::uint32_t id) {
  if (c.hotId != id) c.hotChanged = true;
  c.hotId = id;
}

bool pointInRect(std::int32_t px, std::int32_t py, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // Both edges count: for x 10 and w 20, px 10 through 30 is inside.
  return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool clipRect(WidgetRect& rect, const WidgetRect& parent) {
  // Computed in 64 bits so that x + w cannot overflow, and touching edges count as no overlap.
  // Rect {0, 0, 100, 50} in parent {20, 10, 50, 100} becomes {20, 10, 50, 40}.
  const std::int64_t left = rect.x > parent.x ? rect.x : parent.x;
  const std::int64_t top = rect.y > parent.y ? rect.y : parent.y;
  const std::int64_t right = std::int64_t(rect.x) + rect.w < std::int64_t(parent.x) + parent.w
                                 ? std::int64_t(rect.x) + rect.w
                                 : std::int64_t(parent.x) + parent.w;
  const std::int64_t bottom = std::int64_t(rect.y) + rect.h < std::int64_t(parent.y) + parent.h
                                  ? std::int64_t(rect.y) + rect.h
                                  : std::int64_t(parent.y) + parent.h;
  if (right <= left || bottom <= top) return false;
  rect = WidgetRect{std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
  return true;
}

bool findWidget(WidgetContext& c, std::uint32_t id, WidgetRecord* out) {
  const WidgetRecord* found = loggedWidget(c, id);
  if (found == nullptr) return false;
  if (out != nullptr) *out = *found;
  return true;
}

std::int32_t collectWidgets(WidgetContext& c, WidgetRecord* out, std::int32_t max, std::int32_t mask) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < c.widgetCount && n < max; ++i)
    if (mask == 0 || (c.widgets[i].value2 & mask) != 0) out[n++] = c.widgets[i];
  return n;
}

void resetReadCursor(WidgetContext& c) { c.readCursor = 0; }

bool nextWidget(WidgetContext& c, WidgetRecord* out) {
  if (c.readCursor >= c.widgetCount) return false;
  *out = c.widgets[c.readCursor++];
  return true;
}

std::int32_t roundToInt(float f) {
  // Offsets come from callers: saturate instead of converting out of range.
  if (std::isnan(f)) return 0;
  // 2147483520 is the largest float below 2^31, and from there the result saturates. Halves round
  // away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (f >= 2147483520.0f) return 2147483647;
  if (f <= -2147483520.0f) return -2147483647 - 1;
  return f >= 0.0f ? std::int32_t(f + 0.5f) : std::int32_t(f - 0.5f);
}

float smoothDamp(float current, float target, float* velocity, float dt, float smoothTime) {
  if (dt <= 0.0f) return current;
  if (smoothTime <= 0.0f) return target;
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // e approximates exp(-x) with a cubic. With smoothTime 0.1 and dt 1/60, x is 0.333 and e is
  // 0.717, so an offset at rest at -40 with target 0 moves to about -38.2, with velocity about
  // 191.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (*velocity + omega * change) * dt;
  *velocity = (*velocity - omega * temp) * e;
  return target + (change + temp) * e;
}

// ---- The process-wide context ------------------------------------------------------------

void beginFrame(float dt) { beginFrame(widgetContext(), dt); }

// Each context-less form passes widgetContext(), so they all share the process-wide state.
void setPointers(const WidgetPoint* points, std::int32_t n) { setPointers(widgetContext(), points, n); }

void endFrame() { endFrame(widgetContext()); }

void panel(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t value1,
           std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId) {
  panel(widgetContext(), id, x, y, w, h, value1, value2, parentId, offsetParentId);
}

bool button(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t value1,
            std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId) {
  return button(widgetContext(), id, x, y, w, h, value1, value2, parentId, offsetParentId);
}

bool scrollView(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, float* scrollX,
                float* scrollY, float minX, float maxX, float minY, float maxY) {
  return scrollView(widgetContext(), id, x, y, w, h, scrollX, scrollY, minX, maxX, minY, maxY);
}

bool isHot(std::uint32_t id) { return isHot(widgetContext(), id); }

void setHot(std::uint32_t id) { setHot(widgetContext(), id); }

bool findWidget(std::uint32_t id, WidgetRecord* out) { return findWidget(widgetContext(), id, out); }

std::int32_t collectWidgets(WidgetRecord* out, std::int32_t max, std::int32_t mask) {
  return collectWidgets(widgetContext(), out, max, mask);
}

void resetReadCursor() { resetReadCursor(widgetContext()); }

bool nextWidget(WidgetRecord* out) { return nextWidget(widgetContext(), out); }

}  // namespace xt::widgets
