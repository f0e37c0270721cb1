#pragma once
// The fixture type codes the contact rules act on. An element's `user_data` is its code,
// so the palette may hand any integer; these are the ones with a meaning.
#include <cstdint>

namespace physics {

enum FixtureTypeCode : std::int32_t {
  kFixtureNone = 0,
  kFixtureEdge = 1,           // boundary boxes of the edge body
  kFixtureStaticSolid = 2,    // boxes, planks, ramps, the tavern
  kFixtureBarrel = 3,         // explosive barrel
  kFixtureCheckpoint = 6,     // checkpoint sensors
  kFixtureCoin = 7,           // coin sensor
  kFixtureSign = 8,           // sign sensor
  kFixtureNitro = 9,          // jet-pack sensor
  kFixtureDynamicProp = 10,   // moving and dynamic props, giant pumpkin, texture-4 props
  kFixtureBackWall = 11,      // pillar and back walls (sensors)
  kFixtureBomb = 12,          // bomb
  kFixturePumpkin = 13,       // pumpkin
  kFixtureBombPumpkin = 14,   // bomb pumpkin
  kFixtureTexture3Prop = 15,  // static props whose texture is 3
  kFixtureGoldenFigure = 16,  // golden figure element (sensor)
};

}  // namespace physics
