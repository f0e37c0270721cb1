#pragma once
// Body tags and fixture codes, kept as the integer user data Box2D 2.4.1 offers.
//
// A body's user data says what the body is: a level prop (with the element uid) or one of
// the fixed bodies of the bike, the rider, the ragdoll, the golden figure and the level
// edge. A fixture's user data is either its fixture type code (what the contact rules act
// on) or, for the fixtures of the tagged bodies, the tag of its body; a tag never reads as
// a fixture code, so such a fixture matches none.
//
// Encoding of a tag: bit 48 marks a tag, bits 32..39 hold the kind and bits 0..31 the uid
// (as its 32-bit pattern). A fixture code is its 32-bit pattern with no mark. User data 0
// is "nothing": no tag, no code.
#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace physics {

static_assert(sizeof(std::uintptr_t) >= 8, "tags need a 64-bit user data word");

enum class BodyKind : std::uint8_t {
  None = 0,             // no tag
  Prop,                 // a level element; the uid is the element's uid
  Edge,                 // "edge"
  BikeBody,             // "bike_body"
  BikeFrontWheel,       // "bike_front_wheel"
  BikeBackWheel,        // "bike_back_wheel"
  DriverCollisionBody,  // "driver_collision_body"
  DriverPickupBody,     // "driver_pickup_body"
  PellinoBody,          // "pellino_body"
  RagdollBody,          // "ragdoll_body"
  RagdollHead,          // "ragdoll_head"
  RagdollArmR1,         // "ragdoll_armr1"
  RagdollArmR2,         // "ragdoll_armr2"
  RagdollArmL1,         // "ragdoll_arml1"
  RagdollArmL2,         // "ragdoll_arml2"
  RagdollLegR1,         // "ragdoll_legr1"
  RagdollLegR2,         // "ragdoll_legr2"
  RagdollLegL1,         // "ragdoll_legl1"
  RagdollLegL2,         // "ragdoll_legl2"
};
inline constexpr int kBodyKindCount = static_cast<int>(BodyKind::RagdollLegL2) + 1;

struct BodyTag {
  BodyKind kind = BodyKind::None;
  std::int32_t uid = 0;  // the element uid for props, 0 for the fixed tags
  friend bool operator==(const BodyTag&, const BodyTag&) = default;
};

inline constexpr std::uintptr_t kTagMark = std::uintptr_t{1} << 48;

// Packs a tag into a user data word; BodyKind::None gives 0.
std::uintptr_t encodeBodyTag(BodyKind kind, std::int32_t uid = 0);
inline std::uintptr_t encodeBodyTag(const BodyTag& tag) { return encodeBodyTag(tag.kind, tag.uid); }
// Unpacks a user data word; anything that is not a tag (0, a fixture code, a kind out of
// range) gives BodyKind::None.
BodyTag decodeBodyTag(std::uintptr_t value);
inline std::uintptr_t propTag(std::int32_t uid) { return encodeBodyTag(BodyKind::Prop, uid); }

// The tag text the game uses for a fixed kind ("bike_body", "edge", ...); "" for None and
// Prop (a prop's text is its uid).
std::string_view bodyKindName(BodyKind kind);
// The fixed kind named by a tag text; nullopt for an unknown text.
std::optional<BodyKind> bodyKindFromName(std::string_view name);

// Body user data.
void setBodyTag(b2BodyDef& def, BodyKind kind, std::int32_t uid = 0);
void setBodyTag(b2Body* body, BodyKind kind, std::int32_t uid = 0);
BodyTag bodyTag(const b2Body* body);  // None for a null body
inline bool isBodyKind(const b2Body* body, BodyKind kind) { return body && bodyTag(body).kind == kind; }
// The element uid of a prop body; nullopt for any other body (or none).
std::optional<std::int32_t> propUid(const b2Body* body);

// Fixture user data.
void setFixtureCode(b2FixtureDef& def, std::int32_t code);
void setFixtureCode(b2Fixture* fixture, std::int32_t code);
// The fixture type code; 0 for a fixture carrying a tag, none, or a null fixture.
std::int32_t fixtureCode(const b2Fixture* fixture);
// The fixtures of a tagged body carry the body's tag instead of a code.
void setFixtureTag(b2FixtureDef& def, BodyKind kind, std::int32_t uid = 0);
BodyTag fixtureTag(const b2Fixture* fixture);

}  // namespace physics
