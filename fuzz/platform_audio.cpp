// Feeds arbitrary bytes to the sound-file decoder through its memory reader: whole-file
// decoding, and chunked reading with a rewind as the music stream does it. Whatever it
// accepts must hold a whole number of frames of a sane format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  platform::DecodedAudio whole;
  // A short cap keeps tiny inputs that claim hours of audio quick to reject.
  if (platform::decodeAudioMemory(data, size, whole, 1 << 20)) {
    const int ch = whole.format.channels;
    if (ch < 1 || ch > platform::AudioFile::kMaxChannels) __builtin_trap();
    if (whole.samples.size() % static_cast<size_t>(ch) != 0) __builtin_trap();
  } else if (!whole.samples.empty()) {
    __builtin_trap();
  }
  platform::AudioFile file;
  if (!file.openMemory(data, size)) return 0;
  std::vector<std::int16_t> chunk(512 * static_cast<size_t>(file.format().channels));
  long total = 0;
  for (int lap = 0; lap < 2; ++lap) {
    for (long got; (got = file.read(chunk.data(), 512)) > 0 && total < (1 << 20);) total += got;
    if (!file.rewind()) break;
  }
  return 0;
}
