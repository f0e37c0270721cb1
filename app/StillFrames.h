#pragma once
// Whether the frame now ending shows anything the last one drawn did not. A screen with
// nothing moving (the user levels waiting for a choice, a pause screen between its
// statistics) need not be drawn again at the display's rate: on a software rasteriser each
// drawing is most of a frame's processor time, and a laptop pays for it in battery and fan.
//
// What a frame shows follows from the game's state (GameData's fields, those the drawing
// itself moves included: the main menu's figures swing a step each drawing), from the
// screens' own clock-driven movement (`overlayMotion`), and from what GameData does not
// hold: the window (shown, uncovered, resized), input and work handed back from other
// threads (a transfer's progress), which the shell reports. A frame is drawn when any of
// these changed since the last drawing, and at least twice a second whatever they say,
// so nothing outside them (a texture that arrived) waits long.
//
// The ticks keep their pace: only the drawing is left out.
#include <cstdint>

class GameData;

// A digest of GameData's plain fields (numbers, flags, texts, points and the like, the public
// tables of such values) but for the frame rate's own (`frames`, `time_now`, `last_time`,
// `fpsc`, `drawn_particle_count`), which every drawing changes. References to other objects
// (the clocks, the physics bodies' state, the particles) do not count.
std::uint64_t gameDataDigest(const GameData& gd);

class StillFrames {
 public:
  // The longest a frame goes undrawn, in seconds.
  static constexpr double kMaxStillSeconds = 0.5;

  // Something GameData does not show changed (input, the window, work from other threads):
  // the next frame is drawn.
  void somethingHappened() { happened_ = true; }
  // Whether the frame ending at `now` (seconds) is to be drawn.
  bool mustDraw(const GameData& gd, double now) const;
  // Right before the frame is drawn: what it shows, and when.
  void drawing(const GameData& gd, double now);

 private:
  static std::uint64_t shown(const GameData& gd);

  bool happened_ = true;
  bool drawn_ = false;
  std::uint64_t last_ = 0;
  double last_time_ = 0.0;
};
