#pragma once
// The thin layer every world file reaches Box2D 2.4.1 through.
#include "game/world/physics/BodyTag.h"
#include "game/world/physics/FixtureCode.h"
#include "game/world/physics/Motion.h"
#include "game/world/physics/Shapes.h"
#include "game/world/physics/Units.h"
