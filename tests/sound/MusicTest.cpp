// The music stream: reading a track round and round, the track rules, priming, refilling
// from the game loop, volume, pause, and tracks of different formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AudioFile.h"
#include "sound/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using soundtest::LogCatcher;
using soundtest::TempDir;

TEST(MusicReading, ATrackReadsOnFromItsFirstFrameWithNothingLeftOutOrRepeated) {
  TempDir dir;
  constexpr std::size_t kFrames = 1000;
  const std::vector<std::int16_t> track = soundtest::countingFrames(kFrames, 2);
  soundtest::writeSound(dir.file("t.wav"), 2, 44100, track);
  platform::AudioFile file;
  ASSERT_TRUE(file.open(dir.file("t.wav")));

  // Chunks that do not divide the track: the end falls in the middle of one read.
  for (std::size_t chunk : {300u, 1000u, 1u, 2500u}) {
    ASSERT_TRUE(file.rewind());
    std::vector<std::int16_t> stream;
    std::vector<std::int16_t> buf(chunk * 2);
    while (stream.size() < 3 * kFrames * 2 + 2) {
      const long got = readLoopingChunk(file, buf.data(), chunk);
      ASSERT_GT(got, 0);
      stream.insert(stream.end(), buf.begin(), buf.begin() + got * 2);
    }
    for (std::size_t i = 0; i < stream.size(); ++i) {
      ASSERT_EQ(stream[i], track[i % track.size()]) << "chunk " << chunk << " sample " << i;
    }
  }
}

TEST(MusicReading, AnEmptyTrackGivesNothing) {
  TempDir dir;
  soundtest::writeSound(dir.file("empty.wav"), 2, 44100, {});
  platform::AudioFile file;
  ASSERT_TRUE(file.open(dir.file("empty.wav")));
  std::vector<std::int16_t> buf(200);
  EXPECT_EQ(readLoopingChunk(file, buf.data(), 100), 0);
  EXPECT_EQ(readLoopingChunk(file, buf.data(), 100), 0);
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sound.initLoopback());
    // Short tracks, so a few refills go round them several times.
    soundtest::writeSound(dir.file("a.wav"), 2, 44100, soundtest::tone(3000, 2, 220, 44100));
    soundtest::writeSound(dir.file("b.wav"), 1, 22050, soundtest::tone(2000, 1, 330, 22050));
  }
  // Runs the game loop's refill for `ms` milliseconds of sound: the loopback device mixes
  // 5 ms between refills, however long the machine takes over it.
  void runLoop(int ms) {
    for (int t = 0; t < ms; t += 5) {
      sound.updateMusic();
      ASSERT_TRUE(recording.render(sound, soundtest::LoopbackRecorder::kRate / 200));
    }
  }
  TempDir dir;
  SoundSystem sound;
  soundtest::LoopbackRecorder recording;
};

TEST_F(MusicTest, TrackNumbersOutsideTheTableDoNothingOrAreReported) {
  const int track = sound.loadMusic(dir.file("a.wav"));
  ASSERT_EQ(track, 1);
  LogCatcher log;
  sound.playMusic(0, true, true);
  sound.stopMusic(0, true);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(sound.isMusicRunning());
  sound.playMusic(33, true, true);
  sound.playMusic(-2, true, true);
  sound.stopMusic(33, true);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"SoundSystem::playMusic: track out of range (33)",
                                                 "SoundSystem::playMusic: track out of range (-2)",
                                                 "SoundSystem::stopMusic(): track out of range (33)"}));
  EXPECT_FALSE(sound.isMusicRunning());
  EXPECT_EQ(sound.musicQueuedBuffers(), 0);
  // A track number never loaded plays nothing either.
  sound.playMusic(2, true, true);
  EXPECT_FALSE(sound.isMusicRunning());
}

TEST_F(MusicTest, FilesThatCannotBeTracksGiveZero) {
  soundtest::writeSound(dir.file("three.wav"), 3, 44100, soundtest::tone(100, 3, 220, 44100));
  LogCatcher log;
  EXPECT_EQ(sound.loadMusic(dir.file("missing.mp3")), 0);
  EXPECT_EQ(sound.loadMusic(dir.file("three.wav")), 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "loadFileDataInfo: Error opening file " + dir.file("missing.mp3"),
                           "SoundSystem::loadMusic: Error getting file data info " + dir.file("missing.mp3"),
                           "loadFileDataInfo: Error getting file format " + dir.file("three.wav"),
                           "SoundSystem::loadMusic: Error getting file data info " + dir.file("three.wav"),
                       }));
  EXPECT_EQ(sound.loadMusic(dir.file("a.wav")), 1);
  for (int t = 2; t <= SoundSystem::kMusicTracks; ++t) ASSERT_EQ(sound.loadMusic(dir.file("a.wav")), t);
  EXPECT_EQ(sound.loadMusic(dir.file("a.wav")), 0);
}

TEST_F(MusicTest, PlayingPrimesThreeBuffersAndTheLoopKeepsATrackPlayingPastItsEnd) {
  const int track = sound.loadMusic(dir.file("a.wav"));
  sound.playMusic(track, true, true);
  EXPECT_TRUE(sound.isMusicRunning());
  EXPECT_TRUE(sound.isMusicPrimed());
  EXPECT_EQ(sound.musicQueuedBuffers(), SoundSystem::kMusicBuffers);
  EXPECT_EQ(sound.musicStreamFormat().channels, 2);
  EXPECT_EQ(sound.musicStreamFormat().sampleRate, 44100);
  EXPECT_TRUE(sound.isMusicStreamPlaying());

  // The track lasts 68 ms: half a second of loop iterations goes round it several times.
  LogCatcher log;
  runLoop(500);
  EXPECT_TRUE(sound.isMusicStreamPlaying());
  EXPECT_GE(sound.musicQueuedBuffers(), 1);
  EXPECT_TRUE(log.lines.empty());

  // Stopped with its queue: nothing queued; played again, primed afresh.
  sound.stopMusic(track, true);
  EXPECT_FALSE(sound.isMusicRunning());
  EXPECT_FALSE(sound.isMusicPrimed());
  EXPECT_EQ(sound.musicQueuedBuffers(), 0);
  EXPECT_FALSE(sound.isMusicStreamPlaying());
  sound.playMusic(track, false, false);
  EXPECT_EQ(sound.musicQueuedBuffers(), SoundSystem::kMusicBuffers);
  EXPECT_TRUE(sound.isMusicStreamPlaying());
}

TEST_F(MusicTest, AStoppedTrackPlaysOutWhatIsQueuedAndFallsSilent) {
  const int track = sound.loadMusic(dir.file("a.wav"));
  sound.playMusic(track, true, true);
  sound.stopMusic(track, false);
  EXPECT_TRUE(sound.isMusicPrimed());
  runLoop(400);
  EXPECT_FALSE(sound.isMusicStreamPlaying());
  EXPECT_EQ(sound.musicQueuedBuffers(), 0);
}

TEST_F(MusicTest, AnEmptyTrackQueuesNothing) {
  soundtest::writeSound(dir.file("empty.wav"), 2, 44100, {});
  const int track = sound.loadMusic(dir.file("empty.wav"));
  ASSERT_NE(track, 0);
  sound.playMusic(track, true, true);
  EXPECT_EQ(sound.musicQueuedBuffers(), 0);
  EXPECT_FALSE(sound.isMusicPrimed());
  runLoop(50);
  EXPECT_FALSE(sound.isMusicStreamPlaying());
}

TEST_F(MusicTest, VolumeSetWhileStoppedIsAppliedOnStartAndPauseKeepsItsPlace) {
  const int track = sound.loadMusic(dir.file("a.wav"));
  sound.setMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(sound.musicVolume(), 0.25f);
  sound.playMusic(track, true, true);
  EXPECT_FLOAT_EQ(sound.musicStreamGain(), 0.25f);
  sound.setMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(sound.musicStreamGain(), 0.5f);

  sound.pauseMusic(true);
  EXPECT_FALSE(sound.isMusicRunning());
  EXPECT_FALSE(sound.isMusicStreamPlaying());
  EXPECT_EQ(sound.musicQueuedBuffers(), SoundSystem::kMusicBuffers);  // kept for the resume
  sound.setMusicVolume(0.1f);
  EXPECT_FLOAT_EQ(sound.musicStreamGain(), 0.5f);  // only stored while paused
  sound.pauseMusic(true);                          // paused already: nothing
  EXPECT_FALSE(sound.isMusicStreamPlaying());
  sound.pauseMusic(false);
  EXPECT_TRUE(sound.isMusicRunning());
  EXPECT_TRUE(sound.isMusicStreamPlaying());
  EXPECT_FLOAT_EQ(sound.musicStreamGain(), 0.1f);

  // Pausing a stream that was stopped does not start it.
  sound.stopAllMusic(true);
  sound.pauseMusic(true);
  EXPECT_FALSE(sound.isMusicRunning());
  EXPECT_FALSE(sound.isMusicStreamPlaying());
}

TEST_F(MusicTest, TheVolumeLineReportsTheGainTheStreamReallyHas) {
  LogCatcher log;
  SoundSystem silent;  // no device: nothing to read a gain from
  silent.setMusicVolume(0.3f);
  silent.logMusicVolume();
  const int track = sound.loadMusic(dir.file("a.wav"));
  sound.playMusic(track, true, true);
  sound.setMusicVolume(0.0f);
  sound.logMusicVolume();
  // Paused, the volume is only stored: the line shows the stream still at the old gain.
  sound.setMusicVolume(0.5f);
  sound.pauseMusic(true);
  sound.setMusicVolume(0.75f);
  sound.logMusicVolume();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[INFO] Music volume 0.30: no music stream.",
                                                 "[INFO] Music volume 0.00: the music stream plays at gain 0.00.",
                                                 "[INFO] Music volume 0.75: the music stream plays at gain 0.50."}));
}

TEST_F(MusicTest, ATrackOfAnotherFormatRestartsTheStreamInItsOwnFormat) {
  const int a = sound.loadMusic(dir.file("a.wav"));
  const int b = sound.loadMusic(dir.file("b.wav"));
  sound.playMusic(a, true, true);
  LogCatcher log;
  // Not asked to stop first: the queued stereo 44.1 kHz buffers cannot carry mono 22.05 kHz
  // behind them.
  sound.playMusic(b, false, true);
  EXPECT_EQ(sound.musicStreamFormat().channels, 1);
  EXPECT_EQ(sound.musicStreamFormat().sampleRate, 22050);
  EXPECT_EQ(sound.musicQueuedBuffers(), SoundSystem::kMusicBuffers);
  EXPECT_TRUE(sound.isMusicStreamPlaying());
  runLoop(200);
  EXPECT_TRUE(sound.isMusicStreamPlaying());
  EXPECT_EQ(sound.musicStreamFormat().sampleRate, 22050);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();

  // The same format queues behind what plays, with no restart.
  const int a2 = sound.loadMusic(dir.file("a.wav"));
  sound.playMusic(a, true, true);
  sound.playMusic(a2, false, true);
  EXPECT_EQ(sound.musicQueuedBuffers(), SoundSystem::kMusicBuffers);
  EXPECT_TRUE(sound.isMusicStreamPlaying());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(MusicTest, LoadingATrackWhilePlayingDoesNotCutTheMusic) {
  const int a = sound.loadMusic(dir.file("a.wav"));
  sound.playMusic(a, true, true);
  ASSERT_NE(sound.loadMusic(dir.file("b.wav")), 0);
  EXPECT_TRUE(sound.isMusicRunning());
  EXPECT_TRUE(sound.isMusicPrimed());
  EXPECT_TRUE(sound.isMusicStreamPlaying());
}

}  // namespace
