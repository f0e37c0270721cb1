// The sound files the resource generator writes, decoded the way the game decodes them and
// measured: every name the game loads is there, with the channel count and length the
// game expects, below full scale, not silent, and the loops run on without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/AudioFile.h"
#include "sound/SoundNames.h"

namespace {

const std::string kSoundData = std::string(RV_RESOURCES_DIR) + "/myResources/";

// The names the game loads (sound/SoundNames.h): the effect table by sound id, the two
// voice sets, the menu track and the theme tracks (each file once).
const std::vector<std::string> kEffects(kSoundEffectFiles.begin(), kSoundEffectFiles.end());
const std::vector<std::string> kHumanVoices(kHumanVoiceFiles.begin(), kHumanVoiceFiles.end());
const std::vector<std::string> kZadodizVoices(kZadodizVoiceFiles.begin(), kZadodizVoiceFiles.end());

std::vector<std::string> allMusic() {
  std::vector<std::string> music = {kMenuMusicFile};
  for (const char* track : kThemeMusicFiles)
    if (std::find(music.begin(), music.end(), track) == music.end()) music.emplace_back(track);
  return music;
}
const std::vector<std::string> kMusic = allMusic();

// Effects the game loops: the engine idle and throttle, and the crowd the settings preview.
const std::vector<int> kLoopingEffects = {0, 1, 40};

// The groups the game draws from at random: first and last sound id.
const std::vector<std::pair<int, int>> kRandomGroups = {{2, 4},   {5, 8},   {9, 12},  {14, 16}, {17, 19}, {20, 22},
                                                        {23, 28}, {29, 32}, {33, 35}, {36, 48}, {53, 56}, {70, 73}};

const double kMinusOneDb = 32767.0 * std::pow(10.0, -1.0 / 20.0);

struct Sound {
  platform::DecodedAudio audio;
  double seconds() const { return static_cast<double>(audio.frameCount()) / audio.format.sampleRate; }
  int peak() const {
    int p = 0;
    for (std::int16_t s : audio.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  }
  double rms() const {
    double sum = 0;
    for (std::int16_t s : audio.samples) sum += static_cast<double>(s) * s;
    return audio.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(audio.samples.size()));
  }
  std::vector<double> channel(int c) const {
    std::vector<double> out;
    for (std::size_t i = static_cast<std::size_t>(c); i < audio.samples.size();
         i += static_cast<std::size_t>(audio.format.channels))
      out.push_back(audio.samples[i]);
    return out;
  }
};

// Decoded once for all the tests.
const Sound& load(const std::string& name) {
  static std::map<std::string, Sound> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    Sound s;
    EXPECT_TRUE(platform::decodeAudioFile(kSoundData + name, s.audio)) << name;
    it = cache.emplace(name, std::move(s)).first;
  }
  return it->second;
}

struct Expect {
  int channels;
  double minSeconds, maxSeconds;
};

void checkFile(const std::string& name, const Expect& e) {
  SCOPED_TRACE(name);
  const Sound& s = load(name);
  ASSERT_EQ(s.audio.format.channels, e.channels);
  EXPECT_EQ(s.audio.format.sampleRate, 44100);
  EXPECT_GE(s.seconds(), e.minSeconds);
  EXPECT_LE(s.seconds(), e.maxSeconds);
  EXPECT_LE(s.peak(), kMinusOneDb) << "peak reaches -1 dBFS";
  EXPECT_GT(s.rms(), 32767.0 * 0.01) << "quieter than -40 dBFS RMS";
}

TEST(GeneratedSounds, EveryEffectIsAShortMonoClipBelowFullScale) {
  ASSERT_EQ(kEffects.size(), 74u);
  for (const std::string& name : kEffects) checkFile(name, {1, 0.05, 6.0});
}

TEST(GeneratedSounds, EveryVoiceOfBothSetsIsAMonoClipBelowFullScale) {
  ASSERT_EQ(kHumanVoices.size(), 32u);
  ASSERT_EQ(kZadodizVoices.size(), 25u);
  for (const auto* set : {&kHumanVoices, &kZadodizVoices})
    for (const std::string& name : *set) checkFile(name, {1, 0.2, 3.0});
}

TEST(GeneratedSounds, EveryTrackIsAStereoMinuteOrMore) {
  for (const std::string& name : kMusic) checkFile(name, {2, 60.0, 180.0});
}

// The seam of a loop: the step from its last sample to its first is no larger than the
// largest step inside it, nor than what the file does 99 times in 100. A steady loop (the
// engine, the crowd) also keeps its level either side of the seam; music may well start on
// a downbeat.
void checkSeam(const std::string& name, bool steady) {
  SCOPED_TRACE(name);
  const Sound& s = load(name);
  ASSERT_GT(s.audio.frameCount(), 1000u);
  for (int c = 0; c < s.audio.format.channels; ++c) {
    const std::vector<double> x = s.channel(c);
    // A track is millions of samples: one buffer of steps, partitioned in place once its
    // largest is known.
    std::vector<double> steps(x.size() - 1);
    for (std::size_t i = 1; i < x.size(); ++i) steps[i - 1] = std::fabs(x[i] - x[i - 1]);
    const double largest = *std::max_element(steps.begin(), steps.end());
    const auto at = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    const double p99 = *at;
    const double seam = std::fabs(x.front() - x.back());
    EXPECT_LE(seam, largest);
    EXPECT_LE(seam, p99) << "channel " << c;
    if (!steady) continue;
    const std::size_t w = 441;  // 10 ms either side
    auto rms = [&](std::size_t from) {
      double sum = 0;
      for (std::size_t i = from; i < from + w; ++i) sum += x[i] * x[i];
      return std::sqrt(sum / w);
    };
    const double before = rms(x.size() - w), after = rms(0);
    EXPECT_LT(std::fabs(20 * std::log10((before + 1) / (after + 1))), 6.0) << "channel " << c;
  }
}

TEST(GeneratedSounds, LoopingEffectsAndTracksHaveNoSeam) {
  for (int id : kLoopingEffects) checkSeam(kEffects[static_cast<std::size_t>(id)], true);
  for (const std::string& name : kMusic) checkSeam(name, false);
}

TEST(GeneratedSounds, OneShotsStartAndEndOnSilence) {
  // A clip that starts or stops on a loud sample clicks when it is played.
  for (std::size_t id = 0; id < kEffects.size(); ++id) {
    if (std::find(kLoopingEffects.begin(), kLoopingEffects.end(), static_cast<int>(id)) != kLoopingEffects.end())
      continue;
    const Sound& s = load(kEffects[id]);
    ASSERT_FALSE(s.audio.samples.empty()) << kEffects[id];
    EXPECT_LT(std::abs(s.audio.samples.front()), 2000) << kEffects[id];
    EXPECT_LT(std::abs(s.audio.samples.back()), 100) << kEffects[id];
  }
}

TEST(GeneratedSounds, MembersOfARandomGroupDiffer) {
  // Normalised correlation of the opening second: the same recording twice would be 1.
  auto correlation = [](const Sound& a, const Sound& b) {
    const std::size_t n = std::min({a.audio.samples.size(), b.audio.samples.size(), std::size_t{44100}});
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = a.audio.samples[i], y = b.audio.samples[i];
      ab += x * y, aa += x * x, bb += y * y;
    }
    return ab / std::sqrt(aa * bb + 1e-9);
  };
  for (const auto& [first, last] : kRandomGroups)
    for (int i = first; i <= last; ++i)
      for (int j = i + 1; j <= last; ++j) {
        const Sound& a = load(kEffects[static_cast<std::size_t>(i)]);
        const Sound& b = load(kEffects[static_cast<std::size_t>(j)]);
        EXPECT_LT(correlation(a, b), 0.9)
            << kEffects[static_cast<std::size_t>(i)] << " vs " << kEffects[static_cast<std::size_t>(j)];
      }
}

TEST(GeneratedSounds, EffectsOfAGroupSitAtOneLoudness) {
  // The loudest 20 ms windows of each member, averaged; members within 6 dB of each other.
  auto loudness = [](const Sound& s) {
    const std::size_t w = 882;
    std::vector<double> windows;
    for (std::size_t i = 0; i + w <= s.audio.samples.size(); i += w) {
      double sum = 0;
      for (std::size_t k = i; k < i + w; ++k) sum += static_cast<double>(s.audio.samples[k]) * s.audio.samples[k];
      windows.push_back(sum / w);
    }
    std::sort(windows.rbegin(), windows.rend());
    const std::size_t n = std::max<std::size_t>(1, std::min<std::size_t>(windows.size(), 10));
    double sum = 0;
    for (std::size_t i = 0; i < n && i < windows.size(); ++i) sum += windows[i];
    return 10 * std::log10(sum / static_cast<double>(n) / (32767.0 * 32767.0));
  };
  for (const auto& [first, last] : kRandomGroups) {
    double lo = 1e9, hi = -1e9;
    for (int i = first; i <= last; ++i) {
      const double l = loudness(load(kEffects[static_cast<std::size_t>(i)]));
      lo = std::min(lo, l), hi = std::max(hi, l);
    }
    EXPECT_LT(hi - lo, 6.0) << "group " << first << ".." << last;
  }
}

}  // namespace
