#pragma once
// A small immediate-mode widget layer for one pointer (touch or mouse). Each frame the
// caller declares panels, buttons and scroll views by id; the layer clips them against
// their parents, tracks the widget under the pointer (hot) and the scroll view being
// dragged (active), and moves scroll views with drag, inertia and a spring back onto their
// limits. The widgets declared this frame are logged so that a renderer can read them back.
//
// The layer keeps one process-wide context (widgetContext()), which the calls without a
// context argument work on; everything touching it runs on one thread (the game's). Each
// call also has a form over a context of the caller's own: a screen, or a test, can keep
// its widgets apart from everyone else's.
#include <cstdint>

namespace xt::widgets {

inline constexpr std::uint32_t kWidgetHot = 1u;
inline constexpr std::uint32_t kWidgetButton = 2u;
inline constexpr std::int32_t kMaxWidgets = 1024;
inline constexpr std::int32_t kMaxScrollStates = 50;
inline constexpr std::int32_t kMaxPointers = 5;

struct WidgetRect {
  std::int32_t x, y, w, h;
};

// Thirteen 32-bit words. A scroll view keeps its rounded offsets x and y, its width and
// height in `visible`, and 0 in flags, the caller values and parentId.
struct WidgetRecord {
  std::uint32_t flags;  // kWidgetHot | kWidgetButton
  std::uint32_t id;
  std::int32_t value1;
  std::int32_t value2;
  std::uint32_t parentId;
  WidgetRect visible;   // after clipping
  WidgetRect declared;  // as the caller gave it (after the offset parent's shift)
};

struct ScrollState {
  std::uint32_t id;
  float dragVelocityX, dragVelocityY;
  float springVelocityX, springVelocityY;  // for the return onto the limits
  bool moved;
};

struct WidgetPoint {
  std::int32_t x, y;
};

struct WidgetVec {
  float x, y;
};

struct WidgetContext {
  WidgetRecord widgets[kMaxWidgets];
  std::int32_t widgetCount;
  std::int32_t readCursor;
  float dt;
  std::uint32_t hotId;
  bool hotChanged;
  bool dragCaptured;  // a scroll drag has moved this touch: buttons must not take it
  std::uint32_t activeId;
  WidgetVec lastPointer;  // where the active view's pointer was last frame
  WidgetVec dragDelta;    // its movement this frame
  ScrollState scrollStates[kMaxScrollStates];
  std::int32_t scrollStateCount;
  std::int32_t pointerCount;
  WidgetPoint pointers[kMaxPointers];
};

// The process-wide context, zeroed before main runs.
WidgetContext& widgetContext();
// Takes a context back to its start: nothing logged, hot or active, no scroll state.
void resetWidgetContext(WidgetContext& c);

void beginFrame(WidgetContext& c, float dt);
// Only one pointer (or none) is taken; more leave the context unchanged.
void setPointers(WidgetContext& c, const WidgetPoint* points, std::int32_t n);
void endFrame(WidgetContext& c);

void panel(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::int32_t value1, std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId);
// True when released while hot: it answers whether it is hot whenever there is not exactly
// one pointer, false otherwise.
bool button(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
            std::int32_t value1, std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId);
// Moves *scrollX / *scrollY; answers whether this view is being dragged.
bool scrollView(WidgetContext& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                float* scrollX, float* scrollY, float minX, float maxX, float minY, float maxY);

bool isHot(WidgetContext& c, std::uint32_t id);
void setHot(WidgetContext& c, std::uint32_t id);

bool pointInRect(std::int32_t px, std::int32_t py, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// False (rect untouched) when the two do not overlap; else rect is cut to parent.
bool clipRect(WidgetRect& rect, const WidgetRect& parent);

bool findWidget(WidgetContext& c, std::uint32_t id, WidgetRecord* out);
// Copies up to max records whose value2 shares a bit with mask (all for mask 0).
std::int32_t collectWidgets(WidgetContext& c, WidgetRecord* out, std::int32_t max, std::int32_t mask);
void resetReadCursor(WidgetContext& c);
bool nextWidget(WidgetContext& c, WidgetRecord* out);

std::int32_t roundToInt(float f);
float smoothDamp(float current, float target, float* velocity, float dt, float smoothTime);

// ---- The same calls on the process-wide context ----------------------------------------

void beginFrame(float dt);
void setPointers(const WidgetPoint* points, std::int32_t n);
void endFrame();
void panel(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t value1,
           std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId);
bool button(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t value1,
            std::int32_t value2, std::uint32_t parentId, std::uint32_t offsetParentId);
bool scrollView(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, float* scrollX,
                float* scrollY, float minX, float maxX, float minY, float maxY);
bool isHot(std::uint32_t id);
void setHot(std::uint32_t id);
bool findWidget(std::uint32_t id, WidgetRecord* out);
std::int32_t collectWidgets(WidgetRecord* out, std::int32_t max, std::int32_t mask);
void resetReadCursor();
bool nextWidget(WidgetRecord* out);

}  // namespace xt::widgets
