// Feeds arbitrary bytes to the image decoder, then puts whatever it accepts through the
// image operations and through the texture loader as both a colour and an alpha image.
#include <cstddef>
#include <cstdint>

#include "texture_support.h"
#include "xt/gl/Image.h"
#include "xt/gl/TextureLoader.h"

#include <stb/stb_image.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A few header bytes can announce an image of many megapixels (a TGA header has no magic
  // and stb fills what is missing). The decoder's own size cap is tested elsewhere; here
  // such images only spend the time limit on copying pixels.
  int w = 0, h = 0, channels = 0;
  if (stbi_info_from_memory(data, int(size), &w, &h, &channels) && int64_t(w) * h > (1 << 20)) return 0;
  xt::MemoryInStream stream(data, int32_t(size));
  xt::Image image;
  try {
    image = xt::Image::load(stream);
  } catch (const xt::Exception&) {
    return 0;
  }
  if (image.width < 1 || image.height < 1 || image.pixels.count() != image.width * image.height) __builtin_trap();

  const xt::Image nearest(image, 3, 5, xt::Image::Nearest);
  const xt::Image bilinear(image, 7, 2, xt::Image::Bilinear);
  const xt::Image corner(image, image.width / 2, image.height / 2, image.width - image.width / 2,
                         image.height - image.height / 2);
  image.setAlphaFrom(nearest);
  image.flipVertical();
  fuzzsupport::sink = nearest.pixels[0] ^ bilinear.pixels[13] ^ corner.pixels[0];
  if (image.pixels.count() <= 4096) {
    xt::MemoryOutStream out;
    if (!image.writeTga(out)) __builtin_trap();
  }

  fuzzsupport::MemoryFileSystem files;
  files.files["t.png"] = {data, size};
  files.files["tAlpha.png"] = {data, size};
  xt::TextureLoader loader(&files);
  fuzzsupport::TouchingTexture2D texture;
  try {
    loader.load2D(texture, "t", xt::TextureLoadOptions{});
  } catch (const xt::Exception&) {
  }
  return 0;
}
