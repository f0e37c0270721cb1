/*
 * Tests the xt stream layer by driving MemoryInStream, MemoryOutStream and the file streams
 * through their public calls. Two local stubs reach the cases that real devices rarely produce:
 * FailingOutStream refuses device writes after a set number, and ShrunkInStream reports a larger
 * size than it can deliver. The tests pin down seek bounds, little-endian typed reads and what
 * they return past the end, length and terminator limits on strings, line splitting, and error
 * reporting once a write has failed. Each file test gets its own folder through the TempDir
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "xt/Exception.h"
#include "xt/FileStream.h"
#include "xt/MemoryStream.h"

using xt::MemoryInStream;
using xt::MemoryOutStream;

namespace {

// Each TEST_F gets a fresh TempFolder, and dir holds its path for building file names.
class TempDir : public ::testing::Test {
 protected:
  TempFolder temp{"stream"};
  std::string dir = temp.path();
};

// An output stream whose device refuses every write after the first `accepted` calls.
class FailingOutStream : public xt::OutStream {
 public:
  explicit FailingOutStream(int accepted) : accepted_(accepted) {}
  // Flushing here sends any still-buffered bytes through writeAt, even when the test never calls
  // close.
  ~FailingOutStream() override { flush(); }
  const xt::String& name() const override { return name_; }
  bool close() override { return flush(); }
  // Each call uses up one of accepted_, so after that many calls every later device write returns
  // false.
  bool writeAt(const void*, int64_t, int32_t) override { return accepted_-- > 0; }

 private:
  int accepted_;
  xt::String name_{"failing"};
};

// A stream that announces more bytes than it delivers, like a file cut short after it
// was measured.
class ShrunkInStream : public xt::InStream {
 public:
  ShrunkInStream(const char* text, int64_t announced) : text_(text), announced_(announced) {}
  const xt::String& name() const override { return name_; }
  int64_t size() const override { return announced_; }
  void close() override {}
  int32_t readAt(void* destination, int64_t offset, int32_t count) override {
    // Each call reads from the real text, so any offset past strlen delivers nothing, whatever
    // size() announced.
    MemoryInStream real(text_, int32_t(std::strlen(text_)));
    return real.readAt(destination, offset, count);
  }

 private:
  const char* text_;
  int64_t announced_;
  xt::String name_{"shrunk"};
};

}  // namespace

TEST(InStream, SeekBoundsAndEnd) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  MemoryInStream in(bytes, 4);
  EXPECT_TRUE(in.seek(4, xt::kSeekStart));
  EXPECT_EQ(in.readByte(), -1);
  EXPECT_FALSE(in.seek(5, xt::kSeekStart));
  EXPECT_FALSE(in.seek(-1, xt::kSeekStart));
  // An origin value of 3 is refused along with the out-of-range offsets.
  EXPECT_FALSE(in.seek(0, 3));
  // Measured from the end, 4 - 3 = 1, so the next byte read is bytes[1], which is 2.
  EXPECT_TRUE(in.seek(-3, xt::kSeekEnd));
  EXPECT_EQ(in.readByte(), 2);
  // A refused seek leaves the position alone.
  EXPECT_FALSE(in.seek(10, xt::kSeekCurrent));
  // The refused seek would have reached 2 + 10 = 12, past the end at 4, so the position stays at
  // 2.
  EXPECT_EQ(in.tell(), 2);
  EXPECT_EQ(in.readByte(), 3);
}

TEST(InStream, TypedReadsLittleEndianAndAtEnd) {
  struct Case {
    std::vector<uint8_t> bytes;
    int64_t (*read)(xt::InStream&);
    int64_t expected;
  };
  // Reads are little-endian: {0xFF, 0x7F} is 0x7FFF = 32767, and {0x00, 0x80} read as signed is
  // -32768. Bytes missing at the end read as 0xFF, so {0x12} gives 0xFF12 and an empty stream
  // gives 0xFFFFFFFF for readU32 and true for readBool.
  const Case cases[] = {
      {{0xFF, 0x7F}, [](xt::InStream& s) -> int64_t { return s.readI16(); }, 32767},
      {{0x01, 0x80}, [](xt::InStream& s) -> int64_t { return s.readU16(); }, 32769},
      {{0x00, 0x80}, [](xt::InStream& s) -> int64_t { return s.readI16(); }, -32768},
      {{0x78, 0x56, 0x34, 0x12}, [](xt::InStream& s) -> int64_t { return s.readU32(); }, 0x12345678},
      {{}, [](xt::InStream& s) -> int64_t { return s.readU32(); }, 0xFFFFFFFF},
      {{0x12}, [](xt::InStream& s) -> int64_t { return s.readU16(); }, 0xFF12},
      {{}, [](xt::InStream& s) -> int64_t { return s.readBool(); }, 1},
      {{1, 0, 0, 0, 0, 0, 0, 0x80}, [](xt::InStream& s) -> int64_t { return s.readI64(); }, INT64_MIN + 1},
  };
  for (const Case& c : cases) {
    MemoryInStream in(c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_EQ(c.read(in), c.expected);
  }
}

TEST(InStream, CStringLimitAndEndOfFile) {
  std::vector<uint8_t> bytes(600, 'x');
  MemoryInStream in(bytes.data(), 600);
  // Without a terminator, readCString stops after 512 bytes and leaves the position there.
  EXPECT_EQ(in.readCString().length(), 512);
  EXPECT_EQ(in.tell(), 512);
  try {
    in.readCString();
    FAIL() << "expected an exception";
  } catch (const xt::IOException& e) {
    // The 88 bytes left hold no terminator, so the call consumes them and then throws, which
    // leaves tell() at 600.
    EXPECT_EQ(e.message, "end-of-file when reading string");
  }
  EXPECT_EQ(in.tell(), 600);

  const char text[] = "ab\0cd";
  MemoryInStream two(text, 6);
  // The embedded zero ends the first string and is consumed, so the second read starts at 'c'.
  EXPECT_EQ(two.readCString(), "ab");
  EXPECT_EQ(two.readCString(), "cd");
}

TEST(InStream, ReadStringIsBoundedByTheBytesLeft) {
  MemoryOutStream out;
  out.writeString("hello");
  out.writeI32(-5);
  out.writeI32(0x7FFFFFFF);  // a damaged length
  out.write("abc", 3);
  const auto& bytes = out.bytes();
  MemoryInStream in(bytes.data(), bytes.count());
  EXPECT_EQ(in.readString(), "hello");
  // readString takes an int32 length first: -5 yields an empty string, and 0x7FFFFFFF is cut down
  // to the 3 bytes that remain.
  EXPECT_EQ(in.readString(), "");
  EXPECT_EQ(in.readString(), "abc");  // what is left, no more
  EXPECT_EQ(in.readByte(), -1);
}

TEST(InStream, ReadAllTextKeepsThePosition) {
  std::string text(3000, 'a');
  text[2999] = 'z';
  MemoryInStream in(text.data(), int32_t(text.size()));
  ASSERT_TRUE(in.seek(1500, xt::kSeekStart));
  in.readByte();
  // readAllText returns the whole text from offset 0, all 3000 characters, and then puts the
  // position back at 1501.
  xt::String all = in.readAllText();
  EXPECT_EQ(all.length(), 3000);
  EXPECT_EQ(all[2999], 'z');
  EXPECT_EQ(in.tell(), 1501);
}

TEST(InStream, ReadAllTextHandsOutOnlyTheBytesRead) {
  // The stream announces 5000 bytes, but readAt delivers 9, and the result holds only those 9.
  ShrunkInStream in("only this", 5000);
  xt::String all = in.readAllText();
  EXPECT_EQ(all.length(), 9);
  EXPECT_EQ(all, "only this");
}

TEST(LineReader, EmptyLinesAndCarriageReturns) {
  const char text[] = "A\r\n\nB";
  MemoryInStream in(text, 5);
  xt::LineReader reader(&in);
  char line[16];
  EXPECT_TRUE(reader.readLine(line, sizeof line));
  EXPECT_STREQ(line, "A");
  // "\r\n" counts as one line end. The empty line that follows gives false, the same answer as end
  // of input, and reading goes on with "B".
  EXPECT_FALSE(reader.readLine(line, sizeof line));
  EXPECT_TRUE(reader.readLine(line, sizeof line));
  EXPECT_STREQ(line, "B");
  EXPECT_FALSE(reader.readLine(line, sizeof line));

  // A line longer than the buffer goes on as the next line.
  MemoryInStream longer("abcdef\n", 7);
  xt::LineReader r2(&longer);
  char small[4];
  // A 4-byte buffer holds 3 characters plus the terminator, so "abcdef" comes out as "abc" and
  // then "def".
  EXPECT_TRUE(r2.readLine(small, sizeof small));
  EXPECT_STREQ(small, "abc");
  EXPECT_TRUE(r2.readLine(small, sizeof small));
  EXPECT_STREQ(small, "def");
}

TEST(OutStream, SeekBackKeepsSizeAndRoundTrips) {
  MemoryOutStream out;
  for (int i = 0; i < 10; ++i) out.writeU8(uint8_t(i));
  EXPECT_TRUE(out.seek(0, xt::kSeekStart));
  out.writeU8(0xAA);
  out.writeU8(0xBB);
  // Overwriting two bytes in place leaves the size at 10, and a seek to 11, past the size, is
  // refused.
  EXPECT_EQ(out.size(), 10);
  EXPECT_FALSE(out.seek(11, xt::kSeekStart));
  EXPECT_TRUE(out.seek(0, xt::kSeekEnd));
  out.writeU16(0x1234);
  out.writeF32(1.5f);
  out.writeCString("end");
  const auto& bytes = out.bytes();
  // 10 single bytes, 2 for the U16, 4 for the F32 and 4 for "end" with its terminator.
  ASSERT_EQ(bytes.count(), 10 + 2 + 4 + 4);
  MemoryInStream in(bytes.data(), bytes.count());
  EXPECT_EQ(in.readU8(), 0xAA);
  EXPECT_EQ(in.readU8(), 0xBB);
  EXPECT_EQ(in.readU8(), 2);
  in.seek(10, xt::kSeekStart);
  EXPECT_EQ(in.readU16(), 0x1234);
  EXPECT_EQ(in.readF32(), 1.5f);
  EXPECT_EQ(in.readCString(), "end");
}

TEST(OutStream, WriteFailureIsReported) {
  std::vector<uint8_t> block(3000, 7);
  FailingOutStream out(1);
  EXPECT_TRUE(out.write(block.data(), 1500));  // the first 1024 bytes went out
  // This write needs the device again and is refused, and from then on ok(), close and writeU8 all
  // report failure.
  EXPECT_FALSE(out.write(block.data(), 1500));
  EXPECT_FALSE(out.ok());
  EXPECT_FALSE(out.close());
  EXPECT_FALSE(out.writeU8(1));
}

TEST_F(TempDir, FileStreamsRoundTripAndCopy) {
  std::string path = dir + "/data.bin";
  {
    xt::FileOutStream out(path.c_str());
    EXPECT_EQ(out.name(), path.c_str());
    // 5000 int32 values make 20000 bytes, and value i sits at offset 4 * i.
    for (int i = 0; i < 5000; ++i) out.writeI32(i);
    // The destructor writes what is still buffered.
  }
  xt::FileInStream in(path.c_str());
  EXPECT_EQ(in.size(), 20000);
  ASSERT_TRUE(in.seek(4 * 4000, xt::kSeekStart));
  EXPECT_EQ(in.readI32(), 4000);
  in.seek(0, xt::kSeekStart);

  std::string copyPath = dir + "/copy.bin";
  xt::FileOutStream out(copyPath.c_str());
  // Copying starts from offset 0, so all 20000 bytes reach the copy.
  EXPECT_TRUE(xt::copyStream(in, out));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(std::filesystem::file_size(copyPath), 20000u);
}

TEST_F(TempDir, OpeningAMissingFileThrows) {
  std::string path = dir + "/missing.bin";
  try {
    xt::FileInStream in(path.c_str());
    FAIL() << "expected an exception";
  } catch (const xt::IOException& e) {
    EXPECT_EQ(e.message, ("unable to open file '" + path + "'").c_str());
  }
  // A directory opened as an input file throws as well.
  EXPECT_THROW(xt::FileInStream{dir.c_str()}, xt::IOException);
  EXPECT_THROW(xt::FileOutStream{(dir + "/no/such/dir/f").c_str()}, xt::IOException);
}
