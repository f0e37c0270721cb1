#pragma once
// What a generated model's material asks of the drawing, beyond its texture: bits of the
// POD material's flags, written by the resource generator and read when a model is loaded.
// Plain constants, shared by the generator and the drawing.
#include <cstdint>

namespace rv::material {

// The part gives off its own light (flames, lit lamps, sparks, halos): drawn without
// shading or the night tint, and it casts no shadow.
inline constexpr std::uint32_t kUnlit = 1u << 0;
// The texture's alpha cuts the part's shape (leaves, grass blades): texels below the
// alpha-test reference are dropped, so no card edge shows round the shape.
inline constexpr std::uint32_t kAlphaCut = 1u << 1;

}  // namespace rv::material
