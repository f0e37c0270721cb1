#pragma once
// Bodies and fixtures of the level elements: one body per element whose mesh name begins
// with "le_", convex polygon pieces of its outline (or one circle for the bomb and the
// giant pumpkin), each fixture carrying the code the contact rules act on.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/world/myElement.h"

class b2Body;

// Kinds that move under physics (and texture-4 props other than signs, which become
// loose): their bodies are dynamic.
bool isDynamicPropKind(const myElement& e);

// The fixture type code the element's static fixtures carry: 15 for a prop showing
// texture 3 (signs aside), else the element's palette code.
std::int32_t staticFixtureCode(const myElement& e);

// Builds the body of one element in the world and points `bBody` at it; nothing (and
// null) when the element is skipped: removed, not an "le_" mesh, or no world. Does not
// look at an existing body: a second call makes a second body.
b2Body* addPropBody(GameData& gd, myElement& e);

// Gives every element in the store its body, in index order. With `with_dynamic` false the
// dynamic kinds are left without bodies (they are added later, or follow replay frames).
void addPropEdges(GameData& gd, bool with_dynamic);
