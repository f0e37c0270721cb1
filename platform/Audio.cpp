#include "platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

namespace platform {

namespace {

ALenum formatFor(int channels) {
  if (channels == 1) return AL_FORMAT_MONO16;
  if (channels == 2) return AL_FORMAT_STEREO16;
  return 0;
}

// The byte count OpenAL takes as an ALsizei; longer blocks are refused rather than cut.
bool byteCount(std::size_t frames, int channels, ALsizei& out) {
  const std::size_t bytes = frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
  if (frames > static_cast<std::size_t>(0x7fffffff) / 4 || bytes > 0x7fffffffu) return false;
  out = static_cast<ALsizei>(bytes);
  return true;
}

// OpenAL refuses a negative or NaN gain and keeps the old one; silence is what was meant.
float safeGain(float gain) { return gain >= 0.0f ? gain : 0.0f; }

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

AudioDevice::~AudioDevice() { close(); }

AudioDevice::OpenResult AudioDevice::open(const char* deviceName) {
  close();
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) return OpenResult::kNoDevice;
  // The mixer runs at the rate of every sound the game ships, so nothing is resampled twice.
  const ALCint attributes[] = {ALC_FREQUENCY, kLoopbackRate, 0};
  return finishOpen(device, attributes);
}

AudioDevice::OpenResult AudioDevice::openLoopback() {
  close();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return OpenResult::kNoDevice;
  auto openDevice =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openDevice || !supported || !render) return OpenResult::kNoDevice;
  ALCdevice* device = openDevice(nullptr);
  if (!device) return OpenResult::kNoDevice;
  if (!supported(device, kLoopbackRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
    alcCloseDevice(device);
    return OpenResult::kNoDevice;
  }
  // A loopback context must be told the whole output format.
  const ALCint attributes[] = {
      ALC_FREQUENCY, kLoopbackRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
  const OpenResult result = finishOpen(device, attributes);
  if (result == OpenResult::kOpened) render_ = reinterpret_cast<void*>(render);
  return result;
}

bool AudioDevice::renderLoopback(std::int16_t* out, std::size_t frames) {
  if (!isLoopback() || !out) return false;
  if (paused_) {
    // A paused device's mixer stands still: what it puts out is silence.
    std::fill(out, out + frames * kLoopbackChannels, std::int16_t{0});
    return true;
  }
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_);
  // The library counts frames in an ALCsizei: long requests go in slices.
  constexpr std::size_t kSlice = 1u << 16;
  while (frames > 0) {
    const std::size_t n = frames < kSlice ? frames : kSlice;
    render(dev(device_), out, static_cast<ALCsizei>(n));
    out += n * kLoopbackChannels;
    frames -= n;
  }
  return true;
}

AudioDevice::OpenResult AudioDevice::finishOpen(void* device, const int* attributes) {
  device_ = device;
  ALCcontext* context = alcCreateContext(dev(device), attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(dev(device));
    device_ = nullptr;
    return OpenResult::kNoContext;
  }
  context_ = context;
  alListener3f(AL_POSITION, 0.0f, 0.0f, 1.0f);
  alGenSources(kSourceCount, sources_);
  if (alGetError() != AL_NO_ERROR) {
    for (unsigned& s : sources_) s = 0;
  }
  return OpenResult::kOpened;
}

void AudioDevice::close() {
  if (context_) {
    alcMakeContextCurrent(ctx(context_));
    for (unsigned& s : sources_) {
      if (s) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
      }
      s = 0;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(context_));
    context_ = nullptr;
  }
  if (device_) alcCloseDevice(dev(device_));
  device_ = nullptr;
  render_ = nullptr;
  paused_ = false;
}

void AudioDevice::makeCurrent() {
  if (context_ && !paused_) alcMakeContextCurrent(ctx(context_));
}

unsigned AudioDevice::createBuffer(const std::int16_t* samples, std::size_t frames, int channels, int sampleRate) {
  ALsizei bytes = 0;
  const ALenum format = formatFor(channels);
  if (!context_ || format == 0 || sampleRate <= 0 || !byteCount(frames, channels, bytes)) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  // The data is copied by OpenAL Soft: there is no form that keeps a pointer to ours.
  alBufferData(buffer, format, bytes ? samples : nullptr, bytes, sampleRate);
  return buffer;
}

void AudioDevice::deleteBuffer(unsigned buffer) {
  if (!context_ || buffer == 0) return;
  // A buffer still attached to a source cannot be deleted: detach it from every source first.
  for (unsigned s : sources_) {
    if (!s) continue;
    ALint attached = 0;
    alGetSourcei(s, AL_BUFFER, &attached);
    if (static_cast<unsigned>(attached) == buffer) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
  }
  alDeleteBuffers(1, &buffer);
}

int AudioDevice::bufferBytes(unsigned buffer) const {
  if (!context_ || buffer == 0 || !alIsBuffer(buffer)) return 0;
  ALint size = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  return size;
}

bool AudioDevice::takeError() { return context_ && alGetError() != AL_NO_ERROR; }

bool AudioDevice::isSourcePlaying(int index) const {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(sources_[index], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioDevice::playSource(int index, unsigned buffer, bool loop, float gain, float pitch) {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return;
  const ALuint s = sources_[index];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, safeGain(gain));
  alSourcef(s, AL_PITCH, pitch);
  alSourcePlay(s);
}

void AudioDevice::setSourceGain(int index, float gain) {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return;
  alSourcef(sources_[index], AL_GAIN, safeGain(gain));
}

float AudioDevice::sourceGain(int index) const {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return 0.0f;
  ALfloat gain = 0.0f;
  alGetSourcef(sources_[index], AL_GAIN, &gain);
  return gain;
}

void AudioDevice::setSourcePitch(int index, float pitch) {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return;
  alSourcef(sources_[index], AL_PITCH, pitch);
}

float AudioDevice::sourcePitch(int index) const {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return 0.0f;
  ALfloat pitch = 0.0f;
  alGetSourcef(sources_[index], AL_PITCH, &pitch);
  return pitch;
}

bool AudioDevice::sourceLooping(int index) const {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return false;
  ALint looping = AL_FALSE;
  alGetSourcei(sources_[index], AL_LOOPING, &looping);
  return looping == AL_TRUE;
}

void AudioDevice::stopSource(int index) {
  if (!context_ || index < 0 || index >= kSourceCount || !sources_[index]) return;
  alSourceStop(sources_[index]);
}

void AudioDevice::suspend() {
  if (!context_ || paused_) return;
  alcMakeContextCurrent(nullptr);
  alcSuspendContext(ctx(context_));
  // Suspending a context only holds back property changes; the device pause stops the mixer.
  if (alcIsExtensionPresent(dev(device_), "ALC_SOFT_pause_device")) {
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(dev(device_), "alcDevicePauseSOFT"));
    if (pause) pause(dev(device_));
  }
  paused_ = true;
}

void AudioDevice::resume() {
  if (!context_ || !paused_) return;
  if (alcIsExtensionPresent(dev(device_), "ALC_SOFT_pause_device")) {
    auto resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(dev(device_), "alcDeviceResumeSOFT"));
    if (resumeDevice) resumeDevice(dev(device_));
  }
  alcMakeContextCurrent(ctx(context_));
  alcProcessContext(ctx(context_));
  paused_ = false;
}

// ---- AudioStream -------------------------------------------------------------------------

AudioStream::~AudioStream() { destroy(); }

bool AudioStream::create() {
  destroy();
  if (!alcGetCurrentContext()) return false;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return false;
  alGenBuffers(kBufferCount, buffers_);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    for (unsigned& b : buffers_) b = 0;
    return false;
  }
  source_ = source;
  // Music is not placed in the world: it plays at the listener.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
  for (int i = 0; i < kBufferCount; ++i) free_[i] = buffers_[i];
  freeCount_ = kBufferCount;
  queuedFormat_ = {};
  return true;
}

void AudioStream::destroy() {
  if (!source_) return;
  if (alcGetCurrentContext()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBufferCount, buffers_);
  }
  source_ = 0;
  for (unsigned& b : buffers_) b = 0;
  freeCount_ = 0;
  queuedFormat_ = {};
}

int AudioStream::reclaim() {
  if (!source_) return 0;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && freeCount_ < kBufferCount) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    if (alGetError() != AL_NO_ERROR) break;
    free_[freeCount_++] = b;
  }
  if (freeCount_ == kBufferCount) queuedFormat_ = {};
  return freeCount_;
}

bool AudioStream::queue(const std::int16_t* samples, std::size_t frames, int channels, int sampleRate) {
  ALsizei bytes = 0;
  const ALenum format = formatFor(channels);
  if (!source_ || freeCount_ == 0 || format == 0 || sampleRate <= 0 || !byteCount(frames, channels, bytes))
    return false;
  alGetError();
  const ALuint b = free_[freeCount_ - 1];
  alBufferData(b, format, bytes ? samples : nullptr, bytes, sampleRate);
  if (alGetError() != AL_NO_ERROR) return false;
  alSourceQueueBuffers(source_, 1, &b);
  if (alGetError() != AL_NO_ERROR) return false;
  --freeCount_;
  queuedFormat_ = {channels, sampleRate, 0};
  return true;
}

void AudioStream::play() {
  if (source_) alSourcePlay(source_);
}

void AudioStream::pause() {
  if (source_) alSourcePause(source_);
}

void AudioStream::stop() {
  if (!source_) return;
  alSourceStop(source_);
  // Stopping marks every queued buffer processed; detaching the buffer list takes them all.
  alSourcei(source_, AL_BUFFER, 0);
  for (int i = 0; i < kBufferCount; ++i) free_[i] = buffers_[i];
  freeCount_ = kBufferCount;
  queuedFormat_ = {};
}

bool AudioStream::isPlaying() const {
  if (!source_) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioStream::setGain(float gain) {
  if (source_) alSourcef(source_, AL_GAIN, safeGain(gain));
}

float AudioStream::gain() const {
  if (!source_) return 0.0f;
  ALfloat g = 0.0f;
  alGetSourcef(source_, AL_GAIN, &g);
  return g;
}

}  // namespace platform
