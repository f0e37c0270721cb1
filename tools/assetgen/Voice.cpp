/*
 * Turns a row of phones into a mono sample buffer by formant synthesis. speak first expands each
 * phone into per-sample controls (target formants, source mix, pitch and loudness interpolated
 * across the phone). One loop then eases toward those controls, drives a glottal pulse plus noise
 * through five cascaded resonators, differences the result and adds bandpassed frication. targetOf
 * supplies each sound's target and glottalFlow shapes each voiced period.
 */
#include "tools/assetgen/Voice.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using dsp::kRate;

// voice, aspiration and frication are mix weights for pulse, breath noise and band noise; noiseHz
// and noiseQ tune the frication bandpass.
struct Target {
  std::array<double, 5> formants;  // Hz
  double voice, aspiration, frication;
  double noiseHz, noiseQ;  // band of the frication noise
};

// Average formants of an adult male speaker.
Target vowel(double f1, double f2, double f3, double voice = 1.0) {
  // Every vowel shares the fourth and fifth formants 3300 and 3850 and has no noise, so its noise
  // band is never used.
  return {{f1, f2, f3, 3300, 3850}, voice, 0.0, 0.0, 0, 1};
}

// Any other character throws. 'p', 't', 'k' and '_' are silent (all weights zero); stops get their
// burst in speak. 'h' has zero low formants, filled in by speak.
Target targetOf(char sound) {
  switch (sound) {
    case 'i': return vowel(270, 2290, 3010);
    case 'I': return vowel(390, 1990, 2550);
    case 'e': return vowel(480, 1950, 2600);
    case 'E': return vowel(660, 1720, 2410);
    case 'a': return vowel(750, 1150, 2450);
    case 'A': return vowel(570, 860, 2410);
    case 'o': return vowel(460, 820, 2500);
    case 'U': return vowel(440, 1020, 2240);
    case 'u': return vowel(310, 870, 2240);
    case '^': return vowel(620, 1200, 2400);
    case 'r': return vowel(490, 1350, 1690);
    case 'm': return vowel(260, 1000, 2200, 0.35);
    case 'n': return vowel(260, 1500, 2500, 0.35);
    case 'w': return vowel(300, 700, 2200, 0.55);
    case 'y': return vowel(260, 2300, 3000, 0.55);
    case 'h': return {{0, 0, 0, 3300, 3850}, 0.0, 0.7, 0.0, 0, 1};  // formants of the next vowel
    case 'f': return {{400, 1200, 2400, 3300, 3850}, 0.0, 0.05, 0.25, 5000, 0.6};
    case 's': return {{400, 1600, 2600, 3300, 3850}, 0.0, 0.0, 0.45, 6500, 2.0};
    case 'S': return {{400, 1600, 2400, 3300, 3850}, 0.0, 0.0, 0.5, 3000, 1.6};
    case 'x': return {{500, 1300, 2400, 3300, 3850}, 0.15, 0.35, 0.35, 1500, 2.5};
    case 'p': case 't': case 'k': case '_': return {{500, 1400, 2400, 3300, 3850}, 0, 0, 0, 2000, 1};
    default: throw std::runtime_error(std::string("unknown voice sound '") + sound + "'");
  }
}

// Glottal flow over one period (Rosenberg's pulse): a smooth rise, a faster fall, closed
// for the rest.
double glottalFlow(double phase, double open) {
  // With open 0.6 the pulse rises from 0 to 1 until phase 0.396, falls back to 0 at 0.6, and stays
  // closed to the period's end.
  const double rise = open * 0.66;
  if (phase < rise) return 0.5 - 0.5 * std::cos(dsp::kPi * phase / rise);
  if (phase < open) return std::cos(0.5 * dsp::kPi * (phase - rise) / (open - rise));
  return 0.0;
}

}  // namespace

dsp::Buffer speak(const std::vector<Phone>& phones, const VoiceSpec& v) {
  // Per-sample control tracks from the row of sounds.
  struct Control {
    Target target;
    double pitch, loud;
    double burst;  // burst noise of a stop
  };
  std::vector<Control> track;
  for (std::size_t p = 0; p < phones.size(); ++p) {
    const Phone& ph = phones[p];
    Target t = targetOf(ph.sound);
    if (ph.sound == 'h') {
      // Breath takes the shape of the vowel it leads into.
      for (std::size_t q = p + 1; q < phones.size(); ++q)
        if (targetOf(phones[q].sound).voice > 0.5) {
          // Only sounds with voice above 0.5 qualify: vowels, 'r', 'w' and 'y', not nasals.
          // Without one, '^' is used.
          t.formants = targetOf(phones[q].sound).formants;
          break;
        }
      if (t.formants[0] == 0) t.formants = targetOf('^').formants;
    }
    const std::size_t n = dsp::frames(ph.seconds);
    const bool stop = ph.sound == 'p' || ph.sound == 't' || ph.sound == 'k';
    for (std::size_t i = 0; i < n; ++i) {
      // u runs 0 to 1 across the phone. Pitch moves geometrically, so 100 to 200 Hz passes 141 Hz
      // midway. Loudness moves linearly.
      const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
      Control c{t, ph.pitchFrom * std::pow(ph.pitchTo / ph.pitchFrom, u),
                ph.loudFrom + (ph.loudTo - ph.loudFrom) * u, 0.0};
      if (stop && u > 0.6) {
        // Over the last 40% of a stop the burst decays from 1 to about 0.008 at u = 1.
        c.burst = std::exp(-(u - 0.6) * 12.0);
        c.target.noiseHz = ph.sound == 'p' ? 1200 : ph.sound == 't' ? 4200 : 2200;
        c.target.noiseQ = 1.2;
      }
      track.push_back(c);
    }
  }

  dsp::Rng rng(v.seed);
  // Extra samples past the last phone let levels decay instead of cutting off.
  dsp::Buffer out(track.size() + dsp::frames(0.05), 0.0f);
  std::array<dsp::Resonator, 5> tract;
  static constexpr std::array<double, 5> kBandwidth = {70, 100, 140, 220, 280};
  // Starting at the first target avoids a glide up from zero.
  std::array<double, 5> formant = track.empty() ? std::array<double, 5>{} : track[0].target.formants;
  if (!track.empty() && formant[0] == 0) formant = targetOf('^').formants;
  double voiceAmp = 0, aspAmp = 0, fricAmp = 0, noiseHz = 2000;
  dsp::Biquad fric, presence;
  fric.bandpass(2000, 1);
  // A real throat closes faster than the smooth pulse model: lift the presence band.
  presence.peak(3200, 0.7, 9);
  // One-pole smoothing factors with 18 ms and 6 ms time constants.
  const double kFormant = 1.0 - std::exp(-1.0 / (0.018 * kRate));
  const double kAmp = 1.0 - std::exp(-1.0 / (0.006 * kRate));
  double phase = 0, drift = 0, shimmer = 1, vibratoPhase = rng.uniform(), tremoloPhase = 0;
  double lastTract = 0;
  bool odd = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Past the track the last control is reused, but loudness is forced to zero below.
    const Control& c = track[std::min(i, track.size() - 1)];
    const bool after = i >= track.size();
    for (int f = 0; f < 5; ++f)
      if (c.target.formants[f] > 0) formant[f] += kFormant * (c.target.formants[f] * v.tract - formant[f]);
    const double loud = after ? 0.0 : c.loud;
    voiceAmp += kAmp * (c.target.voice * loud - voiceAmp);
    aspAmp += kAmp * (c.target.aspiration * loud - aspAmp);
    fricAmp += kAmp * ((c.target.frication + c.burst) * loud - fricAmp);
    noiseHz += kFormant * (c.target.noiseHz - noiseHz);
    if ((i & 7) == 0) {
      // Filters are retuned every eight samples. Bandwidths below 2000 Hz widen with rough.
      for (int f = 0; f < 5; ++f) tract[f].set(formant[f], kBandwidth[f] * (formant[f] > 2000 ? 1.0 : 1.0 + 0.2 * v.rough));
      if (noiseHz > 0) fric.bandpass(noiseHz, c.target.noiseQ);
    }
    vibratoPhase += v.vibratoHz / kRate;
    tremoloPhase += v.tremoloHz / kRate;
    const double pitch = c.pitch * (1.0 + v.vibrato * std::sin(2 * dsp::kPi * vibratoPhase) + drift);
    phase += pitch / kRate;
    if (phase >= 1.0) {
      phase -= 1.0;
      // A new period: the pitch wanders, the amplitude varies, and a rough voice alternates
      // strong and weak pulses.
      drift = std::clamp(drift * 0.9 + v.jitter * rng.normal() * 0.5, -0.06, 0.06);
      odd = !odd;
      shimmer = 1.0 + 0.05 * rng.normal() * (0.3 + v.rough) - (odd ? 0.35 * v.rough : 0.0);
      // This can push phase below zero, hence the clamp in glottalFlow's argument.
      if (v.rough > 0 && rng.uniform() < 0.15 * v.rough) phase -= rng.uniform() * 0.3 * v.rough;
    }
    const double flow = glottalFlow(std::max(0.0, phase), v.openQuotient) * shimmer;
    const double noise = rng.bipolar();
    const double trem = 1.0 - v.tremolo * (0.5 + 0.5 * std::sin(2 * dsp::kPi * tremoloPhase));
    double source = voiceAmp * trem * (flow + v.breath * noise * (0.3 + flow)) + aspAmp * noise * 0.35;
    for (auto& r : tract) source = r.process(source);
    // Radiation from the lips lifts the highs: the difference of the tract's output.
    const double radiated = source - lastTract;
    lastTract = source;
    out[i] = presence.process(static_cast<float>(radiated * 6.0)) +
             static_cast<float>(fricAmp * fric.process(static_cast<float>(noise)) * 0.25);
  }
  return out;
}

}  // namespace assetgen
