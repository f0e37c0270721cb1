#include "tests/TempFolder.h"
#include "xt/base/DataStream.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A save file with a body of every value kind, as the preferences and replays write them.
void writeSample(DataWriter& w, std::uint32_t seed) {
  writeSaveHeader(w, 36, seed);
  w.writeU8(200);
  w.writeI8(-3);
  w.writeI16(static_cast<std::uint16_t>(-12345));
  w.writeI32(static_cast<std::uint32_t>(-123456789));
  w.writeFloat(3.25f);
  w.writeString("rider", 25);
  w.writeBool(1);
  writeSaveTrailer(w);
}

constexpr int kSampleBody = 1 + 1 + 2 + 4 + 4 + 6 + 1;

std::vector<std::uint8_t> bytesOf(const DataWriter& w) { return {w.data, w.data + w.size}; }

TEST(SaveEnvelope, LayoutIsByteExactAndReadsBack) {
  DataWriter w;
  writeSample(w, 0x12345);
  ASSERT_EQ(w.size, 12 + kSampleBody + 16);
  const std::uint8_t head[8] = {0x52, 0x56, 0x52, 0x53, 0x24, 0x00, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(w.data, head, 8));
  const std::uint8_t seed[4] = {0x45, 0x23, 0x01, 0x00};
  EXPECT_EQ(0, std::memcmp(w.data + 8, seed, 4));

  // Each trailer word is the CRC of everything before the trailer, from its own seed.
  const std::uint32_t n = static_cast<std::uint32_t>(w.size - 16);
  DataReader check(w.data, w.size);
  check.position = static_cast<std::int32_t>(n);
  for (std::uint32_t initial : kSaveCrcSeeds) EXPECT_EQ(check.readU32(), w.crc32(initial, n));

  DataReader r(w.data, w.size);
  std::int32_t version = 0;
  ASSERT_EQ(openSaveFile(r, 36, &version), SaveFileCheck::Ok);
  EXPECT_EQ(version, 36);
  EXPECT_EQ(r.readU8(), 200);
  EXPECT_EQ(r.readI8(), -3);
  EXPECT_EQ(r.readI16(), -12345);
  EXPECT_EQ(r.readI32(), -123456789);
  EXPECT_EQ(r.readFloat(), 3.25f);
  char name[26];
  EXPECT_EQ(r.readString(name, 25), 5u);
  EXPECT_STREQ(name, "rider");
  EXPECT_TRUE(r.readBool());
  EXPECT_EQ(r.position, static_cast<std::int32_t>(n));
}

TEST(SaveEnvelope, RefusesDamagedShortAndNewerFiles) {
  DataWriter w;
  writeSample(w, 77);
  const auto good = bytesOf(w);
  std::int32_t version = 0;

  for (std::size_t i = 12; i < good.size(); ++i) {  // any changed byte after the header
    auto bad = good;
    bad[i] ^= 0x01;
    DataReader r(bad.data(), static_cast<std::int32_t>(bad.size()));
    EXPECT_EQ(openSaveFile(r, 36, &version), SaveFileCheck::BadChecksum) << "byte " << i;
  }
  {
    auto bad = good;
    bad[2] = 'X';
    DataReader r(bad.data(), static_cast<std::int32_t>(bad.size()));
    EXPECT_EQ(openSaveFile(r, 36, &version), SaveFileCheck::BadMagic);
  }
  {
    DataReader r(good.data(), static_cast<std::int32_t>(good.size()));
    EXPECT_EQ(openSaveFile(r, 35, &version), SaveFileCheck::TooNew);
    EXPECT_EQ(version, 36);
    EXPECT_EQ(r.position, 8);  // the body was not looked at
  }
  for (int len : {0, 3, 8, 12, 15, 27}) {  // shorter than header plus trailer: no reads outside
    DataReader r(good.data(), len);
    EXPECT_NE(openSaveFile(r, 36, &version), SaveFileCheck::Ok) << len;
  }
}

TEST(Scrambler, OnlyTheLow15SeedBitsMatterAndOtherSeedsGarble) {
  DataWriter a, b, c;
  writeSample(a, 0x1234);
  writeSample(b, 0x1234 | 0x7fff8000u);
  writeSample(c, 0x1235);
  // Bytes 8-11 hold the seed itself; the scrambled body is the same for a and b.
  EXPECT_EQ(0, std::memcmp(a.data + 12, b.data + 12, kSampleBody));
  EXPECT_NE(0, std::memcmp(a.data + 12, c.data + 12, kSampleBody));

  DataReader r(a.data, a.size);
  r.position = 12;
  r.setSeed(0x1235);
  EXPECT_NE(r.readU8(), 200);
}

TEST(DataReader, ReadsPastTheEndAsZeros) {
  const std::uint8_t bytes[] = {1, 2, 3, 4, 0xAA, 0xBB};
  DataReader r(bytes, 6);
  r.position = 4;
  EXPECT_EQ(r.readU32(), 0xBBAAu);
  EXPECT_EQ(r.position, 8);
  EXPECT_EQ(r.readU8(), 0);

  char dest[4] = {'x', 'x', 'x', 'x'};
  DataReader s(bytes, 6);
  EXPECT_EQ(s.readString(dest, 0), 0u);
  EXPECT_EQ(dest[0], 'x');
  EXPECT_EQ(s.position, 0);
  // A reader already beyond the end reads an empty string instead of running on.
  EXPECT_EQ(r.readString(dest, 3), 0u);
  EXPECT_STREQ(dest, "");
}

TEST(DataReader, StringLimitsAndDescrambling) {
  DataWriter w;
  w.writeString("abcdefghijk", 10);  // cut to 10 characters and a 0
  EXPECT_EQ(w.size, 11);
  w.setSeed(99);
  w.setScramble(true);
  w.writeString("secret", 60);
  w.writeString("unterminated", 60);
  w.data[w.size - 1] ^= 0x5C;  // lose the final 0 as stored
  DataReader r(w.data, w.size);
  char buf[61];
  EXPECT_EQ(r.readString(buf, 10), 10u);
  EXPECT_STREQ(buf, "abcdefghij");
  EXPECT_EQ(r.readU8(), 0);
  r.setSeed(99);
  EXPECT_EQ(r.readString(buf, 60), 6u);
  EXPECT_STREQ(buf, "secret");
  // The last string runs into the end of data: cut there, still terminated.
  EXPECT_EQ(r.readString(buf, 60), 13u);
  EXPECT_EQ(std::string(buf, 12), "unterminated");
  EXPECT_EQ(r.position, r.size);
}

class DataFiles : public ::testing::Test {
 protected:
  TempFolder temp{"data"};
  std::string dir = temp.path();
};

TEST_F(DataFiles, SaveAndLoad) {
  const std::string path = dir + "/f.dat";
  DataReader missing(path.c_str());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.size, 0);

  DataWriter empty;
  ASSERT_TRUE(empty.saveFile(path.c_str()));
  DataReader none(path.c_str());
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.size, 0);

  DataWriter w;
  for (int i = 0; i < 3000; ++i) w.writeI16(static_cast<std::uint16_t>(i));  // several read chunks
  ASSERT_TRUE(w.saveFile(path.c_str()));
  DataReader r(path.c_str());
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.size, 6000);
  bool same = true;
  for (int i = 0; i < 3000; ++i) same = same && r.readI16() == i;
  EXPECT_TRUE(same);

  EXPECT_FALSE(w.saveFile((dir + "/no/such/folder.dat").c_str()));
  DataReader folder(dir.c_str());
  EXPECT_FALSE(folder.ok);
}

}  // namespace
