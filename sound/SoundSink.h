#pragma once
// What the race world, the game update, the screens and the menus ask of the sound: the
// game's sound calls, whose base version does nothing, so a race can be built, restarted and
// left in a test with no sound device. GameSound is the real one. It is a header-only
// library of its own (`sound_sink`) below the level world, which plays through it, and is
// built where the rest of the sound is not (the level server's build).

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
  // One log line with the music volume and the gain the stream really plays at: called when
  // the player lets go of the music setting, so a "no music" report shows what was heard.
  virtual void logMusicVolume() {}
  virtual void stopAllMusic() {}
};
