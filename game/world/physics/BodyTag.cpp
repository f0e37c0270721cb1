/*
 * Packs a body kind and a 32-bit uid into a Box2D user-data value and reads it back, with names
 * for the kinds in both directions. Fixtures hold either such a tag or a plain 32-bit code;
 * fixtureCode tells them apart because any tag with a kind has bits above the low 32.
 */
#include "game/world/physics/BodyTag.h"

#include <array>

namespace physics {
namespace {

// Indexed by BodyKind value; the first two empty names can never be found by bodyKindFromName,
// which rejects an empty name.
constexpr std::array<std::string_view, kBodyKindCount> kNames = {
    "",
    "",
    "edge",
    "bike_body",
    "bike_front_wheel",
    "bike_back_wheel",
    "driver_collision_body",
    "driver_pickup_body",
    "pellino_body",
    "ragdoll_body",
    "ragdoll_head",
    "ragdoll_armr1",
    "ragdoll_armr2",
    "ragdoll_arml1",
    "ragdoll_arml2",
    "ragdoll_legr1",
    "ragdoll_legr2",
    "ragdoll_legl1",
    "ragdoll_legl2",
};

// The kind sits in bits 32..39, above the uid in the low 32 bits.
constexpr std::uintptr_t kKindShift = 32;
constexpr std::uintptr_t kUidMask = 0xFFFFFFFFu;

}  // namespace

std::uintptr_t encodeBodyTag(BodyKind kind, std::int32_t uid) {
  // None encodes as 0, the same as an untagged body, so it decodes as no tag.
  if (kind == BodyKind::None) return 0;
  // The uid goes through uint32 so a negative one fills only the low 32 bits: -1 becomes
  // 0xFFFFFFFF and decodes back to -1.
  return kTagMark | (static_cast<std::uintptr_t>(kind) << kKindShift) |
         static_cast<std::uintptr_t>(static_cast<std::uint32_t>(uid));
}

BodyTag decodeBodyTag(std::uintptr_t value) {
  // Any bit outside the mark, the kind byte and the uid, or a missing mark, gives the empty tag,
  // so a plain fixture code never decodes as a tag.
  if ((value & ~(kTagMark | (std::uintptr_t{0xFF} << kKindShift) | kUidMask)) != 0 || (value & kTagMark) == 0) {
    return {};
  }
  const auto kind = static_cast<unsigned>((value >> kKindShift) & 0xFF);
  // Kind 0 and kinds past the table also give the empty tag.
  if (kind == 0 || kind >= static_cast<unsigned>(kBodyKindCount)) return {};
  return {static_cast<BodyKind>(kind), static_cast<std::int32_t>(static_cast<std::uint32_t>(value & kUidMask))};
}

std::string_view bodyKindName(BodyKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A kind outside the table gives an empty name.
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<BodyKind> bodyKindFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<BodyKind>(i);
  }
  return std::nullopt;
}

void setBodyTag(b2BodyDef& def, BodyKind kind, std::int32_t uid) { def.userData.pointer = encodeBodyTag(kind, uid); }

void setBodyTag(b2Body* body, BodyKind kind, std::int32_t uid) {
  if (body) body->GetUserData().pointer = encodeBodyTag(kind, uid);
}

BodyTag bodyTag(const b2Body* body) {
  // Box2D 2.4.1 only offers the user data through a non-const accessor; reading it changes nothing.
  return body ? decodeBodyTag(const_cast<b2Body*>(body)->GetUserData().pointer) : BodyTag{};
}

std::optional<std::int32_t> propUid(const b2Body* body) {
  const BodyTag tag = bodyTag(body);
  // Only Prop bodies report a uid; every other kind, and no tag, give nullopt.
  if (tag.kind != BodyKind::Prop) return std::nullopt;
  return tag.uid;
}

void setFixtureCode(b2FixtureDef& def, std::int32_t code) {
  // Stored as its 32-bit unsigned pattern, so a negative code reads back unchanged through
  // fixtureCode.
  def.userData.pointer = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(code));
}

void setFixtureCode(b2Fixture* fixture, std::int32_t code) {
  if (fixture) fixture->GetUserData().pointer = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(code));
}

std::int32_t fixtureCode(const b2Fixture* fixture) {
  if (!fixture) return 0;
  const std::uintptr_t value = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
  if (value > kUidMask) return 0;  // a tag, not a code
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void setFixtureTag(b2FixtureDef& def, BodyKind kind, std::int32_t uid) {
  // A fixture tagged this way reads as code 0 in fixtureCode.
  def.userData.pointer = encodeBodyTag(kind, uid);
}

BodyTag fixtureTag(const b2Fixture* fixture) {
  return fixture ? decodeBodyTag(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) : BodyTag{};
}

}  // namespace physics
