/*
 * Writes generated files only when their bytes differ from those on disk: writeIfChanged compares
 * first, writes a sibling ".tmp" file, and hands it to replaceIfChanged, which compares again and
 * then deletes the temporary file or renames it over the target.
 */
#include "tools/assetgen/Output.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace assetgen {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  // One read of the whole file: the sound files run to megabytes.
  const std::streamoff size = in.tellg();
  // A zero-length file and one that cannot be read both come back empty, so the comparisons here
  // treat them alike.
  if (size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

bool replaceIfChanged(const std::string& temporary, const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && readFile(path) == readFile(temporary)) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) throw std::runtime_error("cannot write " + path + ": " + ec.message());
  return true;
}

bool writeIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (std::filesystem::exists(path) && readFile(path) == bytes) return false;
  const std::string temporary = path + ".tmp";
  {
    // The stream lives in its own block so that it is flushed and closed before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary);
  }
  return replaceIfChanged(temporary, path);
}

}  // namespace assetgen
