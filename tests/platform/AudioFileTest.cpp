// Sound-file decoding: formats, chunked reading and rewinding, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AudioFile.h"

namespace {

using platform::AudioFile;
using platform::DecodedAudio;

// Little-endian, low byte first, as RIFF stores its numbers.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Four bytes, low byte first: 16 is written as 10 00 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters of `t`, the chunk id, without its terminator, so `t` must hold at
// least four.
void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// A RIFF WAVE file written by hand, so the tests do not lean on the library under test.
// `format` 1 = integer PCM, 3 = IEEE float; `payload` is the raw data chunk.
std::vector<std::uint8_t> wav(int channels, int rate, int bits, int format, const std::vector<std::uint8_t>& payload,
                              std::uint32_t claimedData = 0xFFFFFFFF) {
  std::vector<std::uint8_t> b;
  // The default 0xFFFFFFFF means the payload's real size is used. Any other value is written as
  // the data chunk's size even when the payload is shorter, which is how the truncated-data test
  // builds its header.
  const std::uint32_t data = claimedData == 0xFFFFFFFF ? static_cast<std::uint32_t>(payload.size()) : claimedData;
  tag(b, "RIFF");
  // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk with its header (8
  // + 16) and the data chunk's header (8), 36 bytes in all, plus the data.
  put32(b, 36 + data);
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, static_cast<std::uint16_t>(format));
  put16(b, static_cast<std::uint16_t>(channels));
  put32(b, static_cast<std::uint32_t>(rate));
  // Byte rate, multiplied in 64 bits before dividing so an absurd rate does not overflow: 22050 Hz
  // stereo at 16 bits gives 22050 * 2 * 16 / 8 = 88200.
  put32(b, static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * channels * bits / 8));
  // Block align, the bytes of one frame: 4 for 16-bit stereo, 0 for the zero-channel case.
  put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  put16(b, static_cast<std::uint16_t>(bits));
  tag(b, "data");
  put32(b, data);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Each sample's two's-complement bits, little-endian.
std::vector<std::uint8_t> pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b;
  for (std::int16_t s : samples) put16(b, static_cast<std::uint16_t>(s));
  return b;
}

std::vector<std::int16_t> ramp(std::size_t n, int channels) {
  std::vector<std::int16_t> s(n * static_cast<std::size_t>(channels));
  // Values step by 37 from -30000 and wrap before 30000, so neighbouring samples and channels
  // differ and a dropped or misordered frame shows: i = 0 gives -30000, i = 1 gives -29963.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>((static_cast<int>(i) * 37) % 60000 - 30000);
  return s;
}

class AudioFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (std::filesystem::path(dir_) / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  void SetUp() override {
    // Named after the random seed and the test's own name, so tests run side by side never share a
    // folder; TearDown removes it.
    dir_ = (std::filesystem::temp_directory_path() /
            ("rv_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(AudioFileTest, DecodesMonoAndStereoFromFileAndMemoryAlike) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const auto samples = ramp(5000, channels);
    const auto bytes = wav(channels, 22050, 16, 1, pcm16(samples));
    DecodedAudio fromFile, fromMemory;
    ASSERT_TRUE(platform::decodeAudioFile(write("a.wav", bytes), fromFile));
    ASSERT_TRUE(platform::decodeAudioMemory(bytes.data(), bytes.size(), fromMemory));
    EXPECT_EQ(fromFile.format.channels, channels);
    EXPECT_EQ(fromFile.format.sampleRate, 22050);
    EXPECT_EQ(fromFile.format.frames, 5000);
    EXPECT_EQ(fromFile.frameCount(), 5000u);
    EXPECT_EQ(fromFile.samples, samples);
    EXPECT_EQ(fromMemory.samples, samples);
  }
}

TEST_F(AudioFileTest, ChunkedReadingMatchesTheWholeAndRewindsForALoop) {
  const auto samples = ramp(10000, 2);
  const auto bytes = wav(2, 44100, 16, 1, pcm16(samples));
  AudioFile file;
  ASSERT_TRUE(file.openMemory(bytes.data(), bytes.size()));
  std::vector<std::int16_t> got, chunk(777 * 2);
  // `read` takes and returns a count of frames, so n * 2 samples of the stereo chunk are kept. 777
  // does not divide 10000 (12 * 777 + 676), so the last read is a short one.
  for (long n; (n = file.read(chunk.data(), 777)) > 0;) got.insert(got.end(), chunk.begin(), chunk.begin() + n * 2);
  EXPECT_EQ(got, samples);
  // At the end a read gives 0; once closed it gives -1 (below).
  EXPECT_EQ(file.read(chunk.data(), 777), 0);  // stays at the end
  ASSERT_TRUE(file.rewind());
  ASSERT_EQ(file.read(chunk.data(), 777), 777);
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), samples.begin()));
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.read(chunk.data(), 1), -1);
  EXPECT_FALSE(file.rewind());
}

TEST_F(AudioFileTest, FloatFilesAreScaledToFullScaleAndClippedBeyondIt) {
  std::vector<std::uint8_t> payload;
  // 1.5 and -1.5 lie beyond full scale and test the clipping; 0.5 should land within one of 16384.
  for (float f : {0.0f, 0.5f, 1.5f, -1.5f, -1.0f}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(payload, bits);
  }
  const auto bytes = wav(1, 44100, 32, 3, payload);
  DecodedAudio out;
  ASSERT_TRUE(platform::decodeAudioMemory(bytes.data(), bytes.size(), out));
  ASSERT_EQ(out.samples.size(), 5u);
  EXPECT_EQ(out.samples[0], 0);
  EXPECT_NEAR(out.samples[1], 16384, 1);
  EXPECT_EQ(out.samples[2], 32767);
  // LE accepts either -32767 or -32768 as negative full scale.
  EXPECT_LE(out.samples[3], -32767);
  EXPECT_LE(out.samples[4], -32767);
}

TEST_F(AudioFileTest, DamagedOrUnsupportedFilesFailWithAnErrorLine) {
  const auto good = wav(1, 44100, 16, 1, pcm16(ramp(100, 1)));
  const std::vector<std::uint8_t> garbage(300, 0x5A);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Every case must fail, log an "[ERROR] " line, and leave `out` empty with zero channels. The
  // 30-byte cut ends inside the fmt chunk's body, which runs from byte 20 to 36.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", garbage},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"no channels", wav(0, 44100, 16, 1, pcm16(ramp(10, 1)))},
      {"nine channels", wav(9, 44100, 16, 1, pcm16(ramp(90, 1)))},
      {"sample rate zero", wav(1, 0, 16, 1, pcm16(ramp(10, 1)))},
      {"sample rate absurd", wav(1, 1000000000, 16, 1, pcm16(ramp(10, 1)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedAudio out;
    // Seeded with samples so the test sees that a failure clears what was already there.
    out.samples = {1, 2, 3};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::decodeAudioMemory(c.bytes.data(), c.bytes.size(), out));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("[ERROR] "), std::string::npos);
    EXPECT_TRUE(out.samples.empty());
    EXPECT_EQ(out.format.channels, 0);
  }
  ::testing::internal::CaptureStderr();
  DecodedAudio out;
  EXPECT_FALSE(platform::decodeAudioFile(dir_ + "/missing.caf", out));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[ERROR] cannot read sound file"), std::string::npos);
}

TEST_F(AudioFileTest, ADataChunkShorterThanItsHeaderSaysGivesWhatIsThere) {
  // The header claims a million bytes; only 200 frames follow.
  const auto bytes = wav(1, 44100, 16, 1, pcm16(ramp(200, 1)), 1000000);
  DecodedAudio out;
  ::testing::internal::CaptureStderr();
  const bool ok = platform::decodeAudioMemory(bytes.data(), bytes.size(), out);
  ::testing::internal::GetCapturedStderr();
  // Either outcome is accepted here. A success must give exactly the 200 frames present, and a
  // failure must leave nothing behind.
  if (ok) {
    EXPECT_EQ(out.frameCount(), 200u);
    EXPECT_EQ(out.samples, ramp(200, 1));
  } else {
    EXPECT_TRUE(out.samples.empty());
  }
}

TEST_F(AudioFileTest, RefusesFilesLongerThanTheCap) {
  const auto bytes = wav(1, 44100, 16, 1, pcm16(ramp(50000, 1)));
  DecodedAudio out;
  ::testing::internal::CaptureStderr();
  // The last argument caps the frames: 50000 frames over a cap of 40000 are refused, while a cap
  // equal to the length is accepted (below).
  EXPECT_FALSE(platform::decodeAudioMemory(bytes.data(), bytes.size(), out, 40000));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("longer than 40000 frames"), std::string::npos);
  EXPECT_TRUE(out.samples.empty());
  EXPECT_TRUE(platform::decodeAudioMemory(bytes.data(), bytes.size(), out, 50000));
}

}  // namespace
