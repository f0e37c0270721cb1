#pragma once
// The game's frame: the splash until start-up has finished, then the optional shadow-map
// pass, the 3D world pass and the 2D overlay, with the draw counts of both halves. It
// starts the graphics device and the render queue on the first splash frame, and frees the
// splash on the first game frame.
//
// Render thread only.
#include <cstdint>

#include "app/ShellServices.h"
#include "screens/UiMetrics.h"

class RenderQueue;
class ResourceContext;
struct RenderServices;

// The shadow map of the light's pass and the light's view box.
inline constexpr std::int32_t kShadowMapSize = 2048;
inline constexpr float kShadowMapDepthRange = 10.0f;

// Where the splash goes: x, y of its top-left corner (y up from the bottom) and its size.
struct SplashPlacement {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};
SplashPlacement splashPlacement(float spriteWidth, float spriteHeight, float screenWidth, float screenHeight);

class GameFrameDrawer final : public FrameDrawer {
 public:
  // Draws with the services' context and pass state; they must outlive the drawer.
  explicit GameFrameDrawer(RenderServices& services) : services_(services) {}

  // A splash taller than the screen is drawn at the screen's height, keeping its aspect;
  // a smaller one at its own size. Nothing without a resource context or a loaded splash.
  void drawSplash(GameData& gd) override;
  // Nothing without a resource context, and nothing at all while shutting down.
  void drawFrame(GameData& gd, SoundSink& sound) override;
  // The context's clear colour; without a context, the null drawer's slate.
  void clearColor(float rgba[4]) const override;
  // With stencil shadows the world pass clears all three buffers first thing.
  bool clearsItsFrame(const GameData& gd) const override;
  // The overlay's metrics for the new screen size (overlay hook).
  void initUiMetrics(GameData& gd) override;
  void init3dGlobals(GameData& gd) override;

  // Whether the device and the queue of the current context have been started.
  bool gpuReady() const;

  // The overlay's metrics, kept from one resize to the next.
  UiMetrics& metrics() { return metrics_; }

 private:
  // Starts the device and the context's queue once (and again for a new context).
  void startGpu(GameData& gd);

  RenderServices& services_;
  RenderQueue* started_queue_ = nullptr;
  UiMetrics metrics_;
};

// The 2D overlay of the current game_state and panels (the screens draw it with these
// metrics); returns at once while shutting down, and draws nothing without a render queue.
void drawOverlay(GameData& gd, ResourceContext& context, UiMetrics& metrics, SoundSink& sound);
