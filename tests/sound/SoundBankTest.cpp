// The sound bank over a recording loader and a file layer with named holes: what start-up and
// each rider load, in which order, what a missing file does, that switching riders leaks no
// slot, and which track each music call starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/SoundBank.h"
#include "sound/SoundNames.h"
#include "tests/sound/RecordingLoader.h"
#include "xt/base/Log.h"

namespace {

constexpr const char* kData = "/res/myResources/";

// Builds the call strings the recording loader logs, such as prefix "sound " and file "sfx/a.caf"
// giving "sound sfx/a.caf"; `count` must not exceed the length of `files`.
std::vector<std::string> prefixed(const char* prefix, const char* const* files, int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(std::string(prefix) + files[i]);
  return out;
}

// The members are declared in the order they must be built: `lines` before anything can log, the
// file layer and loader before the bank that is handed them, and `h` last because it refers into
// `bank`.
class SoundBankTest : public ::testing::Test {
 protected:
  SoundBankTest() {
    setGameLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  // Clearing the sink keeps later tests from writing into this fixture's destroyed `lines`.
  ~SoundBankTest() override { setGameLogSink(nullptr); }
  // Voices for character 0 load before `loadSounds`, and the start-up test relies on this to
  // expect voice loads ahead of the tracks and effects.
  void startUp() {
    bank.loadCharacterVoices(0, kData);
    bank.loadSounds(kData);
  }
  bool logged(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  std::vector<std::string> lines;
  soundtest::ListedFiles files{kData};
  soundtest::RecordingLoader loader{kData};
  SoundBank bank{files, loader};
  SoundHandles& h = bank.handles();
};

TEST_F(SoundBankTest, StartUpLoadsTheFirstRidersVoicesThenTheTracksThenTheEffects) {
  startUp();
  std::vector<std::string> expected = prefixed("sound ", kHumanVoiceFiles.data(), kHumanVoiceCount);
  for (const char* track : kThemeMusicFiles) expected.push_back(std::string("music ") + track);
  for (const std::string& e : prefixed("sound ", kSoundEffectFiles.data(), kSoundEffectCount)) expected.push_back(e);
  EXPECT_EQ(loader.calls, expected);

  // Only voices and effects are counted here; the theme tracks add nothing to this number.
  EXPECT_EQ(loader.slotsInUse(), kHumanVoiceCount + kSoundEffectCount);
  EXPECT_TRUE(std::none_of(h.humanVoices.begin(), h.humanVoices.end(), [](int32_t v) { return v == 0; }));
  EXPECT_TRUE(std::none_of(h.effects.begin(), h.effects.end(), [](int32_t v) { return v == 0; }));
  EXPECT_TRUE(std::none_of(h.themeMusic.begin(), h.themeMusic.end(), [](int32_t t) { return t == 0; }));
  EXPECT_EQ(h.engineIdleChannel, -1);
  EXPECT_EQ(h.engineUpChannel, 0);
  EXPECT_TRUE(bank.failedResources.empty());
  EXPECT_TRUE(lines.empty());

  // A second start-up load gives the first one's effect slots back.
  bank.loadSounds(kData);
  EXPECT_EQ(loader.slotsInUse(), kHumanVoiceCount + kSoundEffectCount);
}

TEST_F(SoundBankTest, MissingFilesAreLoggedListedAndPlayNothing) {
  // The desert track is a theme file, coin pickup an effect and Hurt13 a human voice, so a gap is
  // made in each kind of load.
  files.missing = {"mus/Desert_atmo_loop.mp3", "sfx/coin_pickup.caf", "sfx/Hurt13.caf"};
  startUp();
  for (const char* file : {"mus/Desert_atmo_loop.mp3", "sfx/coin_pickup.caf", "sfx/Hurt13.caf"}) {
    EXPECT_TRUE(logged(std::string("[ERROR] Missing resource file ") + kData + file)) << file;
  }
  EXPECT_EQ(h.themeMusic[2], 0);  // the desert rides in silence, and themes 3 to 5 with it
  EXPECT_EQ(h.themeMusic[5], 0);
  EXPECT_NE(h.themeMusic[1], 0);
  EXPECT_EQ(h.effects[kSoundCoinPickup], 0);
  EXPECT_EQ(h.humanVoices[2], 0);
  // The desert track is asked for four times.
  EXPECT_EQ(bank.failedResources.size(), 6u);
  // The six failures are one voice, four desert requests and one effect; voices load first, so the
  // voice file leads the list.
  EXPECT_EQ(bank.failedResources.front(), std::string("file ") + kData + "sfx/Hurt13.caf");

  // A theme whose track is missing plays track 0: nothing.
  loader.calls.clear();
  bank.playThemeMusic(2);
  EXPECT_EQ(loader.calls, (std::vector<std::string>{"play 0 stop rewind", "volume 0.000000"}));
}

TEST_F(SoundBankTest, EachRiderLoadsItsVoiceSetAndGivesTheOtherBack) {
  bank.loadCharacterVoices(0, kData);
  const std::vector<int32_t> human(h.humanVoices.begin(), h.humanVoices.end());
  struct Case {
    int32_t character;
    std::vector<std::string> calls;
    int32_t slots;
  };
  // The expected switch to character 2 first unloads every human voice handle in table order, then
  // loads each Zadodiz voice file.
  std::vector<std::string> toZadodiz;
  for (int32_t v : human) toZadodiz.push_back("unload " + std::to_string(v));
  for (const std::string& s : prefixed("sound ", kZadodizVoiceFiles.data(), kZadodizVoiceCount)) toZadodiz.push_back(s);
  // Character 5 has no voices, and numbers outside the table keep what is loaded.
  for (const Case& c : {Case{2, toZadodiz, kZadodizVoiceCount}, Case{5, {}, kZadodizVoiceCount},
                        Case{6, {}, kZadodizVoiceCount}, Case{-1, {}, kZadodizVoiceCount}}) {
    SCOPED_TRACE(c.character);
    loader.calls.clear();
    bank.loadCharacterVoices(c.character, kData);
    EXPECT_EQ(loader.calls, c.calls);
    EXPECT_EQ(loader.slotsInUse(), c.slots);
  }
  EXPECT_TRUE(std::all_of(h.humanVoices.begin(), h.humanVoices.end(), [](int32_t v) { return v == 0; }));
}

TEST_F(SoundBankTest, FiftyRiderSwitchesLeaveTheSlotsOfOneVoiceSet) {
  startUp();
  const int32_t slots = loader.slotsInUse();
  // Switching between two human riders must give each old handle back, or the slot count would
  // grow by one voice set per switch.
  for (int i = 0; i < 50; ++i) bank.loadCharacterVoices(i % 2 == 0 ? 0 : 3, kData);  // both human
  EXPECT_EQ(loader.slotsInUse(), slots);
  // (i*5)%6 steps through 5, 4, 3, 2, 1, 0 and repeats, e.g. i=1 gives 5 and i=6 gives 0, so every
  // character is visited, including the one with no voices.
  for (int i = 1; i <= 50; ++i) bank.loadCharacterVoices((i * 5) % 6, kData);
  bank.loadCharacterVoices(0, kData);
  EXPECT_EQ(loader.slotsInUse(), slots);
}

TEST_F(SoundBankTest, TheMusicCallsStartTheirTracks) {
  startUp();
  const int32_t menu = bank.loadMenuMusic(kData);
  // The menu track is expected to get the number right after the theme tracks loaded at start-up.
  EXPECT_EQ(menu, kThemeMusicCount + 1);
  EXPECT_EQ(h.tavernMusic, menu);
  loader.calls.clear();
  bank.startMenuMusic();
  bank.playThemeMusic(4);
  for (int theme : {6, -1}) bank.playThemeMusic(theme);  // no such theme: nothing plays
  bank.stopMusic();
  // The menu start records a plain "stop", while a theme adds "rewind" and a volume call. Themes 6
  // and -1 record nothing, and `stopMusic` records "stop queue".
  EXPECT_EQ(loader.calls, (std::vector<std::string>{"play " + std::to_string(menu) + " stop",
                                                    "play " + std::to_string(h.themeMusic[4]) + " stop rewind",
                                                    "volume 0.000000", "stop queue"}));
}

}  // namespace
