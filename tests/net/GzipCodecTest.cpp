// The gzip codec: round trips, zlib input, garbage, empty input, chunked inflation, and the
// file forms, whose output the system's gzip reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "net/GzipCodec.h"
#include "tests/TempFolder.h"
#include "tests/net/kit/GzipBomb.h"

namespace {

using net::Bytes;
using net::DataCompressor;
using net::DataDecompressor;

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

std::string readGzipFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(GzipCodec, RoundTripsRandomAndZeroBytes) {
  for (const Bytes& input : {randomBytes(1 << 20, 7), Bytes(1 << 20, 0), Bytes{42}}) {
    net::ErrorPtr error;
    const auto packed = DataCompressor::compressData(input, &error);
    ASSERT_TRUE(packed) << (error ? error->description : "");
    ASSERT_GE(packed->size(), 18u);
    EXPECT_EQ((*packed)[0], 0x1f);  // a gzip stream, not a bare zlib one
    EXPECT_EQ((*packed)[1], 0x8b);
    const auto unpacked = DataDecompressor::uncompressData(*packed, &error);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, input);
  }
}

TEST(GzipCodec, AcceptsAZlibWrappedStream) {
  const std::string text = "level data level data level data";
  Bytes packed(compressBound(text.size()));
  uLongf size = packed.size();
  ASSERT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
  packed.resize(size);
  const auto unpacked = DataDecompressor::uncompressData(packed, nullptr);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(std::string(unpacked->begin(), unpacked->end()), text);
}

TEST(GzipCodec, GarbageFailsWithTheZlibStatus) {
  const Bytes garbage = {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p', '!', '!'};
  net::ErrorPtr error;
  EXPECT_FALSE(DataDecompressor::uncompressData(garbage, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "HTTPRequestErrorDomain");
  EXPECT_EQ(error->code, 11);
  EXPECT_EQ(error->description, "Decompression of data failed with code -3");
  // No error pointer: still no result, and nothing to crash on.
  EXPECT_FALSE(DataDecompressor::uncompressData(garbage, nullptr));
}

TEST(GzipCodec, EmptyInputGivesNothingAndNoError) {
  net::ErrorPtr error;
  EXPECT_FALSE(DataCompressor::compressData({}, &error));
  EXPECT_FALSE(error);
  EXPECT_FALSE(DataDecompressor::uncompressData({}, &error));
  EXPECT_FALSE(error);
}

// An answer arrives in pieces: one decompressor fed in order gives the whole, and once the
// gzip stream has ended, later pieces give nothing.
TEST(GzipCodec, InflatesChunkByChunkAndStopsAtTheStreamEnd) {
  const Bytes input = randomBytes(300000, 3);
  Bytes packed = *DataCompressor::compressData(input, nullptr);
  packed.insert(packed.end(), {'t', 'r', 'a', 'i', 'l'});
  DataDecompressor codec;
  Bytes out;
  for (std::size_t at = 0; at < packed.size(); at += 1000) {
    net::ErrorPtr error;
    const auto piece =
        codec.uncompressBytes(packed.data() + at, std::min<std::size_t>(1000, packed.size() - at), &error);
    ASSERT_FALSE(error);
    if (piece) out.insert(out.end(), piece->begin(), piece->end());
  }
  EXPECT_TRUE(codec.streamEnded());
  EXPECT_EQ(out, input);
  const Bytes more = {1, 2, 3};
  EXPECT_TRUE(codec.uncompressBytes(more.data(), more.size(), nullptr)->empty());
}

// A stream (cut short, as an answer still arriving is) whose chunks each end just as the
// output buffer fills: what zlib still holds when a chunk's input is used up must come
// out, not be dropped. zlib itself gives 164 bytes for it.
TEST(GzipCodec, OutputPendingAtTheEndOfAChunkIsNotLost) {
  const Bytes packed = {0x78, 0x9c, 0x52, 0xca, 0xc9, 0x52, 0x28, 0x4c, 0x4e, 0x5e, 0x5e, 0xff, 0xff,
                        0xff, 0x07, 0x96, 0x1f, 0x8b, 0x08, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0x4a,
                        0x2c, 0x20, 0x48, 0x4d, 0x51, 0x22, 0x5a, 0x92, 0x00, 0x00, 0x09, 0x00};
  const auto whole = DataDecompressor::uncompressData(packed, nullptr);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 164u);
  DataDecompressor codec;
  Bytes pieces;
  for (std::size_t at = 0; at < packed.size(); at += 33) {
    net::ErrorPtr error;
    const auto piece = codec.uncompressBytes(packed.data() + at, std::min<std::size_t>(33, packed.size() - at), &error);
    ASSERT_FALSE(error);
    if (piece) pieces.insert(pieces.end(), piece->begin(), piece->end());
  }
  EXPECT_EQ(pieces, *whole);
}

// A tiny input that inflates to a lot must not take a quadratic number of buffer steps.
TEST(GzipCodec, AHighlyCompressedChunkInflatesWhole) {
  const Bytes zeros(16 << 20, 0);
  const Bytes packed = *DataCompressor::compressData(zeros, nullptr);
  ASSERT_LT(packed.size(), 30000u);
  const auto out = DataDecompressor::uncompressData(packed, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), zeros.size());
}

// Files on and off the 262144-byte piece boundary, and empty: each compressed file is a
// complete gzip stream that the system's gzip reads, and decompresses back to the source.
TEST(GzipCodec, FileFormsWriteCompleteStreamsThatGzipReads) {
  TempFolder folder("gzip");
  for (std::size_t size : {std::size_t{262144}, std::size_t{524288}, std::size_t{300001}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    const Bytes source = randomBytes(size, static_cast<unsigned>(size));
    const std::string src = folder.file("source.bin");
    const std::string packed = folder.file("packed.gz");
    const std::string back = folder.file("back.bin");
    writeFile(src, source);
    net::ErrorPtr error;
    ASSERT_TRUE(DataCompressor::compressDataFromFile(src, packed, &error)) << (error ? error->description : "");
    EXPECT_TRUE(DataDecompressor::uncompressDataFromFile(packed, back, &error));
    EXPECT_EQ(readGzipFile(back), std::string(source.begin(), source.end()));
    if (size == 0) {
      EXPECT_EQ(readGzipFile(packed).size(), 0u);
      continue;
    }
    const std::string viaGzip = folder.file("via-gzip.bin");
    ASSERT_EQ(std::system(("gzip -d -c < " + packed + " > " + viaGzip).c_str()), 0);
    EXPECT_EQ(readGzipFile(viaGzip), std::string(source.begin(), source.end()));
  }
}

TEST(GzipCodec, FileFormFailuresNameTheirPaths) {
  TempFolder folder("gzip");
  const std::string missing = folder.file("missing.bin");
  const std::string dest = folder.file("dest.gz");
  net::ErrorPtr error;
  EXPECT_FALSE(DataCompressor::compressDataFromFile(missing, dest, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 11);
  EXPECT_EQ(error->description, "Compression of " + missing + " failed the file does not exist");
  // The destination was made before the source was looked for, and stays, empty.
  EXPECT_TRUE(std::ifstream(dest).good());
  EXPECT_EQ(readGzipFile(dest).size(), 0u);

  error.reset();
  const std::string noFolder = folder.file("no/such/folder/out.bin");
  writeFile(folder.file("src.gz"), *DataCompressor::compressData(Bytes(10, 1), nullptr));
  EXPECT_FALSE(DataDecompressor::uncompressDataFromFile(folder.file("src.gz"), noFolder, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->description,
            "Decompression of " + folder.file("src.gz") + " failed because we were to create a file at " + noFolder);

  // A gzip file cut short is damaged: its first part must not pass for the whole.
  Bytes packed = *DataCompressor::compressData(randomBytes(100000, 9), nullptr);
  packed.resize(packed.size() / 2);
  writeFile(folder.file("cut.gz"), packed);
  error.reset();
  EXPECT_FALSE(DataDecompressor::uncompressDataFromFile(folder.file("cut.gz"), folder.file("cut.bin"), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 11);
}

}  // namespace

namespace {

// A bomb is stopped at the bound the caller sets, counted in inflated bytes, in every form:
// chunk by chunk, whole, and file to file (where no destination is left). What is held never
// passes the bound, whatever the stream would give.
TEST(GzipCodec, InflationStopsAtTheCallersBoundInEveryForm) {
  constexpr std::uint64_t kBound = 1u << 20;
  const std::string bomb = nettest::gzipBomb(1ull << 30);
  EXPECT_LT(bomb.size(), 2u << 20);
  const Bytes bytes(bomb.begin(), bomb.end());

  DataDecompressor chunked;
  chunked.setOutputLimit(kBound);
  std::uint64_t held = 0;
  net::ErrorPtr error;
  for (std::size_t at = 0; at < bytes.size() && !error; at += 16384) {
    const auto out =
        chunked.uncompressBytes(bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at), &error);
    if (out) held += out->size();
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 11);
  EXPECT_NE(error->description.find("inflates past the 1048576 bytes allowed"), std::string::npos);
  EXPECT_LE(held, kBound);
  EXPECT_LE(chunked.totalOut(), kBound + 1);

  error = nullptr;
  EXPECT_FALSE(DataDecompressor::uncompressData(bytes, &error, kBound));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 11);

  // Right at the bound a stream still inflates whole.
  const std::string exact = nettest::gzipBomb(kBound);
  const auto whole = DataDecompressor::uncompressData(Bytes(exact.begin(), exact.end()), nullptr, kBound);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), kBound);
  EXPECT_FALSE(DataDecompressor::uncompressData(Bytes(exact.begin(), exact.end()), nullptr, kBound - 1));

  TempFolder temp("gzip-bound");
  const std::string source = temp.file("bomb.gz");
  const std::string destination = temp.file("out");
  writeFile(source, bytes);
  error = nullptr;
  EXPECT_FALSE(DataDecompressor::uncompressDataFromFile(source, destination, &error, kBound));
  ASSERT_TRUE(error);
  // Nothing of the inflated part is left: the destination stays empty, as after any failure.
  EXPECT_EQ(std::filesystem::file_size(destination), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), std::filesystem::directory_iterator()), 2);
}

// The generated bomb is a true gzip stream: unbounded, it inflates to exactly its size.
TEST(GzipCodec, TheTestBombIsAWholeGzipStream) {
  const std::string bomb = nettest::gzipBomb(3u << 20);
  const auto out = DataDecompressor::uncompressData(Bytes(bomb.begin(), bomb.end()), nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 3u << 20);
  EXPECT_EQ(std::count(out->begin(), out->end(), 0), static_cast<std::ptrdiff_t>(3u << 20));
}

}  // namespace
