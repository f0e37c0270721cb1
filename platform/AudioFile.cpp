#include "platform/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// libsndfile's virtual I/O over a block of memory.
struct MemoryReader {
  const unsigned char* data = nullptr;
  sf_count_t size = 0, pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<MemoryReader*>(user)->size; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryReader*>(user);
  sf_count_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = m->pos; break;
    case SEEK_END: base = m->size; break;
    default: return -1;
  }
  // Refuse positions outside the block, and sums that would overflow.
  if ((offset > 0 && base > m->size - offset) || (offset < 0 && base + offset < 0)) return -1;
  m->pos = base + offset;
  return m->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryReader*>(user);
  if (count <= 0 || m->pos >= m->size) return 0;
  const sf_count_t n = std::min(count, m->size - m->pos);
  std::memcpy(ptr, m->data + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

}  // namespace

struct AudioFile::Impl {
  SNDFILE* file = nullptr;
  MemoryReader memory;
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  std::string name;
  std::vector<float> scratch;
};

AudioFile::AudioFile() : impl_(std::make_unique<Impl>()) {}
AudioFile::~AudioFile() { close(); }

bool AudioFile::isOpen() const { return impl_->file != nullptr; }

void AudioFile::close() {
  if (impl_->file) sf_close(impl_->file);
  impl_->file = nullptr;
  format_ = {};
}

namespace {

bool checkFormat(SNDFILE*& file, const SF_INFO& info, const std::string& name, AudioFormat& format) {
  if (!file) {
    std::fprintf(stderr, "[ERROR] cannot read sound file %s: %s\n", name.c_str(), sf_strerror(nullptr));
    return false;
  }
  const char* problem = nullptr;
  if (info.channels < 1 || info.channels > AudioFile::kMaxChannels) problem = "unsupported channel count";
  else if (info.samplerate < AudioFile::kMinSampleRate || info.samplerate > AudioFile::kMaxSampleRate)
    problem = "unsupported sample rate";
  else if (info.frames < 0) problem = "negative length";
  if (problem) {
    std::fprintf(stderr, "[ERROR] sound file %s: %s (%d channels, %d Hz)\n", name.c_str(), problem, info.channels,
                 info.samplerate);
    sf_close(file);
    file = nullptr;
    return false;
  }
  format = {info.channels, info.samplerate, static_cast<std::int64_t>(info.frames)};
  return true;
}

}  // namespace

bool AudioFile::open(const std::string& path) {
  close();
  impl_->name = path;
  SF_INFO info{};
  impl_->file = sf_open(path.c_str(), SFM_READ, &info);
  return checkFormat(impl_->file, info, path, format_);
}

bool AudioFile::openMemory(const void* data, std::size_t size, const std::string& name) {
  close();
  impl_->name = name;
  impl_->memory = {static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
  SF_INFO info{};
  impl_->file = data || size == 0 ? sf_open_virtual(&impl_->io, SFM_READ, &info, &impl_->memory) : nullptr;
  return checkFormat(impl_->file, info, name, format_);
}

long AudioFile::read(std::int16_t* out, std::size_t maxFrames) {
  if (!impl_->file || !out) return -1;
  // Samples are read as floats and made 16-bit here: libsndfile's own conversion reads a
  // float file unscaled (near silence), or scaled to the file's peak, and neither is right.
  // A 16-bit file comes back exactly as stored.
  const auto channels = static_cast<std::size_t>(format_.channels);
  constexpr std::size_t kBlock = 4096;
  impl_->scratch.resize(kBlock * channels);
  std::size_t done = 0;
  while (done < maxFrames) {
    const std::size_t want = std::min(kBlock, maxFrames - done);
    const sf_count_t got = sf_readf_float(impl_->file, impl_->scratch.data(), static_cast<sf_count_t>(want));
    if (got < 0 || sf_error(impl_->file) != SF_ERR_NO_ERROR) {
      std::fprintf(stderr, "[ERROR] sound file %s: read failed: %s\n", impl_->name.c_str(), sf_strerror(impl_->file));
      return -1;
    }
    const std::size_t n = static_cast<std::size_t>(got) * channels;
    std::int16_t* dst = out + done * channels;
    for (std::size_t i = 0; i < n; ++i) {
      const float f = impl_->scratch[i] * 32768.0f;
      // NaN and anything past full scale end up at the rails.
      dst[i] = f >= 32767.0f ? 32767 : f > -32768.0f ? static_cast<std::int16_t>(std::lrintf(f)) : -32768;
    }
    done += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < want) break;
  }
  return static_cast<long>(done);
}

bool AudioFile::rewind() {
  if (!impl_->file) return false;
  if (sf_seek(impl_->file, 0, SEEK_SET) != 0) {
    std::fprintf(stderr, "[ERROR] sound file %s: cannot seek to its start\n", impl_->name.c_str());
    return false;
  }
  return true;
}

namespace {

bool decodeAll(AudioFile& file, DecodedAudio& out, std::int64_t maxFrames, const std::string& name) {
  out.format = file.format();
  const auto channels = static_cast<std::size_t>(out.format.channels);
  // The header's length is only a hint for the first allocation: a forged one must not
  // reserve gigabytes.
  const std::int64_t hint = std::clamp<std::int64_t>(out.format.frames, 0, std::min<std::int64_t>(maxFrames, 1 << 22));
  out.samples.reserve(static_cast<std::size_t>(hint) * channels);
  constexpr std::size_t kChunk = 16384;
  std::vector<std::int16_t> chunk(kChunk * channels);
  std::int64_t total = 0;
  for (;;) {
    const long got = file.read(chunk.data(), kChunk);
    if (got < 0) return false;
    if (got == 0) break;
    total += got;
    if (total > maxFrames) {
      std::fprintf(stderr, "[ERROR] sound file %s: longer than %lld frames\n", name.c_str(),
                   static_cast<long long>(maxFrames));
      return false;
    }
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + got * static_cast<long>(channels));
  }
  out.format.frames = total;
  return true;
}

}  // namespace

bool decodeAudioFile(const std::string& path, DecodedAudio& out, std::int64_t maxFrames) {
  out = {};
  AudioFile file;
  if (!file.open(path) || !decodeAll(file, out, maxFrames, path)) {
    out = {};
    return false;
  }
  return true;
}

bool decodeAudioMemory(const void* data, std::size_t size, DecodedAudio& out, std::int64_t maxFrames) {
  out = {};
  AudioFile file;
  if (!file.openMemory(data, size) || !decodeAll(file, out, maxFrames, "<memory>")) {
    out = {};
    return false;
  }
  return true;
}

}  // namespace platform
