// soundsheet: writes one stereo WAV that plays every generated sound for a listener: the
// 74 effects in sound-id order (each looping one three times over, so its seam can be
// heard), then both voice sets in voice-number order, then the opening of every music
// track and, for each, the seam of its loop. Sounds are decoded through the game's own
// decoder, so what plays here is what the game would play.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/AudioFile.h"
#include "tools/assetgen/SoundNames.h"

namespace {

constexpr int kRate = 44100;

struct Sheet {
  std::vector<std::int16_t> stereo;
  int failures = 0;

  void silence(double seconds) { stereo.resize(stereo.size() + 2 * static_cast<std::size_t>(seconds * kRate), 0); }

  // Appends frames [from, to) of a decoded sound, `times` times over, mono spread to both
  // sides; fades the cut edges of an excerpt.
  void append(const platform::DecodedAudio& a, std::size_t from, std::size_t to, int times, bool fadeEdges) {
    const auto ch = static_cast<std::size_t>(a.format.channels);
    const std::size_t fade = fadeEdges ? kRate / 2 : 0;
    for (int t = 0; t < times; ++t)
      for (std::size_t f = from; f < to; ++f) {
        double gain = 1.0;
        if (fade && f - from < fade) gain = static_cast<double>(f - from) / fade;
        if (fade && to - f < fade) gain = std::min(gain, static_cast<double>(to - f) / fade);
        const std::int16_t l = a.samples[f * ch], r = a.samples[f * ch + (ch > 1 ? 1 : 0)];
        stereo.push_back(static_cast<std::int16_t>(l * gain));
        stereo.push_back(static_cast<std::int16_t>(r * gain));
      }
  }

  bool load(const std::string& path, platform::DecodedAudio& a) {
    if (platform::decodeAudioFile(path, a) && a.format.sampleRate == kRate && a.frameCount() > 0) return true;
    std::fprintf(stderr, "soundsheet: cannot use %s\n", path.c_str());
    ++failures;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundsheet <resource folder> <output.wav>\n");
    return 2;
  }
  const std::string data = std::string(argv[1]) + "/myResources/";
  Sheet sheet;
  for (std::size_t id = 0; id < assetgen::kEffectFiles.size(); ++id) {
    platform::DecodedAudio a;
    if (!sheet.load(data + std::string(assetgen::kEffectFiles[id]), a)) continue;
    const bool loops = std::find(assetgen::kLoopingEffects.begin(), assetgen::kLoopingEffects.end(),
                                 static_cast<int>(id)) != assetgen::kLoopingEffects.end();
    sheet.append(a, 0, a.frameCount(), loops ? 3 : 1, false);
    sheet.silence(0.6);
  }
  sheet.silence(1.0);
  auto voices = [&](const auto& set) {
    for (std::string_view name : set) {
      platform::DecodedAudio a;
      if (!sheet.load(data + std::string(name), a)) continue;
      sheet.append(a, 0, a.frameCount(), 1, false);
      sheet.silence(0.4);
    }
    sheet.silence(1.0);
  };
  voices(assetgen::kHumanVoiceFiles);
  voices(assetgen::kZadodizVoiceFiles);
  for (std::string_view track : assetgen::kMusicFiles) {
    platform::DecodedAudio a;
    if (!sheet.load(data + std::string(track), a)) continue;
    const std::size_t frames = a.frameCount(), excerpt = std::min<std::size_t>(frames, 20 * kRate);
    sheet.append(a, 0, excerpt, 1, true);
    sheet.silence(0.5);
    // The seam: the last eight seconds run straight on into the first eight.
    const std::size_t tail = std::min<std::size_t>(frames, 8 * kRate);
    sheet.append(a, frames - tail, frames, 1, false);
    sheet.append(a, 0, tail, 1, false);
    sheet.silence(1.0);
  }
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(argv[2], SFM_WRITE, &info);
  if (!out) {
    std::fprintf(stderr, "soundsheet: cannot write %s: %s\n", argv[2], sf_strerror(nullptr));
    return 1;
  }
  const sf_count_t frames = static_cast<sf_count_t>(sheet.stereo.size() / 2);
  const bool ok = sf_writef_short(out, sheet.stereo.data(), frames) == frames;
  sf_close(out);
  std::printf("soundsheet: %s, %.0f s%s\n", argv[2], static_cast<double>(frames) / kRate,
              sheet.failures ? ", some sounds missing" : "");
  return ok && sheet.failures == 0 ? 0 : 1;
}
