#pragma once
// The sound system: short effects decoded whole into OpenAL buffers and played on a pool of
// 16 channels, and one music track at a time streamed from disk through three queued
// buffers that the game loop refills once per iteration (updateMusic).
//
// Numbers the game holds:
// - an effect handle is 1..512 (slot index + 1); 0 is no effect and plays nothing;
// - a channel is 1..16 (source index + 1); 0 is not playing;
// - a music track is 1..32 (record index + 1); 0 is no track and plays nothing.
//
// With no sound device the system still loads and answers, but every play gives channel 0:
// the game runs silent. Everything here runs on the game thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/AudioFile.h"

class SoundSystem {
 public:
  static constexpr int kEffectSlots = 512;
  static constexpr int kChannels = platform::AudioDevice::kSourceCount;
  static constexpr int kMusicTracks = 32;
  static constexpr int kMusicBuffers = platform::AudioStream::kBufferCount;
  // The most a stream buffer holds: what twenty MP3 frames decode to, about half a second at
  // 44.1 kHz. Three of them ride out a slow frame or two of the game loop.
  static constexpr std::uint32_t kMusicReadFrames = 20 * 1152;
  // The longest effect accepted, in seconds; an effect longer than this is a damaged file.
  static constexpr int kMaxEffectSeconds = 120;

  SoundSystem();
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Opens the sound device (null: the default one). False, with one log line, when there is
  // none: the system then stays silent.
  [[nodiscard]] bool initOpenAL(const char* deviceName = nullptr);
  // Opens OpenAL Soft's loopback device instead: nothing is heard until renderLoopback mixes
  // the next frames, so a recording of the game's sound is the same on a fast and a slow
  // machine. For tests and tools; logs like initOpenAL when it cannot be opened.
  [[nodiscard]] bool initLoopback();
  // The next `frames` frames of the loopback device's mix, interleaved stereo 16-bit at
  // 44.1 kHz, into `out`; false with any other device.
  bool renderLoopback(std::int16_t* out, std::size_t frames) { return device_.renderLoopback(out, frames); }
  void preInit();
  bool hasDevice() const { return device_.isOpen(); }

  // ---- Effects ----
  int loadSound(const std::string& path);
  void unloadSound(int handle);
  int playSound(int handle, float volume, bool loop, float pitch);
  int playSound(int handle, float volume, bool loop) { return playSound(handle, volume, loop, 1.0f); }
  bool isChannelPlaying(int channel) const;
  void setChannelVolume(int channel, float volume);
  void setChannelPitch(int channel, float pitch);
  void stopChannel(int channel);
  // The gain a channel plays at, and the effect handle it was last given (0 outside 1..16).
  float getChannelVolume(int channel) const;
  int channelSound(int channel) const;
  float getSoundLengthSeconds(int handle) const;
  void setEffectsVolume(float volume) { effects_volume_ = volume; }
  float effectsVolume() const { return effects_volume_; }
  int countPlayingChannels() const;
  void stopAllChannels();
  // Goes up each time every channel is stopped at once (stopAllChannels, suspend): whoever
  // keeps a channel number across calls compares it to know the channel is no longer theirs.
  std::uint32_t channelsResetCount() const { return channels_reset_count_; }
  // Bytes OpenAL holds for the effect (0 for a free slot or with no device).
  int effectBufferBytes(int handle) const;

  // ---- Music ----
  int loadMusic(const std::string& path);
  void playMusic(int track, bool stopFirst, bool rewind);
  void stopMusic(int track, bool stopQueue);
  void stopAllMusic(bool stopQueue);
  void setMusicVolume(float volume);
  float musicVolume() const { return music_volume_; }
  // Logs the music volume and the gain OpenAL holds for the stream (one "[INFO] " line).
  void logMusicVolume() const;
  void pauseMusic(bool pause);
  bool isMusicRunning() const { return queue_running_; }
  bool isMusicPrimed() const { return queue_primed_; }
  bool isAudioPlaying() const { return audio_playing_; }
  // Refills the music stream: takes back the buffers played out, fills them with the next
  // part of the current track and queues them. The game loop calls it once per iteration.
  void updateMusic();
  // What the stream holds now: buffers queued, their format, the gain it plays at.
  int musicQueuedBuffers() const { return stream_.queuedCount(); }
  platform::AudioFormat musicStreamFormat() const { return stream_.queuedFormat(); }
  bool isMusicStreamPlaying() const { return stream_.isPlaying(); }
  float musicStreamGain() const { return stream_.gain(); }
  bool hasMusicStream() const { return stream_.exists(); }

  // The game going to the background and back: every sound stops, and the device pauses
  // until resume. A second call of either does nothing.
  void suspend();
  void resume();

 private:
  struct EffectSlot {
    bool used = false;
    unsigned buffer = 0;  // 0 with no device
    std::uint32_t bytes = 0;
    float length = 0.0f;
  };
  struct MusicTrack {
    std::unique_ptr<platform::AudioFile> file;
    platform::AudioFormat format;
    std::uint32_t buffer_frames = 0;  // frames read into one stream buffer
    bool active = false;
  };

  bool opened(platform::AudioDevice::OpenResult result);
  bool setupBuffers(MusicTrack& track);
  // Reads the next part of the current track into a free stream buffer and queues it; false
  // when nothing was queued (track stopped, empty, unreadable).
  bool fillMusicBuffer();
  void stopQueue();

  platform::AudioDevice device_;
  platform::AudioStream stream_;
  std::vector<std::int16_t> scratch_;
  MusicTrack tracks_[kMusicTracks];
  float music_volume_ = 1.0f;
  bool audio_playing_ = false;
  bool queue_running_ = false;
  bool queue_primed_ = false;
  std::uint32_t current_track_ = 0;
  EffectSlot slots_[kEffectSlots];
  int channel_sound_[kChannels] = {};
  float effects_volume_ = 1.0f;
  std::uint32_t channels_reset_count_ = 0;
  bool suspended_ = false;
};

// The next part of a track that loops: up to `maxFrames` frames into `out` (room for
// maxFrames x channels samples). At the end of the file it goes on from the first frame, so
// the parts read one after another are the track over and over with nothing left out or
// repeated. 0 for an empty file, -1 when the file cannot be read.
long readLoopingChunk(platform::AudioFile& file, std::int16_t* out, std::size_t maxFrames);
