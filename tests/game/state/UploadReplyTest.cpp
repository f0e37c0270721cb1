/*
 * Runs a table of reply bodies through classifyUploadReply and checks the kind and code of each. A
 * quoted "success:" with four accepted characters gives Success, with the code upper-cased.
 * Exactly a quoted "empty" gives Empty. Anything else gives Failure with an empty code, including
 * a trailing newline or space, a missing quote, a wrong length, a 0 or an embedded NUL.
 */
#include "game/state/UploadReply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// code is the expected code, and it is empty for every case that is not Success.
struct ReplyCase {
  std::string body;
  UploadReplyKind kind;
  const char* code;
};

TEST(UploadReply, OnlyAWholeCodeIsASuccess) {
  // The last body is built with an explicit length of 14, so the NUL inside it reaches the
  // classifier instead of ending the literal.
  const ReplyCase cases[] = {
      {"\"success:abcd\"", UploadReplyKind::Success, "ABCD"},
      {"\"success:AB4v\"", UploadReplyKind::Success, "AB4V"},
      {"\"empty\"", UploadReplyKind::Empty, ""},
      {"\"success:\"", UploadReplyKind::Failure, ""},
      {"\"success:", UploadReplyKind::Failure, ""},
      {"\"success:abcde\"", UploadReplyKind::Failure, ""},
      {"\"success:abc\"", UploadReplyKind::Failure, ""},
      {"\"success:ab0d\"", UploadReplyKind::Failure, ""},
      {"\"success:abcd", UploadReplyKind::Failure, ""},
      {"success:abcd", UploadReplyKind::Failure, ""},
      {"\"success:abcd\"\n", UploadReplyKind::Failure, ""},
      {"empty", UploadReplyKind::Failure, ""},
      {"\"empty\" ", UploadReplyKind::Failure, ""},
      {"", UploadReplyKind::Failure, ""},
      {"<html>404 Not Found</html>", UploadReplyKind::Failure, ""},
      {std::string("\"success:ab\0d\"", 14), UploadReplyKind::Failure, ""},
  };
  for (const ReplyCase& c : cases) {
    const UploadReply reply = classifyUploadReply(c.body);
    EXPECT_EQ(reply.kind, c.kind) << c.body;
    EXPECT_EQ(reply.code, c.code) << c.body;
  }
}

}  // namespace
