// Feeds arbitrary bytes to the level server's upload checks: the form checker, part by part
// as the multipart reader hands parts over, and the archive check with the game's archive
// wrapper and level reader.
//
// The first byte chooses what the rest is:
//   even: a sequence of parts, each a field name (one of the form's, an unknown one or
//         none), a file name (none, plain, or one that climbs out), a content type and
//         bytes handed over in pieces;
//   odd:  the bytes of an uploaded archive.
// Whatever the bytes, an accepted form holds what the checker promises, a refusal has a
// status the server answers with, and the archive check writes nowhere but its scratch
// folder and leaves nothing behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/LevelCheck.h"
#include "server/UploadForm.h"
#include "xt/base/Log.h"

namespace {

const std::string& scratch() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/rv-fuzz-upload-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  std::string take(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool hasControl(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

void fuzzForm(Bytes& in) {
  static const char* const kNames[] = {"name",       "theme",       "difficulty", "weather", "edit_time",
                                       "best_time",  "save_slot",   "gc_alias",   "gc_id",   "game_ver",
                                       "level_file", "level_thumb", "score",      ""};
  static const char* const kFiles[] = {"", "level_save_3.zip", "../level_save_3.zip", "a/b.jpg", "..", "x.jpg"};
  static const char* const kTypes[] = {"", "application/zip", "image/jpeg", "text/plain"};
  // Small bounds, so that the size refusals are reached too.
  levelserver::UploadForm form(levelserver::UploadLimits{64, 32, 16, levelserver::JpegBounds{}});
  bool going = true;
  while (going && !in.done()) {
    const std::uint8_t head = in.u8();
    going = form.beginPart(kNames[head % std::size(kNames)], kFiles[in.u8() % std::size(kFiles)],
                           kTypes[(head >> 4) % std::size(kTypes)]);
    for (std::uint8_t pieces = in.u8() % 4; going && pieces > 0; --pieces) {
      const std::string piece = in.take(in.u8() % 48);
      going = form.append(piece.data(), piece.size());
    }
  }
  const std::optional<levelserver::UploadFields> fields = form.finish();
  if (fields) {
    if (form.refused()) __builtin_trap();
    if (fields->archive.compare(0, 4, std::string("PK\x03\x04", 4)) != 0) __builtin_trap();
    if (fields->thumbnail.compare(0, 3, "\xFF\xD8\xFF") != 0) __builtin_trap();
    if (fields->archive.size() > 64 || fields->thumbnail.size() > 32 || fields->name.size() > 16) __builtin_trap();
    if (hasControl(fields->name) || hasControl(fields->game_ver) || hasControl(fields->gc_id)) __builtin_trap();
  } else {
    const int status = form.refusal().status;
    if (!form.refused() || (status != 200 && status != 400 && status != 413 && status != 415)) __builtin_trap();
    if (status == 200 && form.refusal().body != levelserver::kEmptyReply) __builtin_trap();
  }
}

void fuzzArchive(const std::uint8_t* data, std::size_t size) {
  static levelserver::LevelCheck* const check = new levelserver::LevelCheck();
  const std::string zip = scratch() + "/upload.zip";
  FILE* file = std::fopen(zip.c_str(), "wb");
  if (!file) return;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return;
  const std::optional<levelserver::Refusal> refusal = check->check(zip, scratch() + "/unpacked");
  if (refusal && refusal->status != 413 && refusal->status != 415 && refusal->status != 422) __builtin_trap();
  // The scratch folder holds the upload and nothing else: the unpacked folder went with
  // the answer, and nothing was written beside it.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch(), ec)) {
    if (entry.path().filename() != "upload.zip") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    setGameLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size < 1 || size > (1u << 20)) return 0;
  if (data[0] % 2 == 0) {
    Bytes in(data + 1, size - 1);
    fuzzForm(in);
  } else {
    fuzzArchive(data + 1, size - 1);
  }
  return 0;
}
