// Feeds arbitrary bytes to ZipArchive as a downloaded level archive: opening, listing and
// unpacking it with the level password. Whatever the bytes, nothing may be written outside
// the destination folder, which sits alone inside a scratch folder of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "xt/base/Log.h"

namespace {

const std::string& scratch() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/rv-fuzz-zip-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    setGameLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string zip = scratch() + "/archive.zip";
  const std::string dest = scratch() + "/dest";
  // A plain write: the input needs no safety on disk, and flushing it would slow every run.
  FILE* file = std::fopen(zip.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  ZipArchive archive;
  if (archive.UnzipOpenFile(zip, levelpack::kLevelZipPassword)) {
    archive.getZipFileContents();
    static_cast<void>(archive.UnzipFileTo(dest, size % 2 == 0));  // refusing hostile bytes is fine
    archive.UnzipCloseFile();
  }

  // The scratch folder holds the archive and the destination, never anything else.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "archive.zip" && name != "dest") std::abort();
  }
  std::filesystem::remove_all(dest, ec);
  return 0;
}
