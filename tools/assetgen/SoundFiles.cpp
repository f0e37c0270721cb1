#include "tools/assetgen/SoundFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "tools/assetgen/Dsp.h"
#include "tools/assetgen/Output.h"

namespace assetgen {

namespace {

// Writes through libsndfile into `temporary`. Samples go in as floats: libsndfile 1.2's
// MP3 encoder turns 16-bit input into noise that differs from run to run, while its float
// path is exact and repeatable.
void writeSound(const std::string& temporary, int format, int channels, const std::vector<float>& samples,
                const std::function<void(SNDFILE*)>& setup = {}) {
  SF_INFO info{};
  info.samplerate = dsp::kRate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) throw std::runtime_error("libsndfile cannot write this format: " + temporary);
  SNDFILE* f = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + temporary + ": " + sf_strerror(nullptr));
  if (setup) setup(f);
  const sf_count_t want = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  const sf_count_t done = sf_writef_float(f, samples.data(), want);
  const int closed = sf_close(f);
  if (done != want || closed != 0) throw std::runtime_error("short write to " + temporary);
}

// FNV-1a over the 16-bit samples and the encoder settings: the name of an encoding.
std::string contentKey(const std::vector<float>& samples, int channels, const std::string& settings) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (float s : samples) {
    // Hash the float's bits: the encoder sees exactly these values.
    mix(&s, sizeof s);
  }
  mix(&channels, sizeof channels);
  mix(settings.data(), settings.size());
  mix(sf_version_string(), std::char_traits<char>::length(sf_version_string()));
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return name;
}

}  // namespace

bool writeCaf(const std::string& path, const std::vector<float>& mono) {
  // Round to 16 bits here and hand libsndfile the integers as unscaled floats, so the file
  // holds exactly the samples we chose.
  std::vector<float> exact(mono.size());
  const auto pcm = dsp::toPcm16(mono);
  std::copy(pcm.begin(), pcm.end(), exact.begin());
  const std::string temporary = path + ".tmp";
  writeSound(temporary, SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, exact,
             [](SNDFILE* f) { sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE); });
  return replaceIfChanged(temporary, path);
}

bool writeMp3(const std::string& path, const std::vector<float>& interleaved, int channels, const std::string& cacheDir) {
  // Variable bit rate around 160 kbit/s for stereo: clean cymbals, modest files.
  const double compression = 0.35;
  const std::string settings = "mp3 vbr " + std::to_string(compression);
  std::string cached;
  if (!cacheDir.empty()) {
    std::filesystem::create_directories(cacheDir);
    cached = (std::filesystem::path(cacheDir) / (contentKey(interleaved, channels, settings) + ".mp3")).string();
    if (std::filesystem::exists(cached)) return writeIfChanged(path, readFile(cached));
  }
  std::vector<float> clipped(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), clipped.begin(),
                 [](float v) { return std::clamp(v, -1.0f, 1.0f); });
  const std::string temporary = path + ".tmp";
  writeSound(temporary, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, clipped, [&](SNDFILE* f) {
    int mode = SF_BITRATE_MODE_VARIABLE;
    double level = compression;
    sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  });
  if (!cached.empty()) {
    std::filesystem::copy_file(temporary, cached + ".tmp", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(cached + ".tmp", cached);
  }
  return replaceIfChanged(temporary, path);
}

}  // namespace assetgen
