/*
 * Loads the named sound files into the bank's SoundHandles through the loader, after checking that
 * each file exists through the file layer. Every effect table or voice set is released before it
 * is reloaded, so its slots go back to the loader instead of piling up. Music tracks are opened
 * and started through the same loader.
 */
#include "sound/SoundBank.h"

#include "sound/SoundNames.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"

bool SoundBank::present(const std::string& path) {
  if (files_.exists(xt::String(path.c_str()))) return true;
  gameLog("[ERROR] Missing resource file %s", path.c_str());
  failedResources.push_back("file " + path);
  return false;
}

int32_t SoundBank::loadFile(const std::string& folder, const char* file) {
  const std::string path = folder + file;
  // A missing file never reaches the loader; a file the loader refuses is also listed, as "sound
  // ...".
  if (!present(path)) return 0;
  const int32_t handle = loader_.loadSound(path);
  if (handle == 0) failedResources.push_back("sound " + path);
  return handle;
}

void SoundBank::unload(int32_t* handles, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Zero handles are skipped, and every slot is zeroed, so a second unload gives nothing back
    // twice.
    if (handles[i] != 0) loader_.unloadSound(handles[i]);
    handles[i] = 0;
  }
}

void SoundBank::load(const std::string& folder, const char* const* files, int32_t* handles, int32_t count) {
  // The set's own slots go back first: reloading it must not take 32 or 25 more of the
  // 512 effect slots each time the rider changes.
  unload(handles, count);
  for (int32_t i = 0; i < count; ++i) handles[i] = loadFile(folder, files[i]);
}

void SoundBank::loadCharacterVoices(int32_t character, const std::string& folder) {
  SoundHandles& h = handles_;
  switch (characterVoices(character)) {
    case VoiceSet::Human:
      // The other set is given back, so only one voice set holds slots at a time.
      unload(h.zadodizVoices.data(), kZadodizVoiceCount);
      load(folder, kHumanVoiceFiles.data(), h.humanVoices.data(), kHumanVoiceCount);
      break;
    case VoiceSet::Zadodiz:
      unload(h.humanVoices.data(), kHumanVoiceCount);
      load(folder, kZadodizVoiceFiles.data(), h.zadodizVoices.data(), kZadodizVoiceCount);
      break;
    case VoiceSet::None:
      break;
  }
}

void SoundBank::loadSounds(const std::string& folder) {
  SoundHandles& h = handles_;
  // The tracks are zeroed first, so a theme whose file is missing holds 0 instead of a track from
  // an earlier load.
  h.themeMusic.fill(0);
  for (size_t theme = 0; theme < h.themeMusic.size(); ++theme) {
    const std::string path = folder + kThemeMusicFiles[theme];
    // A missing track: that theme rides in silence.
    if (present(path)) h.themeMusic[theme] = loader_.loadMusic(path);
  }

  // A second start-up load must not keep the first one's slots.
  unload(h.effects.data(), kSoundEffectCount);
  for (int32_t id = 0; id < kSoundEffectCount; ++id)
    h.effects[size_t(id)] = loadFile(folder, kSoundEffectFiles[size_t(id)]);

  h.engineIdleChannel = -1;
  h.engineUpChannel = 0;
}

int32_t SoundBank::loadMenuMusic(const std::string& folder) {
  // The menu track skips the presence check, so a track that fails to open is neither logged nor
  // listed in failedResources.
  handles_.tavernMusic = loader_.loadMusic(folder + kMenuMusicFile);
  return handles_.tavernMusic;
}

void SoundBank::startMenuMusic() { loader_.playMusic(handles_.tavernMusic, true, false); }

void SoundBank::playThemeMusic(int32_t theme) {
  if (theme < 0 || theme >= kThemeMusicCount) return;
  loader_.playMusic(handles_.themeMusic[size_t(theme)], true, true);
  loader_.setMusicVolume(0.0f);  // the game update raises it
}

void SoundBank::stopMusic() { loader_.stopAllMusic(true); }
