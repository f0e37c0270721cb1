#pragma once
// An overlay canvas for the fuzz targets of the screens' text handling: it measures a text as
// its bytes at the current scale and draws nothing.
#include <cstddef>
#include <cstdint>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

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
  TextReach textReach(const char* text) override {
    return text && *text ? TextReach{-0.1f * scale_, 0.8f * scale_} : TextReach{};
  }
  void drawText(float, float, const char*) override {}
  void flushText(const xt::Mat4&) override {}
  OverlayDrawCounters counters() const override { return {}; }
  UiMetrics& metrics() override { return metrics_; }

 private:
  float scale_ = 1.0f;
  UiMetrics metrics_;
};
