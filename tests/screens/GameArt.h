#pragma once
// The game's own pictures and fonts as the build generated them: the size of every sprite of
// the interface atlases and the two bitmap fonts. A recording canvas dressed with them lays
// the screens out as the game does and measures every text with the game's glyphs, so what
// a test finds of a layout is what a player sees. A sprite's pixels can be read too, for
// what a layout must keep clear of within a picture (a name written on a tab, its chevrons).
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "xt/FileStream.h"
#include "xt/StringHashMap.h"
#include "xt/gl/BitmapFont.h"
#include "xt/gl/TextureAtlas.h"

class GameArt {
 public:
  static const GameArt& get() {
    static const GameArt art;
    return art;
  }

  // Gives the canvas every sprite at its size in the game (under the names the screens ask
  // for: with ".tga" and with ".png") and the game's fonts.
  void dress(RecordingCanvas& canvas) const {
    for (const Sized& s : sprites_) {
      canvas.setSprite(s.name + ".tga", s.w, s.h);
      canvas.setSprite(s.name + ".png", s.w, s.h);
    }
    canvas.gameFonts[0] = &fonts_[0];
    canvas.gameFonts[1] = &fonts_[1];
  }
  // What the build wrote on a picture (its letters with their outline) and the faces its
  // borders frame (rounded rectangles), in the picture's pixels from the top-left, as the
  // build published them beside the atlases: the words on a tab are part of its picture,
  // so where a screen draws the picture is where they land. The name may carry ".tga" or
  // ".png".
  struct Written {
    std::string text;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Face {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  };
  std::vector<Written> written(const std::string& name) const { return find(written_, key(name)); }
  std::vector<Face> faces(const std::string& name) const { return find(faces_, key(name)); }

  bool loaded() const { return !sprites_.empty() && fonts_[0].lineHeight > 0.0f && fonts_[1].lineHeight > 0.0f; }

  // A sprite's pixels as its atlas holds them, straight RGBA from the top-left; empty (0 x 0)
  // when no atlas holds it. The name may carry ".tga" or ".png", as the screens ask.
  struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[4 * (static_cast<std::size_t>(y) * w + x)]; }
  };
  Picture picture(std::string name) const {
    name = key(name);
    Picture out;
    const auto found = places_.find(name);
    if (found == places_.end()) return out;
    const Place& p = found->second;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(p.atlas.c_str(), &width, &height, &channels, 4);
    if (!pixels) return out;
    if (p.x >= 0 && p.y >= 0 && p.x + p.w <= width && p.y + p.h <= height) {
      out.w = p.w;
      out.h = p.h;
      out.rgba.resize(4 * static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
      for (int j = 0; j < p.h; ++j) {
        const unsigned char* row = pixels + 4 * (static_cast<std::size_t>(p.y + j) * width + p.x);
        std::copy(row, row + 4 * p.w, out.rgba.begin() + 4 * static_cast<std::ptrdiff_t>(j) * p.w);
      }
    }
    stbi_image_free(pixels);
    return out;
  }

 private:
  GameArt() {
    const std::filesystem::path root = RV_RESOURCES_DIR;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / "20", error)) {
      if (entry.path().extension() != ".atlas") continue;
      xt::StringHashMap<xt::Sprite*> read(64);
      xt::FileInStream stream(xt::String(entry.path().c_str()));
      xt::readAtlasInfo(stream, nullptr, read);
      for (xt::StringHashMapPos pos = read.begin(); !pos.atEnd(); pos = read.next(pos)) {
        std::unique_ptr<xt::Sprite> s(read.valueAt(pos));
        sprites_.push_back({read.keyAt(pos).c_str(), s->width, s->height});
      }
      // Where each sprite lies in its atlas' picture: "  name=N x=X y=Y w=W h=H".
      std::ifstream list(entry.path());
      std::string line;
      char name[512];
      Place place;
      place.atlas = std::filesystem::path(entry.path()).replace_extension(".png");
      while (std::getline(list, line)) {
        if (std::sscanf(line.c_str(), "  name=%511s x=%d y=%d w=%d h=%d", name, &place.x, &place.y, &place.w,
                        &place.h) == 5)
          places_[name] = place;
      }
    }
    // "face name=N x0= y0= x1= y1= r=" and "text name=N x0= y0= x1= y1= text=WORDS".
    std::ifstream labels(root / "20" / "SpriteLabels.txt");
    std::string line;
    char name[512];
    while (std::getline(labels, line)) {
      Face f;
      Written t;
      int words = 0;
      if (std::sscanf(line.c_str(), "face name=%511s x0=%f y0=%f x1=%f y1=%f r=%f", name, &f.x0, &f.y0, &f.x1, &f.y1,
                      &f.radius) == 6)
        faces_[name].push_back(f);
      else if (std::sscanf(line.c_str(), "text name=%511s x0=%f y0=%f x1=%f y1=%f text=%n", name, &t.x0, &t.y0, &t.x1,
                           &t.y1, &words) == 5 &&
               words > 0) {
        t.text = line.substr(static_cast<std::size_t>(words));
        written_[name].push_back(t);
      }
    }
    const char* names[2] = {"Aldo_0.fnt", "Aldo_outline_0.fnt"};
    for (int i = 0; i < 2; ++i) fonts_[i].load(nullptr, nullptr, (root / "Fonts" / names[i]).c_str());
  }
  struct Sized {
    std::string name;
    int w, h;
  };
  std::vector<Sized> sprites_;
  struct Place {
    std::filesystem::path atlas;
    int x = 0, y = 0, w = 0, h = 0;
  };
  std::map<std::string, Place> places_;
  std::map<std::string, std::vector<Written>> written_;
  std::map<std::string, std::vector<Face>> faces_;

  static std::string key(std::string name) {
    for (const char* ext : {".tga", ".png"}) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0) name.resize(name.size() - 4);
    }
    return name;
  }
  template <typename T>
  static std::vector<T> find(const std::map<std::string, std::vector<T>>& in, const std::string& name) {
    const auto found = in.find(name);
    return found == in.end() ? std::vector<T>{} : found->second;
  }
  xt::BitmapFont fonts_[2];
};
