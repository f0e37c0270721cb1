#pragma once
// A canvas that records every draw of the overlay: quads with their corners already moved
// by their model matrix (overlay pixels), texts with the font, scale and colour they were
// drawn in, flushes and state changes. Text is measured as 0.5 x scale per byte, so a
// layout's arithmetic can be checked exactly.
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/OverlayCanvas.h"
#include "xt/gl/BitmapFont.h"
#include "xt/gl/TextureAtlas.h"

struct RecordedQuad {
  std::string sprite;
  float corners[12];  // after the model matrix
  float uv[8];        // only for addQuad
  bool ownUv = false;
  float colour[4];
  xt::Mat4 model;
  float minX() const { return std::min(std::min(corners[0], corners[3]), std::min(corners[6], corners[9])); }
  float maxX() const { return std::max(std::max(corners[0], corners[3]), std::max(corners[6], corners[9])); }
  float minY() const { return std::min(std::min(corners[1], corners[4]), std::min(corners[7], corners[10])); }
  float maxY() const { return std::max(std::max(corners[1], corners[4]), std::max(corners[7], corners[10])); }
  float z() const { return corners[2]; }
};

struct RecordedText {
  std::string text;
  float x, y, scale;
  int font;
  float colour[4];
  // Where the text lands on the screen once flushed (its model applied), as a box around
  // its letters: 0.5 x scale a byte wide, its capitals from 0.1 to 0.8 scale below y; with
  // the game's fonts, where their glyphs land.
  float left = 0, right = 0, bottom = 0, top = 0;
  // The glyphs' box drawn at (x, y), before the model: x0, x1, y0 (bottom), y1 (top).
  float ink[4] = {0, 0, 0, 0};
  // The box the screen fitted it to (`textBox`), moved alike; none when it announced none.
  bool boxed = false;
  float boxLeft = 0, boxRight = 0, boxBottom = 0, boxTop = 0;
  float box[4] = {0, 0, 0, 0};  // as announced: left, top, width, height
};

class RecordingCanvas final : public OverlayCanvas {
 public:
  // Every sprite asked for exists with this size unless given one.
  int defaultWidth = 100, defaultHeight = 50;
  // The game's two fonts (GameArt.h): when set, texts are measured and placed by their
  // glyphs instead of by the fixed rule.
  const xt::BitmapFont* gameFonts[2] = {nullptr, nullptr};
  bool darkens = true;
  OverlayDrawCounters drawCounters;

  std::vector<RecordedQuad> quads;
  std::vector<RecordedText> texts;
  std::vector<std::string> events;  // "flush", "stencil on", "stencil off", "flushText", "projection"
  xt::Mat4 projection = xt::Mat4::identity;
  xt::Mat4 lastTextModel = xt::Mat4::identity;
  int font = 0;
  float scale = 1.0f;
  float textColour[4] = {1, 1, 1, 1};
  // The test's own metrics: the screens read and write these as they would the game's.
  UiMetrics ownMetrics;
  UiMetrics& metrics() override { return ownMetrics; }

  void setSprite(const std::string& name, int w, int h, float su = 1, float sv = 1, float ou = 0, float ov = 0) {
    xt::Sprite& s = entry(name);
    s.width = w;
    s.height = h;
    s.uvScaleX = su;
    s.uvScaleY = sv;
    s.uvOffsetX = ou;
    s.uvOffsetY = ov;
  }
  void clear() {
    quads.clear();
    texts.clear();
    unflushed = 0;
    pendingBox = false;
    events.clear();
    meshes.clear();
  }
  std::vector<RecordedQuad> quadsOf(const std::string& name) const {
    std::vector<RecordedQuad> out;
    for (const RecordedQuad& q : quads)
      if (q.sprite == name) out.push_back(q);
    return out;
  }
  const RecordedText* textOf(const std::string& t) const {
    for (const RecordedText& r : texts)
      if (r.text == t) return &r;
    return nullptr;
  }
  static float width(const std::string& text, float scale) { return 0.5f * scale * static_cast<float>(text.size()); }

  const xt::Sprite* sprite(const char* name) override { return &entry(name ? name : ""); }
  void setProjection(const xt::Mat4& p) override {
    projection = p;
    events.push_back("projection");
  }
  void setMode(std::int32_t mode) override { events.push_back("mode " + std::to_string(mode)); }
  void setColor(float, float, float, float) override {}
  void addSprite(const float corners[12], const xt::Sprite* s, const xt::Mat4& model, const float colour[4]) override {
    static const float kUv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    record(corners, kUv, false, s, model, colour);
  }
  void addQuad(const float corners[12], const float uv[8], const xt::Sprite* s, const xt::Mat4& model,
               const float colour[4]) override {
    record(corners, uv, true, s, model, colour);
  }
  void flushAll() override {
    events.push_back("flush");
    unflushed = texts.size();
  }
  void setStencilTest(bool on) override { events.push_back(on ? "stencil on" : "stencil off"); }
  bool overlayDarkensShadows() const override { return darkens; }
  void setFont(std::int32_t index) override { font = index; }
  void setTextScale(float s) override { scale = s; }
  float textScale() const override { return scale; }
  void setTextColor(float r, float g, float b, float a) override {
    textColour[0] = r;
    textColour[1] = g;
    textColour[2] = b;
    textColour[3] = a;
  }
  void setTextShadowOffset(float, float) override {}
  float textWidth(const char* text) override {
    if (!text) return 0.0f;
    if (const xt::BitmapFont* f = gameFont()) return f->measureSpan(style(), text).width;
    return width(text, scale);
  }
  TextReach textReach(const char* text) override {
    if (!text || !*text) return {};
    if (const xt::BitmapFont* f = gameFont()) {
      const xt::TextInk ink = f->measureInk(style(), text);
      return ink.any ? TextReach{ink.top, -ink.bottom} : TextReach{};
    }
    return {-0.1f * scale, 0.8f * scale};
  }
  void drawText(float x, float y, const char* text) override {
    RecordedText t{text ? text : "", x, y, scale, font, {textColour[0], textColour[1], textColour[2], textColour[3]}};
    if (const xt::BitmapFont* f = gameFont()) {
      // As the game's canvas draws it: the pen after the first glyph's overhang.
      const float pen = x + f->measureSpan(style(), t.text.c_str()).shift;
      const xt::TextInk ink = f->measureInk(style(), t.text.c_str());
      t.ink[0] = pen + ink.left;
      t.ink[1] = pen + ink.right;
      t.ink[2] = y + ink.bottom;
      t.ink[3] = y + ink.top;
      if (!ink.any) t.ink[0] = t.ink[1] = x, t.ink[2] = t.ink[3] = y;
    } else {
      t.ink[0] = x;
      t.ink[1] = x + width(t.text, scale);
      t.ink[2] = y - 0.8f * scale;
      t.ink[3] = y - 0.1f * scale;
    }
    if (pendingBox) {
      t.boxed = true;
      std::copy(std::begin(nextBox), std::end(nextBox), std::begin(t.box));
      pendingBox = false;
    }
    texts.push_back(t);
    place(texts.back(), xt::Mat4::identity);
  }
  void flushText(const xt::Mat4& model) override {
    lastTextModel = model;
    events.push_back("flushText");
    for (std::size_t i = unflushed; i < texts.size(); ++i) place(texts[i], model);
    unflushed = texts.size();
  }
  void textBox(float left, float top, float width, float height) override {
    pendingBox = true;
    nextBox[0] = left;
    nextBox[1] = top;
    nextBox[2] = width;
    nextBox[3] = height;
  }
  OverlayDrawCounters counters() const override { return drawCounters; }

  // Models: each named model has the meshes given here (none otherwise); a drawn mesh is
  // recorded with its transform and opacity. The scissor box is recorded as an event.
  struct RecordedMesh {
    std::string model, mesh;
    xt::Mat4 transform;
    float opacity;
  };
  std::map<std::string, std::vector<std::string>> models;
  std::vector<RecordedMesh> meshes;
  float atlasScale = 1.0f;
  std::int32_t modelMeshCount(const char* model) override {
    auto it = models.find(model ? model : "");
    return it == models.end() ? 0 : static_cast<std::int32_t>(it->second.size());
  }
  const char* modelMeshName(const char* model, std::int32_t mesh) override {
    auto it = models.find(model ? model : "");
    if (it == models.end() || mesh < 0 || static_cast<std::size_t>(mesh) >= it->second.size()) return "";
    return it->second[static_cast<std::size_t>(mesh)].c_str();
  }
  void drawModelMesh(const char* model, std::int32_t mesh, const xt::Mat4& transform, float opacity) override {
    meshes.push_back({model ? model : "", modelMeshName(model, mesh), transform, opacity});
    events.push_back("mesh");
  }
  void setScissor(bool on, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
    events.push_back(on ? "scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                              std::to_string(h)
                        : std::string("scissor off"));
  }
  float atlasFactor() const override { return atlasScale; }
  // With `thumbnails`, every own level has one: the sprite "thumbnail <file number>".
  bool thumbnails = false;
  const xt::Sprite* levelThumbnail(std::int32_t fileId) override {
    return thumbnails ? &entry("thumbnail " + std::to_string(fileId)) : nullptr;
  }

 private:
  // The box from (x0, y0) to (x1, y1) moved by the model, as the upright box around it.
  static void moved(const xt::Mat4& model, float x0, float y0, float x1, float y1, float& left, float& right,
                    float& bottom, float& top) {
    left = bottom = 1e30f;
    right = top = -1e30f;
    for (const float x : {x0, x1}) {
      for (const float y : {y0, y1}) {
        const float mx = model.m[0] * x + model.m[4] * y + model.m[12];
        const float my = model.m[1] * x + model.m[5] * y + model.m[13];
        left = std::min(left, mx);
        right = std::max(right, mx);
        bottom = std::min(bottom, my);
        top = std::max(top, my);
      }
    }
  }
  const xt::BitmapFont* gameFont() const { return font == 0 || font == 1 ? gameFonts[font] : nullptr; }
  xt::TextStyle style() const {
    xt::TextStyle s;
    s.size = scale;
    return s;
  }
  static void place(RecordedText& t, const xt::Mat4& model) {
    moved(model, t.ink[0], t.ink[2], t.ink[1], t.ink[3], t.left, t.right, t.bottom, t.top);
    if (t.boxed)
      moved(model, t.box[0], t.box[1] - t.box[3], t.box[0] + t.box[2], t.box[1], t.boxLeft, t.boxRight, t.boxBottom,
            t.boxTop);
  }
  std::size_t unflushed = 0;
  bool pendingBox = false;
  float nextBox[4] = {0, 0, 0, 0};
  xt::Sprite& entry(const std::string& name) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
      auto s = std::make_unique<xt::Sprite>();
      s->width = defaultWidth;
      s->height = defaultHeight;
      names_[s.get()] = name;
      it = sprites_.emplace(name, std::move(s)).first;
    }
    return *it->second;
  }
  void record(const float corners[12], const float uv[8], bool own, const xt::Sprite* s, const xt::Mat4& model,
              const float colour[4]) {
    RecordedQuad q;
    auto n = names_.find(s);
    q.sprite = n == names_.end() ? std::string("?") : n->second;
    for (int j = 0; j < 4; ++j) {
      const float* p = corners + 3 * j;
      for (int r = 0; r < 3; ++r)
        q.corners[3 * j + r] = model.m[r] * p[0] + model.m[4 + r] * p[1] + model.m[8 + r] * p[2] + model.m[12 + r];
    }
    for (int i = 0; i < 8; ++i) q.uv[i] = uv[i];
    q.ownUv = own;
    for (int i = 0; i < 4; ++i) q.colour[i] = colour ? colour[i] : 1.0f;
    q.model = model;
    quads.push_back(q);
  }
  std::map<std::string, std::unique_ptr<xt::Sprite>> sprites_;
  std::map<const xt::Sprite*, std::string> names_;
};
