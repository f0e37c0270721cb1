#pragma once
// Fills a 2D or cube texture from a file named without its extension. A ".pvr" file (PVR
// version 3, every level and face) comes first. Without one, a 2D texture is made from the
// first of name + ".jpg", ".png", ".tga", ".bmp" that exists, with the alpha taken from the
// red channel of name + "Alpha" + the same extensions when that exists; an alpha image on
// its own makes a white texture with that alpha. A plain 8-bit RGB or RGBA PNG loaded into
// a GL texture streams in a band of rows at a time, so no whole decoded copy is held.
#include <cstdint>

#include "xt/String.h"
#include "xt/gl/PixelFormat.h"

namespace xt {

class FileSystem;
class Texture2D;
class TextureCube;
class Image;

struct TextureLoadOptions {
  PixelFormat format = PF_FromFile;  // forced format, or PF_FromFile for the file's own
  int32_t reserved = 0;              // kept by callers in their records; never read here
  int32_t filter = 1;                // 0 nearest, 1 linear (+ nearest mip), other: trilinear
};

class TextureLoader {
 public:
  // The file system is not owned.
  explicit TextureLoader(FileSystem* fileSystem);

  // name is a path without extension and becomes the texture's name. Throws
  // xt::IOException "texture <name> not found!" when neither a ".pvr" nor an image (nor
  // an alpha image) exists, "unable to load image: " for an undecodable image, and
  // IOException for unusable PVR files or an alpha image of another size. A forced
  // format that cannot be made from the file throws xt::Exception. Nothing is uploaded
  // when anything throws, except for a streamed PNG whose data turns out damaged part-way:
  // its texture keeps the rows read before the whole-image decoder refuses the file.
  void load2D(Texture2D& texture, const String& name, const TextureLoadOptions& options);
  // Only name + ".pvr" is tried; nothing happens when it does not exist. The file must
  // have 6 square faces (xt::IOException otherwise). Uploaded with filter 1.
  void loadCube(TextureCube& texture, const String& name, const TextureLoadOptions& options);

  FileSystem* fileSystem;

 private:
  // The first existing of base + each image extension; empty when none exists.
  String findImage(const String& base);
  Image decode(const String& path);
};

}  // namespace xt
