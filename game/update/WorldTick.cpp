// What runs every tick outside the riding physics: the clocks, the editor's dashboard and
// the push camera, the smoke and sparks of barrels and bombs, the exhaust, the main menu's
// timer and the swell of the music, and the short race counters.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"
#include "game/world/Player.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "game/world/physics/FixtureCode.h"

namespace {

// The UI clock runs at this many ticks per second, so total time spent gains one second every 30
// UI ticks.
constexpr std::int32_t kTicksPerSecond = 30;
// Each visible palette entry takes this height, scaled by uiScale, when the dashboard works out
// how far up its strip may be pulled.
constexpr float kDashEntryHeight = 90.0f;
// The push-camera timer loses this much per tick. A timer of 1.1 goes 0.85, 0.6, 0.35, 0.1, then
// -0.15, which is clamped to 0 and switches the push off on the fifth tick.
constexpr float kPushCamStep = 0.25f;
// Smoke, sparks and music updates are due when the UI frame, plus the element's index for the
// particles, is a multiple of these.
constexpr std::int32_t kSmokeEvery = 10;
constexpr std::int32_t kSparkEvery = 5;
constexpr std::int32_t kMusicEvery = 10;
// The music swells and fades with a period of about 63 s.
constexpr float kMusicSwell = 600.0f;
// The main menu timer is pinned to this value while the character menu is open and the camera
// change timer has run out.
constexpr float kMainMenuTimerHold = 20.0f;
// A level unlock animation runs for this many paused ticks, then resets itself.
constexpr std::int32_t kLevelUnlockTicks = 31;

// A missing clock reads as frame 0, and frame 0 passes every period test in this file.
std::int32_t frameOf(const std::shared_ptr<Animations>& clock) { return clock ? clock->getFrame() : 0; }

// The palette entries the editor's dashboard shows.
std::int32_t visiblePaletteEntries(const GameData& gd) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) {
    if (const le_object* entry = gd.le_objects_at(i); entry && entry->visible) ++n;
  }
  return n;
}

// Where a barrel or bomb is, in the physics frame: a moving one follows its body while
// riding and its recorded frames in a replay; otherwise it stands where it was placed.
b2Vec2 emitterPosition(const GameData& gd, const myElement& e) {
  const std::int32_t state = gd.game_state();
  if (e.dynamic) {
    if (e.bBody && (state == kStateRiding || state == kStatePaused)) return e.bBody->GetPosition();
    replay_dynamic_frame frame;
    // In a replay the element's recorded frame is looked up by uid at the current replay frame.
    // With no frame recorded, it falls back to the placed position below.
    if (state == kStateReplay && getDynamicReplayFrame(gd, gd.game_frame_count(), e.uid, frame)) {
      return b2Vec2(frame.position.x, frame.position.y);
    }
  }
  // A placed element's translation is in hundredths of a metre with its axes swapped: translation
  // (200, 50) gives physics (0.5, -2.0).
  return b2Vec2(e.translation.y * 0.01f, -e.translation.x * 0.01f);
}

}  // namespace

// The UI clock advances every tick. The race clock stands still while the timer is paused, the
// game is paused, the countdown runs or camera mode is on. Total time spent gains one second
// whenever the UI frame is a multiple of 30. That frame is read before the increment, so frame 0
// counts as well.
void advanceGameClocks(GameData& gd, GameTick&) {
  const auto& race = gd.animator();
  const auto& ui = gd.ianimator();
  if (frameOf(ui) % kTicksPerSecond == 0) gd.setTotal_time_spent(countUp(gd.total_time_spent(), 1));
  const bool raceStands =
      gd.timer_pause() || gd.game_state() == kStatePaused || gd.race_countdown() || gd.camera_mode();
  if (race && !raceStands) race->incrementBy(1);
  if (ui) ui->incrementBy(1);
}

void updateDashboardAndPushCamera(GameData& gd, GameTick& tick) {
  if (!gd.le_drag_down()) {
    // The strip springs back halfway per tick from whichever end it was pulled past.
    float offset = gd.le_dash_off();
    // While not dragging, a strip pulled past its top (offset above 0) loses half its offset per
    // tick: 40, then 20, then 10.
    if (offset > 0.0f) offset *= 0.5f;
    // This is the lowest offset the strip may rest at. For screenMaxY 720, ten entries and uiScale
    // 1 it is -180, and an offset of -300 springs to -180 + (-120)*0.5 = -240.
    const float lowest =
        tick.screenMaxY - static_cast<float>(visiblePaletteEntries(gd)) * kDashEntryHeight * tick.uiScale;
    if (lowest > offset) offset = lowest + (offset - lowest) * 0.5f;
    gd.setLe_dash_off(offset);
  }

  // A timer already at 0 switches the push off on the following tick.
  if (gd.push_cam_timer() <= 0.0f) {
    gd.setPush_cam(false);
  } else {
    gd.setPush_cam_timer(gd.push_cam_timer() - kPushCamStep);
    if (gd.push_cam_timer() < 0.0f) {
      gd.setPush_cam_timer(0.0f);
      gd.setPush_cam_timer_full(0.0f);
      gd.setPush_cam(false);
    }
  }
}

void emitElementParticles(GameData& gd, GameTick&) {
  const std::int32_t uiFrame = frameOf(gd.ianimator());
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const auto element = getElement(gd, i);
    if (element == nullptr) continue;
    const myElement& e = *element;
    // Only barrels and bombs that are neither removed nor hidden emit.
    if ((e.user_data != physics::kFixtureBarrel && e.user_data != physics::kFixtureBomb) || e.removed || !e.visible) {
      continue;
    }
    const b2Vec2 p = emitterPosition(gd, e);
    // bs_center is in hundredths of a metre; the emitter's physics position is turned back into
    // the particle frame with x from -p.y and y from -p.x.
    const GameVec3 c{e.bs_center.x * 0.01f, e.bs_center.y * 0.01f, e.bs_center.z * 0.01f};
    // Spread over the elements so that not every barrel puffs in the same tick.
    const std::int32_t phase = uiFrame + i;

    if (phase % kSmokeEvery == 0) {
      const float x = c.x - p.y + gd.rand_FloatRange(-0.1f, 0.1f);
      const float y = -p.x - c.z - gd.rand_FloatRange(-0.1f, 0.1f) - 0.4f;
      const float dx = gd.rand_FloatRange(-0.25f, 0.25f);
      const float dy = gd.rand_FloatRange(-1.0f, -0.5f);
      const float speed = gd.rand_FloatRange(0.02f, 0.1f);
      const float size = gd.rand_FloatRange(0.04f, 0.075f);
      addParticle(gd, {x, y, 0.0f}, {dx, dy, -0.06997f}, 0.3f, speed, 0.002f, size, 93, 1);
    }
    // A bomb that has gone off smokes on but gives no more sparks.
    if (!e.exploded && phase % kSparkEvery == 0) {
      const float x = c.x - p.y + gd.rand_FloatRange(-0.1f, 0.1f);
      const float y = -p.x - c.z - gd.rand_FloatRange(-0.1f, 0.1f) - 0.4f;
      const float dx = gd.rand_FloatRange(-0.5f, 0.5f);
      const float dy = gd.rand_FloatRange(-0.5f, 0.0f);
      const float speed = gd.rand_FloatRange(0.01f, 0.15f);
      const float size = gd.rand_FloatRange(0.04f, 0.075f);
      addParticle(gd, {x, y, 0.0f}, {dx, dy, 0.06997f}, 0.3f, speed, 0.002f, size, 92, 2);
      // This stores the race clock's frame at the latest spark of any element.
      gd.setLast_particle_frame3(frameOf(gd.animator()));
    }
  }
}

void emitBikeParticles(GameData& gd, GameTick&) {
  // Nitro draws its own flame; a wreck has no exhaust.
  if (gd.isCrashed() || gd.mainBody() == nullptr || gd.nitro_fuel_amount() < 0.0f) return;

  float x = 0.0f;
  float y = 0.0f;
  float b = 0.0f;
  if (gd.game_state() == kStateReplay) {
    replay_position_frame frame;
    // Without a recorded frame for this replay frame, no exhaust is emitted this tick.
    if (!getReplayFrame(gd, gd.game_frame_count(), frame)) return;
    const float px = frame.bike_body_pos.x;
    const float py = frame.bike_body_pos.y;
    // Recorded angles are in degrees.
    const float a = frame.bike_body_angle * std::numbers::pi_v<float> / 180.0f;
    // The exhaust sits 0.65 m along the frame and 0.05 m across it, turned by the frame's angle,
    // with a jitter of up to 0.05 m on each axis.
    x = 0.65f * std::sin(a) + 0.05f * std::cos(a) + px + gd.rand_FloatRange(-0.05f, 0.05f);
    y = -0.65f * std::cos(a) + 0.05f * std::sin(a) - py + gd.rand_FloatRange(-0.05f, 0.05f);
    b = -a;
  } else {
    const Player* player = gd.player().get();
    if (player == nullptr) return;
    const float t = player->angle;
    x = -0.65f * std::cos(t) + 0.05f * std::sin(t) - player->pos_y + gd.rand_FloatRange(-0.05f, 0.05f);
    y = -0.65f * std::sin(t) - 0.05f * std::cos(t) - player->pos_x + gd.rand_FloatRange(-0.05f, 0.05f);
    b = t;
  }
  const float speed = gd.rand_FloatRange(0.01f, 0.15f);
  const float growth = gd.rand_FloatRange(0.001f, 0.004f);
  const float size = gd.rand_FloatRange(0.005f, 0.015f);
  // The puff moves at 0.2 against the heading b.
  addParticle(gd, {x, y, 0.0f}, {-0.2f * std::cos(b), -0.2f * std::sin(b), 0.06997f}, 0.5f, speed, growth, size, 93, 1);
}

void updateMenuTimersAndMusic(GameData& gd, GameTick& tick) {
  const std::int32_t state = gd.game_state();
  if (state == kStateMainMenu) {
    const std::int32_t fading = gd.character_menu_fading();
    // The fade steps one unit toward 0 from either side: 3 becomes 2, and -2 becomes -1.
    if (fading != 0) gd.setCharacter_menu_fading(fading > 0 ? fading - 1 : fading + 1);
    if (gd.character_menu_on()) {
      if (gd.le_cam_change_timer() <= 0.0f) gd.setMainMenuTimer(kMainMenuTimerHold);
    } else {
      // Otherwise the timer advances 1/30 per tick, which is seconds at 30 ticks per second.
      gd.setMainMenuTimer(gd.mainMenuTimer() + 1.0f / 30.0f);
    }
  }

  if (state == kStateRiding || state == kStatePaused || state == kStateEditor || state == kStateEditorMenu) {
    const std::int32_t uiFrame = frameOf(gd.ianimator());
    if (uiFrame % kMusicEvery == 0) {
      // The music volume follows |sin(frame/600)|, capped at the music volume setting. Frame 300,
      // for example, gives about 0.479.
      float volume = std::fabs(std::sin(static_cast<float>(uiFrame) / kMusicSwell));
      if (volume > gd.music_volume()) volume = gd.music_volume();
      gd.setMusicVolume(volume);
      tick.services.world.sound().setMusicVolume(volume);
    }
  }

  // This timer is counted down in every game state. A crash sets it to 120, which is four seconds.
  if (gd.le_cam_change_timer() > 0.0f) gd.setLe_cam_change_timer(gd.le_cam_change_timer() - 1.0f);
}

void updateRaceTimers(GameData& gd, GameTick&) {
  // PostSolve sets a wheel's down life to 3 on each contact, so a wheel reads as down for up to
  // three ticks after its last touch.
  if (gd.front_wheel_down_life() > 0) gd.setFront_wheel_down_life(gd.front_wheel_down_life() - 1);
  if (gd.back_wheel_down_life() > 0) gd.setBack_wheel_down_life(gd.back_wheel_down_life() - 1);

  if (gd.go_countdown_length() > 0) gd.setGo_countdown_length(gd.go_countdown_length() - 1);
  // The go flag is cleared whenever the length is 0 or below, including when it was already 0
  // before this tick.
  if (gd.go_countdown_length() <= 0) gd.setGo_countdown(false);

  if (gd.game_state() == kStatePaused && gd.animate_level_unlock()) {
    gd.setLevel_unlock_timer(gd.level_unlock_timer() + 1);
    if (gd.level_unlock_timer() >= kLevelUnlockTicks) {
      gd.setLevel_unlock_timer(0);
      gd.setAnimate_level_unlock(false);
      // A slot id of -1 means no slot is animating.
      gd.setLevel_unlock_slot_id(-1);
    }
  }
}
