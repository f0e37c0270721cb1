#pragma once
// What the race world asks of the sound system and the resource manager. The world knows
// neither: it talks to these small interfaces, whose base versions do nothing, so a race
// can be built, restarted and left in a test with no sound device and no GL context.
// The game installs its real implementations at start-up with setWorldServices.

// The game's sound calls: the bike, the restart, the contact rules, the riding tick, the
// menus and the music. Volumes are the final volumes (already multiplied by the player's sfx
// or crowd volume). A call that plays answers the channel it took (1 to 16), 0 when nothing
// plays; the do-nothing base answers 0.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // One effect of the effect table (0 to 73).
  virtual int playSfx(int /*id*/, float /*volume*/, bool /*loop*/) { return 0; }
  // Voice `voice` of the rider voice set of `character` (0 to 5; 5 has no voices).
  virtual int playVoice(int /*character*/, int /*voice*/, float /*volume*/, bool /*loop*/) { return 0; }
  virtual bool isSoundPlaying(int /*channel*/) { return false; }
  virtual void stopSound(int /*channel*/) {}
  virtual void setSoundVolume(int /*channel*/, float /*volume*/) {}
  // Starts the idle engine loop when it is not running.
  virtual void startEngineSound(float /*volume*/) {}
  virtual void stopEngineSound() {}
  // The throttle loop at `volume` (started on first use), the idle loop turned down under it.
  virtual void setEngineThrottleVolume(float /*volume*/) {}
  // Silences the throttle loop, sets the idle loop to the volume and, with `withDownSample`,
  // plays one engine-down sample.
  virtual void playEngineDownSound(bool /*withDownSample*/, float /*volume*/) {}
  virtual int playEngineRevSound(float /*volume*/) { return 0; }
  // One crowd reaction at a volume of at most `maxVolume`.
  virtual int playCrowdSound(float /*maxVolume*/) { return 0; }
  virtual int playFinishSound(float /*volume*/) { return 0; }
  // The button click: the press click, or the release click when `released`.
  virtual int playMenuClick(float /*volume*/, bool /*released*/) { return 0; }
  // Music: the menu track (stopping what plays, not rewound), a level theme's track (from its
  // start), the volume it plays at, and stopping it.
  virtual void playMenuMusic() {}
  virtual void playThemeMusic(int /*theme*/) {}
  virtual void setMusicVolume(float /*volume*/) {}
  virtual void stopAllMusic() {}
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
