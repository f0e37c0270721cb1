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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GameData;

// GameData as a drawing showed it: every field but the frame rate's own (`frames`,
// `time_now`, `last_time`, `fpsc`, `drawn_particle_count`), which every drawing changes, the
// music's gain (`musicVolume`) and the screen's corners on the ground (`screen_tl` ...), which
// follow the camera and its sway (`overlayMotion` counts that), by value. Plain data (numbers, flags, points, the
// records and tables made of them) is kept as its bytes; texts, property lists, references and the records that hold
// texts as copies, compared with their own ==. A table tied to its count is kept over its entries in use. A reference
// is the same while it names the same object: what the object holds (a body's place, a particle) is the object's own
// and shows through the fields it moves.
class ShownGameData {
 public:
  ShownGameData();
  ~ShownGameData();
  ShownGameData(const ShownGameData&) = delete;
  ShownGameData& operator=(const ShownGameData&) = delete;

  // Whether `gd` differs from what was kept (true before anything was).
  bool differs(const GameData& gd) const;
  void keep(const GameData& gd);

  // A value kept as a copy; what it is, is the field's own business.
  class Copy {
   public:
    virtual ~Copy() = default;
    virtual bool same(const void* value) const = 0;
  };

 private:
  bool kept_ = false;
  std::vector<unsigned char> bytes_;
  std::vector<std::unique_ptr<Copy>> copies_;
};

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
  bool happened_ = true;
  bool drawn_ = false;
  ShownGameData shown_;
  std::int64_t motion_ = 0;
  double last_time_ = 0.0;
};
