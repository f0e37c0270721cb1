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

namespace {

const std::string kData = std::string(RV_RESOURCES_DIR) + "/myResources/";

// The effect table, by sound id.
const std::vector<std::string> kEffects = {
    "sfx/bike_engine_idle.caf", "sfx/bike_engine_up_loop2.caf", "sfx/bike_engine_rev_1.caf",
    "sfx/bike_engine_rev_2.caf", "sfx/bike_engine_rev_3.caf", "sfx/bike_engine_down_1.caf",
    "sfx/bike_engine_down_2.caf", "sfx/bike_engine_down_3.caf", "sfx/bike_engine_down_4.caf",
    "sfx/barrel_explodes_1.caf", "sfx/barrel_explodes_2.caf", "sfx/barrel_explodes_3.caf",
    "sfx/barrel_explodes_4.caf", "sfx/coin_pickup.caf", "sfx/bike_tire_hit_1.caf", "sfx/bike_tire_hit_2.caf",
    "sfx/bike_tire_hit_3.caf", "sfx/bike_ground_impact_1.caf", "sfx/bike_ground_impact_2.caf",
    "sfx/bike_ground_impact_3.caf", "sfx/bike_ramp_impact_1.caf", "sfx/bike_ramp_impact_2.caf",
    "sfx/bike_ramp_impact_3.caf", "sfx/bike_braking_ground_1.caf", "sfx/bike_braking_ground_2.caf",
    "sfx/bike_braking_ramp_1.caf", "sfx/bike_braking_ramp_2.caf", "sfx/bike_braking_ramp_3.caf",
    "sfx/bike_braking_ramp_4.caf", "sfx/bike_fall_apart_0.caf", "sfx/bike_fall_apart_1.caf",
    "sfx/bike_fall_apart_3.caf", "sfx/bike_fall_apart_5.caf", "sfx/impact_1.caf", "sfx/impact_2.caf",
    "sfx/impact_3.caf", "sfx/audience_feedback_1.caf", "sfx/audience_feedback_2.caf",
    "sfx/audience_feedback_3.caf", "sfx/audience_feedback_4.caf", "sfx/audience_feedback_5.caf",
    "sfx/audience_feedback_6.caf", "sfx/audience_feedback_8.caf", "sfx/audience_feedback_9.caf",
    "sfx/audience_feedback_10.caf", "sfx/audience_feedback_11.caf", "sfx/audience_feedback_12.caf",
    "sfx/audience_feedback_13.caf", "sfx/audience_feedback_14.caf", "sfx/card_turn_over_5.caf",
    "sfx/button_down_1.caf", "sfx/button_up_1.caf", "sfx/finish_line_reached_beats_time_3.caf",
    "sfx/squash01.caf", "sfx/squash02.caf", "sfx/squash03.caf", "sfx/squash04.caf",
    "sfx/menu_card_hit_star.caf", "sfx/menu_card_move.caf", "sfx/menu_final_score_star_1.caf",
    "sfx/menu_final_score_star_2.caf", "sfx/menu_final_score_star_3.caf", "sfx/menu_level_easy.caf",
    "sfx/menu_level_medium.caf", "sfx/menu_level_hard.caf", "sfx/menu_level_extreme.caf", "sfx/sheep_1.caf",
    "sfx/sheep_2.caf", "sfx/moose_1.caf", "sfx/moose_2.caf", "sfx/ice_01.caf", "sfx/ice_02.caf",
    "sfx/ice_03.caf", "sfx/ice_04.caf"};

const std::vector<std::string> kHumanVoices = {
    "sfx/Hurt17.caf", "sfx/Hurt28.caf", "sfx/Hurt13.caf", "sfx/Hurt17.caf", "sfx/Hurt19.caf", "sfx/Hurt20.caf",
    "sfx/Hurt24.caf", "sfx/Hurt28.caf", "sfx/Hurt37.caf", "sfx/Hurt40.caf", "sfx/Hurt43.caf", "sfx/Hurt44.caf",
    "sfx/Hurt48.caf", "sfx/Hurt54.caf", "sfx/Hurt59.caf", "sfx/Hurt61.caf", "sfx/Hurt63.caf", "sfx/Idle12.caf",
    "sfx/Laugh30.caf", "sfx/Laugh17.caf", "sfx/Laugh08.caf", "sfx/Laugh09.caf", "sfx/Laugh10.caf",
    "sfx/AlmostTripped01.caf", "sfx/AlmostTripped29.caf", "sfx/AlmostTripped33.caf", "sfx/Yeehaa20.caf",
    "sfx/Laugh21.caf", "sfx/Laugh22.caf", "sfx/OYeah16.caf", "sfx/Yeehaa25.caf", "sfx/Yeehaa26.caf"};

const std::vector<std::string> kZadodizVoices = {
    "sfx/zadodiz_cough_1.caf", "sfx/zadodiz_cough_2.caf", "sfx/zadodiz_die_1.caf", "sfx/zadodiz_die_2.caf",
    "sfx/zadodiz_whine_1.caf", "sfx/zadodiz_whine_2.caf", "sfx/zadodiz_fall_1.caf", "sfx/zadodiz_fall_2.caf",
    "sfx/zadodiz_fall_3.caf", "sfx/zadodiz_fall_4.caf", "sfx/zadodiz_happy_1.caf", "sfx/zadodiz_happy_2.caf",
    "sfx/zadodiz_chkpnt_1.caf", "sfx/zadodiz_chkpnt_2.caf", "sfx/zadodiz_chkpnt_3.caf", "sfx/zadodiz_chkpnt_4.caf",
    "sfx/zadodiz_chkpnt_5.caf", "sfx/zadodiz_jump_1.caf", "sfx/zadodiz_jump_2.caf", "sfx/zadodiz_jump_3.caf",
    "sfx/zadodiz_jump_4.caf", "sfx/zadodiz_wheel_flip_1.caf", "sfx/zadodiz_wheel_flip_2.caf",
    "sfx/zadodiz_balance_1.caf", "sfx/zadodiz_balance_2.caf"};

// The menu track and the theme tracks.
const std::vector<std::string> kMusic = {"mus/Tavern.mp3", "mus/Green_Hills_atmo_loop.mp3",
                                         "mus/Cold_Mountains_atmo_loop.mp3", "mus/Desert_atmo_loop.mp3"};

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
    for (std::size_t i = static_cast<std::size_t>(c); i < audio.samples.size(); i += static_cast<std::size_t>(audio.format.channels))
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
    platform::decodeAudioFile(kData + name, s.audio);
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
    std::vector<double> steps;
    for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() * 99 / 100), sorted.end());
    const double p99 = sorted[sorted.size() * 99 / 100];
    const double largest = *std::max_element(steps.begin(), steps.end());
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
    if (std::find(kLoopingEffects.begin(), kLoopingEffects.end(), static_cast<int>(id)) != kLoopingEffects.end()) continue;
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
        EXPECT_LT(correlation(a, b), 0.9) << kEffects[static_cast<std::size_t>(i)] << " vs " << kEffects[static_cast<std::size_t>(j)];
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
