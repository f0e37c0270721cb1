#pragma once
// What the screens are handed by the shell, beside the game state and the canvas: the 3D
// models of the goal stars and the level cards, the sound of the star award and the level
// cards' tilts. The metrics travel with the canvas (`OverlayCanvas::metrics`), since every
// drawing function already has it in hand.
//
// The shell fills one of these per frame from its resource context (`GameScreenServices`);
// a test fills its own with recording models and sounds. Any member may be left null: the
// accessors then answer the context's own stand-in, which draws and plays nothing.
//
// Render thread only.
#include <memory>
#include <span>

class LevelSelectModels;
class OverlayModels;
class ResourceContext;
class SoundSink;

struct ScreenServices {
  OverlayModels* overlayModels = nullptr;
  LevelSelectModels* levelSelectModels = nullptr;
  SoundSink* soundSink = nullptr;
  // The level cards' tilts in degrees, one per slot (empty: every card stands upright).
  std::span<const float> cardAngles;

  // What stands in for the members left null, made with the context and shared by its
  // copies.
  struct StandIns;
  std::shared_ptr<StandIns> standIns = makeStandIns();

  OverlayModels& overlay() const;
  LevelSelectModels& levelSelect() const;
  SoundSink& sound() const;

  static std::shared_ptr<StandIns> makeStandIns();
};

// The screens' services over the game's resource context: its models, drawn through its
// render queue, and its card angles. The sound is the caller's. Holds the models, so it
// must outlive the views it gives.
class GameScreenServices {
 public:
  GameScreenServices(ResourceContext& context, SoundSink& sound);
  ~GameScreenServices();
  GameScreenServices(const GameScreenServices&) = delete;
  GameScreenServices& operator=(const GameScreenServices&) = delete;

  const ScreenServices& view() const { return view_; }

 private:
  struct Models;
  std::unique_ptr<Models> models_;
  ScreenServices view_;
};
