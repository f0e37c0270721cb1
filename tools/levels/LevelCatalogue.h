#pragma once
// What the level selection knows of each built-in level, for the tools that make and check
// the level files: its title, its card kind and its place in the menu order.
#include <cstdint>
#include <string>

namespace levels {

// 48, 45, 36, 10; 0 outside 0-3.
std::int32_t levelCount(std::int32_t difficulty);
// The display title; empty for a level that does not exist.
std::string catalogueTitle(std::int32_t difficulty, std::int32_t number);
// The card kind (0, 1, 2, 8 or 9); -1 for a level that does not exist.
std::int32_t catalogueKind(std::int32_t difficulty, std::int32_t number);
// The level's place in its difficulty's menu order, from 0; -1 for none.
std::int32_t catalogueMenuPosition(std::int32_t difficulty, std::int32_t number);
// 100 x difficulty + number.
std::int32_t catalogueLuid(std::int32_t difficulty, std::int32_t number);

}  // namespace levels
