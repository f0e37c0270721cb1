#pragma once
// The game without a window: GameData, the renderer with null graphics, music and
// resources, the frame loop on a virtual clock that moves exactly one tick per frame, a
// fixed-seed random source and a sound sink that only counts. What the harness and the
// tick benchmark drive; both run the very OpenGLRenderer::update the game runs.
#include <cstdint>
#include <memory>
#include <string>

#include "app/FrameLoop.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "platform/Clock.h"
#include "tools/harness/KeyScript.h"

class CountingSound;
class GameAudio;
class NullRallyvane;
class SoundBank;

class HeadlessGame {
 public:
  struct Options {
    std::uint32_t seed = 1;
    // The resource folder (the one holding "myResources/"); empty: none, so the palette
    // has no models and only the level boundary has bodies.
    std::string resources;
    bool log = false;  // the game's log lines to stderr
    // The game's real sound on the default OpenAL device instead of the counting sink: the
    // effects, voices and music loaded from `resources` through resource loading's sound
    // steps (no pictures), the music refilled every frame.
    bool sound = false;
    // With `sound`: OpenAL Soft's loopback device instead of the default one, so nothing is
    // heard until the caller renders it (audio()->system().renderLoopback), tick by tick.
    bool soundLoopback = false;
    std::int32_t width = 1024;
    std::int32_t height = 768;
    // The checkpoint mode the levels are ridden in (0 some, 1 extra, 2 none); -1 keeps the
    // game's own choice. The mode changes more than the goals: the bike's pick-up reach,
    // the rider's size and which checkpoints stand all follow it.
    std::int32_t checkpointMode = -1;
    // A data folder to play in, as the game's XDG_DATA_HOME: the start-up reads the saves
    // found there and saveUserPrefs() writes back into it, where the real game finds them.
    // Empty: a scratch folder, removed with the game.
    std::string home;
  };

  explicit HeadlessGame(const Options& options);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // The two start-up ticks; false when the renderer did not finish starting.
  bool startUp();
  // Loads a level into the world as choosing it in the menus does (the race then waits
  // for its first key). The loader's answer: 0 on success.
  std::int32_t loadLevel(const std::string& path, std::int32_t luid);
  // A level built in the editor and test-ridden from it: a new level opened as the level
  // list's new-level card opens one (a save slot and file number of its own, the start gate
  // and the finish 15 m apart), what `name` places added to its level file ("ramp": a
  // 22.5 degree ramp half way), the slot opened again and its test ride started from the
  // editor (the race then waits for its first key). 0 when riding, -3 for an unknown name,
  // else the editor's answer.
  std::int32_t startEditorTestRide(const std::string& name);
  // One frame of the loop: exactly one tick. False if the loop ran another number.
  bool tick();

  void keyDown(std::uint16_t code) { renderer_->keyDown(code); }
  // Delivers the script's events due before tick `tick`, from `next` on (which moves past
  // them), in script order: what the window records between two frames. Names follow the
  // keys configured at that moment.
  void deliverKeys(const KeyScript& script, std::size_t& next, std::int64_t tick);
  void keyUp(std::uint16_t code) { renderer_->keyUp(code); }

  GameData& gd() { return *gd_; }
  const GameData& gd() const { return *gd_; }
  OpenGLRenderer& renderer() { return *renderer_; }
  // A scratch folder holding the game's saves; removed with the object.
  const std::string& root() const { return root_; }
  std::int64_t soundCalls() const;
  // The real sound (null unless asked for).
  GameAudio* audio() { return audio_.get(); }
  // The level world's services of this game: its sound (the counting sink, or the real
  // one), the stand-in resources and no shadows.
  const WorldServices& world() const { return world_; }

  // The race as one line: "state 5 x 12.3 y 0.62 angle 0.01 speed 4.2 crashed 0
  // finished 0 frame 90 time_ms 3000 distance 1234 sounds 7", every float written so that
  // it reads back to the same bits.
  std::string stateLine() const;
  // A hash of the bits of every body's place and motion (in the world's order) and of the
  // rider's pose: two runs that agree here agree in every bit that was hashed.
  std::uint64_t digest() const;

 private:
  // The checkpoint mode and no fade left over from start-up.
  void prepareRide();

  class VirtualClock final : public platform::Clock {
   public:
    double now() override { return now_; }
    double now_ = 0.0;
  };

  std::string root_;
  std::unique_ptr<GameData> gd_;
  std::unique_ptr<CountingSound> sound_;
  WorldServices world_;
  std::unique_ptr<GameAudio> audio_;
  xt::IOSFileSystem files_;            // the machine's files, for the sound bank
  std::unique_ptr<SoundBank> sounds_;  // the sound handles of a real-sound run
  std::unique_ptr<NullRallyvane> resources_;
  std::unique_ptr<OpenGLRenderer> renderer_;
  VirtualClock clock_;
  std::unique_ptr<FrameLoop> loop_;
  std::int64_t frames_ = 0;
  std::int32_t checkpointMode_ = -1;
};

// Writes a generated level: "flat" (the start and the boundary, nothing else) or
// "props300" (300 box props of the palette kinds 40 to 42 along 180 m: low bumps, and
// shelves over the way with loose crates on them). False for an unknown name or a file that cannot be written.
bool writeHarnessLevel(const std::string& name, const std::string& path);
// Replaces the palette with box-shaped kinds 40 to 42 (what "props300" is made of), so the
// level needs no model files.
void useBoxPalette(GameData& gd);
