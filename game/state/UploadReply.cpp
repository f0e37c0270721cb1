/*
 * Turns the level server's reply body into a kind and, for a success, the level code in upper
 * case.
 */
#include "game/state/UploadReply.h"

#include "game/state/LevelCode.h"

UploadReply classifyUploadReply(std::string_view body) {
  if (body == "\"empty\"") return {UploadReplyKind::Empty, ""};
  constexpr std::string_view prefix = "\"success:";
  // Fixing the whole length first makes the code exactly the characters between the prefix and the
  // closing quote.
  if (body.size() != prefix.size() + kLevelCodeLength + 1 || body.substr(0, prefix.size()) != prefix ||
      body.back() != '"') {
    return {};
  }
  const std::string_view code = body.substr(prefix.size(), kLevelCodeLength);
  if (!isLevelCode(code)) return {};
  UploadReply reply{UploadReplyKind::Success, std::string(code)};
  for (char& c : reply.code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return reply;
}
