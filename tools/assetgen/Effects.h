#pragma once
// The effect files, written by hand under assets/effects/, go into the resource tree as
// they are: "Effects/<name>.xtfx".
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct EffectFile {
  std::string name;  // below the resource folder, e.g. "Effects/Opaque_mac.xtfx"
  std::vector<std::uint8_t> bytes;
};

// Every ".xtfx" file of the folder, by name. Throws when the folder cannot be read or holds
// none.
std::vector<EffectFile> effectFiles(const std::string& folder);

}  // namespace assetgen
