// Feeds arbitrary bytes to the bitmap font reader, then measures and lays out the same
// bytes as UTF-8 text into a small quad batch, which fills up and refuses quads. The batch
// is never flushed, so no GL is needed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xt/MemoryStream.h"
#include "xt/gl/BitmapFont.h"
#include "xt/gl/QuadBatch.h"
#include "xt/gl/TextureAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static xt::QuadBatch batch(16, 32, 64);
  xt::Sprite page;
  page.width = 256;
  page.height = 256;

  xt::BitmapFont font;
  font.batch = &batch;
  font.page = &page;
  font.invPageWidth = 1.0f / 256.0f;
  font.invPageHeight = 1.0f / 256.0f;
  xt::MemoryInStream in(data, int32_t(size));
  font.read(in);

  std::string text(reinterpret_cast<const char*>(data), size);
  xt::TextStyle style;
  style.size = 24.0f;
  style.flags = size > 0 ? data[0] & 15 : 0;
  font.measureText(style, text.c_str());
  font.drawText({10.0f, 20.0f}, style, text.c_str());
  if (batch.vertexCount > batch.maxVertices || batch.recordCount > batch.maxRecords) __builtin_trap();
  batch.recordCount = 0;
  batch.triangleCount = 0;
  batch.vertexCount = 0;
  return 0;
}
