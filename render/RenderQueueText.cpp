// The two game fonts and the text calls. Glyph quads collect in each font's own batch and
// are drawn with the Text effect after the buckets of a flush, or at once by flushText.
#include <cstdio>
#include <string>

#include "render/RenderQueue.h"
#include "xt/base/Log.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/TextureLoader.h"

namespace {

constexpr const char* kFontNames[RenderQueue::kFontCount] = {"Aldo_0", "Aldo_outline_0"};
constexpr const char* kFontAtlas = "Fonts/FontAtlas";
constexpr int32_t kFontRecords = 1024;
constexpr int32_t kFontTriangles = 32768;
constexpr int32_t kFontVertices = 98304;

uint8_t textToByte(float v) {
  float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return uint8_t(scaled);
}

// Formats into the 512-byte text buffer; a text the C library cannot format (an encoding
// error) becomes the empty text rather than whatever the buffer held.
void formatText(char (&buffer)[RenderQueue::kTextBufferSize], const char* format, va_list args) {
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
}

int32_t codePointCount(const char* text) {
  xt::Utf8Cursor cursor(text);
  int32_t n = 0;
  while (!cursor.atEnd()) {
    cursor.next();
    ++n;
  }
  return n;
}

}  // namespace

int32_t RenderQueue::loadFonts(const char* directory) {
  RenderQueueState& s = *state_;
  freeFonts();
  if (!s.resources) return -1;
  const xt::TextureLoadOptions options{xt::PF_FromFile, 0, 1};
  try {
    s.resources->loadAtlas(kFontAtlas, options);
  } catch (const std::exception& e) {
    gameLog("[ERROR] could not load the font atlas %s: %s", kFontAtlas, e.what());
    return -1;
  }
  s.fonts.resize(kFontCount);
  for (int32_t i = 0; i < kFontCount; ++i) {
    FontSlot& slot = s.fonts[size_t(i)];
    slot.name = kFontNames[i];
    slot.page = s.resources->findSprite(slot.name.c_str());
    slot.batch = std::make_unique<xt::QuadBatch>(kFontRecords, kFontTriangles, kFontVertices);
    if (!slot.batch->geometry) {
      freeFonts();
      return -1;
    }
    const std::string path = std::string(directory ? directory : "") + slot.name + ".fnt";
    slot.font = std::make_unique<xt::BitmapFont>(slot.batch.get(), slot.page, path.c_str());
    // The engine refuses a font without a line height (every glyph is scaled by its
    // reciprocal) and a page the atlas does not hold; the game has no text without them.
    if (slot.font->lineHeight <= 0.0f || slot.font->glyphs.count == 0 || !slot.page->texture || slot.page->width <= 0 ||
        slot.page->height <= 0) {
      gameLog("[ERROR] font %s could not be loaded from %s", slot.name.c_str(), path.c_str());
      freeFonts();
      return -1;
    }
  }
  s.textStyle.size = 1.0f;
  s.textShadowOffset[0] = 2.0f;
  s.textShadowOffset[1] = 2.0f;
  s.font = s.fonts[0].font.get();
  return 0;
}

void RenderQueue::freeFonts() {
  RenderQueueState& s = *state_;
  s.font = nullptr;
  s.fonts.clear();
}

void RenderQueue::setFont(int32_t index) {
  RenderQueueState& s = *state_;
  if (index >= 0 && index < int32_t(s.fonts.size())) s.font = s.fonts[size_t(index)].font.get();
}

void RenderQueue::setTextScale(float scale) { state_->textStyle.size = scale; }

float RenderQueue::getTextScale() const { return state_->textStyle.size; }

void RenderQueue::setTextColor(float r, float g, float b, float a) {
  xt::TextStyle& style = state_->textStyle;
  style.gradient = false;
  style.color = uint32_t(textToByte(r)) | uint32_t(textToByte(g)) << 8 | uint32_t(textToByte(b)) << 16 |
                uint32_t(textToByte(a)) << 24;
  style.color2 = style.color;
}

void RenderQueue::setTextShadowOffset(float dx, float dy) {
  state_->textShadowOffset[0] = dx;
  state_->textShadowOffset[1] = dy;
}

void RenderQueue::beginText(float) {}

void RenderQueue::queueText(float x, float y, const xt::TextStyle& style, const char* text) {
  RenderQueueState& s = *state_;
  xt::BitmapFont* font = s.font;
  if (!font || !font->batch) return;
  // A batch that cannot take every glyph of the text would drop glyphs without a word:
  // draw what the fonts hold now and start their batches again.
  const int32_t glyphs = codePointCount(text);
  const xt::QuadBatch& batch = *font->batch;
  if (batch.recordCount + glyphs > batch.maxRecords || batch.triangleCount + 2 * glyphs > batch.maxTriangles ||
      batch.vertexCount + 4 * glyphs > std::min(batch.maxVertices, xt::QuadBatch::kMaxAddressableVertices)) {
    drawFontPages(xt::Mat4::identity);
  }
  font->drawText({x, y}, style, text);
}

void RenderQueue::drawText(float x, float y, const char* format, ...) {
  if (!format) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  formatText(text, format, args);
  va_end(args);
  queueText(x, y, state_->textStyle, text);
}

void RenderQueue::drawTextShadowed(float x, float y, const char* format, ...) {
  if (!format) return;
  RenderQueueState& s = *state_;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  formatText(text, format, args);
  va_end(args);
  xt::TextStyle shadow = s.textStyle;
  shadow.gradient = false;
  shadow.color = s.textStyle.color & 0xFF000000u;
  shadow.color2 = shadow.color;
  queueText(x + s.textShadowOffset[0], y + s.textShadowOffset[1], shadow, text);
  queueText(x, y, s.textStyle, text);
}

float RenderQueue::textWidth(const char* format, ...) {
  RenderQueueState& s = *state_;
  if (!format || !s.font) return 0.0f;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  formatText(text, format, args);
  va_end(args);
  return s.font->measureText(s.textStyle, text);
}

xt::BitmapFont::Span RenderQueue::textSpan(const char* text) const {
  const RenderQueueState& s = *state_;
  if (!text || !s.font) return {};
  return s.font->measureSpan(s.textStyle, text);
}

xt::TextInk RenderQueue::textInk(const char* text) const {
  const RenderQueueState& s = *state_;
  if (!text || !s.font) return {};
  return s.font->measureInk(s.textStyle, text);
}

void RenderQueue::measureText(float* width, float* scale, const char* format, ...) {
  RenderQueueState& s = *state_;
  if (scale) *scale = s.textStyle.size;
  if (!width) return;
  *width = 0.0f;
  if (!format || !s.font) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  formatText(text, format, args);
  va_end(args);
  *width = s.font->measureText(s.textStyle, text);
}

void RenderQueue::drawFontPages(const xt::Mat4& matrix) {
  RenderQueueState& s = *state_;
  xt::Effect* effect = s.effects[EffectSlot::Text].get();
  xt::EffectPass* pass = nullptr;
  if (effect && effect->techniques.count() > 0 && effect->techniques[0]->passes.count() > 0)
    pass = effect->techniques[0]->passes[0].get();
  for (FontSlot& slot : s.fonts) {
    if (!slot.batch || slot.batch->recordCount == 0) continue;
    if (!pass || !pass->program) {
      // Without the Text effect the glyphs cannot be drawn; they must not pile up either.
      slot.batch->flush(nullptr, matrix);
      continue;
    }
    pass->apply();
    slot.batch->flush(pass->program, matrix);
  }
}

void RenderQueue::flushText(const xt::Mat4& matrix) {
  drawFontPages(matrix);
  // Quads still queued in the buckets hold index ranges of the immediate batch: emptying
  // it now would let the next quads overwrite them before they are drawn.
  if (!anyCommandQueued()) reset();
}
