// The music: the tavern tune of the menus and one track per landscape, each composed from
// a chord progression, a bass line, drums and a written melody, and rendered on a circle
// so that its end runs straight on into its start.
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/assetgen/Instruments.h"
#include "tools/assetgen/SoundNames.h"
#include "tools/assetgen/Sounds.h"

namespace assetgen {

namespace {

using dsp::Buffer;
using dsp::frames;
using dsp::kPi;
using dsp::kRate;

constexpr double kMusicDb = -18;

// A stereo loop that every note is added into with wrap-around.
class Mix {
 public:
  explicit Mix(double seconds) : left_(frames(seconds), 0.0f), right_(frames(seconds), 0.0f) {}
  // pan -1 (left) .. 1 (right), equal power; `send` feeds the room.
  void add(const Buffer& mono, double at, double gain, double pan, double send) {
    const double a = (pan + 1) * kPi / 4;
    const auto pos = static_cast<std::ptrdiff_t>(frames(at));
    dsp::mixWrapped(left_, mono, pos, static_cast<float>(gain * std::cos(a)));
    dsp::mixWrapped(right_, mono, pos, static_cast<float>(gain * std::sin(a)));
    if (send > 0) {
      if (sendBus_.empty()) sendBus_.assign(left_.size(), 0.0f);
      dsp::mixWrapped(sendBus_, mono, pos, static_cast<float>(gain * send));
    }
  }
  double seconds() const { return static_cast<double>(left_.size()) / kRate; }

  // The room, run twice round the loop so its tail at the end is the tail heard at the
  // start; then the level.
  std::vector<float> finish(double roomSeconds) {
    if (!sendBus_.empty()) {
      dsp::Room l(1.5, 0.4, roomSeconds, 0), r(1.5, 0.4, roomSeconds, 23);
      // The loop's last seconds fill the room first: by then the tail is 90 dB down, so the
      // room holds what a full lap would have left in it.
      const std::size_t prime = std::min(sendBus_.size(), frames(roomSeconds * 1.5));
      for (std::size_t i = sendBus_.size() - prime; i < sendBus_.size(); ++i) l.process(sendBus_[i]), r.process(sendBus_[i]);
      for (std::size_t i = 0; i < sendBus_.size(); ++i) {
        left_[i] += 0.5f * l.process(sendBus_[i]);
        right_[i] += 0.5f * r.process(sendBus_[i]);
      }
    }
    // Gentle low cut on both sides, again over two laps.
    dsp::Biquad hl, hr;
    hl.highpass(35, 0.7);
    hr.highpass(35, 0.7);
    dsp::processCircular(left_, [&hl](float x) { return hl.process(x); }, 1.0);
    dsp::processCircular(right_, [&hr](float x) { return hr.process(x); }, 1.0);
    // Level from the louder side; both sides take the same gain.
    Buffer both(left_);
    both.insert(both.end(), right_.begin(), right_.end());
    const double rms = dsp::activeRms(both);
    double gain = dsp::dbToGain(kMusicDb) / std::max(rms, 1e-9);
    const double p = std::max(dsp::peak(left_), dsp::peak(right_)) * gain;
    if (p > dsp::dbToGain(-1.5)) gain *= dsp::dbToGain(-1.5) / p;
    std::vector<float> out(left_.size() * 2);
    for (std::size_t i = 0; i < left_.size(); ++i) {
      out[2 * i] = static_cast<float>(left_[i] * gain);
      out[2 * i + 1] = static_cast<float>(right_[i] * gain);
    }
    return out;
  }

 private:
  Buffer left_, right_, sendBus_;
};

// A line written one grid step per token: a note ("F#5"), "." to hold the note before,
// "-" for a rest. Returns {step, MIDI note, steps}.
struct Note {
  int step;
  int note;
  int steps;
};

int midiOf(const std::string& name) {
  static const int kClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
  int pc = kClass[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') ++pc, ++i;
  else if (name[i] == 'b') --pc, ++i;
  return 12 * (std::stoi(name.substr(i)) + 1) + pc;
}

std::vector<Note> parseLine(const std::string& text, int offset = 0) {
  std::vector<Note> out;
  std::istringstream in(text);
  std::string tok;
  int step = 0;
  bool holding = false;
  while (in >> tok) {
    if (tok == "|") continue;
    if (tok == ".") {
      if (holding) ++out.back().steps;
    } else if (tok == "-") {
      holding = false;
    } else {
      out.push_back({offset + step, midiOf(tok), 1});
      holding = true;
    }
    ++step;
  }
  return out;
}

// A chord by name: root, then "m" minor or "7" dominant seventh. Notes as MIDI, root
// first, around `octave`.
std::vector<int> chord(const std::string& name, int octave) {
  std::size_t n = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) n = 2;
  const int root = midiOf(name.substr(0, n) + std::to_string(octave));
  const std::string kind = name.substr(n);
  if (kind == "m") return {root, root + 3, root + 7};
  if (kind == "7") return {root, root + 4, root + 7, root + 10};
  return {root, root + 4, root + 7};
}

// Chords, one or two per bar ("G/A" splits a bar).
std::vector<std::string> splitBars(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) out.push_back(tok);
  return out;
}

struct Grid {
  double bpm;       // grid steps are eighths of this tempo's quarter notes
  int stepsPerBar;
  double step() const { return 30.0 / bpm; }
  double bar() const { return step() * stepsPerBar; }
};

// Calls fn(bar, chord name, first step of the chord, steps) for every chord of the form.
void forChords(const std::vector<std::string>& bars, const Grid& g,
               const std::function<void(int bar, const std::string& name, int step, int steps)>& fn) {
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const std::string& tok = bars[b];
    const std::size_t slash = tok.find('/');
    const int first = static_cast<int>(b) * g.stepsPerBar;
    if (slash == std::string::npos) {
      fn(static_cast<int>(b), tok, first, g.stepsPerBar);
    } else {
      const int half = g.stepsPerBar / 2;
      fn(static_cast<int>(b), tok.substr(0, slash), first, half);
      fn(static_cast<int>(b), tok.substr(slash + 1), first + half, g.stepsPerBar - half);
    }
  }
}

std::vector<std::string> repeat(std::initializer_list<std::string> sections) {
  std::vector<std::string> out;
  for (const std::string& s : sections)
    for (const std::string& b : splitBars(s)) out.push_back(b);
  return out;
}

void addLine(Mix& mix, const Grid& g, const std::vector<Note>& notes, double gain, double pan, double send,
             const std::function<Buffer(double hz, double seconds, int i)>& voice) {
  int i = 0;
  for (const Note& n : notes)
    mix.add(voice(dsp::midiHz(n.note), n.steps * g.step(), i++), n.step * g.step(), gain, pan, send);
}

// ---------------------------------------------------------------------------------------
// The tavern: a jolly jig in D on accordion, with a strummed guitar, an upright bass, a
// frame drum and a tambourine. 6/8, dotted quarter 110.

std::vector<float> tavern() {
  const Grid g{165, 6};  // eighth notes at 330 a minute: two dotted beats a bar
  const std::string A =
      "D5 . F#5 A5 . F#5 | A5 . F#5 D5 . F#5 | G5 . B5 D6 . B5 | A5 . G5 F#5 . E5 | "
      "D5 . F#5 A5 . F#5 | A5 B5 A5 F#5 . D5 | E5 . G5 F#5 . E5 | D5 . . - . - ";
  const std::string B =
      "F#5 . B5 B5 . A5 | G5 . B5 D6 . B5 | A5 . F#5 D5 . F#5 | E5 . A5 C#6 . A5 | "
      "B5 . A5 F#5 . D5 | G5 A5 B5 D6 . B5 | A5 . G5 E5 . C#5 | D5 . . D5 . - ";
  const std::string cA = "D D G A D D G/A D ", cB = "Bm G D A Bm G A D ";
  const std::vector<std::string> bars = repeat({cA, cA, cB, cB, cA, cA, cB, cB});
  Mix mix(bars.size() * g.bar());
  const int sec = 8 * g.stepsPerBar;
  auto accordion = [](double hz, double s, int i) { return inst::reed(hz, s * 0.95, 0.0035, 5000 + i); };
  auto whistle = [](double hz, double s, int i) { return inst::flute(hz, s * 0.9, 5100 + i); };
  const std::string order[] = {A, A, B, B, A, A, B, B};
  for (int s = 0; s < 8; ++s) {
    const auto line = parseLine(order[s], s * sec);
    addLine(mix, g, line, 0.55, -0.15, 0.25, accordion);
    // Second time round a tin whistle joins an octave up.
    if (s >= 4) {
      auto up = line;
      for (Note& n : up) n.note += 12;
      addLine(mix, g, up, 0.22, 0.35, 0.3, whistle);
    }
  }
  forChords(bars, g, [&](int bar, const std::string& name, int step, int steps) {
    const auto notes = chord(name, 3);
    // Guitar strums on each dotted beat, down then up.
    for (int beat = 0; beat < steps; beat += 3) {
      const double at = (step + beat) * g.step();
      for (std::size_t k = 0; k < notes.size(); ++k) {
        const std::size_t idx = beat % 6 == 0 ? k : notes.size() - 1 - k;
        mix.add(inst::pluck(dsp::midiHz(notes[idx] + 12), 3 * g.step(), 0.45, 1.2, 5200 + bar * 17 + beat + k),
                at + k * 0.012, 0.3, 0.3, 0.15);
      }
    }
    // Upright bass: root then fifth.
    const int root = notes[0] - 12;
    mix.add(inst::pluck(dsp::midiHz(root), 2.5 * g.step(), 0.15, 1.0, 5300 + bar), step * g.step(), 0.8, 0, 0.05);
    if (steps >= 6)
      mix.add(inst::pluck(dsp::midiHz(root + 7), 2.5 * g.step(), 0.15, 1.0, 5400 + bar), (step + 3) * g.step(), 0.7, 0, 0.05);
  });
  const int totalSteps = static_cast<int>(bars.size()) * g.stepsPerBar;
  for (int st = 0; st < totalSteps; ++st) {
    const int inBar = st % 6;
    const double at = st * g.step();
    if (inBar == 0) mix.add(inst::tom(78, 0.5, 5500 + st), at, 0.55, 0, 0.1);
    if (inBar == 3) mix.add(inst::tom(92, 0.35, 5600 + st), at, 0.35, 0, 0.1);
    if (inBar == 5) mix.add(inst::tom(110, 0.2, 5700 + st), at, 0.15, 0, 0.1);
    if (inBar == 3) mix.add(inst::tambourine(5800 + st), at, 0.25, -0.4, 0.15);
  }
  return mix.finish(1.1);
}

// ---------------------------------------------------------------------------------------
// Green hills: an easy-going pastoral tune in G on flute over guitar arpeggios, round bass,
// a soft kick and a shaker. 4/4 at 100.

std::vector<float> greenHills() {
  const Grid g{100, 8};
  const std::string A =
      "D5 . . B4 G4 . A4 B4 | E5 . D5 . B4 . . . | C5 . E5 . G5 . E5 . | D5 . . . A4 . . - | "
      "B4 . D5 . G5 . A5 . | B5 . A5 G5 E5 . . . | E5 . D5 C5 A4 . F#4 . | G4 . . . . . - - ";
  const std::string B =
      "E5 . . G5 . . E5 . | D5 . . B4 . . G4 . | A4 . C5 . E5 . A5 . | F#5 . . E5 D5 . . - | "
      "E5 . G5 . C6 . B5 A5 | B5 . . G5 D5 . . . | A5 . G5 F#5 E5 . F#5 . | G5 . . . . . - - ";
  const std::string cA = "G Em C D G Em C/D G ", cB = "C G Am D C G D G ";
  const std::vector<std::string> bars = repeat({cA, cB, cA, cB});
  Mix mix(bars.size() * g.bar());
  const int sec = 8 * g.stepsPerBar;
  auto flute = [](double hz, double s, int i) { return inst::flute(hz, s * 0.92, 6000 + i); };
  const std::string order[] = {A, B, A, B};
  for (int s = 0; s < 4; ++s) {
    const auto line = parseLine(order[s], s * sec);
    addLine(mix, g, line, 0.5, 0.2, 0.3, flute);
    if (s >= 2) {  // a glockenspiel picks out the tune the second time
      std::vector<Note> up;
      for (const Note& n : line)
        if (n.step % 4 == 0) up.push_back({n.step, n.note + 12, n.steps});
      addLine(mix, g, up, 0.12, -0.4, 0.4, [](double hz, double s, int) { return inst::bell(hz, std::max(0.6, s), 0.6); });
    }
  }
  forChords(bars, g, [&](int bar, const std::string& name, int step, int steps) {
    const auto notes = chord(name, 3);
    // Guitar picking up and down the chord in eighths.
    const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int k = 0; k < steps; ++k) {
      const int p = pattern[(step + k) % 8];
      const int n = p < 3 ? notes[static_cast<std::size_t>(p)] + 12 : notes[0] + 24;
      mix.add(inst::pluck(dsp::midiHz(n), 3 * g.step(), 0.5, 1.5, 6100 + bar * 11 + k), (step + k) * g.step(), 0.22, -0.3, 0.2);
    }
    const int root = notes[0] - 12;
    mix.add(inst::bass(dsp::midiHz(root), 3.5 * g.step(), 0.3), step * g.step(), 0.55, 0, 0);
    if (steps >= 8) mix.add(inst::bass(dsp::midiHz(root + 7), 3.5 * g.step(), 0.3), (step + 4) * g.step(), 0.5, 0, 0);
  });
  const int totalSteps = static_cast<int>(bars.size()) * g.stepsPerBar;
  for (int st = 0; st < totalSteps; ++st) {
    const double at = st * g.step();
    if (st % 8 == 0 || st % 8 == 5) mix.add(inst::kick(0.3, 6200 + st), at, 0.45, 0, 0);
    if (st % 8 == 2 || st % 8 == 6) mix.add(inst::snare(0.3, 6300 + st), at, 0.12, 0.1, 0.2);
    mix.add(inst::shaker(6400 + st), at, st % 2 ? 0.18 : 0.1, 0.45, 0.1);
  }
  return mix.finish(1.3);
}

// ---------------------------------------------------------------------------------------
// Cold mountains: wide and chilly in A minor: slow pad chords, a celesta melody, deep drums
// like distant avalanches, and the wind. 4/4 at 76.

std::vector<float> coldMountains() {
  const Grid g{76, 8};
  const std::string A =
      "A4 . C5 . E5 . . . | F5 . E5 . C5 . . . | G4 . C5 . E5 . D5 . | D5 . . . . . - - | "
      "A4 . C5 . E5 . A5 . | G5 . F5 . E5 . C5 . | B4 . . . E5 . D5 . | B4 . . . . . - - ";
  const std::string B =
      "A5 . . . C6 . . . | B5 . . . G5 . . . | A5 . . . E5 . . . | G5 . F5 . E5 . D5 . | "
      "C5 . . . F5 . . . | D5 . . . G5 . . . | E5 . . . G#5 . B5 . | A5 . . . . . - - ";
  const std::string cA = "Am F C G Am F Em E ", cB = "F G Am Em F G E Am ";
  const std::vector<std::string> bars = repeat({cA, cA, cB});
  Mix mix(bars.size() * g.bar());
  const int sec = 8 * g.stepsPerBar;
  auto celesta = [](double hz, double s, int) { return inst::bell(hz, std::max(1.2, s + 0.8), 0.7); };
  // First time round the chords alone; then the tune; then its answer.
  addLine(mix, g, parseLine(A, sec), 0.42, 0.25, 0.5, celesta);
  addLine(mix, g, parseLine(B, 2 * sec), 0.42, 0.25, 0.5, celesta);
  // A low flute shadows the answer.
  addLine(mix, g, parseLine(B, 2 * sec), 0.16, -0.3, 0.5, [](double hz, double s, int i) { return inst::flute(hz / 2, s, 7000 + i); });
  forChords(bars, g, [&](int bar, const std::string& name, int step, int steps) {
    const auto notes = chord(name, 3);
    for (std::size_t k = 0; k < notes.size(); ++k)
      mix.add(inst::pad(dsp::midiHz(notes[k] + (k == 0 ? 12 : 0)), steps * g.step(), 1400, 7100 + bar * 7 + k), step * g.step(),
              0.18, k % 2 ? 0.5 : -0.5, 0.6);
    mix.add(inst::bass(dsp::midiHz(notes[0] - 12), steps * g.step() * 0.9, 0.1), step * g.step(), 0.5, 0, 0.1);
  });
  const int totalSteps = static_cast<int>(bars.size()) * g.stepsPerBar;
  for (int st = 0; st < totalSteps; ++st) {
    const double at = st * g.step();
    const int inBar = st % 8;
    const bool full = st >= sec;
    if (inBar == 0) mix.add(inst::tom(58, 1.2, 7200 + st), at, 0.6, 0, 0.35);
    if (full && inBar == 5) mix.add(inst::tom(73, 0.8, 7300 + st), at, 0.35, -0.2, 0.35);
    if (full && inBar == 6) mix.add(inst::tom(65, 0.8, 7400 + st), at, 0.3, 0.2, 0.35);
    if (full && st % 2 == 1) mix.add(inst::hat(false, 7500 + st), at, 0.07, 0.4, 0.3);
  }
  // The wind: noise through a slowly wandering band, whole cycles over the loop.
  {
    const double len = mix.seconds();
    dsp::Rng rng(7600);
    Buffer wind(frames(len));
    for (float& s : wind) s = static_cast<float>(rng.bipolar());
    dsp::Biquad bp;
    std::size_t i = 0;
    const std::size_t n = wind.size();
    dsp::processCircular(wind, [&](float x) {
      const double u = static_cast<double>(i++ % n) / n;
      if ((i & 31) == 0) bp.bandpass(500 + 350 * std::sin(2 * kPi * 3 * u) + 150 * std::sin(2 * kPi * 7 * u), 4);
      return bp.process(x) * static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * 5 * u));
    });
    mix.add(wind, 0, 0.12, -0.2, 0.2);
  }
  return mix.finish(2.2);
}

// ---------------------------------------------------------------------------------------
// Desert: a hijaz tune in E on oud and a double reed over a drone, darbuka in the maqsum
// rhythm and a riq. 4/4 at 104.

std::vector<float> desert() {
  const Grid g{104, 8};
  const std::string A =
      "E5 . F5 G#5 A5 . G#5 F5 | E5 . . . B4 . . . | F5 . G#5 . A5 . B5 . | A5 G#5 F5 . E5 . . - | "
      "B5 . C6 . B5 A5 G#5 . | A5 . F5 . D5 . . . | F5 G#5 A5 . G#5 F5 E5 . | E5 . . . . . - - ";
  const std::string B =
      "A5 . . . C6 . B5 A5 | G#5 . . . E5 . . . | F5 . A5 . D6 . C6 B5 | B5 . . . G#5 . . . | "
      "A5 . G#5 F5 E5 . F5 . | G#5 . A5 . B5 . . . | D6 . C6 B5 A5 . G#5 F5 | E5 . . . . . - - ";
  const std::string cA = "E E F E E Dm F E ", cB = "Am E Dm E F E Dm/F E ";
  const std::vector<std::string> bars = repeat({cA, cB, cA, cB});
  Mix mix(bars.size() * g.bar());
  const int sec = 8 * g.stepsPerBar;
  auto oud = [](double hz, double s, int i) { return inst::pluck(hz, std::max(0.4, s), 0.65, 1.4, 8000 + i); };
  auto ney = [](double hz, double s, int i) { return inst::reed(hz, s * 0.95, 0.0, 8100 + i); };
  const std::string order[] = {A, B, A, B};
  for (int s = 0; s < 4; ++s) {
    const auto line = parseLine(order[s], s * sec);
    if (s != 1) addLine(mix, g, line, 0.5, -0.2, 0.25, oud);
    if (s >= 1) addLine(mix, g, line, s == 2 ? 0.14 : 0.25, 0.25, 0.35, ney);
    // The oud doubles its long notes with a tremolo of repeated plucks.
    if (s != 1)
      for (const Note& n : line)
        for (int k = 1; k < n.steps; ++k)
          mix.add(oud(dsp::midiHz(n.note), g.step(), 8200 + n.step * 8 + k), (n.step + k) * g.step(), 0.25, -0.2, 0.25);
  }
  forChords(bars, g, [&](int bar, const std::string& name, int step, int steps) {
    const auto notes = chord(name, 2);
    // A drone of root and fifth under each chord.
    mix.add(inst::pad(dsp::midiHz(notes[0] + 12), steps * g.step(), 900, 8300 + bar), step * g.step(), 0.16, -0.3, 0.4);
    mix.add(inst::pad(dsp::midiHz(notes[0] + 19), steps * g.step(), 900, 8400 + bar), step * g.step(), 0.1, 0.3, 0.4);
    // Bass on the maqsum's low strokes.
    for (int k : {0, 3, 4})
      if (k < steps)
        mix.add(inst::pluck(dsp::midiHz(notes[0] + 12), 1.5 * g.step(), 0.2, 0.8, 8500 + bar * 5 + k), (step + k) * g.step(), 0.65, 0, 0.05);
  });
  // Maqsum: doum tek - tek doum - tek -.
  const int totalSteps = static_cast<int>(bars.size()) * g.stepsPerBar;
  for (int st = 0; st < totalSteps; ++st) {
    const double at = st * g.step();
    const int inBar = st % 8;
    if (inBar == 0 || inBar == 4) mix.add(inst::handDrum(true, 8600 + st), at, 0.6, 0.1, 0.1);
    if (inBar == 1 || inBar == 3 || inBar == 6) mix.add(inst::handDrum(false, 8700 + st), at, 0.3, 0.25, 0.15);
    if (inBar % 2 == 1) mix.add(inst::tambourine(8800 + st), at, 0.1, -0.5, 0.15);
  }
  return mix.finish(1.5);
}

}  // namespace

std::vector<Clip> musicTracks() {
  const std::function<std::vector<float>()> makers[] = {tavern, greenHills, coldMountains, desert};
  std::vector<Clip> out(kMusicFiles.size());
  dsp::parallelFor(static_cast<int>(out.size()), [&](int i) {
    const auto n = static_cast<std::size_t>(i);
    out[n] = {std::string(kMusicFiles[n]), makers[n](), 2, true};
  });
  return out;
}

}  // namespace assetgen
