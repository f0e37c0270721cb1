// The response head parser and the chunked decoder, fed whole and a byte at a time.
#include <gtest/gtest.h>

#include "net/ChunkedDecoder.h"
#include "net/HttpHead.h"
#include "net/Url.h"

namespace {

using net::ChunkedDecoder;
using net::ResponseHeadParser;

// Names match in any case. A line starting with spaces continues the previous field, joined with
// one space. A repeated field is joined with a comma and a space.
TEST(ResponseHead, ReadsStatusVersionAndFieldsInAnyCase) {
  const std::string text =
      "HTTP/1.0 404 Not Found\r\ncontent-LENGTH: 12\r\nX-Folded: one\r\n  two\r\nSet-Thing: a\r\nset-thing: "
      "b\r\n\r\nBODY";
  ResponseHeadParser parser;
  const std::size_t used = parser.feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  ASSERT_EQ(parser.state(), ResponseHeadParser::State::Done);
  EXPECT_EQ(text.substr(used), "BODY");  // the body stays with the caller
  const net::ResponseHead& head = parser.head();
  EXPECT_EQ(head.status, 404);
  EXPECT_EQ(head.status_line, "HTTP/1.0 404 Not Found");
  EXPECT_EQ(head.version(), "HTTP/1.0");
  EXPECT_EQ(head.headers.get("Content-Length"), "12");
  EXPECT_EQ(head.headers.get("x-folded"), "one two");
  EXPECT_EQ(head.headers.get("SET-THING"), "a, b");
}

TEST(ResponseHead, AByteAtATimeGivesTheSameHead) {
  const std::string text = "HTTP/1.1 200 OK\nA: 1\n\n";  // bare line feeds are accepted
  ResponseHeadParser parser;
  std::size_t used = 0;
  // Fed one byte per call, the used counts add up to the whole text, so no byte is taken twice or
  // left over.
  for (char c : text) used += parser.feed(reinterpret_cast<const std::uint8_t*>(&c), 1);
  ASSERT_EQ(parser.state(), ResponseHeadParser::State::Done);
  EXPECT_EQ(used, text.size());
  EXPECT_EQ(parser.head().headers.get("a"), "1");
}

TEST(ResponseHead, RefusesBadAndOversizedHeads) {
  std::string manyFields = "HTTP/1.1 200 OK\r\n";
  // Appended piece by piece: GCC 12 at -O3 takes a string put in front of another for an
  // overlapping copy.
  for (int i = 0; i < 200; ++i) {
    manyFields += 'F';
    manyFields += std::to_string(i);
    manyFields += ": x\r\n";
  }
  manyFields += "\r\n";
  // One field of 70000 bytes, like 200 separate fields, must be refused by the parser.
  const std::string hugeField = "HTTP/1.1 200 OK\r\nBig: " + std::string(70000, 'x') + "\r\n\r\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"garbage", "GARBAGE GARBAGE\r\n\r\n"},
      {"no status digits", "HTTP/1.1 2x0 OK\r\n\r\n"},
      {"status below 100", "HTTP/1.1 099 Odd\r\n\r\n"},
      {"field without colon", "HTTP/1.1 200 OK\r\nNoColon\r\n\r\n"},
      {"continuation first", "HTTP/1.1 200 OK\r\n folded\r\n\r\n"},
      {"space in name", "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n"},
      {"too many fields", manyFields},
      {"too large", hugeField},
  };
  // Each case goes whole into a new parser, which must end in the Invalid state.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResponseHeadParser parser;
    parser.feed(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(parser.state(), ResponseHeadParser::State::Invalid);
  }
}

// Feeds the input in pieces of at most step bytes, appending each decoded run to out. It stops at
// the end of the input or once the decoder is done or invalid. feed's return value moves the
// position, so bytes after the end are never fed.
std::string decodeAll(const std::string& input, ChunkedDecoder& decoder, std::size_t step) {
  std::string out;
  std::size_t at = 0;
  while (at < input.size() && !decoder.done() && !decoder.invalid()) {
    const std::size_t n = std::min(step, input.size() - at);
    at += decoder.feed(reinterpret_cast<const std::uint8_t*>(input.data()) + at, n,
                       [&](const std::uint8_t* p, std::size_t k) { out.append(reinterpret_cast<const char*>(p), k); });
  }
  return out;
}

TEST(ChunkedBody, DecodesChunksExtensionsAndTrailersInAnyPieces) {
  // The sizes 5 and 1A are hex, 5 and 26 bytes. The ;name=value extension is skipped, the 0 chunk
  // ends the data, and X-Sum: 42 is kept as a trailer.
  const std::string input = "5;name=value\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Sum: 42\r\n\r\nNEXT";
  for (std::size_t step : {std::size_t{1}, std::size_t{3}, input.size()}) {
    SCOPED_TRACE(step);
    ChunkedDecoder decoder;
    EXPECT_EQ(decodeAll(input, decoder, step), "helloabcdefghijklmnopqrstuvwxyz");
    EXPECT_TRUE(decoder.done());
    EXPECT_EQ(decoder.trailers().get("x-sum"), "42");
  }
  // Decoding stops at the end: the bytes after it are not taken.
  ChunkedDecoder decoder;
  // A null sink is accepted: the decoder can run without a data callback.
  const std::size_t used = decoder.feed(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), nullptr);
  EXPECT_EQ(input.substr(used), "NEXT");
}

TEST(ChunkedBody, RefusesMalformedInput) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no size", "\r\nhello\r\n"},
      {"not hex", "zz\r\nhello\r\n"},
      {"data longer than its size", "3\r\nhello\r\n0\r\n\r\n"},
      {"size overflow", "FFFFFFFFFFFFFFFFF\r\n"},
      {"endless size line", std::string(5000, '1')},
      {"trailer without colon", "0\r\nbad trailer\r\n\r\n"},
      {"endless trailers", "0\r\n" + std::string(20000, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkedDecoder decoder;
    // Pieces of 7 bytes, so the long cases are refused partway through rather than at a line end.
    decodeAll(c.text, decoder, 7);
    EXPECT_TRUE(decoder.invalid());
  }
}

TEST(Url, ParsesWhatARequestCanBeMadeFrom) {
  // The host keeps its case, the fragment is dropped while the query stays in the path, and an
  // explicit port appears in hostHeader.
  const auto u = net::Url::parse("http://Example.org:8080/a/b?c=d#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "Example.org");
  EXPECT_EQ(u->port, 8080);
  EXPECT_EQ(u->path, "/a/b?c=d");
  EXPECT_EQ(u->hostHeader(), "Example.org:8080");
  EXPECT_EQ(net::Url::parse("http://[::1]/")->host, "::1");
  EXPECT_EQ(net::Url::parse("http://h")->path, "/");
  // A path that starts with its query still starts with a slash; an IPv6 host goes in
  // brackets, with and without its port.
  EXPECT_EQ(net::Url::parse("http://h?q=1#f")->path, "/?q=1");
  EXPECT_EQ(net::Url::parse("http://h#f")->path, "/");
  EXPECT_EQ(net::Url::parse("http://[::1]:81/x")->hostHeader(), "[::1]:81");
  EXPECT_EQ(net::Url::parse("https://[fe80::2]/")->hostHeader(), "[fe80::2]");
  EXPECT_EQ(net::Url::parse("https://h/")->hostHeader(), "h");
  // Refused: empty, no scheme, a scheme other than http or https, no host, port 0 or above 65535,
  // a space in the path, a letter in the port, and an unclosed bracket.
  for (const char* bad : {"", "nothing", "ftp://h/", "http://", "http://h:0/", "http://h:99999/", "http://h/a b",
                          "http://h:12a/", "http://[::1/"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(net::Url::parse(bad));
  }
}

}  // namespace
