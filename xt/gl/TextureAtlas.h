#pragma once
// Sprites: named rectangles of an atlas texture, and the reader of the ".atlas" text that
// lists them. The list is a header line "atlas name=<n> w=<W> h=<H> texeloffset=<t>" and
// one line per sprite "name=<n> x=<x> y=<y> w=<w> h=<h>", up to the first empty line.
#include <cstdint>

#include "xt/Stream.h"
#include "xt/String.h"
#include "xt/StringHashMap.h"

namespace xt {

class Texture2D;

// One rectangle of an atlas texture. It covers the texture coordinates from the offset to
// offset + scale on each axis; width and height are its logical size in pixels (half the
// texels for a sprite stored at double resolution).
struct Sprite {
  Texture2D* texture = nullptr;  // not owned
  String name;
  int32_t width = -1;
  int32_t height = -1;
  float uvScaleX = 1.0f;
  float uvScaleY = 1.0f;
  float uvOffsetX = 0.0f;
  float uvOffsetY = 0.0f;
};

// Reads the list into sprites (name -> owned Sprite). A name already entered keeps its
// Sprite record, which takes the new rectangle and texture: the newest atlas that lists
// a name owns it. Lines that do not give all five values are skipped. A header without
// all four values or without a positive width and height enters nothing and is logged.
// Answers the number of sprites read, -1 for a refused header. IOException from the
// stream passes to the caller.
int32_t readAtlasInfo(InStream& stream, Texture2D* texture, StringHashMap<Sprite*>& sprites);

}  // namespace xt
