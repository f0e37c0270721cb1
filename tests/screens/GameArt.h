#pragma once
// The game's own pictures and fonts as the build generated them: the size of every sprite of
// the interface atlases and the two bitmap fonts. A recording canvas dressed with them lays
// the screens out as the game does and measures every text with the game's glyphs, so what
// a test finds of a layout is what a player sees.
#include <gtest/gtest.h>

#include <filesystem>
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
  bool loaded() const { return !sprites_.empty() && fonts_[0].lineHeight > 0.0f && fonts_[1].lineHeight > 0.0f; }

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
    }
    const char* names[2] = {"Aldo_0.fnt", "Aldo_outline_0.fnt"};
    for (int i = 0; i < 2; ++i) fonts_[i].load(nullptr, nullptr, (root / "Fonts" / names[i]).c_str());
  }
  struct Sized {
    std::string name;
    int w, h;
  };
  std::vector<Sized> sprites_;
  xt::BitmapFont fonts_[2];
};
