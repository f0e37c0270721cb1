#include "xt/gl/TextureLoader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/Stream.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/Image.h"
#include "xt/gl/PvrReader.h"
#include "xt/gl/Texture.h"

namespace xt {

namespace {

const char* const kImageExtensions[] = {".jpg", ".png", ".tga", ".bmp"};

// The format the levels go to GL in, refused when GL cannot take it or the file's data
// cannot be turned into it.
PixelFormat pvrUploadFormat(const String& name, PixelFormat fileFormat, PixelFormat requested) {
  const PixelFormat format = requested == PF_FromFile ? fileFormat : requested;
  const PixelFormat upload = uploadFormat(format);
  if (upload == PF_None || pixelFormatToGL(upload).internalFormat == 0 ||
      !PixelConverter::canConvert(fileFormat, upload)) {
    throw Exception(String::formatted("texture %s: cannot load %s data as %s", name.c_str(),
                                      pixelFormatInfo(fileFormat).name, pixelFormatInfo(format).name));
  }
  return upload;
}

// One block holding `faces` faces of every level in `format`, face-major, with the level
// pointers set into it (6 x 13, the rest null).
std::unique_ptr<uint8_t[]> levelBlock(const TextureReaderPVR& reader, int32_t faces, PixelFormat format,
                                      void* levels[TextureReaderPVR::kMaxFaces * TextureReaderPVR::kMaxLevels]) {
  const int64_t faceBytes = reader.faceBytes(format);
  auto block = std::make_unique_for_overwrite<uint8_t[]>(size_t(faceBytes * faces));
  uint8_t* at = block.get();
  for (int32_t f = 0; f < faces; ++f) {
    for (int32_t i = 0; i < reader.mipCount(); ++i) {
      levels[f * TextureReaderPVR::kMaxLevels + i] = at;
      at += imageSize(mipExtent(reader.width(), i), mipExtent(reader.height(), i), format);
    }
  }
  return block;
}

std::unique_ptr<InStream> openStream(FileSystem& fileSystem, const String& path) {
  return std::unique_ptr<InStream>(fileSystem.openRead(path));
}

// Rows handed to GL per call while a PNG streams in: a 2048-wide atlas passes through a
// 512 KB band instead of a whole decoded copy beside the one the driver keeps.
constexpr int32_t kBandRows = 64;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "file ends early");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

void ignorePngWarning(png_structp, png_const_charp) {}

// A plain 8-bit RGB or RGBA PNG read row by row. Anything else (palettes, grey, 16 bits,
// transparency chunks, interlacing) is left to the whole-image decoder, which already
// turns those into the pixels the game expects.
class PngRows {
 public:
  explicit PngRows(const std::vector<uint8_t>& bytes) : source{bytes.data(), bytes.size(), 0} {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignorePngWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngRows() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads the header; false when the file is not one this reader streams.
  bool begin() {
    if (!png || !info) return false;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_tRNS) || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGBA) ||
        w == 0 || h == 0 || w > png_uint_32(Image::kMaxSize) || h > png_uint_32(Image::kMaxSize)) {
      return false;
    }
    width = int32_t(w);
    height = int32_t(h);
    channels = colour == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    return true;
  }

  // Reads the next `count` rows into `out`, `stride` bytes apart; false on damaged data.
  bool rows(uint8_t* out, int32_t count, size_t stride) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int32_t i = 0; i < count; ++i) png_read_row(png, out + size_t(i) * stride, nullptr);
    return true;
  }

  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;

 private:
  PngSource source;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

std::vector<uint8_t> readAll(FileSystem& fileSystem, const String& path) {
  std::unique_ptr<InStream> stream = openStream(fileSystem, path);
  const int64_t size = stream->size();
  std::vector<uint8_t> bytes;
  if (size <= 0 || size > INT32_MAX) return bytes;
  bytes.resize(size_t(size));
  if (stream->read(bytes.data(), int32_t(size)) != int32_t(size)) bytes.clear();
  stream->close();
  return bytes;
}

// Streams a PNG into a GL texture: its storage first, then the rows a band at a time. An
// RGBA file goes up as RGBA even when every pixel is opaque (the whole-image path would
// have sent RGB): sampled, both give the same colours and an alpha of one. False, with
// the texture to be filled again by the caller, when the file is not one PngRows reads
// or its data is damaged.
bool streamPng(Texture2D_GLES2& texture, FileSystem& fileSystem, const String& path, const String& name,
               int32_t filter) {
  if (!gl.glTexSubImage2D || !gl.glPixelStorei) return false;
  const std::vector<uint8_t> bytes = readAll(fileSystem, path);
  if (bytes.empty()) return false;
  PngRows png(bytes);
  if (!png.begin()) return false;
  const PixelFormat format = png.channels == 4 ? PF_R8G8B8A8 : PF_R8G8B8;
  const GLenum glFormat = png.channels == 4 ? GL_RGBA : GL_RGB;
  const size_t stride = size_t(png.width) * size_t(png.channels);
  std::vector<uint8_t> band(stride * size_t(std::min(kBandRows, png.height)));
  const void* noPixels[1] = {nullptr};
  texture.upload(name.c_str(), png.width, png.height, 1, format, filter, noPixels);
  // The rows are packed: a width times three need not be a multiple of four.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool ok = true;
  for (int32_t y = 0; ok && y < png.height; y += kBandRows) {
    const int32_t count = std::min(kBandRows, png.height - y);
    ok = png.rows(band.data(), count, stride);
    if (ok) gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, png.width, count, glFormat, GL_UNSIGNED_BYTE, band.data());
  }
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return ok;
}

}  // namespace

TextureLoader::TextureLoader(FileSystem* files) : fileSystem(files) {}

String TextureLoader::findImage(const String& base) {
  for (const char* extension : kImageExtensions) {
    String path(base.c_str(), extension);
    if (fileSystem->exists(path)) return path;
  }
  return String();
}

Image TextureLoader::decode(const String& path) {
  std::unique_ptr<InStream> stream = openStream(*fileSystem, path);
  Image image = Image::load(*stream);
  stream->close();
  return image;
}

void TextureLoader::load2D(Texture2D& texture, const String& name, const TextureLoadOptions& options) {
  const String pvrPath(name.c_str(), ".pvr");
  if (fileSystem->exists(pvrPath)) {
    std::unique_ptr<InStream> stream = openStream(*fileSystem, pvrPath);
    TextureReaderPVR reader(*stream);
    const PixelFormat upload = pvrUploadFormat(name, reader.format(), options.format);
    void* levels[TextureReaderPVR::kMaxFaces * TextureReaderPVR::kMaxLevels] = {};
    // Only face 0 is kept; the reader skips the other faces of a cube file.
    std::unique_ptr<uint8_t[]> block = levelBlock(reader, 1, upload, levels);
    PixelConverter converter(reader.format(), upload);
    reader.readLevel(levels, converter);
    texture.upload(name.c_str(), reader.width(), reader.height(), reader.mipCount(), upload, options.filter, levels);
    stream->close();
    return;
  }

  // A ".dds" beside the name is no texture of ours: the images are looked for as usual.
  const String colorPath = findImage(name);
  const String alphaPath = findImage(String(name.c_str(), "Alpha"));
  if (colorPath.empty() && alphaPath.empty()) {
    throw IOException(String::formatted("texture %s not found!", name.c_str()));
  }

  // A PNG without a separate alpha image needs no whole decoded copy: it streams straight
  // into a GL texture (other textures, such as the tests' recorders, take whole images).
  auto* glTexture = dynamic_cast<Texture2D_GLES2*>(&texture);
  if (glTexture && alphaPath.empty() && options.format == PF_FromFile && colorPath.endsWith(".png") &&
      streamPng(*glTexture, *fileSystem, colorPath, name, 1)) {
    return;
  }

  Image image;
  if (!colorPath.empty()) image = decode(colorPath);
  bool hasAlpha = false;
  if (!alphaPath.empty()) {
    const Image alpha = decode(alphaPath);
    if (colorPath.empty()) image = Image(alpha.width, alpha.height);
    if (!image.setAlphaFrom(alpha)) {
      throw IOException(String::formatted("texture %s: alpha image is %d x %d, the image %d x %d", name.c_str(),
                                          int(alpha.width), int(alpha.height), int(image.width), int(image.height)));
    }
    hasAlpha = true;
  } else {
    hasAlpha = image.hasTransparency();
  }

  const PixelFormat format = options.format == PF_FromFile ? (hasAlpha ? PF_R8G8B8A8 : PF_R8G8B8X8) : options.format;
  const PixelFormat upload = uploadFormat(format);
  const int32_t count = image.pixels.count();
  uint8_t* bytes = reinterpret_cast<uint8_t*>(image.pixels.data());
  if (upload == PF_R8G8B8) {
    // Three bytes a pixel, packed in place from the front; a forced RGB format drops
    // the alpha too, or GL would read the 4-byte pixels as 3-byte ones.
    for (int32_t i = 0; i < count; ++i) {
      bytes[3 * i] = bytes[4 * i];
      bytes[3 * i + 1] = bytes[4 * i + 1];
      bytes[3 * i + 2] = bytes[4 * i + 2];
    }
  } else if (upload == PF_R8G8B8A8) {
    if (!hasAlpha) {
      for (int32_t i = 0; i < count; ++i) bytes[4 * i + 3] = 255;
    }
  } else {
    throw Exception(
        String::formatted("texture %s: an image cannot be loaded as %s", name.c_str(), pixelFormatInfo(format).name));
  }
  const void* levels[1] = {bytes};
  texture.upload(name.c_str(), image.width, image.height, 1, upload, 1, levels);
}

void TextureLoader::loadCube(TextureCube& texture, const String& name, const TextureLoadOptions& options) {
  const String pvrPath(name.c_str(), ".pvr");
  if (!fileSystem->exists(pvrPath)) return;
  std::unique_ptr<InStream> stream = openStream(*fileSystem, pvrPath);
  TextureReaderPVR reader(*stream);
  if (reader.faceCount() != TextureReaderPVR::kMaxFaces || reader.width() != reader.height()) {
    throw IOException(String::formatted("texture %s: a cube needs 6 square faces, the file has %d of %d x %d",
                                        name.c_str(), int(reader.faceCount()), int(reader.width()),
                                        int(reader.height())));
  }
  const PixelFormat upload = pvrUploadFormat(name, reader.format(), options.format);
  void* levels[TextureReaderPVR::kMaxFaces * TextureReaderPVR::kMaxLevels] = {};
  std::unique_ptr<uint8_t[]> block = levelBlock(reader, TextureReaderPVR::kMaxFaces, upload, levels);
  PixelConverter converter(reader.format(), upload);
  reader.readLevel(levels, converter);
  texture.upload(name.c_str(), reader.width(), reader.mipCount(), upload, 1, levels);
  stream->close();
}

}  // namespace xt
