// What the rider and bike picked up or ran into during the step (coins, nitro cans,
// pumpkins, the golden figure, ice, animals, props that break later) and the burning nitro.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

#include "game/state/GameData.h"
#include "game/update/RaceEffects.h"
#include "game/update/RidingPhases.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"
#include "game/world/Player.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"

namespace {

using raceeffects::ParticleSet;

// Element kinds handled here.
constexpr std::int32_t kCoin = 15;
// Pillars appear here only so that `isIce` can exclude them; no contact does anything to them.
constexpr std::int32_t kPillar = 16;
constexpr std::int32_t kNitroCan = 17;
constexpr std::int32_t kSheep = 30;
constexpr std::int32_t kMoose = 32;
constexpr std::int32_t kPumpkin = 56;
constexpr std::int32_t kDelayedBreak = 57;
constexpr std::int32_t kGoldenFigure = 59;
// This texture id marks an element as ice, but only on elements whose texture may change.
constexpr std::int32_t kIceVariant = 3;

// Sound effect ids.
constexpr std::int32_t kSfxCoin = 13;
// The base id of a sound family; a random offset is added, for example squash picks one of 53 to
// 56 with `rand_Int() % 4`.
constexpr std::int32_t kSfxSquash = 53;  // four of them
constexpr std::int32_t kSfxBleat = 66;   // two
constexpr std::int32_t kSfxMoose = 68;   // two
constexpr std::int32_t kSfxIce = 70;     // four

// These are the timers handed to `setElementRemovedTimerById`: ice goes after 0.5 and a
// delayed-break prop after 2.0.
constexpr float kIceCountdown = 0.5f;
constexpr float kDelayedBreakCountdown = 2.0f;

// One can burns for 60 riding ticks (2 s).
constexpr float kNitroPerCan = 60.0f;
// The thrust of 5 points along the frame. The push of 2.5 is always along world +x. The back wheel
// gets the thrust divided by 1.1, about 4.55.
constexpr float kNitroThrust = 5.0f;
constexpr float kNitroForwardPush = 2.5f;
constexpr float kNitroWheelShare = 1.1f;

// The bubble is placed 1.7 above the frame, at depth 10, and lasts 30 ticks.
constexpr float kBubbleHeight = 1.7f;
constexpr float kBubbleDepth = 10.0f;
constexpr std::int32_t kBubbleTicks = 30;

const char* const kCoinAchievement = "achievement.mac.collect_5000_coins";
// Progress is reported as a percentage of this total and capped at 100.
constexpr std::int32_t kCoinAchievementTotal = 5000;

// The pieces of a smashed pumpkin.
constexpr ParticleSet kPumpkinPieces[] = {
    {4,
     {-0.1f, 0.1f},
     {-0.1f, 0.1f},
     {-0.5f, 0.5f},
     {-0.8f, 0.2f},
     {-0.25f, 0.25f},
     {0.5f, 0.7f},
     {0.04f, 0.75f},
     {0.02f, 0.02f},
     5.0f,
     0,
     100},
    {2,
     {-0.1f, 0.1f},
     {-0.1f, 0.1f},
     {-0.5f, 0.5f},
     {-0.65f, 0.15f},
     {-0.25f, 0.25f},
     {0.4f, 0.45f},
     {0.04f, 0.75f},
     {0.02f, 0.02f},
     4.0f,
     0,
     101},
    {1,
     {-0.1f, 0.1f},
     {-0.1f, 0.1f},
     {-0.5f, 0.5f},
     {-0.5f, 0.1f},
     {-0.25f, 0.25f},
     {0.3f, 0.35f},
     {0.04f, 0.75f},
     {0.02f, 0.02f},
     3.0f,
     0,
     102},
};

// The golden figure's burst: 40 sparks in a full circle.
constexpr std::int32_t kBurstCount = 40;
constexpr float kBurstStep = 0.15707963705062866f;

// Forces are applied only to dynamic bodies; a null body or a non-dynamic one is skipped.
bool isDynamicBody(const b2Body* body) { return body != nullptr && body->GetType() == b2_dynamicBody; }

// With no main body the origin is used, so the bubble and the golden burst still have a place to
// appear.
b2Vec2 framePosition(const GameData& gd) { return gd.mainBody() ? gd.mainBody()->GetPosition() : b2Vec2(0.0f, 0.0f); }

// A bubble over the bike, on the screen.
void bikeBubble(GameData& gd, const std::string& line1, const std::string& line2, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
  const b2Vec2 p = framePosition(gd);
  // The world point swaps the physics axes as (-y, x + 1.7), so it lands above the bike after
  // projection.
  const float world[3] = {-p.y, p.x + kBubbleHeight, 0.0f};
  const GamePoint screen = worldToScreenPoint(gd, world);
  // On retina screens the projected point is doubled into pixel units.
  const float scale = gd.iRetina() ? 2.0f : 1.0f;
  addBubble(gd, {screen.x * scale, screen.y * scale, kBubbleDepth}, 1, line1, line2, r, g, b, kBubbleTicks);
}

// This gives text such as "3/12"; 32 characters hold two 32-bit numbers and the slash.
std::string countText(std::int32_t have, std::int32_t all) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", have, all);
  return text;
}

// Checkpoint mode 1 keeps nothing queued: what is collected counts at once.
void commitQueueInModeOne(GameData& gd) {
  // In other checkpoint modes, queued pickups wait in the queue and are committed elsewhere.
  if (gd.player_checkpoints() != 1) return;
  gd.setRace_coins_count(gd.race_coins_count() + gd.race_coins_queued_count());
  gd.setRace_pumpkins_count(gd.race_pumpkins_count() + gd.race_pumpkins_queued_count());
  flushRemovedCoinsQueue(gd);
}

// The editor's own levels and unofficial downloads do not count toward the lifetime totals.
bool countsForStatistics(const GameData& gd) { return !gd.le_can_edit() && gd.online_unofficial_level() == 0; }

// Stores the element's uid with the current frame, so the replay removes the same element on the
// same tick.
void recordPickup(GameData& gd, std::int32_t uid) { addPickupReplayFrame(gd, gd.game_frame_count(), uid); }

// The sound plays, the body is destroyed, the element is marked removed, and its id is queued and
// recorded. The queued count then rises and mode 1 commits it at once.
void collectCoin(GameData& gd, SoundSink& sound, const myElement& e) {
  const std::int32_t uid = e.uid;
  raceeffects::playRecordedSfx(gd, sound, kSfxCoin, 1.0f);
  raceeffects::destroyPropBody(gd, raceeffects::findPropBody(gd, uid));
  markElementRemovedById(gd, uid);
  addRemovedCoindIdToQueue(gd, uid);
  recordPickup(gd, uid);
  gd.setRace_coins_queued_count(gd.race_coins_queued_count() + 1);
  commitQueueInModeOne(gd);

  if (countsForStatistics(gd)) {
    const std::int32_t total = countUp(gd.total_coins_collected());
    gd.setTotal_coins_collected(total);
    // Example: 1250 coins gives 1250 / 5000 x 100 = 25%; anything at or above 5000 reports 100.
    const float percent = total < kCoinAchievementTotal
                              ? static_cast<float>(total) / static_cast<float>(kCoinAchievementTotal) * 100.0f
                              : 100.0f;
    gd.updateAchievement(kCoinAchievement, percent);
  }
  // The bubble adds the committed count to the queued count. With 4 committed, 2 queued and 12 in
  // the level, it shows "6/12".
  bikeBubble(gd, countText(gd.race_coins_count() + gd.race_coins_queued_count(), gd.race_all_coins_count()), "COINS",
             242, 208, 36);
}

// The rider cheers at a nitro can: never the same cry twice in a row.
void nitroCheer(GameData& gd, SoundSink& sound) {
  const std::int32_t character = gd.player_character();
  // Characters 2 and 4 have two cheers, voices 23 and 24; the others have three, voices 29 to 31.
  const bool shortSet = character == 2 || character == 4;
  const std::int32_t count = shortSet ? 2 : 3;
  std::int32_t& last = gd.riderVoices().nitroVoice;
  std::int32_t r = gd.rand_Int() % count;
  // A source that keeps repeating itself must not hang the tick.
  for (std::int32_t tries = 0; r == last && tries < 64; ++tries) r = gd.rand_Int() % count;
  // After 64 failed draws the next voice along is taken, so a one-voice set cannot repeat forever.
  if (r == last) r = (r + 1) % count;
  // An unknown character plays no voice, yet `last` is still updated below.
  if (character >= 0 && character <= 4) {
    const std::int32_t voice = (shortSet ? 23 : 29) + r;
    sound.playVoice(character, voice, gd.sfx_volume() * 3.0f, false);
    addSfxReplayFrame(gd, gd.game_frame_count(), voice, 3.0f, false);
  }
  last = r;
}

void collectNitro(GameData& gd, SoundSink& sound, const myElement& e) {
  const std::int32_t uid = e.uid;
  raceeffects::playRecordedSfx(gd, sound, kSfxCoin, 1.0f);
  // The rider cheers only when no nitro is burning, meaning the fuel is not negative before this
  // can is added.
  if (gd.nitro_fuel_amount() >= 0.0f) nitroCheer(gd, sound);
  raceeffects::destroyPropBody(gd, raceeffects::findPropBody(gd, uid));
  markElementRemovedById(gd, uid);
  recordPickup(gd, uid);
  addHudMessage(gd, "NITRO PICKED UP!");
  // Fuel is counted down as negative ticks. One can from 0 gives -60, and `updateNitroFlame` adds
  // 1 each controlled tick until it is back at 0. Two cans give -120.
  gd.setNitro_fuel_amount(gd.nitro_fuel_amount() - kNitroPerCan);
}

void smashPumpkin(GameData& gd, SoundSink& sound, myElement& e) {
  const std::int32_t uid = e.uid;
  raceeffects::playRecordedSfx(gd, sound, kSfxSquash + gd.rand_Int() % 4, 3.0f);
  // A pumpkin whose body was never built still smashes, where it was placed.
  const b2Vec2 p = raceeffects::elementPosition(e);
  raceeffects::destroyPropBody(gd, e.bBody);
  markElementRemovedById(gd, uid);
  addRemovedCoindIdToQueue(gd, uid);
  recordPickup(gd, uid);
  // A pumpkin goes through the same removal queue as a coin, and it is committed the same way in
  // mode 1.
  gd.setRace_pumpkins_queued_count(gd.race_pumpkins_queued_count() + 1);
  commitQueueInModeOne(gd);
  if (countsForStatistics(gd)) gd.setTotal_pumpkins_collected(countUp(gd.total_pumpkins_collected(), 1));
  bikeBubble(gd, countText(gd.race_pumpkins_count() + gd.race_pumpkins_queued_count(), gd.race_all_pumpkins_count()),
             "PUMPKINS", 242, 208, 136);
  // The pumpkin throws three sets of pieces, 4, 2 and 1 of them, all around the same point.
  for (const ParticleSet& set : kPumpkinPieces) raceeffects::emitParticleSet(gd, set, p);
}

void collectGoldenFigure(GameData& gd, SoundSink& sound, const myElement& e) {
  const std::int32_t uid = e.uid;
  raceeffects::playRecordedSfx(gd, sound, kSfxCoin, 1.0f);
  raceeffects::destroyPropBody(gd, raceeffects::findPropBody(gd, uid));
  markElementRemovedById(gd, uid);
  // The figure is remembered for the level being ridden, by its luid.
  gd.setGoldenPellino(gd.actual_luid(), true);
  recordPickup(gd, uid);
  bikeBubble(gd, "GOLDEN", "PELLINO", 242, 208, 36);
  gd.setRandom_number(gd.rand_FloatRange(0.0f, 0.99f));

  const b2Vec2 p = framePosition(gd);
  // Forty sparks at angles k x `kBurstStep` cover one full turn. Each spark draws its speed,
  // growth and size in that order.
  for (std::int32_t k = 0; k < kBurstCount; ++k) {
    const float a = static_cast<float>(k) * kBurstStep;
    const float speed = gd.rand_FloatRange(0.15f, 0.35f);
    const float growth = gd.rand_FloatRange(0.002f, 0.004f);
    const float size = gd.rand_FloatRange(0.02f, 0.05f);
    raceeffects::addRecordedParticle(gd, {-p.y, -p.x, -0.1f}, {std::cos(a), std::sin(a), -0.01532f}, 1.0f, speed,
                                     growth, size, 95, 1);
  }
}

// The listed kinds never count as ice. Any other kind counts when its texture may change and it
// uses texture 3.
bool isIce(const myElement& e) {
  switch (e.type) {
    case kCoin:
    case kPillar:
    case kNitroCan:
    case kSheep:
    case kPumpkin:
    case kDelayedBreak:
      return false;
    default:
      return e.can_change_texture && e.texture_id == kIceVariant;
  }
}

}  // namespace

// Each contact gathered during the step is handled by the kind of the element it touched. Ice is
// checked first and can play its crack sound before the kind's own handling runs.
void processPickupContacts(GameData& gd, SoundSink& sound) {
  for (std::int32_t i = 0; i < gd.econtact_count(); ++i) {
    const auto element = getElementById(gd, gd.getContact(i).uid);
    // Both wheels may touch the same coin in one step: the second contact finds it gone.
    if (element == nullptr || element->removed) continue;
    myElement& e = *element;

    // Ice cracks at the first touch only: a touch while its countdown runs is silent.
    if (isIce(e) && !setElementRemovedTimerById(gd, e.uid, kIceCountdown)) {
      raceeffects::playRecordedSfx(gd, sound, kSfxIce + gd.rand_Int() % 4, 2.0f);
    }

    // Only coins, nitro cans, pumpkins and the golden figure are taken out here; delayed-break
    // props only start their timer.
    switch (e.type) {
      case kCoin:
        collectCoin(gd, sound, e);
        break;
      case kNitroCan:
        collectNitro(gd, sound, e);
        break;
      case kPumpkin:
        smashPumpkin(gd, sound, e);
        break;
      case kDelayedBreak:
        setElementRemovedTimerById(gd, e.uid, kDelayedBreakCountdown);
        break;
      case kGoldenFigure:
        collectGoldenFigure(gd, sound, e);
        break;
      // Animals are never removed; each touch plays one of two calls.
      case kSheep:
        raceeffects::playRecordedSfx(gd, sound, kSfxBleat + gd.rand_Int() % 2, 1.0f);
        break;
      case kMoose:
        raceeffects::playRecordedSfx(gd, sound, kSfxMoose + gd.rand_Int() % 2, 1.0f);
        break;
      default:
        break;
    }
  }
}

void updateNitroFlame(GameData& gd) {
  // Nothing happens while the fuel is not negative, meaning no can is burning, or after a crash.
  if (gd.nitro_fuel_amount() >= 0.0f || gd.isCrashed()) return;
  b2Body* frame = gd.mainBody();
  if (frame == nullptr || gd.isFinished()) return;

  // Fuel burns and forces apply only while controls are enabled. The flame below is drawn even
  // when they are not.
  if (gd.controls_enabled()) {
    gd.setNitro_fuel_amount(gd.nitro_fuel_amount() + 1.0f);
    // Subtracting a quarter turn from the frame's angle gives the direction of the thrust.
    const float phi = physics::bodyAngle(frame) - std::numbers::pi_v<float> / 2.0f;
    const b2Vec2 thrust(kNitroThrust * std::cos(phi), kNitroThrust * std::sin(phi));
    if (isDynamicBody(frame)) {
      physics::applyForce(frame, thrust, frame->GetPosition());
      physics::applyForce(frame, b2Vec2(kNitroForwardPush, 0.0f), frame->GetPosition());
    }
    b2Body* wheel = gd.backWheelBody();
    if (isDynamicBody(wheel)) {
      physics::applyForce(wheel, b2Vec2(thrust.x / kNitroWheelShare, thrust.y / kNitroWheelShare),
                          wheel->GetPosition());
    }
  }

  // The flame at the exhaust, behind and a little under the frame's centre.
  const Player* player = gd.player().get();
  if (player == nullptr) return;
  const float b = player->angle;
  const float u = -0.65f;
  const float v = -0.05f;
  // The exhaust offset (-0.65, -0.05) is rotated by the player's angle and added to the player's
  // position, with the axes swapped to match the particle frame.
  const GameVec3 exhaust{-player->pos_y + u * std::cos(b) - v * std::sin(b),
                         -player->pos_x + u * std::sin(b) + v * std::cos(b), 0.0f};
  struct Flame {
    raceeffects::Range speed, growth, size;
  };
  // Two layers are drawn: a wide, fast-spreading one and a small, slow core. Each emits one
  // particle per tick.
  static constexpr Flame kFlames[2] = {
      {{0.01f, 0.15f}, {0.001f, 0.004f}, {0.025f, 0.055f}},
      {{0.01f, 0.015f}, {0.01f, 0.02f}, {0.015f, 0.025f}},
  };
  for (const Flame& flame : kFlames) {
    // The jitters are drawn before `draw`, so the flame uses the same random order on every tick.
    const float j1 = gd.rand_FloatRange(-0.25f, 0.25f);
    const float j2 = gd.rand_FloatRange(-0.25f, 0.25f);
    const float speed = raceeffects::draw(gd, flame.speed);
    const float growth = raceeffects::draw(gd, flame.growth);
    const float size = raceeffects::draw(gd, flame.size);
    raceeffects::addRecordedParticle(gd, {exhaust.x + j1, exhaust.y + j2, 0.0f}, {-0.2f, -0.1f, 0.07f}, 0.5f, speed,
                                     growth, size, 92, 1);
  }
}
