/*
 * Splits queued window input into per-tick shares and replays a share into the renderer. `add`
 * appends events to a queue. `takeForTick` removes from its front, in order, events up to the
 * first one that does not fit the tick, unless a flood forces them through. `recordInput` then
 * passes each taken event to the renderer's matching call.
 */
#include "app/TickInput.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"

// The build fails if the game's typed-character queue could not hold one tick's full share.
static_assert(static_cast<std::size_t>(GameData::typed_keys_capacity) >= TickInput::kMaxTypedPerTick,
              "a tick's typed characters must all find room in the game's queue");

using platform::InputEvent;

void TickInput::add(const std::vector<InputEvent>& events) {
  waiting_.insert(waiting_.end(), events.begin(), events.end());
}

void TickInput::takeForTick(std::vector<InputEvent>& out) {
  using Kind = InputEvent::Kind;
  // With 70 waiting, the 6 oldest are taken even when they do not fit, bringing the queue back
  // toward 64.
  std::size_t beyondBound = waiting_.size() > kMaxWaiting ? waiting_.size() - kMaxWaiting : 0;
  bool pointerTaken = false;
  bool pressTaken = false;
  std::size_t typedTaken = 0;
  // The keys this share has moved, each with the way it went.
  std::vector<std::pair<std::uint16_t, Kind>> keysMoved;
  auto movedOtherWay = [&keysMoved](std::uint16_t key, Kind way) {
    return std::any_of(keysMoved.begin(), keysMoved.end(),
                       [&](const auto& moved) { return moved.first == key && moved.second != way; });
  };
  while (!waiting_.empty()) {
    const InputEvent& e = waiting_.front();
    bool fits = true;
    switch (e.kind) {
      case Kind::MouseDown:
      case Kind::MouseUp:
        fits = !pointerTaken;
        break;
      case Kind::MouseDragged:
        fits = !pressTaken;
        break;
      case Kind::KeyDown:
      case Kind::KeyUp:
        // Only an opposite move of the same key blocks, so an auto-repeated KeyDown for a held key
        // still fits.
        fits = !movedOtherWay(e.key, e.kind);
        break;
      case Kind::Typed:
        fits = typedTaken < kMaxTypedPerTick;
        break;
    }
    // Typed characters past the game's room for them would be lost: not even a flood
    // pushes them into this tick.
    if (e.kind == Kind::Typed && !fits) break;
    if (!fits && beyondBound == 0) break;
    if (beyondBound > 0) --beyondBound;
    if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
      keysMoved.emplace_back(e.key, e.kind);
    } else if (e.kind == Kind::Typed) {
      ++typedTaken;
    } else {
      // Any pointer event, a drag included, blocks a later press or release; only a press blocks
      // later drags.
      pointerTaken = true;
      pressTaken = pressTaken || e.kind == Kind::MouseDown;
    }
    out.push_back(e);
    waiting_.pop_front();
  }
}

void recordInput(OpenGLRenderer& renderer, const std::vector<InputEvent>& events) {
  using Kind = InputEvent::Kind;
  for (const auto& e : events) {
    switch (e.kind) {
      case Kind::KeyDown:
        renderer.keyDown(e.key);
        break;
      case Kind::KeyUp:
        renderer.keyUp(e.key);
        break;
      case Kind::MouseDown:
        renderer.mouseDown(e.x, e.y, e.clickCount);
        break;
      case Kind::MouseDragged:
        renderer.mouseDragged(e.x, e.y);
        break;
      case Kind::MouseUp:
        renderer.mouseUp();
        break;
      case Kind::Typed:
        renderer.keyTyped(e.key);
        break;
    }
  }
}
