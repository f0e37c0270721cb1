/*
 * Loads images into GL textures and keeps them in two hashed tables of the texture system. A
 * GLImage reads its file whole through the file layer it holds, decodes it (PVR through a reader
 * and a converter to RGBA, other formats through stb with the file's own channel count) and
 * uploads it with linear filtering. TextureSystem loads a texture on its first lookup, keyed by
 * the base path plus the name (or both paths of a colour and alpha pair), and hands the same
 * record to every later lookup. List files add sub-textures, named rectangles of an atlas texture,
 * which getTexture consults before any file. removeById drops every record of one GL name from
 * both tables.
 */
#include "render/TextureSystem.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/Stream.h"
#include "xt/base/LcgRandom.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/PixelFormat.h"
#include "xt/gl/PvrReader.h"

namespace {

// Both tables are allocated under this one name, and it is the name logged.
constexpr const char* kTableName = "TextureSystem::hashtable";
// A decoded image larger than this is refused before it is uploaded.
constexpr int32_t kMaxImageSide = 8192;

// Missing when there is no stream or opening throws; Short when the size is out of range or a read
// returns nothing.
enum class ReadResult { Ok, Missing, Short };

// No file layer reads nothing: every file is missing.
ReadResult readWhole(xt::FileSystem* files, const char* path, std::vector<uint8_t>& out) {
  if (!files) return ReadResult::Missing;
  std::unique_ptr<xt::InStream> stream;
  try {
    // Any std::exception from opening counts as a missing file, the same as a null stream.
    stream.reset(files->openRead(xt::String(path)));
  } catch (const std::exception&) {
    return ReadResult::Missing;
  }
  if (!stream) return ReadResult::Missing;
  const int64_t size = stream->size();
  // A negative size or one above 256 MiB fails before anything is allocated; a 300 MiB file gives
  // Short.
  if (size < 0 || size > int64_t(256) * 1024 * 1024) return ReadResult::Short;
  out.resize(size_t(size));
  int64_t done = 0;
  while (done < size) {
    const int32_t want = int32_t(std::min<int64_t>(size - done, 1 << 30));
    // readAt takes its offset explicitly, so each pass continues at `done`; a zero or negative
    // count ends the loop as Short instead of spinning.
    const int32_t got = stream->readAt(out.data() + done, done, want);
    if (got <= 0) return ReadResult::Short;
    done += got;
  }
  return ReadResult::Ok;
}

// Pixels decoded by stb with the file's own channel count.
struct Decoded {
  int32_t width = 0, height = 0, channels = 0;
  // The stb deleter frees the pixels on every return path, including a failed combine.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
  std::string reason;
};

bool decode(xt::FileSystem* files, const char* path, Decoded& d) {
  std::vector<uint8_t> bytes;
  const ReadResult r = readWhole(files, path, bytes);
  if (r != ReadResult::Ok) {
    // This text ends up in the caller's log line after the path.
    d.reason = r == ReadResult::Missing ? "can't fopen" : "short read";
    return false;
  }
  if (bytes.size() > size_t(INT32_MAX)) {
    d.reason = "file too large";
    return false;
  }
  int w = 0, h = 0, n = 0;
  // Reading only the header first refuses an oversized image, e.g. 10000 by 100, before any pixels
  // are decoded.
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 || w > kMaxImageSide ||
      h > kMaxImageSide) {
    d.reason = stbi_failure_reason() ? stbi_failure_reason() : "unknown image type";
    return false;
  }
  // Zero requested components keeps the file's layout: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  // bytes per pixel.
  d.pixels.reset(stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 0));
  if (!d.pixels) {
    d.reason = stbi_failure_reason() ? stbi_failure_reason() : "decoding failed";
    return false;
  }
  d.width = w;
  d.height = h;
  d.channels = n;
  return true;
}

// Answers 0 when the GL entry points are not loaded or no name was generated; on success the new
// texture is left bound. `packed` sets byte row alignment for this upload only and then puts back
// 4, the GL default.
uint32_t upload(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels, bool clamp, bool packed) {
  if (!xt::gl.glGenTextures || !xt::gl.glTexImage2D) return 0;
  GLuint name = 0;
  xt::gl.glGenTextures(1, &name);
  if (name == 0) return 0;
  xt::gl.glBindTexture(GL_TEXTURE_2D, name);
  if (packed) xt::gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = GLImage::glFormat(channels);
  // The internal format equals the pixel format, as OpenGL ES 2 requires.
  xt::gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  if (packed) xt::gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return name;
}

// Commas, spaces and tabs split tokens; the carriage return is one too, so lines ending in CRLF
// parse.
bool isDelimiter(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; }

// The whole token must be a finite number within [0, 1]: "0.5x", "nan", "1.2" and "-0.1" all fail.
bool parseFraction(const std::string& token, float& out) {
  const char* begin = token.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1.0) return false;
  out = float(v);
  return true;
}

}  // namespace

// Case-insensitive CRC32 starting from 0; a null name hashes as the empty name.
uint32_t textureNameHash(const char* name) {
  uint32_t crc = 0;
  return crc32TextNoCase(name ? name : "", &crc);
}

// --- GLImage ---

uint32_t GLImage::glFormat(int32_t channels) {
  // Three channels and any unlisted count both map to RGB.
  switch (channels) {
    case 1:
      return GL_LUMINANCE;
    case 2:
      return GL_LUMINANCE_ALPHA;
    case 4:
      return GL_RGBA;
    default:
      return GL_RGB;
  }
}

// Only a nonzero name is deleted, and the name is zeroed in every case; width and height keep
// their last values.
void GLImage::release() {
  if (name != 0 && xt::gl.glDeleteTextures) {
    GLuint n = name;
    xt::gl.glDeleteTextures(1, &n);
  }
  name = 0;
}

void GLImage::bind() const {
  if (xt::gl.glBindTexture) xt::gl.glBindTexture(GL_TEXTURE_2D, name);
}

// Releasing first means a refused size or failed upload leaves no texture, and width and height
// change only on success.
uint32_t GLImage::createFromPixels(int32_t w, int32_t h, int32_t channels, const uint8_t* pixels, bool clamp) {
  release();
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || !pixels) return 0;
  name = upload(w, h, channels, pixels, clamp, false);
  if (name) {
    width = w;
    height = h;
  }
  return name;
}

uint32_t GLImage::create(const char* path, bool clamp) {
  release();
  if (!path) return 0;
  // ".pvr" anywhere in the path selects this branch, not only as the extension.
  if (std::strstr(path, ".pvr")) {
    std::vector<uint8_t> bytes;
    const ReadResult r = readWhole(files, path, bytes);
    if (r == ReadResult::Missing) {
      gameLog("GLImage: Could not load file '%s'\n", path);
      return 0;
    }
    if (r == ReadResult::Short) {
      gameLog("GLImage: error reading file '%s'!", path);
      return 0;
    }
    try {
      xt::MemoryInStream stream(bytes.data(), int32_t(bytes.size()));
      xt::TextureReaderPVR reader(stream);
      // Every accepted PVR format is converted to 8-bit RGBA, so the upload below always uses 4
      // channels.
      if (!xt::PixelConverter::canConvert(reader.format(), xt::PF_R8G8B8A8)) {
        gameLog("GLImage: Could not load file '%s'\n", path);
        return 0;
      }
      // Room for the first level only: levels[0] is the one target and the other slots stay null.
      std::vector<uint8_t> rgba(size_t(reader.width()) * size_t(reader.height()) * 4);
      void* levels[xt::TextureReaderPVR::kMaxFaces * xt::TextureReaderPVR::kMaxLevels] = {};
      levels[0] = rgba.data();
      xt::PixelConverter converter(reader.format(), xt::PF_R8G8B8A8);
      reader.readLevel(levels, converter);
      name = upload(reader.width(), reader.height(), 4, rgba.data(), clamp, false);
      if (name) {
        width = reader.width();
        height = reader.height();
      }
    } catch (const std::exception&) {
      gameLog("GLImage: error reading file '%s'!", path);
      name = 0;
    }
    return name;
  }
  Decoded d;
  if (!decode(files, path, d)) {
    gameLog("GLImage::create Could not load file '%s': %s\n", path, d.reason.c_str());
    return 0;
  }
  name = upload(d.width, d.height, d.channels, d.pixels.get(), clamp, false);
  if (name) {
    width = d.width;
    height = d.height;
  }
  return name;
}

uint32_t GLImage::createCombined(const char* colourPath, const char* alphaPath, bool clamp) {
  release();
  Decoded colour;
  if (!decode(files, colourPath, colour)) {
    gameLog("GLImage::create (1) Could not load file '%s': %s\n", colourPath, colour.reason.c_str());
    return 0;
  }
  // The colour image must give at least three bytes per pixel, because its first three are copied.
  if (colour.channels != 3 && colour.channels != 4) {
    gameLog("Images '%s' and '%s' cannot be combined because the former is not RGB or RGBA\n", colourPath, alphaPath);
    return 0;
  }
  Decoded alpha;
  if (!decode(files, alphaPath, alpha)) {
    gameLog("GLImage::create (2) Could not load file '%s': %s\n", alphaPath, alpha.reason.c_str());
    return 0;
  }
  // Equal sizes let pixel i of one image pair with pixel i of the other.
  if (colour.width != alpha.width || colour.height != alpha.height) {
    gameLog("Images '%s' (%dx%d) and '%s' (%dx%d) cannot be combined because of different resolutions\n", colourPath,
            colour.width, colour.height, alphaPath, alpha.width, alpha.height);
    return 0;
  }
  const size_t pixels = size_t(colour.width) * size_t(colour.height);
  std::vector<uint8_t> rgba(pixels * 4);
  const stbi_uc* c = colour.pixels.get();
  const stbi_uc* a = alpha.pixels.get();
  for (size_t i = 0; i < pixels; ++i) {
    const stbi_uc* cp = c + i * size_t(colour.channels);
    const stbi_uc* ap = a + i * size_t(alpha.channels);
    rgba[i * 4 + 0] = cp[0];
    rgba[i * 4 + 1] = cp[1];
    rgba[i * 4 + 2] = cp[2];
    // An alpha image with three or more channels gives the mean of its first three, e.g. 30, 60,
    // 90 gives 60; one with one or two channels gives its first byte, the grey.
    rgba[i * 4 + 3] = alpha.channels >= 3 ? uint8_t((int(ap[0]) + int(ap[1]) + int(ap[2])) / 3) : ap[0];
  }
  name = upload(colour.width, colour.height, 4, rgba.data(), clamp, true);
  if (name) {
    width = colour.width;
    height = colour.height;
  }
  return name;
}

// --- TextureSystem ---

TextureSystem::TextureSystem(xt::FileSystem& fileLayer) : files(&fileLayer) { allocateTables(); }

// Both tables get the same entry count and name.
void TextureSystem::allocateTables() {
  gameLog("allocate... %s", kTableName);
  textures.allocate(kTableEntries, kTableName);
  subTextures.allocate(kTableEntries, kTableName);
}

TextureSystem::~TextureSystem() {
  // next(nullptr) yields the first record; each is removed from its table before it is deleted,
  // until the table is empty.
  while (SubTextureRecord* s = subTextures.next(nullptr)) {
    subTextures.remove(s);
    delete s;
  }
  while (TextureRecord* t = textures.next(nullptr)) {
    textures.remove(t);
    delete t;  // deletes its GL texture
  }
  subTextures.deallocate();
  textures.deallocate();
}

void TextureSystem::removeById(uint32_t glName) {
  // The following record is fetched before t is removed and deleted, so the walk never steps from
  // a freed record.
  for (TextureRecord* t = textures.next(nullptr); t;) {
    TextureRecord* following = textures.next(t);
    if (t->glName == glName) {
      textures.remove(t);
      delete t;
    }
    t = following;
  }
  for (SubTextureRecord* s = subTextures.next(nullptr); s;) {
    SubTextureRecord* following = subTextures.next(s);
    // Sub-textures cut from an atlas with this GL name go too, so no name lookup hands out a
    // deleted texture.
    if (s->atlasName == glName) {
      subTextures.remove(s);
      delete s;
    }
    s = following;
  }
}

const SubTextureRecord* TextureSystem::findSubTexture(const char* name) const {
  // Found by the hash and then the exact name; a null name finds nothing.
  return name ? subTextures.find(textureNameHash(name), name) : nullptr;
}

namespace {

// Each output is optional and a null pointer is skipped.
void fillOutputs(const TextureRecord& t, uint32_t* glName, float* matrix, TextureInfo* info) {
  if (glName) *glName = t.glName;
  if (matrix) std::memcpy(matrix, t.matrix, sizeof t.matrix);
  if (info) {
    std::memcpy(info->matrix, t.matrix, sizeof t.matrix);
    std::memcpy(info->offset, t.offset, sizeof t.offset);
    std::memcpy(info->scale, t.scale, sizeof t.scale);
    info->width = t.width;
    info->height = t.height;
    info->glName = t.glName;
  }
}

}  // namespace

// The hash comes from the stored name, the full key, so find with the same key meets this record;
// the table takes over the raw pointer.
TextureRecord* TextureSystem::insertTexture(std::unique_ptr<TextureRecord> record) {
  record->hash = textureNameHash(record->name.c_str());
  record->glName = record->image.name;
  record->width = record->image.width;
  record->height = record->image.height;
  TextureRecord* kept = record.release();
  textures.insert(kept);
  return kept;
}

bool TextureSystem::getTexture(const char* name, uint32_t* glName, float* matrix, TextureInfo* info) {
  if (!name) return false;
  // A sub-texture of the same name shadows any file, and is matched on the bare name without the
  // base path.
  if (const SubTextureRecord* s = findSubTexture(name)) {
    if (glName) *glName = s->atlasName;
    if (matrix) std::memcpy(matrix, s->matrix, sizeof s->matrix);
    if (info) {
      std::memcpy(info->matrix, s->matrix, sizeof s->matrix);
      // Offset and scale are the rectangle's fractions of the atlas; width and height are the
      // pixel sizes worked out at list load.
      info->offset[0] = s->x;
      info->offset[1] = s->y;
      info->scale[0] = s->width;
      info->scale[1] = s->height;
      info->width = s->pixelWidth;
      info->height = s->pixelHeight;
      info->glName = s->atlasName;
    }
    return true;
  }
  // The key includes the base path, so the same name under another base path loads a separate
  // record.
  const std::string full = std::string(basePath.c_str()) + name;
  TextureRecord* t = textures.find(textureNameHash(full.c_str()), full.c_str());
  if (!t) {
    auto record = std::make_unique<TextureRecord>();
    record->image.files = files;
    // On either failure nothing is inserted and the unique_ptr frees the record, so a failed name
    // is tried again on each call.
    if (record->name.assign(full.c_str()) == 0 || record->image.create(full.c_str(), true) == 0) {
      gameLog("TextureSystem: %s could not be loaded!\n", full.c_str());
      return false;
    }
    t = insertTexture(std::move(record));
  }
  fillOutputs(*t, glName, matrix, info);
  return true;
}

bool TextureSystem::getTexture2(const char* colourName, const char* alphaName, uint32_t* glName, float* matrix,
                                TextureInfo* info) {
  if (!colourName || !alphaName) return false;
  gameLog("[INFO] Loading texture2 %s\n", colourName);
  const std::string colour = std::string(basePath.c_str()) + colourName;
  const std::string alpha = std::string(basePath.c_str()) + alphaName;
  // The pair is cached under both full paths joined, in the same table as single textures.
  const std::string key = colour + alpha;
  TextureRecord* t = textures.find(textureNameHash(key.c_str()), key.c_str());
  if (!t) {
    auto record = std::make_unique<TextureRecord>();
    record->image.files = files;
    if (record->name.assign(key.c_str()) == 0 ||
        record->image.createCombined(colour.c_str(), alpha.c_str(), true) == 0) {
      gameLog("TextureSystem: %s could not be loaded!\n", key.c_str());
      return false;
    }
    t = insertTexture(std::move(record));
  }
  fillOutputs(*t, glName, matrix, info);
  return true;
}

// A linear walk that answers the first record with this GL name.
const float* TextureSystem::findByTextureName(uint32_t glName) const {
  for (TextureRecord* t = textures.next(nullptr); t; t = textures.next(t)) {
    if (t->glName == glName) return t->matrix;
  }
  return nullptr;
}

// The tables keep no count, so both counts walk every record.
int32_t TextureSystem::textureCount() const {
  int32_t n = 0;
  for (TextureRecord* t = textures.next(nullptr); t; t = textures.next(t)) ++n;
  return n;
}

int32_t TextureSystem::subTextureCount() const {
  int32_t n = 0;
  for (SubTextureRecord* s = subTextures.next(nullptr); s; s = subTextures.next(s)) ++n;
  return n;
}

// A null list file reads the base path alone; missing or short files give -1, otherwise the number
// of entries added.
int32_t TextureSystem::loadList(const char* listFile, uint32_t atlasName, int32_t atlasWidth, int32_t atlasHeight) {
  const std::string path = std::string(basePath.c_str()) + (listFile ? listFile : "");
  std::vector<uint8_t> bytes;
  const ReadResult r = readWhole(files, path.c_str(), bytes);
  if (r == ReadResult::Missing) {
    gameLog("TextureSystem: %s could not be found!\n", path.c_str());
    return -1;
  }
  if (r == ReadResult::Short) {
    gameLog("TextureSystem: error reading file %s!\n", path.c_str());
    return -1;
  }
  return loadListText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path.c_str(), atlasName, atlasWidth,
                      atlasHeight);
}

int32_t TextureSystem::loadListText(const char* text, size_t size, const char* fileName, uint32_t atlasName,
                                    int32_t atlasWidth, int32_t atlasHeight) {
  // One entry a line: name, atlas file, two ignored tokens, x, y, one ignored token, width,
  // height. Lines are split here first, so an entry cut short can never borrow the tokens
  // of the next line.
  int32_t entries = 0;
  size_t pos = 0;
  // Lines starting with '#' are skipped only until the first other line, blank ones included; a
  // later '#' line is read as an entry.
  bool leading = true;
  while (text && pos < size) {
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    const std::string line(text + pos, end - pos);
    // Steps past the newline; a last line without one ends at `size`, which ends the loop.
    pos = end + 1;
    if (leading && !line.empty() && line[0] == '#') continue;
    leading = false;
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && isDelimiter(line[i])) ++i;
      size_t j = i;
      while (j < line.size() && !isDelimiter(line[j])) ++j;
      if (j > i) tokens.emplace_back(line, i, j - i);
      i = j;
    }
    if (tokens.empty()) continue;  // blank lines between entries
    float x = 0, y = 0, w = 0, h = 0;
    auto record = std::make_unique<SubTextureRecord>();
    // The first bad line stops the whole list; entries already added stay and are counted. A NUL
    // inside the line is refused because names are stored as C strings.
    if (tokens.size() < 9 || line.find('\0') != std::string::npos || !parseFraction(tokens[4], x) ||
        !parseFraction(tokens[5], y) || !parseFraction(tokens[7], w) || !parseFraction(tokens[8], h) ||
        record->name.assign(tokens[0].c_str()) == 0 || record->atlasFile.assign(tokens[1].c_str()) == 0) {
      gameLog("TextureSystem: Syntax error in %s!\n", fileName ? fileName : "");
      break;
    }
    // Atlas file names ending ".dds" are stored with ".png" instead.
    record->atlasFile.replace(".dds", ".png");
    // Column-major: scales by w and h and then translates by x and y, mapping the unit square onto
    // the rectangle; with x 0.25, y 0.5, w 0.125, h 0.25 the corner (1, 1) lands on (0.375, 0.75).
    const float m[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    std::memcpy(record->matrix, m, sizeof m);
    record->x = x;
    record->y = y;
    record->width = w;
    record->height = h;
    record->atlasName = atlasName;
    // Fractions are within [0, 1] and the atlas sides clamped, so these stay in range.
    const float aw = float(std::clamp(atlasWidth, 0, kMaxImageSide));
    const float ah = float(std::clamp(atlasHeight, 0, kMaxImageSide));
    // Adding 1.5 before truncation rounds to the nearest pixel and adds one: w 0.125 of a 512-wide
    // atlas gives 64 + 1.5, stored as 65.
    record->pixelWidth = int32_t(w * aw + 1.5f);
    record->pixelHeight = int32_t(h * ah + 1.5f);
    // Hashing the stored name lets findSubTexture match it by that name.
    record->hash = textureNameHash(record->name.c_str());
    subTextures.insert(record.release());
    ++entries;
  }
  return entries;
}
