#pragma once
// Archives made to order for the zip tests: through libzip for names and kinds of entry
// ZipArchive would never write, and byte by byte for a zip bomb.
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "xt/base/FileIO.h"

struct TestEntry {
  std::string name;
  std::string content;
  std::uint32_t unixMode = 0;  // 0: leave libzip's default
};

// An archive of the given entries (stored, or deflated), encrypted when password is set.
inline bool makeTestArchive(const std::string& path, const std::vector<TestEntry>& entries,
                            const std::string& password = "", bool deflate = false) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return false;
  for (const TestEntry& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (e.unixMode != 0) zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
    if (!password.empty()) zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, password.c_str());
  }
  return zip_close(za) == 0;
}

inline void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

// A one-entry archive whose deflated data unpacks to `megabytes` MiB of zeros while its
// headers declare `declaredSize` bytes. Made without deflating a gigabyte: after a full
// flush every megabyte of zeros deflates to the same bytes, so one piece is repeated.
inline std::vector<std::uint8_t> zipBomb(std::uint32_t megabytes, std::uint32_t declaredSize) {
  const std::vector<std::uint8_t> zeros(1u << 20, 0);
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> piece(1u << 16);
  const auto run = [&](const std::uint8_t* in, std::size_t n, int flush) {
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = piece.data();
    zs.avail_out = static_cast<uInt>(piece.size());
    deflate(&zs, flush);
    return std::vector<std::uint8_t>(piece.data(), piece.data() + (piece.size() - zs.avail_out));
  };
  const std::vector<std::uint8_t> first = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);
  const std::vector<std::uint8_t> next = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);
  const std::vector<std::uint8_t> tail = run(nullptr, 0, Z_FINISH);
  deflateEnd(&zs);

  std::vector<std::uint8_t> data = first;
  for (std::uint32_t i = 1; i < megabytes; ++i) data.insert(data.end(), next.begin(), next.end());
  data.insert(data.end(), tail.begin(), tail.end());
  const uLong oneMb = crc32(0, zeros.data(), static_cast<uInt>(zeros.size()));
  uLong crc = 0;
  for (std::uint32_t i = 0; i < megabytes; ++i) crc = crc32_combine(crc, oneMb, static_cast<z_off_t>(zeros.size()));

  const std::string name = "bomb.dat";
  std::vector<std::uint8_t> out;
  const auto header = [&](bool central) {
    putU32(out, central ? 0x02014b50 : 0x04034b50);
    if (central) putU16(out, 20);  // made by
    putU16(out, 20);               // needed
    putU16(out, 0);                // flags
    putU16(out, 8);                // deflate
    putU16(out, 0);                // time
    putU16(out, 0x21);             // date: 1 January 1980
    putU32(out, static_cast<std::uint32_t>(crc));
    putU32(out, static_cast<std::uint32_t>(data.size()));
    putU32(out, declaredSize);
    putU16(out, static_cast<std::uint32_t>(name.size()));
    putU16(out, 0);  // extra
    if (central) {
      putU16(out, 0);  // comment
      putU16(out, 0);  // disk
      putU16(out, 0);  // internal attributes
      putU32(out, 0);  // external attributes
      putU32(out, 0);  // local header offset
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  header(false);
  out.insert(out.end(), data.begin(), data.end());
  const auto directory = static_cast<std::uint32_t>(out.size());
  header(true);
  const auto directorySize = static_cast<std::uint32_t>(out.size()) - directory;
  putU32(out, 0x06054b50);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, 1);
  putU16(out, 1);
  putU32(out, directorySize);
  putU32(out, directory);
  putU16(out, 0);
  return out;
}

// Every path below `root` (relative), folders and links included, not following links.
inline std::set<std::string> treeOf(const std::string& root) {
  std::set<std::string> paths;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    paths.insert(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

inline std::string readText(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A file that is not there reads as nothing, which is what the tests compare against.
  static_cast<void>(readWholeFile(path, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// Runs a shell command; its exit status (-1 when it did not run).
inline int runCommand(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
