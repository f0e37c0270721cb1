#pragma once
// The sound device: one OpenAL Soft device and context, a fixed pool of sources for effects
// and one streaming source for music. It knows nothing of the game's handles and channels;
// the sound system above it maps those onto source indexes and buffer names.
//
// Everything here runs on the game thread. OpenAL Soft mixes on its own thread, which is
// why a source's state is always asked for, never remembered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/AudioFile.h"

namespace platform {

class AudioDevice {
 public:
  static constexpr int kSourceCount = 16;
  // What the loopback device mixes: interleaved stereo 16-bit frames at the game's rate.
  static constexpr int kLoopbackChannels = 2;
  static constexpr int kLoopbackRate = 44100;

  enum class OpenResult { kOpened, kNoDevice, kNoContext };

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the named device (null: the default one), creates a context, makes it current,
  // puts the listener at (0, 0, 1) and makes the effect sources.
  OpenResult open(const char* deviceName = nullptr);
  // Opens OpenAL Soft's loopback device instead, set up like open(): nothing is mixed until
  // renderLoopback asks for the next frames, so what is heard at a given frame does not
  // depend on how fast the machine runs. kNoDevice when the library lacks ALC_SOFT_loopback.
  OpenResult openLoopback();
  void close();
  bool isLoopback() const { return render_ != nullptr && context_ != nullptr; }
  // Mixes the next `frames` frames of a loopback device into `out` (room for frames x
  // kLoopbackChannels samples). False, with nothing written, on any other device.
  bool renderLoopback(std::int16_t* out, std::size_t frames);
  bool isOpen() const { return context_ != nullptr; }
  // Makes this device's context the current one (there is one current context per process).
  void makeCurrent();

  // A buffer holding a copy of interleaved 16-bit samples (mono or stereo); 0 when OpenAL
  // refuses it. OpenAL Soft copies the samples, so the caller may free them at once.
  unsigned createBuffer(const std::int16_t* samples, std::size_t frames, int channels, int sampleRate);
  void deleteBuffer(unsigned buffer);
  // Size in bytes OpenAL holds for the buffer (0 for none).
  int bufferBytes(unsigned buffer) const;
  // Reads and clears OpenAL's pending error; true when there was one.
  bool takeError();

  // Effect sources, index 0 .. kSourceCount-1; other indexes are ignored.
  bool isSourcePlaying(int index) const;
  // Stops the source, attaches the buffer and plays it.
  void playSource(int index, unsigned buffer, bool loop, float gain, float pitch);
  void setSourceGain(int index, float gain);
  float sourceGain(int index) const;
  void setSourcePitch(int index, float pitch);
  float sourcePitch(int index) const;
  bool sourceLooping(int index) const;
  void stopSource(int index);

  // Suspends mixing for the whole device (the game is in the background) and resumes it.
  void suspend();
  void resume();

 private:
  // ALCdevice and ALCcontext; their struct names differ between OpenAL headers, so they are
  // kept untyped here.
  void* device_ = nullptr;
  void* context_ = nullptr;
  // alcRenderSamplesSOFT, fetched when a loopback device is opened; null otherwise.
  void* render_ = nullptr;
  unsigned sources_[kSourceCount] = {};
  bool paused_ = false;

  // Creates the context on an opened device with the attribute list (zero-terminated) and
  // makes the effect sources; closes the device when that fails.
  OpenResult finishOpen(void* device, const int* attributes);
};

// One source that plays a queue of buffers one after the other, with no gap between them:
// the music stream. Made on an open device; the sound system fills and queues its buffers
// from the game loop.
class AudioStream {
 public:
  static constexpr int kBufferCount = 3;

  AudioStream() = default;
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // False when the device has no current context or OpenAL refuses the source.
  [[nodiscard]] bool create();
  void destroy();
  bool exists() const { return source_ != 0; }

  // Takes back the buffers that have been played out; returns how many buffers are free to
  // fill now.
  int reclaim();
  int freeCount() const { return freeCount_; }
  int queuedCount() const { return kBufferCount - freeCount_; }
  // Fills a free buffer with the samples and queues it behind the others. False (nothing
  // queued) with no free buffer or when OpenAL refuses it; a queue holds one format only.
  bool queue(const std::int16_t* samples, std::size_t frames, int channels, int sampleRate);
  // Channels and rate of what is queued (both 0 when the queue is empty).
  AudioFormat queuedFormat() const { return queuedFormat_; }

  void play();
  void pause();
  // Stops and takes back every buffer.
  void stop();
  bool isPlaying() const;
  void setGain(float gain);
  float gain() const;

 private:
  unsigned source_ = 0;
  unsigned buffers_[kBufferCount] = {};
  unsigned free_[kBufferCount] = {};
  int freeCount_ = 0;
  AudioFormat queuedFormat_;
};

}  // namespace platform
