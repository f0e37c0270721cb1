/*
 * Maps each game event to a sound-system call, using the handle found in the SoundHandles the
 * source yields. The engine loops' channels are kept in those same handles between calls. Every
 * call goes through handles(), which gives an empty set when the source yields none and forgets
 * the kept channels after the system resets its channels.
 */
#include "sound/GameSound.h"

#include <algorithm>

#include "sound/SoundNames.h"
#include "xt/base/Log.h"

// The reset count is taken now, so only a reset after construction clears the kept channels.
GameSound::GameSound(SoundSystem& system, HandleSource handles)
    : system_(system), source_(std::move(handles)), channels_reset_seen_(system.channelsResetCount()) {}

// The lambda holds a reference to `handles`, which must outlive this object.
GameSound::GameSound(SoundSystem& system, SoundHandles& handles)
    : GameSound(system, [&handles]() { return &handles; }) {}

// The top bit is cleared to keep the value in 0..2147483647. Without a generator the value is 0,
// so every `% n` pick below lands on the first id of its group.
std::uint32_t GameSound::draw() { return random_ ? random_() & 0x7fffffffu : 0u; }

SoundHandles& GameSound::handles() {
  SoundHandles* h = source_ ? source_() : nullptr;
  if (!h) {
    // This set is rebuilt on each call, so anything a caller stores in it, such as an engine
    // channel, is gone by the next call.
    none_ = SoundHandles{};
    return none_;
  }
  const std::uint32_t now = system_.channelsResetCount();
  // A changed count means every channel was stopped, so each kept channel goes back to its "none"
  // value: -1 for the idle loop, 0 for the others.
  if (now != channels_reset_seen_) {
    channels_reset_seen_ = now;
    h->engineIdleChannel = -1;
    h->engineUpChannel = 0;
    h->lastEffectChannel = 0;
  }
  return *h;
}

// ---- Effects and voices --------------------------------------------------------------------

int GameSound::playSfx(int id, float volume, bool loop) {
  if (id < 0 || id >= kSoundEffectCount) {
    gameLog("[ERROR] playSfx: no sound %d", id);
    return 0;
  }
  return system_.playSound(handles().effects[static_cast<std::size_t>(id)], volume, loop, 1.0f);
}

int GameSound::playVoice(int character, int voice, float volume, bool loop) {
  const VoiceSet voices = characterVoices(character);
  if (voices == VoiceSet::None) return 0;
  SoundHandles& h = handles();
  const bool human = voices == VoiceSet::Human;
  const int32_t* set = human ? h.humanVoices.data() : h.zadodizVoices.data();
  const int count = human ? kHumanVoiceCount : kZadodizVoiceCount;
  // A voice the set does not have (a number past its end) says nothing; one not loaded has
  // handle 0, which plays nothing.
  if (voice < 0 || voice >= count) return 0;
  return system_.playSound(set[voice], volume, loop, 1.0f);
}

bool GameSound::isSoundPlaying(int channel) { return system_.isChannelPlaying(channel); }

void GameSound::stopSound(int channel) { system_.stopChannel(channel); }

void GameSound::setSoundVolume(int channel, float volume) { system_.setChannelVolume(channel, volume); }

// ---- Engine ------------------------------------------------------------------------------

void GameSound::startEngineSound(float volume) {
  SoundHandles& h = handles();
  // The idle loop is already running; starting another would leave the first playing with no
  // channel kept for it.
  if (h.engineIdleChannel != -1) return;
  h.engineIdleChannel = playSfx(kSoundEngineIdle, 1.8f * volume, true);
}

void GameSound::stopEngineSound() {
  SoundHandles& h = handles();
  if (h.engineIdleChannel == -1) return;
  system_.stopChannel(h.engineIdleChannel);
  h.engineIdleChannel = -1;
}

void GameSound::setEngineThrottleVolume(float volume) {
  SoundHandles& h = handles();
  // The first call only starts the throttle loop. Later calls set its volume and drop the idle
  // loop to 0.1 while the throttle is above zero, or to `volume` itself when it is not.
  if (h.engineUpChannel == 0) {
    h.engineUpChannel = playSfx(kSoundEngineUpLoop, volume, true);
    return;
  }
  system_.setChannelVolume(h.engineUpChannel, volume);
  if (h.engineIdleChannel != -1) system_.setChannelVolume(h.engineIdleChannel, volume > 0.0f ? 0.1f : volume);
}

void GameSound::playEngineDownSound(bool play, float volume) {
  SoundHandles& h = handles();
  // The throttle loop is only silenced, never stopped: its channel stays the game's.
  if (h.engineUpChannel != -1) system_.setChannelVolume(h.engineUpChannel, 0.0f);
  if (h.engineIdleChannel != -1) system_.setChannelVolume(h.engineIdleChannel, 1.2f * volume);
  // draw() % 4 picks one of the four down samples, ids 5..8.
  if (play) h.lastEffectChannel = playSfx(kSoundEngineDown + static_cast<int>(draw() % 4), volume, false);
}

int GameSound::playEngineRevSound(float volume) {
  SoundHandles& h = handles();
  // draw() % 3 picks one of the three rev samples, ids 2..4.
  h.lastEffectChannel = playSfx(kSoundEngineRev + static_cast<int>(draw() % 3), volume, false);
  return h.lastEffectChannel;
}

int GameSound::playCrowdSound(float maxVolume) {
  SoundHandles& h = handles();
  const std::uint32_t r1 = draw();
  const std::uint32_t r2 = draw();
  // The volume is 0.10..0.59, capped at maxVolume. For example, r1 = 123 gives 123 % 50 + 10 = 33,
  // so 0.33, or 0.2 if maxVolume is 0.2. r2 % 13 picks ids 36..48.
  const float volume = std::min(maxVolume, static_cast<float>(r1 % 50 + 10) / 100.0f);
  h.lastEffectChannel = playSfx(kSoundAudience + static_cast<int>(r2 % 13), volume, false);
  return h.lastEffectChannel;
}

int GameSound::playFinishSound(float volume) {
  SoundHandles& h = handles();
  h.lastEffectChannel = playSfx(kSoundFinishLine, volume, false);
  return h.lastEffectChannel;
}

int GameSound::playMenuClick(float volume, bool released) {
  // A press plays the down click at 0.3 of `volume`; a release plays the up click at full
  // `volume`.
  return released ? playSfx(kSoundButtonUp, volume, false) : playSfx(kSoundButtonDown, 0.3f * volume, false);
}

// ---- Music -------------------------------------------------------------------------------

void GameSound::playMenuMusic() { system_.playMusic(handles().tavernMusic, true, false); }

void GameSound::playThemeMusic(int theme) {
  if (theme < 0 || theme >= kThemeMusicCount) return;
  SoundHandles& h = handles();
  system_.playMusic(h.themeMusic[static_cast<std::size_t>(theme)], true, true);
}

void GameSound::setMusicVolume(float volume) { system_.setMusicVolume(volume); }

void GameSound::logMusicVolume() { system_.logMusicVolume(); }

void GameSound::stopAllMusic() { system_.stopAllMusic(true); }
