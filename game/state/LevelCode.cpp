/*
 * Converts between level codes and ids, each character a base-33 digit by its position in the
 * shared alphabet, first character most significant. Decoding folds upper case and refuses wrong
 * lengths or foreign characters; encoding fills digits from the last character back, so both
 * directions agree for every id below kLevelCodeIdCount.
 */
#include "game/state/LevelCode.h"

namespace {

constexpr std::int32_t kBase = static_cast<std::int32_t>(kLevelCodeAlphabet.size());
static_assert(kBase == 33);

// Position of the character in the alphabet, upper case folded; -1 outside it.
std::int32_t digitOf(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::size_t at = kLevelCodeAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

}  // namespace

std::optional<std::int32_t> decodeLevelCode(std::string_view code) {
  if (code.size() != kLevelCodeLength) return std::nullopt;
  std::int32_t id = 0;
  for (char c : code) {
    const std::int32_t digit = digitOf(c);
    if (digit < 0) return std::nullopt;
    // Horner step: "abac" (digits 0, 1, 0, 2) gives 1091; four digits stay below 33^4.
    id = id * kBase + digit;
  }
  return id;
}

bool isLevelCodeCharacter(char c) { return digitOf(c) >= 0; }

std::optional<std::string> encodeLevelCode(std::int32_t id) {
  if (id < 0 || id >= kLevelCodeIdCount) return std::nullopt;
  std::string code(kLevelCodeLength, 'a');
  for (std::size_t i = kLevelCodeLength; i-- > 0;) {
    code[i] = kLevelCodeAlphabet[static_cast<std::size_t>(id % kBase)];
    id /= kBase;
  }
  return code;
}
