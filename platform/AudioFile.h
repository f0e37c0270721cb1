#pragma once
// Sound files read through libsndfile (CAF, WAV, MP3 and the rest it knows), decoded to
// interleaved signed 16-bit samples: whole, for effects that live in memory, or a chunk at a
// time, for music streamed from disk. A file is untrusted input: whatever is wrong with
// it gives a false result and one "[ERROR] " line, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AudioFormat {
  int channels = 0;
  int sampleRate = 0;
  // Frames as the file's header claims them; a damaged file may deliver fewer.
  std::int64_t frames = 0;
};

struct DecodedAudio {
  AudioFormat format;
  std::vector<std::int16_t> samples;  // interleaved, frames x channels
  std::size_t frameCount() const {
    return format.channels > 0 ? samples.size() / static_cast<std::size_t>(format.channels) : 0;
  }
};

class AudioFile {
 public:
  // Limits that keep a hostile header from asking for absurd work.
  static constexpr int kMaxChannels = 8;
  static constexpr int kMinSampleRate = 1000, kMaxSampleRate = 384000;

  AudioFile();
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  [[nodiscard]] bool open(const std::string& path);
  // Reads from memory the caller keeps alive while the file is open; `name` is for messages.
  [[nodiscard]] bool openMemory(const void* data, std::size_t size, const std::string& name = "<memory>");
  void close();
  bool isOpen() const;
  const AudioFormat& format() const { return format_; }

  // Up to `maxFrames` frames into `out` (room for maxFrames x channels samples). Returns the
  // frames read: fewer than asked, or 0, at the end of the file; -1 on a read error.
  long read(std::int16_t* out, std::size_t maxFrames);
  // Back to the first frame, for a track that loops. False when the file cannot seek.
  bool rewind();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  AudioFormat format_;
};

// The whole file. Stops with an error past `maxFrames` frames, so a forged length or an
// endless stream cannot exhaust memory.
[[nodiscard]] bool decodeAudioFile(const std::string& path, DecodedAudio& out,
                                   std::int64_t maxFrames = 48000LL * 60 * 20);
[[nodiscard]] bool decodeAudioMemory(const void* data, std::size_t size, DecodedAudio& out,
                                     std::int64_t maxFrames = 48000LL * 60 * 20);

}  // namespace platform
