#pragma once
// The password of every level archive, shared and downloaded alike: the game packs a level
// with it and unpacks a downloaded one, the level server opens every upload with it.
namespace levelpack {

inline constexpr const char* kLevelZipPassword = "k7vq2mzt9rw4bx";

}  // namespace levelpack
