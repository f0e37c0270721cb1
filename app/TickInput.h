#pragma once
// The window's input on its way to the ticks. The game reads the pointer and the keys once
// a tick, as a state: the button down or up, a key held or not. A press and its release
// that arrive between two ticks (a quick click, a touchpad's tap, a key tapped) would leave
// that state where it was, and the tick would never see the press. So the events wait here,
// and each tick takes them in their order up to the first one that would undo a change the
// same tick has already taken; that one and everything after it wait for the next tick.
// A tap of any length is then one press seen by one tick and one release seen by a later
// one, and a press, release and press again stay three changes in their order.
//
// In one tick's share:
// - a press or a release of the button is the first pointer event (a release after a drag
//   waits, so the tick sees where the pointer was let go);
// - no pointer event follows a press (the tick sees where the press began);
// - a key goes down or up at most once (its auto-repeat is no change);
// - at most kMaxTypedPerTick characters typed (and delete keys), as many as the game keeps
//   for a tick: the rest wait, in order, for the next.
//
// Game thread only.
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/Input.h"

class OpenGLRenderer;

class TickInput {
 public:
  // More waiting events than this (a flood no hand makes) are not spread over the ticks:
  // the oldest go to the next tick together, as they come.
  static constexpr std::size_t kMaxWaiting = 64;
  // The typed characters one tick takes: the game's queue of them holds as many.
  static constexpr std::size_t kMaxTypedPerTick = 32;

  // Events in the order the window (or a test) gave them.
  void add(const std::vector<platform::InputEvent>& events);
  // The next tick's share, appended to `out`, in order.
  void takeForTick(std::vector<platform::InputEvent>& out);
  std::size_t waiting() const { return waiting_.size(); }

 private:
  std::deque<platform::InputEvent> waiting_;
};

// The events recorded by the renderer for the tick about to run, in their order.
void recordInput(OpenGLRenderer& renderer, const std::vector<platform::InputEvent>& events);
