#include "xt/gl/TextureLoader.h"

#include <memory>

#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/Stream.h"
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
