// Replay playback: one recorded frame per tick with its sounds, pick-ups, controls and
// particles, until the recording ends or the pause button is pressed.
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"
#include "game/world/Replay.h"
#include "tests/game/update/MenuFlowTestSupport.h"

namespace ridingtest {
namespace {

// A drawing side whose only picture is the pause button, 60 x 40 points.
struct PauseButtonResources : TickShell {
  bool spriteSize(const std::string& name, float& w, float& h) override {
    if (name != "button_pause.tga") return false;
    w = 60.0f;
    h = 40.0f;
    return true;
  }
};

class ReplayPlaybackTest : public MenuFlowFixture {
 protected:
  void SetUp() override {
    MenuFlowFixture::SetUp();
    buildGroundAndBike();
    gd->setScreen_max_x(1536);
    gd->setScreen_max_y(768);  // interface scale 1
    gd->setTouch_max_x(768);
    t.services.shell = &buttons;
    beginGameTick(*gd, t);
    coin = std::make_shared<myElement>();
    coin->uid = 42;
    ASSERT_TRUE(gd->elements_append(coin));
    startPlayback();
  }
  // A run of 4 recorded frames, frame 2 holding one of each event, played from its start.
  // (The end of a playback restarts the race, which empties the recording.)
  void startPlayback() {
    resetReplay(*gd);
    for (std::int32_t f = 1; f <= 4; ++f) addReplayFrame(*gd, f);
    addSfxReplayFrame(*gd, 2, 12, 0.5f, false);
    addSfxReplayFrame(*gd, 2, 30, 1.0f, true);
    addPickupReplayFrame(*gd, 2, 42);
    addControlsReplayFrame(*gd, 2, true, false, false, true, false);
    addParticleReplayFrame(*gd, 2, {1, 2, 3}, {0, 1, 0}, 1.5f, 2.0f, 0.1f, 0.3f, 4, 1);
    gd->setGame_state(kStateReplay);
    gd->setGame_frame_count(0);
  }
  PauseButtonResources buttons;
  std::shared_ptr<myElement> coin;
};

TEST_F(ReplayPlaybackTest, EachTickReplaysTheEventsOfItsFrame) {
  playReplayTick(*gd, t);  // frame 1: nothing recorded
  EXPECT_TRUE(snd.calls.empty());
  playReplayTick(*gd, t);
  EXPECT_EQ(gd->game_frame_count(), 2);
  EXPECT_EQ(snd.calls, (std::vector<std::string>{"sfx 12 0.25 0", "sfx 30 0.5 1"}));
  EXPECT_TRUE(coin->removed);
  EXPECT_TRUE(gd->acc_down());
  EXPECT_FALSE(gd->brake_down());
  EXPECT_TRUE(gd->right_down());
  ASSERT_EQ(gd->particle_count(), 1);
  EXPECT_EQ(getParticleTextureId(*gd, 0), 4);
  EXPECT_EQ(gd->game_state(), kStateReplay);
}

TEST_F(ReplayPlaybackTest, PlaybackEndsAfterTheLastFramePausedAtTheRestartedRace) {
  const std::int32_t length = replayLength(*gd);
  ASSERT_EQ(length, 4);
  for (std::int32_t f = 1; f <= length; ++f) playReplayTick(*gd, t);
  EXPECT_EQ(gd->game_state(), kStateReplay);
  gd->setCamera_mode(true);
  gd->setLe_selected_element(2);
  playReplayTick(*gd, t);
  EXPECT_EQ(gd->game_state(), kStatePaused);
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_FALSE(gd->camera_mode());
  EXPECT_EQ(gd->le_selected_element(), -1);
  EXPECT_TRUE(gd->race_countdown());  // the race was restarted
}

TEST_F(ReplayPlaybackTest, ThePauseButtonEndsPlayback) {
  // The button as the race's HUD has it: its picture (60 x 40, a hundredth of the width in
  // from the right edge, from x 1460.6) and the corner a tenth larger (from x 1476, down to
  // y 724).
  struct Case {
    float x, y;  // window points, origin bottom left
    bool ends;
  };
  for (const Case& c : {Case{1500.0f, 750.0f, true}, Case{1465.0f, 750.0f, true}, Case{1450.0f, 750.0f, false},
                        Case{1500.0f, 700.0f, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    startPlayback();
    gd->mouse_clicks[0] = {c.x, c.y};
    gd->setMouse_click_count(1);
    playReplayTick(*gd, t);
    EXPECT_EQ(gd->game_state(), c.ends ? kStatePaused : kStateReplay);
  }
  // No such picture: nothing to press.
  TickShell none;
  t.services.shell = &none;
  startPlayback();
  gd->mouse_clicks[0] = {1500.0f, 750.0f};
  playReplayTick(*gd, t);
  EXPECT_EQ(gd->game_state(), kStateReplay);
}

}  // namespace
}  // namespace ridingtest
