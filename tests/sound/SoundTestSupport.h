#pragma once
// What the sound tests share: OpenAL Soft's wave-file writer as the default sound device
// (set up once per test process, before anything opens OpenAL), a recorder of the loopback
// device's mix, a log catcher, and sound files written to order.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/SoundSystem.h"
#include "xt/base/Log.h"

namespace soundtest {

// The folder of this process's device configuration and recording.
inline std::string& deviceDir() {
  static std::string dir;
  return dir;
}
// Where the wave-file device writes what it plays (rewritten by each device opened).
inline std::string recordingPath() { return deviceDir() + "/recording.wav"; }

// Points OpenAL Soft at a configuration of our own: the wave writer as the only driver,
// writing into a folder of this process, so parallel test processes never share a file.
// OpenAL reads its configuration once, at its first call: this runs before any test.
class WaveDeviceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rv_sound_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    deviceDir() = tmpl;
    const std::string conf = deviceDir() + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n"
                           "sample-type = int16\n[wave]\nfile = "
                        << recordingPath() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS");
  }
  void TearDown() override {
    if (!deviceDir().empty()) std::filesystem::remove_all(deviceDir());
  }
};

// What a sound system opened on the loopback device mixed, gathered on demand: a test renders
// the frames of each game tick (or any stretch) as it goes, so a sound started at a tick
// is heard at that tick's frame whatever the machine's load.
class LoopbackRecorder {
 public:
  static constexpr int kRate = platform::AudioDevice::kLoopbackRate;
  static constexpr int kChannels = platform::AudioDevice::kLoopbackChannels;
  // The frames of one game tick of 1/30 s.
  static constexpr std::size_t kTickFrames = kRate / 30;

  // Mixes the next `frames` frames; false when the system is not on a loopback device.
  bool render(SoundSystem& system, std::size_t frames = kTickFrames) {
    std::vector<std::int16_t> block(frames * kChannels);
    if (!system.renderLoopback(block.data(), frames)) return false;
    for (std::size_t f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < kChannels; ++c) {
        const float v = static_cast<float>(block[f * kChannels + static_cast<std::size_t>(c)]) / 32768.0f;
        sum += v;
        peak = std::max(peak, std::fabs(v));
      }
      mono.push_back(sum / kChannels);
    }
    return true;
  }
  double seconds() const { return static_cast<double>(mono.size()) / kRate; }
  // Mean power from `from` to `to` seconds, in dB below full scale.
  double levelDb(double from, double to) const {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * kRate);
    const auto b = std::min(mono.size(), static_cast<std::size_t>(std::max(0.0, to) * kRate));
    if (b <= a) return -200.0;
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return 10.0 * std::log10(sum / static_cast<double>(b - a) + 1e-20);
  }

  std::vector<float> mono;  // the two channels averaged, full scale = 1
  float peak = 0.0f;        // the largest sample of either channel
};

// Collects every log line while alive.
class LogCatcher {
 public:
  LogCatcher() {
    setGameLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCatcher() { setGameLogSink({}); }
  bool has(const std::string& line) const {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A sound file of interleaved 16-bit samples; the format is SF_FORMAT_WAV or SF_FORMAT_CAF.
inline void writeSound(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples,
                       int format = SF_FORMAT_WAV) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!samples.empty()) sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(f);
}

// Frames counting up from `start` in every channel (wrapping at 16 bits), so any gap or
// repeat in a stream of them shows.
inline std::vector<std::int16_t> countingFrames(std::size_t frames, int channels, int start = 0) {
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(static_cast<std::uint16_t>(start + static_cast<int>(f) + 1000 * c));
    }
  }
  return s;
}

// A steady tone, loud enough to hear in a recording.
inline std::vector<std::int16_t> tone(std::size_t frames, int channels, double hz, int rate, double level = 0.3) {
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    const double v = level * 32767.0 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(f) / rate);
    for (int c = 0; c < channels; ++c)
      s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = static_cast<std::int16_t>(v);
  }
  return s;
}

// A fresh folder per test.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = deviceDir() + "/" + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

}  // namespace soundtest
