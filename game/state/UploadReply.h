#pragma once
// What the level server's answer to a level upload means to the game. The server answers
// `"success:<code>"` or `"empty"`, the double quotes part of the body. A success counts only
// with exactly four characters of the code alphabet between "success:" and the closing
// quote: a cut or garbled reply must never store a code no level has. "empty" means the
// server got no level and the game posts again; anything else is a failed upload.
#include <string>
#include <string_view>

enum class UploadReplyKind { Success, Empty, Failure };

struct [[nodiscard]] UploadReply {
  UploadReplyKind kind = UploadReplyKind::Failure;
  std::string code;  // upper case, success only
};

UploadReply classifyUploadReply(std::string_view body);
