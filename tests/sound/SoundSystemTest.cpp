// The sound system's effects: loading into slots, the play rules, channels, and running
// with no device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using soundtest::LogCatcher;
using soundtest::TempDir;

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loopback device mixes nothing unless asked: a sound plays for as long as the test
    // looks at it, however slow the machine.
    ASSERT_TRUE(sound.initLoopback());
    click = dir.file("click.wav");
    soundtest::writeSound(click, 1, 44100, soundtest::tone(4410, 1, 440, 44100));
    handle = sound.loadSound(click);
    ASSERT_NE(handle, 0);
  }
  TempDir dir;
  SoundSystem sound;
  std::string click;
  int handle = 0;
};

TEST_F(SoundSystemTest, PlayRulesForVolumePitchAndHandle) {
  struct Case {
    int handle;  // -1: the loaded effect
    float volume, pitch;
    bool plays;
    const char* line;  // the one log line expected, or null for none
  };
  const Case cases[] = {
      {-1, 0.0009f, 1.0f, false, nullptr},  // too quiet: nothing, silently
      {-1, 0.001f, 1.0f, true, nullptr},
      {-1, 1.0f, 2.5f, true, nullptr},
      {-1, 1.0f, 0.5f, true, nullptr},
      {-1, 1.0f, 2.51f, false, "SoundSystem::playSound: Sfx pitch out of range (2.510000)"},
      {-1, 1.0f, 0.49f, false, "SoundSystem::playSound: Sfx pitch out of range (0.490000)"},
      {0, 1.0f, 1.0f, false, "SoundSystem::playSound: Sfx handle out of range (0)"},
      {513, 1.0f, 1.0f, false, "SoundSystem::playSound: Sfx handle out of range (513)"},
      {0, 0.0005f, 1.0f, false, nullptr},  // the volume is looked at before the handle
  };
  for (const Case& c : cases) {
    LogCatcher log;
    const int channel = sound.playSound(c.handle < 0 ? handle : c.handle, c.volume, false, c.pitch);
    EXPECT_EQ(channel != 0, c.plays) << c.handle << " " << c.volume << " " << c.pitch;
    if (c.line) {
      EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    } else {
      EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
    if (channel) {
      EXPECT_FLOAT_EQ(sound.getChannelVolume(channel), c.volume);
      sound.stopChannel(channel);
    }
  }
}

TEST_F(SoundSystemTest, EffectsVolumeScalesEveryEffectAndCanMakeItTooQuiet) {
  sound.setEffectsVolume(0.5f);
  const int channel = sound.playSound(handle, 0.8f, true);
  ASSERT_NE(channel, 0);
  EXPECT_FLOAT_EQ(sound.getChannelVolume(channel), 0.4f);
  LogCatcher log;
  EXPECT_EQ(sound.playSound(handle, 0.0019f, true), 0);
  EXPECT_TRUE(log.lines.empty());
  // A channel's volume set afterwards is not scaled.
  sound.setChannelVolume(channel, 0.8f);
  EXPECT_FLOAT_EQ(sound.getChannelVolume(channel), 0.8f);
}

TEST_F(SoundSystemTest, SixteenChannelsTakenInOrderAndASeventeenthSoundIsDropped) {
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(sound.playSound(handle, 1.0f, true), i);
  EXPECT_EQ(sound.countPlayingChannels(), 16);
  EXPECT_EQ(sound.playSound(handle, 1.0f, true), 0);

  // A stopped channel is the first free one again.
  sound.stopChannel(5);
  EXPECT_FALSE(sound.isChannelPlaying(5));
  EXPECT_EQ(sound.playSound(handle, 1.0f, false), 5);
  EXPECT_TRUE(sound.isChannelPlaying(5));
  EXPECT_EQ(sound.channelSound(5), handle);

  const std::uint32_t resets = sound.channelsResetCount();
  sound.stopAllChannels();
  EXPECT_EQ(sound.countPlayingChannels(), 0);
  EXPECT_EQ(sound.channelsResetCount(), resets + 1);
  EXPECT_EQ(sound.playSound(handle, 1.0f, true), 1);
}

TEST_F(SoundSystemTest, ChannelCallsIgnoreChannelZeroAndReportChannelsOutOfRange) {
  LogCatcher log;
  sound.setChannelVolume(0, 1.0f);
  sound.setChannelPitch(0, 1.0f);
  sound.stopChannel(0);
  EXPECT_FALSE(sound.isChannelPlaying(0));
  EXPECT_FALSE(sound.isChannelPlaying(17));
  EXPECT_TRUE(log.lines.empty());

  sound.setChannelVolume(17, 1.0f);
  sound.setChannelPitch(17, 1.0f);
  sound.stopChannel(17);
  sound.stopChannel(-1);
  EXPECT_FLOAT_EQ(sound.getSoundLengthSeconds(0), 0.0f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "SoundSystem::setChannelVolume: Channel out of range (17)",
                           "SoundSystem::setChannelPitch: Channel out of range (17)",
                           "SoundSystem::stopChannel: Channel out of range (17)",
                           "SoundSystem::stopChannel: Channel out of range (-1)",
                           "SoundSystem::getSoundLengthSeconds: Sfx handle out of range (0)",
                       }));

  const int channel = sound.playSound(handle, 1.0f, true);
  sound.setChannelPitch(channel, 1.5f);
  sound.setChannelVolume(channel, -1.0f);  // refused by OpenAL as it stands: taken as silence
  EXPECT_FLOAT_EQ(sound.getChannelVolume(channel), 0.0f);
}

TEST_F(SoundSystemTest, EffectsAreUploadedWhole) {
  // 4410 mono 16-bit frames: the buffer holds every byte, and the length is the true one.
  EXPECT_EQ(sound.effectBufferBytes(handle), 4410 * 2);
  EXPECT_FLOAT_EQ(sound.getSoundLengthSeconds(handle), 0.1f);

  const std::string stereo = dir.file("stereo.caf");
  soundtest::writeSound(stereo, 2, 22050, soundtest::tone(1000, 2, 300, 22050), SF_FORMAT_CAF);
  const int h = sound.loadSound(stereo);
  ASSERT_EQ(h, handle + 1);
  EXPECT_EQ(sound.effectBufferBytes(h), 1000 * 2 * 2);
}

TEST_F(SoundSystemTest, FilesThatCannotBeEffectsGiveHandleZeroWithTheirMessages) {
  const std::string three = dir.file("three.wav");
  soundtest::writeSound(three, 3, 44100, soundtest::tone(100, 3, 440, 44100));
  const std::string damaged = dir.file("damaged.caf");
  std::ofstream(damaged) << "not a sound file at all";

  struct Case {
    std::string path;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {three,
       {"MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo",
        "Unable to load sound: '" + three + "'"}},
      {damaged,
       {"MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = -1", "Unable to load sound: '" + damaged + "'"}},
      {dir.file("missing.caf"),
       {"MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = -1",
        "Unable to load sound: '" + dir.file("missing.caf") + "'"}},
  };
  for (const Case& c : cases) {
    LogCatcher log;
    EXPECT_EQ(sound.loadSound(c.path), 0) << c.path;
    EXPECT_EQ(log.lines, c.lines);
  }
  // A failed load takes no slot.
  EXPECT_EQ(sound.loadSound(click), handle + 1);
}

TEST_F(SoundSystemTest, AllSlotsFullGivesZeroAndAnUnloadedSlotIsReusedFirst) {
  for (int i = 2; i <= SoundSystem::kEffectSlots; ++i) ASSERT_EQ(sound.loadSound(click), i);
  {
    LogCatcher log;
    EXPECT_EQ(sound.loadSound(click), 0);
    EXPECT_TRUE(log.lines.empty());
  }
  // An effect playing when it is unloaded stops rather than keeping its buffer alive.
  const int channel = sound.playSound(300, 1.0f, true);
  ASSERT_NE(channel, 0);
  sound.unloadSound(300);
  sound.unloadSound(40);
  sound.unloadSound(0);  // outside 1..512: nothing
  sound.unloadSound(513);
  EXPECT_FALSE(sound.isChannelPlaying(channel));
  EXPECT_EQ(sound.effectBufferBytes(300), 0);
  EXPECT_EQ(sound.loadSound(click), 40);
  EXPECT_EQ(sound.loadSound(click), 300);
  EXPECT_EQ(sound.loadSound(click), 0);
}

TEST(SoundSystemNoDevice, RunsSilentWithOneLineAndStillLoads) {
  TempDir dir;
  const std::string click = dir.file("click.wav");
  soundtest::writeSound(click, 1, 44100, soundtest::tone(441, 1, 440, 44100));
  const std::string music = dir.file("music.wav");
  soundtest::writeSound(music, 2, 44100, soundtest::tone(4410, 2, 220, 44100));

  LogCatcher log;
  SoundSystem sound;
  EXPECT_FALSE(sound.initOpenAL("no such sound device"));
  EXPECT_FALSE(sound.hasDevice());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"SoundSystem::preInit() audioPlaying=0",
                                                 "SoundSystem::initOpenAL: Could not init OpenAL"}));
  log.lines.clear();

  // Handles and tracks are still given out, so the game's tables look as they would with
  // sound; nothing plays and nothing more is said.
  const int h = sound.loadSound(click);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(sound.playSound(h, 1.0f, true), 0);
  EXPECT_FALSE(sound.isChannelPlaying(1));
  EXPECT_EQ(sound.countPlayingChannels(), 0);
  sound.setChannelVolume(1, 0.5f);
  sound.stopAllChannels();
  const int track = sound.loadMusic(music);
  EXPECT_EQ(track, 1);
  sound.setMusicVolume(0.5f);
  sound.playMusic(track, true, true);
  sound.updateMusic();
  EXPECT_FALSE(sound.isMusicRunning());
  sound.pauseMusic(true);
  sound.stopAllMusic(true);
  sound.suspend();
  sound.resume();
  EXPECT_EQ(log.lines, std::vector<std::string>{"SoundSystem::preInit() audioPlaying=0"});  // from resume
}

TEST_F(SoundSystemTest, SuspendStopsEverythingOnceAndResumePlaysOnAfterwards) {
  ASSERT_NE(sound.playSound(handle, 1.0f, true), 0);
  const std::uint32_t resets = sound.channelsResetCount();
  sound.suspend();
  sound.suspend();
  EXPECT_EQ(sound.channelsResetCount(), resets + 1);
  EXPECT_EQ(sound.playSound(handle, 1.0f, true), 0);  // nothing starts while suspended
  LogCatcher log;
  sound.resume();
  sound.resume();
  EXPECT_EQ(log.lines, std::vector<std::string>{"SoundSystem::preInit() audioPlaying=0"});
  EXPECT_EQ(sound.countPlayingChannels(), 0);
  EXPECT_EQ(sound.playSound(handle, 1.0f, true), 1);
  EXPECT_TRUE(sound.isChannelPlaying(1));
}

TEST_F(SoundSystemTest, TheLoopbackDeviceMixesExactlyTheFramesAskedFor) {
  // The click lasts 4410 frames: it plays on through any number of calls until its frames
  // have been mixed, then stops by itself; the mix holds it at full length and nothing after.
  soundtest::LoopbackRecorder recording;
  const int channel = sound.playSound(handle, 1.0f, false);
  ASSERT_NE(channel, 0);
  ASSERT_TRUE(recording.render(sound, 2205));
  EXPECT_TRUE(sound.isChannelPlaying(channel));
  ASSERT_TRUE(recording.render(sound, 2205 + 4410));
  EXPECT_FALSE(sound.isChannelPlaying(channel));
  EXPECT_EQ(recording.mono.size(), 8820u);
  EXPECT_GT(recording.levelDb(0.0, 0.09), -20.0);
  EXPECT_LT(recording.levelDb(0.11, 0.2), -90.0);

  // A device that plays by itself renders nothing on demand.
  SoundSystem other;
  ASSERT_TRUE(other.initOpenAL());
  std::int16_t frames[8] = {};
  EXPECT_FALSE(other.renderLoopback(frames, 4));
}

}  // namespace
