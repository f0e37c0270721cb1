#include "sound/GameSound.h"

#include <algorithm>
#include <cstdlib>

#include "game/state/GameLog.h"
#include "sound/SoundTables.h"

GameSound::GameSound(SoundSystem& system) : system_(system), channels_reset_seen_(system.channelsResetCount()) {}

std::uint32_t GameSound::draw() {
  return (random_ ? random_() : static_cast<std::uint32_t>(std::rand())) & 0x7fffffffu;
}

void GameSound::forgetStoppedChannels() {
  const std::uint32_t now = system_.channelsResetCount();
  if (now == channels_reset_seen_) return;
  channels_reset_seen_ = now;
  engineIdleChannel = -1;
  engineUpChannel = 0;
  lastEffectChannel = 0;
}

// ---- Loading -------------------------------------------------------------------------------

void GameSound::loadEffects(const std::string& dataPath) {
  effects.fill(0);
  for (std::size_t id = 0; id < sound::kSoundEffectTable.size(); ++id) {
    effects[id] = system_.loadSound(dataPath + std::string(sound::kSoundEffectTable[id]));
  }
  engineIdleChannel = -1;
  engineUpChannel = 0;
  channels_reset_seen_ = system_.channelsResetCount();
}

void GameSound::releaseVoices(std::vector<int>& voices) {
  for (int handle : voices) {
    if (handle != 0) system_.unloadSound(handle);
  }
  voices.clear();
}

void GameSound::loadCharacterVoices(int character, const std::string& dataPath) {
  const sound::VoiceSet set = sound::voiceSetOf(character);
  if (set == sound::VoiceSet::kNone) return;
  // Both sets go: the other one is not needed, and loading a set again into new slots would
  // use up the 512 effect slots after a few changes of character.
  releaseVoices(humanVoices);
  releaseVoices(zadodizVoices);
  if (set == sound::VoiceSet::kHuman) {
    for (std::string_view file : sound::kHumanVoiceFiles)
      humanVoices.push_back(system_.loadSound(dataPath + std::string(file)));
  } else {
    for (std::string_view file : sound::kZadodizVoiceFiles)
      zadodizVoices.push_back(system_.loadSound(dataPath + std::string(file)));
  }
}

void GameSound::loadThemeMusic(const std::string& dataPath) {
  themeMusic.fill(0);
  for (std::size_t theme = 0; theme < sound::kThemeMusicFiles.size(); ++theme) {
    themeMusic[theme] = system_.loadMusic(dataPath + std::string(sound::kThemeMusicFiles[theme]));
  }
}

void GameSound::loadMenuMusic(const std::string& dataPath) {
  tavernMusic = system_.loadMusic(dataPath + std::string(sound::kMenuMusicFile));
}

// ---- Effects and voices --------------------------------------------------------------------

int GameSound::playSfx(int id, float volume, bool loop) {
  if (id < 0 || id >= static_cast<int>(effects.size())) {
    gameLog("[ERROR] playSfx: no sound %d", id);
    return 0;
  }
  return system_.playSound(effects[static_cast<std::size_t>(id)], volume, loop, 1.0f);
}

int GameSound::playVoice(int character, int voice, float volume, bool loop) {
  const std::vector<int>* set = nullptr;
  switch (sound::voiceSetOf(character)) {
    case sound::VoiceSet::kHuman:
      set = &humanVoices;
      break;
    case sound::VoiceSet::kZadodiz:
      set = &zadodizVoices;
      break;
    case sound::VoiceSet::kNone:
      return 0;
  }
  // A voice the set does not have (not loaded, or a number past its end) says nothing.
  if (voice < 0 || voice >= static_cast<int>(set->size())) return 0;
  return system_.playSound((*set)[static_cast<std::size_t>(voice)], volume, loop, 1.0f);
}

bool GameSound::isSoundPlaying(int channel) { return system_.isChannelPlaying(channel); }

void GameSound::stopSound(int channel) { system_.stopChannel(channel); }

void GameSound::setSoundVolume(int channel, float volume) { system_.setChannelVolume(channel, volume); }

// ---- Engine ------------------------------------------------------------------------------

void GameSound::startEngineSound(float volume) {
  forgetStoppedChannels();
  if (engineIdleChannel != -1) return;
  engineIdleChannel = playSfx(sound::kSoundEngineIdle, 1.8f * volume, true);
}

void GameSound::stopEngineSound() {
  forgetStoppedChannels();
  if (engineIdleChannel == -1) return;
  system_.stopChannel(engineIdleChannel);
  engineIdleChannel = -1;
}

void GameSound::setEngineThrottleVolume(float volume) {
  forgetStoppedChannels();
  if (engineUpChannel == 0) {
    engineUpChannel = playSfx(sound::kSoundEngineUpLoop, volume, true);
    return;
  }
  system_.setChannelVolume(engineUpChannel, volume);
  if (engineIdleChannel != -1) system_.setChannelVolume(engineIdleChannel, volume > 0.0f ? 0.1f : volume);
}

void GameSound::playEngineDownSound(bool play, float volume) {
  forgetStoppedChannels();
  // The throttle loop is only silenced, never stopped: its channel stays the game's.
  if (engineUpChannel != -1) system_.setChannelVolume(engineUpChannel, 0.0f);
  if (engineIdleChannel != -1) system_.setChannelVolume(engineIdleChannel, 1.2f * volume);
  if (play) lastEffectChannel = playSfx(sound::kSoundEngineDown + static_cast<int>(draw() % 4), volume, false);
}

int GameSound::playEngineRevSound(float volume) {
  forgetStoppedChannels();
  lastEffectChannel = playSfx(sound::kSoundEngineRev + static_cast<int>(draw() % 3), volume, false);
  return lastEffectChannel;
}

int GameSound::playCrowdSound(float maxVolume) {
  forgetStoppedChannels();
  const std::uint32_t r1 = draw();
  const std::uint32_t r2 = draw();
  const float volume = std::min(maxVolume, static_cast<float>(r1 % 50 + 10) / 100.0f);
  lastEffectChannel = playSfx(sound::kSoundAudience + static_cast<int>(r2 % 13), volume, false);
  return lastEffectChannel;
}

int GameSound::playFinishSound(float volume) {
  forgetStoppedChannels();
  lastEffectChannel = playSfx(sound::kSoundFinishLine, volume, false);
  return lastEffectChannel;
}

int GameSound::playMenuClick(float volume, bool released) {
  return released ? playSfx(sound::kSoundButtonUp, volume, false)
                  : playSfx(sound::kSoundButtonDown, 0.3f * volume, false);
}

// ---- Music -------------------------------------------------------------------------------

void GameSound::playMenuMusic() { system_.playMusic(tavernMusic, true, false); }

void GameSound::playThemeMusic(int theme) {
  if (theme < 0 || theme >= static_cast<int>(themeMusic.size())) return;
  system_.playMusic(themeMusic[static_cast<std::size_t>(theme)], true, true);
}

void GameSound::setMusicVolume(float volume) { system_.setMusicVolume(volume); }

void GameSound::stopAllMusic() { system_.stopAllMusic(true); }
