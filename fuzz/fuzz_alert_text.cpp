// Alert texts as hostile input: any bytes are wrapped, fitted into the alert box and cut into
// overlay texts without reading past them, and every line the wrap gives stays within its
// 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/OverlayCanvas.h"
#include "screens/OverlayFrame.h"
#include "screens/UiMetrics.h"

namespace {

// Measures a text as its bytes at the current scale; draws nothing.
class MeasuringCanvas final : public OverlayCanvas {
 public:
  const xt::Sprite* sprite(const char*) override { return nullptr; }
  void setProjection(const xt::Mat4&) override {}
  void setMode(std::int32_t) override {}
  void setColor(float, float, float, float) override {}
  void addSprite(const float*, const xt::Sprite*, const xt::Mat4&, const float*) override {}
  void addQuad(const float*, const float*, const xt::Sprite*, const xt::Mat4&, const float*) override {}
  void flushAll() override {}
  void setStencilTest(bool) override {}
  bool overlayDarkensShadows() const override { return false; }
  void setFont(std::int32_t) override {}
  void setTextScale(float s) override { scale_ = s; }
  float textScale() const override { return scale_; }
  void setTextColor(float, float, float, float) override {}
  void setTextShadowOffset(float, float) override {}
  float textWidth(const char* text) override {
    std::size_t n = 0;
    while (text && text[n]) ++n;
    return 0.5f * scale_ * static_cast<float>(n);
  }
  void drawText(float, float, const char*) override {}
  void flushText(const xt::Mat4&) override {}
  OverlayDrawCounters counters() const override { return {}; }

 private:
  float scale_ = 1.0f;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the line width; the rest is the message.
  const float limit = static_cast<float>(data[0]) * 4.0f;
  const std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
  MeasuringCanvas canvas;
  const AlertMessageLayout layout = layoutAlertMessage(canvas, message.c_str(), 20.0f, limit, 200.0f);
  for (const std::string& line : layout.lines) {
    if (line.size() > static_cast<std::size_t>(OverlayText::kCapacity)) std::abort();
    OverlayText t;
    setOverlayText(t, line.c_str());
    appendOverlayText(t, message.c_str());
    if (t.length > OverlayText::kCapacity || t.text[t.length] != '\0') std::abort();
  }
  return 0;
}
