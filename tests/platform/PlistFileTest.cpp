/*
 * Checks the XML property-list layer end to end. Values written by plistToXml must come back equal
 * through plistFromXml. Values a property list cannot hold are refused, and the output string is
 * left empty. Damaged, oversized, binary, entity-bearing or too deeply nested input is refused,
 * and the output is left as none. plistShapeAccepted is checked alone and beside plistFromXml, and
 * the cases expect both to give the same verdict. readPlistFile and writePlistFile are run in a
 * temporary folder to see the missing, corrupt, unreadable and written states, and that a refused
 * write keeps the earlier file.
 */
#include "platform/PlistFile.h"
#include "xt/base/FileIO.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/Files.h"
#include "tests/TempFolder.h"

namespace {

using platform::PlistValue;

// Writes the value to XML and parses it back. A failed parse prints the XML, so a failing case
// shows what was written. Both checks are non-fatal, so even after a failure the function still
// returns whatever back holds.
PlistValue roundTrip(const PlistValue& value) {
  std::string xml;
  EXPECT_TRUE(platform::plistToXml(value, xml));
  PlistValue back;
  EXPECT_TRUE(platform::plistFromXml(xml.data(), xml.size(), back)) << xml;
  return back;
}

// Holds each byte value from 0 to 255 once, so the data encoding is tried on every byte, including
// zero.
PlistValue::Bytes allBytes() {
  PlistValue::Bytes bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

TEST(PlistFileTest, EveryKindRoundTripsThroughXml) {
  // Each kind is taken to its edges: both int64 extremes, a double widened from a float that only
  // survives at full round-trip precision, a subnormal, infinity, and a whole real that must keep
  // its type. Text covers markup characters and a CDATA terminator. Data is both empty and 256
  // bytes, dates fall on both sides of zero, containers are empty and nested, and one dictionary
  // key is empty.
  const PlistValue cases[] = {
      PlistValue::boolean(true),
      PlistValue::boolean(false),
      PlistValue::integer(0),
      PlistValue::integer(-5),
      PlistValue::integer(std::numeric_limits<std::int64_t>::min()),
      PlistValue::integer(std::numeric_limits<std::int64_t>::max()),
      PlistValue::real(static_cast<double>(0.1f)),  // a float widened: must come back exactly
      PlistValue::real(-2.5e-310),                  // subnormal
      PlistValue::real(std::numeric_limits<double>::max()),
      PlistValue::real(std::numeric_limits<double>::infinity()),
      PlistValue::real(3.0),  // a whole real stays a real, not an integer
      PlistValue::string(""),
      PlistValue::string("<a & \"b\"> ]]> caf\xc3\xa9 \xe2\x9c\x93"),
      PlistValue::data({}),
      PlistValue::data(allBytes()),
      PlistValue::date(86400.0 * 365),
      PlistValue::date(-86400.0),
      PlistValue::array(),
      PlistValue::dictionary(),
      // A dictionary that looks like a keyed-archive reference comes back as written.
      PlistValue::dictionary({{"CF$UID", PlistValue::integer(3)}}),
      PlistValue::dictionary({
          {"level", PlistValue::integer(12)},
          {"", PlistValue::string("empty key")},
          {"nested",
           PlistValue::array({PlistValue::real(1.5), PlistValue::dictionary({{"x", PlistValue::boolean(true)}}),
                              PlistValue::array({PlistValue::string("deep")})})},
      }),
  };
  for (const PlistValue& value : cases) {
    const PlistValue back = roundTrip(value);
    // A failure prints the numeric type and stringValue of the input, which is how a failing case
    // is found in the loop.
    EXPECT_TRUE(back == value) << "type " << static_cast<int>(value.type()) << " " << value.stringValue();
  }
  // NaN never equals itself; it must still come back as a NaN real.
  const PlistValue nan = roundTrip(PlistValue::real(std::nan("")));
  EXPECT_EQ(nan.type(), PlistValue::Type::Real);
  EXPECT_TRUE(std::isnan(nan.doubleValue()));
}

TEST(PlistFileTest, ValuesAPropertyListCannotHoldAreRefused) {
  // Cases are a none at the top and a none inside an array, plus a string and a dictionary key
  // holding a NUL. The explicit lengths 9 and 4 keep that NUL inside the std::string instead of
  // ending it there.
  const PlistValue cases[] = {
      PlistValue(),
      PlistValue::array({PlistValue::integer(1), PlistValue()}),
      PlistValue::string(std::string("cut\0short", 9)),
      PlistValue::dictionary({{std::string("k\0ey", 4), PlistValue::integer(1)}}),
  };
  for (const PlistValue& value : cases) {
    // The output is filled first, so the check below shows that plistToXml clears it on refusal
    // instead of leaving old text.
    std::string xml = "stale";
    EXPECT_FALSE(platform::isStorablePlist(value));
    EXPECT_FALSE(platform::plistToXml(value, xml));
    EXPECT_TRUE(xml.empty());
  }
  // Nesting: the limit itself is fine, one more level is refused.
  PlistValue deep = PlistValue::integer(1);
  // Each pass wraps the value in one more array. After kMaxPlistDepth - 1 passes the tree is
  // kMaxPlistDepth levels deep, counting the integer; a limit of 3, for example, gives [[1]].
  for (int i = 1; i < platform::kMaxPlistDepth; ++i) deep = PlistValue::array({deep});
  EXPECT_TRUE(platform::isStorablePlist(deep));
  EXPECT_FALSE(platform::isStorablePlist(PlistValue::array({deep})));
}

TEST(PlistFileTest, DamagedOrHostileXmlIsRefusedWithoutCrash) {
  std::string deep = "<plist>";
  // 100000 opening tags, then as many closing ones: the document is well formed but far past the
  // depth limit.
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  for (int i = 0; i < 100000; ++i) deep += "</array>";
  deep += "</plist>";
  // The inputs are empty, non-XML, cut off, a mismatched closing tag, the binary header, and the
  // deep nest; every one must be refused.
  const std::string cases[] = {
      "",
      "garbage",
      "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer>",  // cut off
      "<plist><dict><key>a</key><integer>1</integer></array></plist>",
      std::string("bplist00\xd1\x01\x02", 11),
      deep,
  };
  for (const std::string& text : cases) {
    // The output starts as a real value, so isNone afterwards shows that a failed parse resets it.
    PlistValue out = PlistValue::integer(7);
    EXPECT_FALSE(platform::plistFromXml(text.data(), text.size(), out)) << text.substr(0, 60);
    EXPECT_TRUE(out.isNone());
  }
  // A key left without its value is dropped; what is whole stays.
  const std::string lone = "<plist><dict><key>a</key><integer>1</integer><key>b</key></dict></plist>";
  PlistValue out;
  // The parse still succeeds; only the dangling key b is lost.
  ASSERT_TRUE(platform::plistFromXml(lone.data(), lone.size(), out));
  EXPECT_EQ(out.objectForKey("a").intValue(), 1);
  EXPECT_FALSE(out.hasKey("b"));
}

// Nesting is refused by the streaming look before libplist builds (and recursively frees) a
// tree: a few kilobytes of open arrays once took the level server down. The limit itself
// still reads, whatever the container; one more level does not, nor any depth beyond.
TEST(PlistFileTest, NestingPastTheLimitIsRefusedBeforeTheReaderAtAnyDepth) {
  // Builds a document depth levels deep, where the inner integer counts as one level, so depth - 1
  // opening tags wrap it. With closed false, the closing tags and </plist> are left off. The cases
  // expect that cut-off text to be refused for its nesting, not for being cut off.
  const auto nested = [](int depth, const std::string& open, const std::string& close, bool closed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // Reserving once means the million-level documents are built without repeated reallocation.
    text.reserve(text.size() + static_cast<std::size_t>(depth) * (open.size() + close.size()) + 32);
    for (int i = 1; i < depth; ++i) text += open;
    text += "<integer>1</integer>";
    for (int i = 1; closed && i < depth; ++i) text += close;
    return text + (closed ? "</plist>" : "");
  };
  const std::string array[] = {"<array>", "</array>"};
  // Each dict level opens with a key, so every nested value has a key before it and only the depth
  // is wrong.
  const std::string dict[] = {"<dict><key>k</key>", "</dict>"};
  const struct {
    int depth;
    const std::string* kind;
    bool closed;
    bool accepted;
  } cases[] = {
      {platform::kMaxPlistDepth, array, true, true},
      {platform::kMaxPlistDepth, dict, true, true},
      {platform::kMaxPlistDepth + 1, array, true, false},
      {platform::kMaxPlistDepth + 1, dict, true, false},
      {100000, array, true, false},
      {1000000, array, true, false},
      {1000000, dict, false, false},
  };
  for (const auto& c : cases) {
    // Several cases share a depth, so the trace names both the depth and the opening tag.
    SCOPED_TRACE(std::to_string(c.depth) + " " + c.kind[0]);
    const std::string text = nested(c.depth, c.kind[0], c.kind[1], c.closed);
    std::string why;
    // why is printed on a mismatch. For refused cases it must name nesting, even for inputs
    // several megabytes long.
    EXPECT_EQ(platform::plistShapeAccepted(text.data(), text.size(), platform::kMaxPlistBytes, &why), c.accepted)
        << why;
    PlistValue out = PlistValue::integer(7);
    // plistFromXml must agree with the shape check, and it must leave out as none whenever it
    // refuses.
    EXPECT_EQ(platform::plistFromXml(text.data(), text.size(), out), c.accepted);
    EXPECT_EQ(out.isNone(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(why, "elements nested too deeply");
    }
  }
}

// Each kind has its size bound, checked before anything is parsed (or, for a file, read);
// the binary form and entity declarations never reach libplist either.
TEST(PlistFileTest, SizeBoundsBinaryFormAndEntitiesAreRefusedUpFront) {
  const std::string small = "<plist><string>" + std::string(1000, 'a') + "</string></plist>";
  PlistValue out;
  // A bound equal to the size passes and one byte less refuses, so the limit is inclusive: a
  // document of N bytes reads with bound N.
  EXPECT_TRUE(platform::plistFromXml(small.data(), small.size(), out, small.size()));
  EXPECT_FALSE(platform::plistFromXml(small.data(), small.size(), out, small.size() - 1));
  std::string why;
  // The input is only 11 bytes against a bound of 100, so the refusal comes from the header and
  // not from the size.
  EXPECT_FALSE(platform::plistShapeAccepted("bplist00\xd1\x01\x02", 11, 100, &why));
  EXPECT_EQ(why, "binary property lists are not read");
  // Entity b expands to four copies of a and is used three times. The expected reason is the
  // entity declarations themselves, not the size of the expansion.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
      "<plist><string>&b;&b;&b;</string></plist>";
  EXPECT_FALSE(platform::plistShapeAccepted(laughs.data(), laughs.size(), platform::kMaxPlistBytes, &why));
  EXPECT_EQ(why, "entity declarations are not accepted");

  TempFolder temp("plistbound");
  const std::string path = temp.path() + "/big.plist";
  ASSERT_TRUE(writeFileAtomic(path, small.data(), small.size()));
  // The same file is read with a bound equal to its size, then with 100. The smaller bound reports
  // Corrupt and clears out.
  EXPECT_EQ(platform::readPlistFile(path, out, small.size()), platform::PlistReadStatus::Ok);
  EXPECT_EQ(platform::readPlistFile(path, out, 100), platform::PlistReadStatus::Corrupt);
  EXPECT_TRUE(out.isNone());
}

// Walks one path through its states in order: absent, written, refused write, truncated content,
// and finally the folder read as if it were a file.
TEST(PlistFileTest, FilesReportMissingCorruptAndWrittenStates) {
  TempFolder temp("plistfile");
  const std::string dir = temp.path();
  const std::string path = dir + "/values.plist";
  PlistValue out = PlistValue::integer(1);

  EXPECT_EQ(platform::readPlistFile(path, out), platform::PlistReadStatus::Missing);
  EXPECT_TRUE(out.isNone());

  const PlistValue value = PlistValue::dictionary({{"speed", PlistValue::real(12.25)}});
  ASSERT_TRUE(platform::writePlistFile(path, value));
  ASSERT_EQ(platform::readPlistFile(path, out), platform::PlistReadStatus::Ok);
  EXPECT_TRUE(out == value);

  // A refused value leaves the file as it was.
  EXPECT_FALSE(platform::writePlistFile(path, PlistValue()));
  ASSERT_EQ(platform::readPlistFile(path, out), platform::PlistReadStatus::Ok);
  EXPECT_TRUE(out == value);

  // Writes a 13-byte unclosed dictionary directly, not through writePlistFile, to put a damaged
  // file on disk.
  ASSERT_TRUE(writeFileAtomic(path, "<plist><dict>", 13));
  EXPECT_EQ(platform::readPlistFile(path, out), platform::PlistReadStatus::Corrupt);
  EXPECT_TRUE(out.isNone());
  // Reading the folder path gives Unreadable, which is told apart from Missing and Corrupt.
  EXPECT_EQ(platform::readPlistFile(dir, out), platform::PlistReadStatus::Unreadable);

  std::filesystem::remove_all(dir);
}

}  // namespace
