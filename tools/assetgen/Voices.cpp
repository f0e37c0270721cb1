// The riders' voices: the young rider's set (cries of pain, laughs, near-falls, whoops) and
// Zadodiz's (the big, gravel-voiced tavern keeper: coughs, groans, whimpers, belly laughs).
// Each file is one short utterance from the formant voice, with its own pitch and timing.
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "tools/assetgen/SoundNames.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Voice.h"

namespace assetgen {

namespace {

using dsp::Buffer;

// The level every voice clip, rider or Zadodiz, is mastered to in finish, so both speakers sit at
// the same loudness.
constexpr double kVoiceDb = -17;

using Phones = std::vector<Phone>;

// Joins phone rows end to end in the order given; it is used here to put a closing cry after a
// laugh. An empty list gives an empty row.
Phones concat(std::initializer_list<Phones> parts) {
  Phones out;
  for (const Phones& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// "ha ha ha": `count` bursts of breath and vowel, each a little lower and softer.
Phones laugh(int count, char vowel, double pitch, double step, double beat, double loud = 1.0) {
  // Each burst takes `beat` seconds: 35% breath, then 65% vowel. With laugh(3, 'a', 1.3, 0.94,
  // 0.17) the bursts sit at relative pitch 1.3, 1.222 and 1.149, with loudness 1, 0.92 and 0.84.
  // The longest laugh here, six bursts, ends at loudness 0.6.
  Phones p;
  for (int k = 0; k < count; ++k) {
    const double f = pitch * std::pow(step, k);
    const double l = loud * (1.0 - 0.08 * k);
    p.push_back({'h', beat * 0.35, f, f, 0.6 * l, 0.9 * l});
    // The vowel starts 8% above the burst's pitch and falls to 95% of it. It fades to 15%
    // loudness, so each "ha" separates from the next breath.
    p.push_back({vowel, beat * 0.65, f * 1.08, f * 0.95, l, 0.15 * l});
  }
  return p;
}

// Pitches in `phones` are multipliers, so one row can be tuned by changing only `pitch`, in Hz.
struct Line {
  Phones phones;
  double pitch;  // the speaker's pitch for this line; phones are written relative to 1
};

// Only the two pitch ends change; timing and loudness stay as written. For example, Hurt13's 'U'
// at 1.15 to 0.85 with pitch 190 becomes 218.5 to 161.5 Hz.
Phones scaled(const Phones& rel, double pitch) {
  Phones out = rel;
  for (Phone& p : out) p.pitchFrom *= pitch, p.pitchTo *= pitch;
  return out;
}

// The young rider: a light, bright male voice.
Phones rider(const std::string& name) {
  // A function-local static, so it is built once, on the first call. C++ makes that first build
  // thread-safe, which matters because voiceClips calls this from parallelFor.
  static const std::map<std::string, Line> lines = {
      {"Hurt13", {{{'h', 0.03, 1.1, 1.1, 0.5, 0.9}, {'U', 0.12, 1.15, 0.85}, {'f', 0.12, 0.85, 0.85, 0.8, 0}}, 190}},
      {"Hurt17", {{{'^', 0.2, 1.15, 0.8, 1, 0.8}, {'x', 0.08, 0.8, 0.75, 0.7, 0}}, 200}},
      {"Hurt19", {{{'a', 0.12, 1.2, 1.35}, {'U', 0.16, 1.35, 0.85}, {'u', 0.06, 0.85, 0.8, 1, 0}}, 210}},
      {"Hurt20", {{{'a', 0.3, 1.3, 1.05}, {'r', 0.12, 1.05, 0.85}, {'x', 0.1, 0.85, 0.8, 0.8, 0}}, 185}},
      {"Hurt24", {{{'a', 0.1, 1.2, 1.35}, {'U', 0.12, 1.35, 1.0}, {'t', 0.05, 1, 1}, {'S', 0.13, 1, 1, 0.8, 0}}, 205}},
      {"Hurt28", {{{'h', 0.02, 1.4, 1.4, 0.6, 1}, {'a', 0.24, 1.45, 0.9, 1, 0}}, 200}},
      {"Hurt37", {{{'^', 0.5, 0.95, 0.7, 0.9, 0.1}}, 175}},
      {"Hurt40", {{{'U', 0.1, 1.0, 0.9}, {'f', 0.1, 0.9, 0.9, 0.9, 0}}, 175}},
      {"Hurt43", {{{'h', 0.04, 1.2, 1.2, 0.5, 0.8}, {'n', 0.22, 1.2, 1.05}, {'x', 0.08, 1.0, 1.0, 0.7, 0}}, 195}},
      {"Hurt44", {{{'a', 0.08, 1.3, 1.4}, {'U', 0.1, 1.4, 1.0, 1, 0.4}, {'_', 0.05, 1, 1, 0, 0}, {'a', 0.09, 1.45, 1.55},
                   {'U', 0.14, 1.55, 1.0, 1, 0}}, 205}},
      {"Hurt48", {{{'E', 0.06, 1.3, 1.4}, {'a', 0.18, 1.4, 1.1}, {'x', 0.1, 1.1, 1.0, 0.7, 0}}, 215}},
      {"Hurt54", {{{'r', 0.32, 1.05, 0.8, 1, 0.7}, {'x', 0.1, 0.8, 0.75, 0.6, 0}}, 180}},
      {"Hurt59", {{{'u', 0.15, 1.2, 1.4, 0.6, 1}, {'u', 0.25, 1.4, 1.0, 1, 0}}, 200}},
      {"Hurt61", {{{'a', 0.13, 1.4, 1.2, 1, 0.3}, {'_', 0.05, 1, 1, 0, 0}, {'a', 0.2, 1.25, 0.9, 1, 0}}, 200}},
      {"Hurt63", {{{'a', 0.2, 1.3, 1.45}, {'U', 0.4, 1.45, 0.9, 1, 0.6}, {'u', 0.12, 0.9, 0.8, 0.6, 0}}, 195}},
      {"Idle12", {{{'m', 0.24, 0.95, 1.1, 0.4, 0.8}, {'_', 0.07, 1, 1, 0, 0}, {'m', 0.34, 1.12, 0.88, 0.8, 0}}, 130}},
      {"Laugh30", {laugh(3, 'a', 1.3, 0.94, 0.17), 200}},
      {"Laugh17", {concat({laugh(5, 'a', 1.45, 0.95, 0.15), {{'a', 0.2, 1.1, 0.9, 0.6, 0}}}), 205}},
      {"Laugh08", {laugh(3, 'E', 1.2, 0.95, 0.13), 190}},
      {"Laugh09", {laugh(4, 'a', 1.35, 0.96, 0.12), 200}},
      {"Laugh10", {laugh(2, 'e', 1.25, 0.93, 0.16), 195}},
      {"Laugh21", {concat({laugh(2, 'a', 1.4, 1.05, 0.16), {{'h', 0.05, 1.5, 1.5, 0.7, 1}, {'a', 0.35, 1.55, 1.1, 1, 0}}}), 205}},
      {"Laugh22", {laugh(6, 'a', 1.5, 0.96, 0.13), 200}},
      {"AlmostTripped01", {{{'w', 0.07, 1.2, 1.35, 0.6, 1}, {'o', 0.16, 1.35, 1.45}, {'A', 0.28, 1.45, 0.95, 1, 0}}, 200}},
      {"AlmostTripped29", {{{'w', 0.06, 1.2, 1.3, 0.6, 1}, {'o', 0.14, 1.3, 1.15, 1, 0.8}, {'w', 0.05, 1.15, 1.3, 0.7, 0.8},
                            {'o', 0.14, 1.35, 1.2}, {'A', 0.2, 1.2, 0.9, 1, 0}}, 205}},
      {"AlmostTripped33", {{{'^', 0.12, 1.25, 1.3, 0.8, 1}, {'_', 0.05, 1, 1, 0, 0}, {'o', 0.3, 1.05, 0.8, 1, 0}}, 190}},
      {"Yeehaa20", {{{'y', 0.05, 1.2, 1.3, 0.5, 1}, {'i', 0.22, 1.3, 1.55}, {'h', 0.06, 1.6, 1.6, 0.8, 0.9},
                     {'a', 0.42, 1.65, 1.15, 1, 0}}, 200}},
      {"Yeehaa25", {{{'y', 0.05, 1.3, 1.4, 0.5, 1}, {'i', 0.3, 1.4, 1.7}, {'h', 0.05, 1.7, 1.7, 0.8, 0.9},
                     {'a', 0.3, 1.75, 1.6}, {'A', 0.25, 1.6, 1.1, 1, 0}}, 205}},
      {"Yeehaa26", {{{'y', 0.04, 1.1, 1.2, 0.5, 1}, {'i', 0.18, 1.2, 1.45}, {'h', 0.05, 1.5, 1.5, 0.8, 0.9},
                     {'a', 0.5, 1.55, 1.35}, {'a', 0.15, 1.35, 1.0, 1, 0}}, 195}},
      {"OYeah16", {{{'o', 0.18, 1.0, 1.1, 0.7, 1}, {'U', 0.05, 1.1, 1.1}, {'y', 0.06, 1.15, 1.25}, {'E', 0.18, 1.25, 1.45},
                    {'a', 0.28, 1.45, 0.95, 1, 0}}, 170}},
  };
  // at() throws std::out_of_range for a name missing from the table. Every rider file in
  // kHumanVoiceFiles therefore needs an entry here.
  const Line& l = lines.at(name);
  return scaled(l.phones, l.pitch);
}

// Zadodiz: deep, hoarse, and loud about everything.
Phones zadodiz(const std::string& name) {
  // Each cough is a stop, a throat rasp starting 30% high, a fading breath, and a pause that grows
  // 0.03 s per cough. cough(3, 1.0) gives pitches 1.0, 0.95 and 0.9, pauses 0.08, 0.11 and 0.14 s,
  // then the grumble at 0.9 to 0.75. At 115 Hz that grumble is 103.5 to 86.25 Hz.
  auto cough = [](int n, double pitch) {
    Phones p;
    for (int k = 0; k < n; ++k) {
      const double f = pitch * (1.0 - 0.05 * k);
      p.push_back({'k', 0.03, f, f, 1, 1});
      p.push_back({'x', 0.09, f * 1.3, f, 1, 0.6});
      p.push_back({'h', 0.07, f, f, 0.6, 0});
      p.push_back({'_', 0.08 + 0.03 * k, f, f, 0, 0});
    }
    p.push_back({'m', 0.15, pitch * 0.9, pitch * 0.75, 0.5, 0});  // a grumble after
    return p;
  };
  // Built once on first use, like the rider's table, and so also shared by the parallel workers.
  static const std::map<std::string, Line> lines = {
      {"zadodiz_cough_1", {cough(3, 1.0), 115}},
      {"zadodiz_cough_2", {cough(2, 1.1), 110}},
      {"zadodiz_die_1", {{{'a', 0.5, 1.55, 1.05, 1, 1}, {'r', 0.3, 1.05, 0.75}, {'^', 0.55, 0.75, 0.5, 0.8, 0}}, 110}},
      {"zadodiz_die_2", {{{'o', 0.3, 1.4, 1.3, 0.8, 1}, {'A', 0.4, 1.3, 0.9}, {'^', 0.7, 0.9, 0.55, 0.8, 0}}, 115}},
      {"zadodiz_whine_1", {{{'n', 0.06, 2.4, 2.6, 0.5, 0.8}, {'i', 0.35, 2.6, 3.0}, {'u', 0.35, 3.0, 2.2, 1, 0}}, 110}},
      {"zadodiz_whine_2", {{{'A', 0.25, 2.4, 2.8, 0.6, 1}, {'U', 0.2, 2.8, 2.3}, {'u', 0.25, 2.4, 2.0, 0.9, 0}}, 110}},
      {"zadodiz_fall_1", {{{'w', 0.06, 1.4, 1.6, 0.6, 1}, {'a', 0.45, 1.65, 1.2, 1, 0}}, 120}},
      {"zadodiz_fall_2", {{{'w', 0.06, 1.3, 1.5, 0.6, 1}, {'o', 0.16, 1.5, 1.6}, {'_', 0.04, 1, 1, 0, 0},
                           {'o', 0.3, 1.45, 1.0, 1, 0}}, 118}},
      {"zadodiz_fall_3", {{{'h', 0.03, 1.1, 1.1, 0.6, 1}, {'U', 0.14, 1.15, 0.85}, {'f', 0.14, 0.85, 0.85, 0.9, 0}}, 110}},
      {"zadodiz_fall_4", {{{'a', 0.28, 1.6, 1.3}, {'x', 0.14, 1.3, 1.2, 0.8, 0}}, 115}},
      {"zadodiz_happy_1", {laugh(3, 'o', 1.2, 0.92, 0.2), 100}},
      {"zadodiz_happy_2", {concat({laugh(3, 'a', 1.3, 0.95, 0.18), {{'r', 0.18, 1.1, 0.95, 0.7, 0}}}), 105}},
      {"zadodiz_chkpnt_1", {{{'h', 0.04, 1.5, 1.5, 0.6, 1}, {'a', 0.22, 1.55, 1.1, 1, 0}}, 110}},
      {"zadodiz_chkpnt_2", {{{'y', 0.06, 1.3, 1.4, 0.6, 1}, {'E', 0.16, 1.4, 1.6}, {'a', 0.26, 1.6, 1.1, 1, 0}}, 108}},
      {"zadodiz_chkpnt_3", {{{'h', 0.04, 1.5, 1.5, 0.6, 1}, {'o', 0.16, 1.55, 1.7}, {'I', 0.14, 1.7, 1.2, 1, 0}}, 112}},
      {"zadodiz_chkpnt_4", {{{'a', 0.1, 1.3, 1.25, 0.7, 1}, {'h', 0.05, 1.2, 1.2, 0.8, 0.8}, {'a', 0.25, 1.6, 1.15, 1, 0}}, 110}},
      {"zadodiz_chkpnt_5", {{{'h', 0.03, 1.3, 1.3, 0.6, 1}, {'^', 0.08, 1.35, 1.4}, {'p', 0.05, 1, 1}, {'_', 0.04, 1, 1, 0, 0},
                             {'h', 0.03, 1.6, 1.6, 0.6, 1}, {'a', 0.24, 1.65, 1.15, 1, 0}}, 110}},
      {"zadodiz_jump_1", {{{'h', 0.04, 1.4, 1.4, 0.6, 1}, {'^', 0.1, 1.45, 1.5}, {'p', 0.06, 1, 1, 1, 0}}, 115}},
      {"zadodiz_jump_2", {{{'h', 0.04, 1.4, 1.4, 0.6, 1}, {'A', 0.12, 1.45, 1.4}, {'p', 0.06, 1, 1, 1, 0}}, 112}},
      {"zadodiz_jump_3", {{{'h', 0.03, 1.5, 1.5, 0.6, 1}, {'y', 0.04, 1.55, 1.6}, {'a', 0.22, 1.7, 1.3, 1, 0}}, 110}},
      {"zadodiz_jump_4", {{{'h', 0.04, 1.5, 1.5, 0.6, 1}, {'E', 0.16, 1.5, 1.3, 1, 0}}, 115}},
      {"zadodiz_wheel_flip_1", {{{'w', 0.06, 1.6, 1.8, 0.6, 1}, {'i', 0.4, 1.9, 2.3}, {'h', 0.05, 2.0, 2.0, 0.8, 0.9},
                                 {'a', 0.3, 1.9, 1.3, 1, 0}}, 110}},
      {"zadodiz_wheel_flip_2", {{{'y', 0.05, 1.5, 1.6, 0.6, 1}, {'a', 0.2, 1.65, 1.9}, {'h', 0.05, 1.9, 1.9, 0.8, 0.9},
                                 {'u', 0.4, 2.1, 1.5, 1, 0}}, 108}},
      {"zadodiz_balance_1", {{{'w', 0.06, 1.3, 1.4, 0.6, 1}, {'o', 0.18, 1.45, 1.25}, {'A', 0.14, 1.25, 1.5},
                              {'o', 0.16, 1.5, 1.2}, {'A', 0.14, 1.2, 1.45}, {'o', 0.2, 1.45, 1.0, 1, 0}}, 112}},
      {"zadodiz_balance_2", {{{'u', 0.3, 1.2, 1.6, 0.6, 1}, {'h', 0.04, 1.5, 1.5, 0.8, 0.8}, {'a', 0.35, 1.5, 1.0, 1, 0}}, 110}},
  };
  // Throws for any Zadodiz file name that has no line in the table above.
  const Line& l = lines.at(name);
  return scaled(l.phones, l.pitch);
}

// Cuts the folder and the extension: "sfx/Hurt13.caf" gives slash 3 and dot 10, so substr(4, 6) is
// "Hurt13". With no slash, npos + 1 wraps to 0 and the name starts at the front. With no dot, the
// length is huge and substr runs to the end.
std::string stem(std::string_view path) {
  const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
  return std::string(path.substr(slash + 1, dot - slash - 1));
}

// The room goes on first, so the silence trim keeps its tail. The 0.03 s fade then ends at the
// trimmed end, and the level is set last, on the final shape.
Buffer finish(Buffer b, double room) {
  dsp::addRoom(b, room, 0.6, 0.5, 0.35);
  dsp::trimSilence(b, 1e-4f);
  dsp::fadeOut(b, 0.03);
  dsp::master(b, kVoiceDb);
  return b;
}

}  // namespace

// Human paths are deduplicated, keeping the first occurrence and its order, so a repeated name is
// rendered once. Zadodiz paths are appended as they are.
std::vector<Clip> voiceClips() {
  std::vector<std::string_view> paths;
  for (std::string_view path : kHumanVoiceFiles)
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  // Indices below this mark are the rider's lines; the rest are Zadodiz's.
  const std::size_t humans = paths.size();
  paths.insert(paths.end(), kZadodizVoiceFiles.begin(), kZadodizVoiceFiles.end());
  // Sized up front, so each parallel task writes only its own slot.
  std::vector<Clip> out(paths.size());
  dsp::parallelFor(static_cast<int>(paths.size()), [&](int i) {
    const auto n = static_cast<std::size_t>(i);
    const std::string name = stem(paths[n]);
    VoiceSpec v;
    // The seed depends on the index alone, so the output does not vary with thread order. Adding
    // or removing a file shifts the seeds, and so the noise, of every clip after it.
    v.seed = 3001 + n;
    if (n < humans) {
      v.tract = 1.04;
      v.breath = 0.09;
      // rfind(prefix, 0) == 0 is a prefix test. Hurt lines get a strained 0.2 roughness;
      // everything else gets 0.05.
      v.rough = name.rfind("Hurt", 0) == 0 ? 0.2 : 0.05;
      // Idle hums are softer and more open at 0.65; cries and laughs are pressed at 0.5.
      v.openQuotient = name.rfind("Idle", 0) == 0 ? 0.65 : 0.5;
      out[n] = {std::string(paths[n]), finish(speak(rider(name), v), 0.06), 1, false};
    } else {
      v.tract = 0.86;
      v.breath = 0.11;
      // Whines get less gravel (0.15) than his other lines (0.4), so the high pitch stays clear.
      v.rough = name.find("whine") != std::string::npos ? 0.15 : 0.4;
      v.jitter = 0.01;
      v.openQuotient = 0.55;
      // A slightly larger room amount than the rider's 0.06.
      out[n] = {std::string(paths[n]), finish(speak(zadodiz(name), v), 0.08), 1, false};
    }
  });
  return out;
}

}  // namespace assetgen
