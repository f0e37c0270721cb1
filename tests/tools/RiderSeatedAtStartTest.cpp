// Every way a ride begins puts the rider on his seat for the first frame drawn, however
// far from it the ride before left him: the rider's body lags behind its seat from tick to
// tick, so a pose carried over from the last ride would pull him towards where that ride
// ended (a level start, a retry, a restart at a checkpoint, AGAIN and NEXT on the finished
// screen, a test ride from the editor). Through the whole game in the headless harness.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "game/state/GameStates.h"
#include "game/world/BikeRig.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"
#include "tests/game/world/GeneratedLevel.h"
#include "tools/harness/HeadlessGame.h"

// Named: the test programs are built a batch of sources to one compiler run.
namespace seated_start {

constexpr std::int32_t kLuid = 9001;  // no built-in level: its file is not hash-checked
constexpr std::uint16_t kAccelerate = 0xF700;
constexpr std::uint16_t kLeanForward = 0xF703;
constexpr std::uint16_t kRestart = 'r';
// A bike riding moves well under a metre a tick; a new bike stands metres from the old one.
constexpr float kTeleport = 1.0f;  // [m]
// The seated pose is taken for the frame as it stands after the tick; in that tick the new
// bike has settled on its springs and the rider swayed, together about a millimetre. The
// leash lets a rider left behind by the last ride sit 14 cm off.
constexpr float kSeatedWithin = 0.01f;  // [m]

enum class Start { LevelStart, Retry, CheckpointRestart, Again, Next, TestRide };

struct Case {
  const char* name;
  Start start;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RiderSeatedAtStartTest : public ::testing::TestWithParam<Case> {
 protected:
  HeadlessGame::Options options() const {
    HeadlessGame::Options o;
    o.resources = RV_RESOURCES_DIR;
    o.checkpointMode = 1;  // the checkpoints stand
    return o;
  }

  // A flat level with a checkpoint 4 m on and the finish 13 m on.
  std::string writeLevel(const HeadlessGame& game) const {
    GeneratedLevel level;
    level.start_x = 1.0f;
    level.elements.push_back({kElementCheckpoint, 500.0f, 0.0f, 0.0f, 0});
    level.elements.push_back({kElementFinish, 1400.0f, 0.0f, 0.0f, 0});
    const std::string path = game.root() + "/seat.dat";
    EXPECT_TRUE(writeGeneratedLevel(path, level));
    return path;
  }

  // Ticks until `done` holds or `limit` ticks ran; true when it held.
  static bool tickUntil(HeadlessGame& game, std::int32_t limit, const std::function<bool()>& done) {
    for (std::int32_t i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!game.tick()) return false;
    }
    return done();
  }

  static b2Vec2 framePosition(const GameData& gd) { return gd.mainBody()->GetPosition(); }
};

void expectNear(const char* what, const GamePoint& got, const GamePoint& want) {
  const float off = std::hypot(got.x - want.x, got.y - want.y);
  EXPECT_LT(off, kSeatedWithin) << what << " stands " << off << " m from its seated place (" << got.x << ", " << got.y
                                << ") vs (" << want.x << ", " << want.y << ")";
}

TEST_P(RiderSeatedAtStartTest, TheFirstFrameDrawnShowsTheRiderSeated) {
  const Case c = GetParam();
  HeadlessGame game(options());
  ASSERT_TRUE(game.startUp());
  GameData& gd = game.gd();
  const std::string path = writeLevel(game);
  ASSERT_EQ(game.loadLevel(path, kLuid), 0);

  // The first ride: accelerate held, so the rider's body ends metres from where the next
  // ride's seat will be.
  game.keyDown(kAccelerate);
  const bool past =
      c.start == Start::CheckpointRestart
          ? tickUntil(game, 300, [&] { return gd.last_checked_checkpoint() >= 0 && -framePosition(gd).y > 7.0f; })
      : c.start == Start::Retry ? tickUntil(game, 300, [&] { return -framePosition(gd).y > 4.0f; })
                                : tickUntil(game, 400, [&] { return gd.isFinished(); });
  ASSERT_TRUE(past) << "the first ride did not get where this case starts from";
  game.keyUp(kAccelerate);
  ASSERT_FALSE(gd.isCrashed());
  const b2Vec2 leftAt = framePosition(gd);

  // The new ride, as a player starts it.
  bool ticked = false;
  switch (c.start) {
    case Start::LevelStart:
      ASSERT_EQ(game.loadLevel(path, kLuid), 0);
      break;
    case Start::TestRide:
      ASSERT_EQ(game.startEditorTestRide("ramp"), 0);
      break;
    case Start::Retry:
    case Start::CheckpointRestart:
    case Start::Again:
    case Start::Next: {
      if (c.start == Start::Again || c.start == Start::Next) {
        // The finished screen takes its keys once it is up.
        ASSERT_TRUE(tickUntil(game, 200, [&] { return gd.game_finished_timer() >= 20; }));
      }
      const std::uint16_t key = c.start == Start::Next    ? kLeanForward
                                : c.start == Start::Again ? kAccelerate
                                                          : kRestart;
      game.keyDown(key);
      // The bike is built again on a tick of its own (NEXT loads behind a fade).
      b2Vec2 before = framePosition(gd);
      bool rebuilt = false;
      for (std::int32_t i = 0; i < 200 && !rebuilt; ++i) {
        ASSERT_TRUE(game.tick());
        if (i == 0) game.keyUp(key);
        if (gd.mainBody() == nullptr) {
          before = b2Vec2(1e6f, 1e6f);
          continue;
        }
        rebuilt = (framePosition(gd) - before).Length() > kTeleport;
        before = framePosition(gd);
      }
      ASSERT_TRUE(rebuilt) << "no new bike";
      ticked = true;
      break;
    }
  }
  // Loaded outside a tick: the next tick is the first one drawn.
  if (!ticked) {
    ASSERT_TRUE(game.tick());
  }

  ASSERT_NE(gd.mainBody(), nullptr);
  EXPECT_GT((framePosition(gd) - leftAt).Length(), 2.0f) << "the new ride starts where the last one ended";
  EXPECT_EQ(gd.game_state(), kStateRiding);
  EXPECT_FALSE(gd.isCrashed());
  if (c.start == Start::CheckpointRestart) {
    EXPECT_GE(gd.last_checked_checkpoint(), 0);
  }

  const b2Vec2 p = framePosition(gd);
  const SeatedRider seated = seatedRider(GamePoint{p.x, p.y}, physics::bodyAngle(gd.mainBody()));
  expectNear("body", gd.driver_pos(), seated.body);
  expectNear("head", gd.head_pos(), seated.limbs.head);
  expectNear("shoulder", gd.armb(), seated.limbs.shoulder);
  expectNear("elbow", gd.armm(), seated.limbs.elbow);
  expectNear("hand", gd.arme(), seated.limbs.hand);
  expectNear("hip", gd.legb(), seated.limbs.hip);
  expectNear("knee", gd.legm(), seated.limbs.knee);
  expectNear("foot", gd.lege(), seated.limbs.foot);
  EXPECT_NEAR(gd.driver_offset().x, 0.0f, 1e-6f);
  EXPECT_NEAR(gd.driver_offset().y, 0.0f, 1e-6f);
}

const Case kCases[] = {
    {"LevelStartAfterAnotherRide", Start::LevelStart},   // a level chosen after a ride
    {"Retry", Start::Retry},                             // the restart key, no checkpoint passed
    {"RestartAtACheckpoint", Start::CheckpointRestart},  // the restart key past a checkpoint
    {"AgainOnTheFinishedScreen", Start::Again},          // accelerate on the finished screen
    {"NextOnTheFinishedScreen", Start::Next},            // lean forward on it: the next level
    {"TestRideFromTheEditor", Start::TestRide},          // TEST in the editor, after a ride
};

INSTANTIATE_TEST_SUITE_P(EveryStart, RiderSeatedAtStartTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace seated_start
