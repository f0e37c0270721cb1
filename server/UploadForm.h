#pragma once
// The upload form of a shared level, checked part by part as the body arrives.
//
// The game posts one multipart form to "/rvlup": its values first, in this order, "name",
// "theme", "difficulty", "weather", "edit_time", "best_time", "save_slot", "gc_alias" and
// "gc_id" (both or neither: only a player without the game service sends them) and
// "game_ver", then its two files, "level_file" (the level archive, application/zip) and
// "level_thumb" (the thumbnail, image/jpeg). Nothing else is taken: an unknown or repeated
// field, a field out of that order, a value where a file belongs or the other way round, a
// file name that is not a plain name, a number that is not one, or a part beyond its size
// bound refuses the whole upload at the part where it shows, so a hostile body is never
// read further than needed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "server/JpegCheck.h"

namespace levelserver {

// What the server answers when it does not store an upload: the HTTP status and the body.
// The game takes any body but its two words as a failure; "empty" (status 200) makes it
// post again, so it is kept for an upload that carried no level at all.
struct Refusal {
  int status = 400;
  std::string body;
};

inline constexpr const char* kEmptyReply = "\"empty\"";

struct UploadLimits {
  std::size_t archiveBytes = 4u << 20;
  std::size_t thumbnailBytes = 1u << 20;
  std::size_t valueBytes = 255;
  JpegBounds thumbnailPicture;
};

// The values of an accepted form, and its two files.
struct UploadFields {
  std::string name;
  std::int32_t theme = 0;
  std::int32_t difficulty = 0;
  std::int32_t weather = 0;
  std::int32_t edit_time = 0;
  std::int32_t best_time = 0;
  std::int32_t save_slot = 0;
  bool has_gc = false;  // "gc_alias" and "gc_id" were sent
  std::string gc_alias;
  std::string gc_id;
  std::string game_ver;
  std::string archive;
  std::string thumbnail;
};

class UploadForm {
 public:
  explicit UploadForm(UploadLimits limits = {}) : limits_(limits) {}

  // A part begins; false refuses the form (refusal() says why).
  bool beginPart(const std::string& name, const std::string& filename, const std::string& contentType);
  // Bytes of the part begun last; false refuses the form.
  bool append(const char* data, std::size_t size);
  // The body ended: the fields when the form is whole, else nothing (refusal() says why:
  // a form without its archive, or with an empty one, is answered "empty").
  std::optional<UploadFields> finish();

  const Refusal& refusal() const { return refusal_; }
  bool refused() const { return refused_; }

 private:
  bool refuse(int status, const std::string& why);
  [[nodiscard]] bool closePart();  // checks the part just read; false refuses

  UploadLimits limits_;
  UploadFields fields_;
  int next_ = 0;       // the first field of the wire order that may still come
  int current_ = -1;   // field of the part being read, -1 before the first
  unsigned seen_ = 0;  // one bit per field of the wire order
  std::string value_;
  bool refused_ = false;
  Refusal refusal_;
};

// Whether a client's file name is a plain name: not empty, at most 255 bytes, no folder
// separator, no "." or "..", no control characters.
bool isPlainFileName(const std::string& name);

}  // namespace levelserver
