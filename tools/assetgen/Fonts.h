#pragma once
// The game's two bitmap fonts, rasterised from free fonts installed by scripts/setup: a
// plain face and the same face with a dark outline, each on one page of the font atlas.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct FontFile {
  std::string name;  // below the resource folder, e.g. "Fonts/Aldo_0.fnt"
  std::vector<std::uint8_t> bytes;
};

// Where the faces are read from: the display face for everything it has, and a face with
// wide coverage for the symbols it lacks (the white square, arrows, key symbols).
inline constexpr const char* kDisplayFace = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
inline constexpr const char* kSymbolFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// "Fonts/FontAtlas.png", "Fonts/FontAtlas.atlas", "Fonts/Aldo_0.fnt" and
// "Fonts/Aldo_outline_0.fnt". Throws when a face cannot be read or lacks a glyph every
// text needs (printable ASCII and U+25A1).
std::vector<FontFile> makeFonts(const std::string& displayFace = kDisplayFace,
                                const std::string& symbolFace = kSymbolFace);

}  // namespace assetgen
