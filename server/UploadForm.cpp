/*
 * Checks an upload form one multipart part at a time, as the body arrives. beginPart checks a
 * part's name against the fixed wire order, append buffers its bytes within that field's size
 * bound, and closePart parses or inspects the buffered value and stores it in UploadFields through
 * the field's member pointer. The first refusal is latched, and every later public call returns
 * false. finish closes the last part, answers "empty" when the archive is missing or empty, and
 * then requires every field except the gc pair.
 */
#include "server/UploadForm.h"

#include <array>
#include <charconv>

#include "server/JpegCheck.h"

namespace levelserver {

namespace {

// Number parts are parsed into int32, Text parts are checked for control characters, and File
// parts are checked by their content type and their leading bytes.
enum class Kind { Text, Number, File };

struct Field {
  const char* name;
  Kind kind;
  const char* contentType = nullptr;             // files only
  // Number fields set only this pointer, while Text and File fields set only text, so closePart
  // dereferences just the one its kind selects.
  std::int32_t UploadFields::*number = nullptr;  // where a number goes
  std::string UploadFields::*text = nullptr;     // where a text or a file goes
};

// The form as the game's body carries it: values first, then files.
constexpr std::array<Field, 12> kWireOrder = {{
    {"name", Kind::Text, nullptr, nullptr, &UploadFields::name},
    {"theme", Kind::Number, nullptr, &UploadFields::theme},
    {"difficulty", Kind::Number, nullptr, &UploadFields::difficulty},
    {"weather", Kind::Number, nullptr, &UploadFields::weather},
    {"edit_time", Kind::Number, nullptr, &UploadFields::edit_time},
    {"best_time", Kind::Number, nullptr, &UploadFields::best_time},
    {"save_slot", Kind::Number, nullptr, &UploadFields::save_slot},
    {"gc_alias", Kind::Text, nullptr, nullptr, &UploadFields::gc_alias},
    {"gc_id", Kind::Text, nullptr, nullptr, &UploadFields::gc_id},
    {"game_ver", Kind::Text, nullptr, nullptr, &UploadFields::game_ver},
    {"level_file", Kind::File, "application/zip", nullptr, &UploadFields::archive},
    {"level_thumb", Kind::File, "image/jpeg", nullptr, &UploadFields::thumbnail},
}};
// Positions in kWireOrder that are tested by index. They must stay equal to the array positions,
// and kGcId must be exactly kGcAlias + 1 for the pairing checks in beginPart.
constexpr int kGcAlias = 7;
constexpr int kGcId = 8;
constexpr int kArchive = 10;
constexpr int kThumbnail = 11;

// Linear search over twelve names; -1 marks a name that is not in the form.
int fieldIndex(const std::string& name) {
  for (std::size_t i = 0; i < kWireOrder.size(); ++i) {
    if (name == kWireOrder[i].name) return static_cast<int>(i);
  }
  return -1;
}

// The check uses unsigned bytes, so UTF-8 bytes of 0x80 and above pass and only C0 controls and
// DEL refuse.
bool hasControlCharacters(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The whole string must be an int32. For example, "12" gives 12, while "12a" (stops before the
// end), "", " 7" and "3000000000" (out of range) all give nullopt.
std::optional<std::int32_t> parseFormNumber(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  if (hasControlCharacters(name)) return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// Only the first refusal is kept, so the earliest cause is the one answered. It always returns
// false so callers can write `return refuse(...)`.
bool UploadForm::refuse(int status, const std::string& why) {
  if (!refused_) {
    refused_ = true;
    refusal_ = {status, why};
  }
  return false;
}

bool UploadForm::beginPart(const std::string& name, const std::string& filename, const std::string& contentType) {
  if (refused_) return false;
  // The previous part is closed first, so its value is checked before any later part is accepted.
  if (!closePart()) return false;
  const int index = fieldIndex(name);
  if (index < 0) return refuse(400, "unknown field");
  // next_ is one past the last field begun, so a repeat or an earlier field refuses. Skipping
  // ahead is allowed here, and the skipped fields are caught in finish.
  if (index < next_) return refuse(400, "field repeated or out of order");
  // gc_id is taken only directly after gc_alias, and gc_alias must be followed by gc_id.
  if (index == kGcId && current_ != kGcAlias) return refuse(400, "gc_id without gc_alias");
  if (current_ == kGcAlias && index != kGcId) return refuse(400, "gc_alias without gc_id");
  const Field& field = kWireOrder[static_cast<std::size_t>(index)];
  if (field.kind == Kind::File) {
    if (!isPlainFileName(filename)) return refuse(400, "file name refused");
    if (contentType != field.contentType) return refuse(415, "wrong content type");
  } else if (!filename.empty()) {
    return refuse(400, "a file where a value belongs");
  }
  current_ = index;
  next_ = index + 1;
  // The bit for the field is set as the part begins, even when its value is refused later.
  seen_ |= 1u << index;
  value_.clear();
  return true;
}

bool UploadForm::append(const char* data, std::size_t size) {
  if (refused_) return false;
  // Zero bytes before any part are tolerated, and anything more refuses.
  if (current_ < 0) return size == 0 || refuse(400, "bytes before the first part");
  std::size_t limit = limits_.valueBytes;
  if (current_ == kArchive) limit = limits_.archiveBytes;
  if (current_ == kThumbnail) limit = limits_.thumbnailBytes;
  // The size is checked without adding, so it cannot wrap. For example, with a limit of 255, a
  // buffer of 250 and 10 new bytes: 10 ≤ 255, but 250 > 245, so the part refuses.
  if (size > limit || value_.size() > limit - size) return refuse(413, "part too large");
  value_.append(data, size);
  return true;
}

bool UploadForm::closePart() {
  if (current_ < 0) return true;
  const int index = current_;
  // The value is moved out of value_ on success, and the clear below resets the moved-from buffer
  // for the next part.
  std::string& value = value_;
  const Field& field = kWireOrder[static_cast<std::size_t>(index)];
  if (field.kind == Kind::Number) {
    const std::optional<std::int32_t> number = parseFormNumber(value);
    if (!number) return refuse(400, std::string("not a number: ") + field.name);
    fields_.*field.number = *number;
  } else if (field.kind == Kind::Text) {
    if (hasControlCharacters(value)) return refuse(400, std::string("control characters in ") + field.name);
    fields_.*field.text = std::move(value);
    if (index == kGcId) fields_.has_gc = true;
  } else if (index == kArchive) {
    // Empty is answered "empty" at the end; anything else must be a zip from its first
    // byte (a local file header), not something that merely mentions one.
    if (!value.empty() && value.compare(0, 4, std::string("PK\x03\x04", 4)) != 0) {
      return refuse(415, "level_file is not a zip archive");
    }
    fields_.*field.text = std::move(value);
  } else {
    // Served back as image/jpeg: it must be a picture of a thumbnail's size, not anything
    // that merely starts as one.
    std::string why;
    if (!jpegSize(value, limits_.thumbnailPicture, why)) return refuse(415, "level_thumb is not a JPEG image: " + why);
    fields_.*field.text = std::move(value);
  }
  value_.clear();
  return true;
}

std::optional<UploadFields> UploadForm::finish() {
  // finish reads its input through closePart, so the last part is checked here like any other.
  if (refused_ || !closePart()) return std::nullopt;
  // Resetting current_ means a second finish does not close the same part again.
  current_ = -1;
  // The refusal carries status 200 and kEmptyReply as its body, which is the "empty" answer.
  if (!(seen_ & (1u << kArchive)) || fields_.archive.empty()) {
    refuse(200, kEmptyReply);
    return std::nullopt;
  }
  // Every field is required but the two game-service names, which come as a pair.
  const unsigned gc = (1u << kGcAlias) | (1u << kGcId);
  // With 12 fields, all is 0xFFF, one bit per field.
  const unsigned all = (1u << kWireOrder.size()) - 1;
  // If only the gc pair is missing, seen_ | gc equals all and seen_ & gc is 0, so the form is
  // accepted. If gc_alias came and the body ended before gc_id, the second test refuses it.
  if ((seen_ | gc) != all || ((seen_ & gc) != 0 && (seen_ & gc) != gc)) {
    refuse(400, "form incomplete");
    return std::nullopt;
  }
  return fields_;
}

}  // namespace levelserver
