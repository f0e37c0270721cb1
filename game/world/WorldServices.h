#pragma once
// What the race world asks of the sound system and the resource manager. The world knows
// neither: it talks to these small interfaces, whose base versions do nothing, so a race
// can be built, restarted and left in a test with no sound device and no GL context.
// The game installs its real implementations at start-up with setWorldServices.

// The sound calls the bike, the restart and the contact rules make. Volumes are the final
// volumes (already multiplied by the player's sfx or crowd volume).
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // One effect of the effect table (0 to 73).
  virtual void playSfx(int /*id*/, float /*volume*/, bool /*loop*/) {}
  // Starts the idle engine loop when it is not running.
  virtual void startEngineSound(float /*volume*/) {}
  virtual void stopEngineSound() {}
  // Silences the throttle loop, sets the idle loop to the volume and, with `withDownSample`,
  // plays one engine-down sample.
  virtual void playEngineDownSound(bool /*withDownSample*/, float /*volume*/) {}
  // One crowd reaction at a volume of at most `maxVolume`.
  virtual void playCrowdSound(float /*maxVolume*/) {}
  // Rider voice `voice` of character 0 to 4 (characters above 4 have no voices).
  virtual void playVoice(int /*character*/, int /*voice*/, float /*volume*/, bool /*loop*/) {}
  // The throttle loop (started on first use) at the volume; the idle loop drops under it.
  virtual void setEngineThrottleVolume(float /*volume*/) {}
  virtual void playFinishSound(float /*volume*/) {}
  // The button click: the release sound, or the press sound at a third of the volume.
  virtual void playMenuClick(float /*volume*/, bool /*released*/) {}
};

// The resource and music calls of leaving a race.
class RaceResources {
 public:
  virtual ~RaceResources() = default;
  virtual void refillRandomTables() {}
  virtual void unloadThemeResources() {}
  virtual void unloadTutorialAtlas() {}
  // Loading a level: the theme's atlas, sky, models and music for the rider's character,
  // and the tutorial atlas of the first levels.
  virtual void loadThemeResources(int /*theme*/, int /*character*/) {}
  virtual void loadTutorialAtlas() {}
  // The screenshot texture hook; `path` is the picture's full path.
  virtual void loadScreenshotTexture(const char* /*path*/) {}
  virtual void loadCardsAtlas() {}
  virtual void loadLevelEditorAtlas() {}
  virtual void startMenuMusic() {}
  // The element shadow volumes must be rebuilt by the next world pass.
  virtual void markElementShadowsStale() {}
};

struct WorldServices {
  SoundSink* sound = nullptr;
  RaceResources* resources = nullptr;
};

// The services in use; never null (the do-nothing versions until others are installed).
SoundSink& worldSound();
RaceResources& raceResources();
// Installs services; a null member goes back to the do-nothing version. Not owned.
void setWorldServices(const WorldServices& services);
