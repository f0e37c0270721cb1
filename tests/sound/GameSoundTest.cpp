// The game's sound calls on a real sound system: which effect each call plays, at which
// volume, the engine loops' channels, the voices of each character, and the game's own
// sound files loaded through the sound bank and played.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sound/GameSound.h"
#include "sound/SoundBank.h"
#include "sound/SoundNames.h"
#include "sound/SoundSystemLoader.h"
#include "tests/sound/SoundTestSupport.h"
#include "xt/FileSystem.h"

namespace {

using soundtest::LogCatcher;

// What start-up's resource loading does with the sound files, through the same interface:
// every effect, both voice sets, the theme tracks and the menu track into the handles.
void loadAll(SoundLoader& loader, const std::string& data, SoundHandles& h) {
  for (int id = 0; id < kSoundEffectCount; ++id)
    h.effects[std::size_t(id)] = loader.loadSound(data + kSoundEffectFiles[std::size_t(id)]);
  for (int v = 0; v < kHumanVoiceCount; ++v)
    h.humanVoices[std::size_t(v)] = loader.loadSound(data + kHumanVoiceFiles[std::size_t(v)]);
  for (int v = 0; v < kZadodizVoiceCount; ++v)
    h.zadodizVoices[std::size_t(v)] = loader.loadSound(data + kZadodizVoiceFiles[std::size_t(v)]);
  for (int t = 0; t < kThemeMusicCount; ++t)
    h.themeMusic[std::size_t(t)] = loader.loadMusic(data + kThemeMusicFiles[std::size_t(t)]);
  h.tavernMusic = loader.loadMusic(data + kMenuMusicFile);
}
using soundtest::TempDir;

// A data folder with every effect and voice the tables name: short tones, played on the
// loopback device, which mixes nothing unless asked, so a one-shot is still playing when a
// test looks at its channel however slow the machine.
class GameSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = dir.path + "/";
    const auto effect = soundtest::tone(44100, 1, 300, 44100);
    for (auto name : kSoundEffectFiles) soundtest::writeSound(data + name, 1, 44100, effect, SF_FORMAT_CAF);
    for (auto name : kHumanVoiceFiles) soundtest::writeSound(data + name, 1, 44100, effect, SF_FORMAT_CAF);
    for (auto name : kZadodizVoiceFiles) soundtest::writeSound(data + name, 1, 44100, effect, SF_FORMAT_CAF);
    ASSERT_TRUE(system.initLoopback());
    SoundSystemLoader loader(system);
    loadAll(loader, data, handles);
    for (int id = 0; id < 74; ++id) ASSERT_EQ(handles.effects[static_cast<std::size_t>(id)], id + 1);
    calls.setRandomSource([this]() {
      if (draws.empty()) return 0u;
      const std::uint32_t d = draws.front();
      draws.pop_front();
      return d;
    });
  }
  // The sound id a channel plays.
  int idOn(int channel) const {
    const int handle = system.channelSound(channel);
    for (int id = 0; id < 74; ++id) {
      if (handles.effects[static_cast<std::size_t>(id)] == handle) return id;
    }
    return -1;
  }
  TempDir dir;
  SoundSystem system;
  SoundHandles handles;
  GameSound calls{system, handles};
  std::deque<std::uint32_t> draws;
};

TEST_F(GameSoundTest, EffectsAndClicksPlayTheirIdsAtTheirVolumes) {
  struct Case {
    const char* what;
    std::function<int(GameSound&)> call;
    int id;
    float volume;
  };
  const Case cases[] = {
      {"sfx", [](GameSound& g) { return g.playSfx(33, 0.7f, false); }, 33, 0.7f},
      {"press click", [](GameSound& g) { return g.playMenuClick(0.8f, false); }, 50, 0.24f},
      {"release click", [](GameSound& g) { return g.playMenuClick(0.8f, true); }, 51, 0.8f},
      {"finish", [](GameSound& g) { return g.playFinishSound(0.6f); }, 52, 0.6f},
  };
  for (const Case& c : cases) {
    const int channel = c.call(calls);
    ASSERT_NE(channel, 0) << c.what;
    EXPECT_EQ(idOn(channel), c.id) << c.what;
    EXPECT_FLOAT_EQ(system.getChannelVolume(channel), c.volume) << c.what;
    system.stopAllChannels();
  }
  LogCatcher log;
  EXPECT_EQ(calls.playSfx(74, 1.0f, false), 0);
  EXPECT_EQ(calls.playSfx(-1, 1.0f, false), 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[ERROR] playSfx: no sound 74", "[ERROR] playSfx: no sound -1"}));
}

TEST_F(GameSoundTest, RandomGroupsPickTheirIdsAndTheCrowdItsVolume) {
  struct Case {
    std::vector<std::uint32_t> draws;
    float maxVolume;
    int id;
    float volume;
  };
  // The crowd: first draw the volume (10 + r1 % 50 hundredths, at most the maximum), second
  // the reaction (36 + r2 % 13).
  const Case crowd[] = {
      {{0, 0}, 1.0f, 36, 0.10f},
      {{49, 12}, 1.0f, 48, 0.59f},
      {{99, 13}, 1.0f, 36, 0.59f},
      {{2147483647u, 2147483647u}, 1.0f, 36 + 2147483647 % 13, (2147483647 % 50 + 10) / 100.0f},
      {{30, 5}, 0.25f, 41, 0.25f},
  };
  for (const Case& c : crowd) {
    draws.assign(c.draws.begin(), c.draws.end());
    const int channel = calls.playCrowdSound(c.maxVolume);
    ASSERT_NE(channel, 0);
    EXPECT_EQ(channel, handles.lastEffectChannel);
    EXPECT_EQ(idOn(channel), c.id);
    EXPECT_FLOAT_EQ(system.getChannelVolume(channel), c.volume);
    EXPECT_GE(idOn(channel), 36);
    EXPECT_LE(idOn(channel), 48);
    system.stopAllChannels();
  }
  for (std::uint32_t r : {0u, 1u, 2u, 5u}) {
    draws = {r};
    const int channel = calls.playEngineRevSound(0.5f);
    EXPECT_EQ(idOn(channel), 2 + static_cast<int>(r % 3));
    EXPECT_EQ(channel, handles.lastEffectChannel);
    draws = {r};
    calls.playEngineDownSound(true, 0.5f);
    EXPECT_EQ(idOn(handles.lastEffectChannel), 5 + static_cast<int>(r % 4));
    system.stopAllChannels();
  }
}

TEST_F(GameSoundTest, EngineLoopsFollowTheThrottle) {
  calls.startEngineSound(0.5f);
  const int idle = handles.engineIdleChannel;
  ASSERT_GT(idle, 0);
  EXPECT_EQ(idOn(idle), 0);
  EXPECT_FLOAT_EQ(system.getChannelVolume(idle), 0.9f);
  // Started only when the idle loop is not running.
  calls.startEngineSound(0.2f);
  EXPECT_EQ(handles.engineIdleChannel, idle);
  EXPECT_EQ(system.countPlayingChannels(), 1);
  EXPECT_FLOAT_EQ(system.getChannelVolume(idle), 0.9f);

  // The first throttle starts the up loop and leaves the idle loop alone.
  calls.setEngineThrottleVolume(0.5f);
  const int up = handles.engineUpChannel;
  ASSERT_GT(up, 0);
  EXPECT_EQ(idOn(up), 1);
  EXPECT_FLOAT_EQ(system.getChannelVolume(up), 0.5f);
  EXPECT_FLOAT_EQ(system.getChannelVolume(idle), 0.9f);

  struct Step {
    float throttle, up, idle;
  };
  const Step steps[] = {{0.5f, 0.5f, 0.1f}, {0.3f, 0.3f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.8f, 0.8f, 0.1f}};
  for (const Step& s : steps) {
    calls.setEngineThrottleVolume(s.throttle);
    EXPECT_EQ(handles.engineUpChannel, up);
    EXPECT_FLOAT_EQ(system.getChannelVolume(up), s.up);
    EXPECT_FLOAT_EQ(system.getChannelVolume(idle), s.idle);
  }

  // Letting go: the up loop is silenced but kept, the idle loop comes back up, no sample.
  calls.playEngineDownSound(false, 0.5f);
  EXPECT_TRUE(system.isChannelPlaying(up));
  EXPECT_FLOAT_EQ(system.getChannelVolume(up), 0.0f);
  EXPECT_FLOAT_EQ(system.getChannelVolume(idle), 0.6f);
  EXPECT_EQ(system.countPlayingChannels(), 2);

  calls.stopEngineSound();
  EXPECT_EQ(handles.engineIdleChannel, -1);
  EXPECT_FALSE(system.isChannelPlaying(idle));
  calls.stopEngineSound();  // stopped already: nothing
  EXPECT_TRUE(system.isChannelPlaying(up));
  // With no idle loop the throttle only sets the up loop.
  calls.setEngineThrottleVolume(0.4f);
  EXPECT_FLOAT_EQ(system.getChannelVolume(up), 0.4f);
}

TEST_F(GameSoundTest, EngineChannelsAreForgottenWhenEveryChannelIsStopped) {
  calls.startEngineSound(0.5f);
  calls.setEngineThrottleVolume(0.5f);
  const int idle = handles.engineIdleChannel, up = handles.engineUpChannel;
  system.stopAllChannels();
  // Two crowd reactions take the channels the engine loops had.
  draws = {0, 0, 0, 1};
  const int c1 = calls.playCrowdSound(1.0f);
  const int c2 = calls.playCrowdSound(1.0f);
  EXPECT_EQ(c1, idle);
  EXPECT_EQ(c2, up);
  EXPECT_EQ(handles.engineIdleChannel, -1);
  EXPECT_EQ(handles.engineUpChannel, 0);

  // The engine calls now start loops of their own and leave the crowd alone.
  calls.setEngineThrottleVolume(0.5f);
  EXPECT_NE(handles.engineUpChannel, c1);
  EXPECT_NE(handles.engineUpChannel, c2);
  EXPECT_EQ(idOn(handles.engineUpChannel), 1);
  calls.stopEngineSound();
  EXPECT_TRUE(system.isChannelPlaying(c1));
  calls.startEngineSound(0.5f);
  EXPECT_EQ(idOn(handles.engineIdleChannel), 0);
  calls.playEngineDownSound(false, 0.5f);
  EXPECT_FLOAT_EQ(system.getChannelVolume(c1), 0.1f);
  EXPECT_FLOAT_EQ(system.getChannelVolume(c2), 0.1f);
}

TEST_F(GameSoundTest, VoicesFollowTheCharacter) {
  struct Case {
    int character, voice;
    bool plays;
  };
  // Characters 0, 1 and 3 speak with the human set, 2 and 4 with the zadodiz one; 5 has no
  // voices, and numbers outside a set say nothing.
  const Case cases[] = {{0, 20, true}, {1, 31, true},  {3, 0, true},   {2, 12, true},  {4, 24, true},  {5, 0, false},
                        {6, 0, false}, {-1, 0, false}, {0, 32, false}, {0, -1, false}, {2, 25, false}, {4, -1, false}};
  for (const Case& c : cases) {
    const int channel = calls.playVoice(c.character, c.voice, 1.5f, false);
    EXPECT_EQ(channel != 0, c.plays) << c.character << " " << c.voice;
    if (channel) {
      const bool human = c.character == 0 || c.character == 1 || c.character == 3;
      const int32_t* set = human ? handles.humanVoices.data() : handles.zadodizVoices.data();
      EXPECT_EQ(system.channelSound(channel), set[c.voice]);
      EXPECT_FLOAT_EQ(system.getChannelVolume(channel), 1.5f);
    }
    system.stopAllChannels();
  }
  // A set not loaded (its handles 0) says nothing.
  handles.zadodizVoices.fill(0);
  EXPECT_EQ(calls.playVoice(2, 12, 1.0f, false), 0);
}

TEST(GameSoundNoHandles, EveryCallPlaysNothingUntilThereAreHandles) {
  SoundSystem system;
  ASSERT_TRUE(system.initOpenAL());
  SoundHandles* current = nullptr;
  GameSound calls(system, [&current]() { return current; });
  LogCatcher log;
  calls.startEngineSound(1.0f);
  calls.setEngineThrottleVolume(1.0f);
  EXPECT_EQ(calls.playCrowdSound(1.0f), 0);
  EXPECT_EQ(calls.playVoice(0, 0, 1.0f, false), 0);
  EXPECT_EQ(system.countPlayingChannels(), 0);
  calls.playThemeMusic(0);
  calls.playMenuMusic();
  EXPECT_FALSE(system.isMusicRunning());
}

TEST(GameSoundFiles, EveryGeneratedSoundLoadsAndTheMusicPlays) {
  const std::string data = std::string(RV_RESOURCES_DIR) + "/myResources/";
  ASSERT_TRUE(std::filesystem::exists(data + "sfx/bike_engine_idle.caf")) << data;
  SoundSystem system;
  ASSERT_TRUE(system.initLoopback());
  SoundSystemLoader loader(system);
  // Loaded as the game loads them: through the sound bank, both voice sets in turn.
  xt::IOSFileSystem files;
  SoundBank bank(files, loader);
  SoundHandles& handles = bank.handles();
  GameSound calls(system, handles);
  LogCatcher log;
  bank.loadCharacterVoices(2, data);
  for (int h : handles.zadodizVoices) EXPECT_NE(h, 0);
  bank.loadCharacterVoices(0, data);
  bank.loadSounds(data);
  bank.loadMenuMusic(data);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_TRUE(bank.failedResources.empty());
  for (int h : handles.effects) EXPECT_NE(h, 0);
  for (int h : handles.humanVoices) EXPECT_NE(h, 0);
  for (int t : handles.themeMusic) EXPECT_NE(t, 0);
  // Themes 2 to 5 share a file, each as a track of its own.
  EXPECT_EQ(handles.themeMusic[5], handles.themeMusic[2] + 3);
  EXPECT_NE(handles.tavernMusic, 0);

  calls.playMenuMusic();
  EXPECT_TRUE(system.isMusicRunning());
  EXPECT_EQ(system.musicStreamFormat().channels, 2);
  calls.playThemeMusic(1);
  calls.setMusicVolume(0.3f);
  EXPECT_TRUE(system.isMusicStreamPlaying());
  EXPECT_FLOAT_EQ(system.musicStreamGain(), 0.3f);
  calls.stopAllMusic();
  EXPECT_FALSE(system.isMusicRunning());
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
