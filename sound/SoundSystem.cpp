#include "sound/SoundSystem.h"

#include <algorithm>

#include "xt/base/Log.h"

namespace {

constexpr std::uint32_t kMaxMusicBufferBytes = 10485760;
constexpr std::uint32_t kMinMusicBufferBytes = 4096;

}  // namespace

long readLoopingChunk(platform::AudioFile& file, std::int16_t* out, std::size_t maxFrames) {
  long got = file.read(out, maxFrames);
  if (got == 0) {
    // The end of the track: go on from its first frame. A file that gives nothing from its
    // start either is empty.
    if (!file.rewind()) return -1;
    got = file.read(out, maxFrames);
  }
  return got;
}

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem() {
  // The buffers and the stream belong to the context: release them before it goes.
  device_.makeCurrent();
  for (int i = kEffectSlots - 1; i >= 0; --i) {
    if (slots_[i].buffer) device_.deleteBuffer(slots_[i].buffer);
    slots_[i] = {};
  }
  stream_.destroy();
  for (MusicTrack& t : tracks_) t = {};
  device_.close();
}

bool SoundSystem::initOpenAL(const char* deviceName) {
  preInit();
  return opened(device_.open(deviceName));
}

bool SoundSystem::initLoopback() {
  preInit();
  return opened(device_.openLoopback());
}

bool SoundSystem::opened(platform::AudioDevice::OpenResult result) {
  switch (result) {
    case platform::AudioDevice::OpenResult::kOpened:
      return true;
    case platform::AudioDevice::OpenResult::kNoDevice:
      gameLog("SoundSystem::initOpenAL: Could not init OpenAL");
      return false;
    case platform::AudioDevice::OpenResult::kNoContext:
      gameLog("SoundSystem::initOpenAL: Could not create OpenAL context");
      return false;
  }
  return false;
}

void SoundSystem::preInit() {
  gameLog("SoundSystem::preInit() audioPlaying=%d\n", 0);
  audio_playing_ = false;
}

// ---- Effects ---------------------------------------------------------------------------

int SoundSystem::loadSound(const std::string& path) {
  int index = -1;
  for (int i = 0; i < kEffectSlots; ++i) {
    if (!slots_[i].used) {
      index = i;
      break;
    }
  }
  if (index < 0) return 0;

  const auto fail = [&path]() {
    gameLog("Unable to load sound: '%s'\n", path.c_str());
    return 0;
  };
  platform::AudioFile file;
  if (!file.open(path)) {
    gameLog("MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = %ld\n", -1L);
    return fail();
  }
  const platform::AudioFormat format = file.format();
  if (format.channels > 2) {
    gameLog("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo");
    return fail();
  }
  // The whole effect, read in blocks: the header's length is only a hint, and a file far
  // longer than any effect is refused rather than swallowing memory.
  const auto channels = static_cast<std::size_t>(format.channels);
  const std::size_t maxFrames = static_cast<std::size_t>(format.sampleRate) * kMaxEffectSeconds;
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(format.frames, 0, 1 << 20)) * channels);
  constexpr std::size_t kBlock = 16384;
  std::vector<std::int16_t> block(kBlock * channels);
  std::size_t frames = 0;
  for (;;) {
    const long got = file.read(block.data(), kBlock);
    if (got < 0 || frames + static_cast<std::size_t>(got) > maxFrames) {
      gameLog("MyGetOpenALAudioData: ExtAudioFileRead FAILED, Error = %ld\n", got < 0 ? -1L : -2L);
      return fail();
    }
    if (got == 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + got * static_cast<long>(channels));
    frames += static_cast<std::size_t>(got);
  }
  file.close();

  EffectSlot slot;
  if (device_.isOpen()) {
    // OpenAL Soft copies the samples into the buffer; ours are freed when this returns.
    slot.buffer = device_.createBuffer(samples.data(), frames, format.channels, format.sampleRate);
    if (slot.buffer == 0) return fail();
    if (device_.takeError()) gameLog("error unloading %s: ", path.c_str());
  }
  slot.used = true;
  slot.bytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
  slot.length = static_cast<float>(static_cast<double>(frames) / format.sampleRate);
  slots_[index] = slot;
  return index + 1;
}

void SoundSystem::unloadSound(int handle) {
  if (handle < 1 || handle > kEffectSlots) return;
  EffectSlot& slot = slots_[handle - 1];
  if (slot.buffer) device_.deleteBuffer(slot.buffer);
  slot = {};
}

int SoundSystem::playSound(int handle, float volume, bool loop, float pitch) {
  const float gain = effects_volume_ * volume;
  // Too quiet to hear (and NaN) plays nothing, without a word.
  if (!(gain >= 0.001f)) return 0;
  if (handle < 1 || handle > kEffectSlots) {
    gameLog("SoundSystem::playSound: Sfx handle out of range (%d)\n", handle);
    return 0;
  }
  if (!(pitch >= 0.5f && pitch <= 2.5f)) {
    gameLog("SoundSystem::playSound: Sfx pitch out of range (%f)\n", static_cast<double>(pitch));
    return 0;
  }
  // Suspended, the context is not current: nothing could start, so no channel is claimed.
  if (!device_.isOpen() || suspended_) return 0;
  for (int i = 0; i < kChannels; ++i) {
    // Stopped, paused and never played all count as free.
    if (!device_.isSourcePlaying(i)) {
      device_.playSource(i, slots_[handle - 1].buffer, loop, gain, pitch);
      channel_sound_[i] = handle;
      return i + 1;
    }
  }
  return 0;
}

bool SoundSystem::isChannelPlaying(int channel) const {
  if (channel < 1 || channel > kChannels) return false;
  return device_.isSourcePlaying(channel - 1);
}

void SoundSystem::setChannelVolume(int channel, float volume) {
  if (channel == 0) return;
  if (channel < 0 || channel > kChannels) {
    gameLog("SoundSystem::setChannelVolume: Channel out of range (%d)\n", channel);
    return;
  }
  device_.setSourceGain(channel - 1, volume);
}

void SoundSystem::setChannelPitch(int channel, float pitch) {
  if (channel == 0) return;
  if (channel < 0 || channel > kChannels) {
    gameLog("SoundSystem::setChannelPitch: Channel out of range (%d)\n", channel);
    return;
  }
  device_.setSourcePitch(channel - 1, pitch);
}

void SoundSystem::stopChannel(int channel) {
  if (channel == 0) return;
  if (channel < 0 || channel > kChannels) {
    gameLog("SoundSystem::stopChannel: Channel out of range (%d)\n", channel);
    return;
  }
  device_.stopSource(channel - 1);
}

float SoundSystem::getChannelVolume(int channel) const {
  if (channel < 1 || channel > kChannels) return 0.0f;
  return device_.sourceGain(channel - 1);
}

int SoundSystem::channelSound(int channel) const {
  if (channel < 1 || channel > kChannels) return 0;
  return channel_sound_[channel - 1];
}

float SoundSystem::getSoundLengthSeconds(int handle) const {
  if (handle < 1 || handle > kEffectSlots) {
    gameLog("SoundSystem::getSoundLengthSeconds: Sfx handle out of range (%d)\n", handle);
    return 0.0f;
  }
  return slots_[handle - 1].length;
}

int SoundSystem::effectBufferBytes(int handle) const {
  if (handle < 1 || handle > kEffectSlots) return 0;
  return device_.bufferBytes(slots_[handle - 1].buffer);
}

int SoundSystem::countPlayingChannels() const {
  int n = 0;
  for (int i = 0; i < kChannels; ++i) n += device_.isSourcePlaying(i) ? 1 : 0;
  return n;
}

void SoundSystem::stopAllChannels() {
  for (int i = 0; i < kChannels; ++i) device_.stopSource(i);
  ++channels_reset_count_;
}

// ---- Music -----------------------------------------------------------------------------

int SoundSystem::loadMusic(const std::string& path) {
  int index = -1;
  for (int i = 0; i < kMusicTracks; ++i) {
    if (!tracks_[i].file) {
      index = i;
      break;
    }
  }
  if (index < 0) return 0;
  MusicTrack& track = tracks_[index];
  track.active = false;

  auto file = std::make_unique<platform::AudioFile>();
  if (!file->open(path)) {
    gameLog("loadFileDataInfo: Error opening file %s\n", path.c_str());
    gameLog("SoundSystem::loadMusic: Error getting file data info %s\n", path.c_str());
    return 0;
  }
  if (file->format().channels > 2) {
    gameLog("loadFileDataInfo: Error getting file format %s\n", path.c_str());
    gameLog("SoundSystem::loadMusic: Error getting file data info %s\n", path.c_str());
    return 0;
  }
  track.format = file->format();

  // With no device there is no stream to set up: the track is still known, and playing it
  // does nothing.
  if (device_.isOpen() && !stream_.exists()) {
    if (!stream_.create()) {
      gameLog("SoundSystem::setupQueue: Error creating queue %d\n", -1);
      gameLog("SoundSystem::loadMusic: Error setting up queue %s\n", path.c_str());
      return 0;
    }
  }
  if (!setupBuffers(track)) {
    gameLog("SoundSystem::loadMusic: Error setting up queue buffers %s\n", path.c_str());
    return 0;
  }
  track.file = std::move(file);

  setMusicVolume(music_volume_);
  // Loading a track never cuts the one playing: the flags go back to a stopped queue only
  // when the stream holds nothing.
  if (stream_.queuedCount() == 0) {
    queue_running_ = false;
    queue_primed_ = false;
  }
  return index + 1;
}

bool SoundSystem::setupBuffers(MusicTrack& track) {
  // Decoded music is whole frames of 16-bit samples: the largest "packet" is one frame.
  const std::uint32_t packetBytes = static_cast<std::uint32_t>(std::max(track.format.channels, 0)) * 2;
  if (packetBytes == 0 || track.format.sampleRate <= 0) {
    // Nothing to size a buffer by: refused, where the size would have been divided by zero.
    gameLog("SoundSystem::setupBuffers: Error getting packet upper bound size: %d\n", 0);
    return false;
  }
  // One second of sound, within the bounds a queue buffer may take.
  std::uint64_t size = static_cast<std::uint64_t>(track.format.sampleRate) * packetBytes;
  if (size > kMaxMusicBufferBytes && size > packetBytes) {
    size = kMaxMusicBufferBytes;
  } else if (size < kMinMusicBufferBytes) {
    size = kMinMusicBufferBytes;
  }
  track.buffer_frames = std::min<std::uint32_t>(static_cast<std::uint32_t>(size / packetBytes), kMusicReadFrames);
  return true;
}

bool SoundSystem::fillMusicBuffer() {
  if (current_track_ >= static_cast<std::uint32_t>(kMusicTracks)) return false;
  MusicTrack& track = tracks_[current_track_];
  if (!track.active || !track.file || stream_.freeCount() == 0) return false;
  const auto channels = static_cast<std::size_t>(track.format.channels);
  scratch_.resize(track.buffer_frames * channels);
  const long got = readLoopingChunk(*track.file, scratch_.data(), track.buffer_frames);
  if (got < 0) {
    gameLog("SoundSystem::queueCallback: Error reading file data %d\n", -1);
    // One message, then silence: the track is not read again until it is played anew.
    track.active = false;
    return false;
  }
  if (got == 0) return false;
  if (!stream_.queue(scratch_.data(), static_cast<std::size_t>(got), track.format.channels, track.format.sampleRate)) {
    gameLog("SoundSystem::queueCallback: Error enqueuing new buffer %d\n", -1);
    track.active = false;
    return false;
  }
  queue_primed_ = true;
  return true;
}

void SoundSystem::stopQueue() {
  queue_running_ = false;
  stream_.stop();
  queue_primed_ = false;
}

void SoundSystem::playMusic(int track, bool stopFirst, bool rewind) {
  if (track == 0) return;
  if (track < 0 || track > kMusicTracks) {
    gameLog("SoundSystem::playMusic: track out of range (%d)\n", track);
    return;
  }
  if (!stream_.exists() || suspended_) return;
  MusicTrack& record = tracks_[track - 1];
  if (!record.file) return;

  if (stopFirst && queue_primed_) stopQueue();
  // A stream plays one format: a track with another rate or channel count than what is
  // queued starts afresh rather than being queued behind it (or played at the wrong speed).
  const platform::AudioFormat queued = stream_.queuedFormat();
  if (stream_.queuedCount() > 0 &&
      (queued.channels != record.format.channels || queued.sampleRate != record.format.sampleRate)) {
    stopQueue();
  }

  current_track_ = static_cast<std::uint32_t>(track - 1);
  record.active = true;
  if (rewind) record.file->rewind();

  if (!queue_primed_) {
    stream_.reclaim();
    for (int i = 0; i < kMusicBuffers; ++i) fillMusicBuffer();
  }
  if (!queue_running_) {
    // A volume set while the stream was stopped applies from the first sample.
    stream_.setGain(music_volume_);
    stream_.play();
    if (device_.takeError()) {
      gameLog("SoundSystem::playMusic(): Error starting queue %d\n", -1);
    } else {
      queue_running_ = true;
    }
  }
}

void SoundSystem::stopMusic(int track, bool stopQueue) {
  if (track == 0) return;
  if (track < 0 || track > kMusicTracks) {
    gameLog("SoundSystem::stopMusic(): track out of range (%d)\n", track);
    return;
  }
  tracks_[track - 1].active = false;
  if (stopQueue && queue_primed_) this->stopQueue();
}

void SoundSystem::stopAllMusic(bool stopQueue) {
  for (int t = 1; t <= kMusicTracks; ++t) stopMusic(t, stopQueue);
}

void SoundSystem::setMusicVolume(float volume) {
  music_volume_ = volume;
  if (queue_running_) stream_.setGain(volume);
}

void SoundSystem::logMusicVolume() const {
  // The gain is read back from OpenAL, not from what was asked: a stream that never took the
  // volume shows it here.
  if (stream_.exists()) {
    gameLog("[INFO] Music volume %.2f: the music stream plays at gain %.2f.", static_cast<double>(music_volume_),
            static_cast<double>(stream_.gain()));
  } else {
    gameLog("[INFO] Music volume %.2f: no music stream.", static_cast<double>(music_volume_));
  }
}

void SoundSystem::pauseMusic(bool pause) {
  if (pause && queue_running_) {
    stream_.pause();
    queue_running_ = false;
  } else if (!pause && !queue_running_ && queue_primed_) {
    // Resuming a paused stream; a stream never started is started by playMusic, not here.
    stream_.setGain(music_volume_);
    stream_.play();
    queue_running_ = true;
  }
}

void SoundSystem::updateMusic() {
  if (!stream_.exists() || !queue_primed_ || !queue_running_ || suspended_) return;
  stream_.reclaim();
  while (stream_.freeCount() > 0 && fillMusicBuffer()) {
  }
  // A loop iteration slow enough to play out every buffer stops the source: start it again
  // on what was just queued.
  if (stream_.queuedCount() > 0 && !stream_.isPlaying()) stream_.play();
}

void SoundSystem::suspend() {
  if (suspended_) return;
  suspended_ = true;
  stopAllChannels();
  stopAllMusic(true);
  device_.suspend();
}

void SoundSystem::resume() {
  if (!suspended_) return;
  preInit();
  device_.resume();
  suspended_ = false;
}
