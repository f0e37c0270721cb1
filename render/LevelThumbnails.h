#pragma once
// The player's own levels' thumbnails (the editor's "level_save_<n>.jpg" in the Documents
// folder) and the downloaded levels' as sprites for the user levels screen's cards. A small cache keyed by the
// picture's path: a thumbnail is loaded the first time its card shows, loaded again when its file changes (another
// modification time or size), and all of them are let go when the screen closes. A missing or unreadable file gives no
// sprite (the card keeps its plain face) and is logged once, not every frame.
//
// Render thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "xt/gl/TextureAtlas.h"

namespace xt {
class Texture2D;
}

// What tells one version of a file from the next.
struct ThumbnailStamp {
  std::int64_t modifiedNs = 0;
  std::int64_t size = 0;
  bool operator==(const ThumbnailStamp&) const = default;
};

// Where thumbnails come from: the files and GL in the game, a fake in the tests.
class ThumbnailSource {
 public:
  virtual ~ThumbnailSource() = default;
  // The file's stamp; none when there is no such file.
  virtual std::optional<ThumbnailStamp> stamp(const std::string& path) = 0;
  // The picture as a texture of `width` x `height` pixels; null when the file is not one.
  virtual std::unique_ptr<xt::Texture2D> load(const std::string& path, std::int32_t& width, std::int32_t& height) = 0;
};

// The files of the Documents folder, decoded with stb_image and uploaded to GL.
std::unique_ptr<ThumbnailSource> fileThumbnailSource();

// "level_save_<fileId>.jpg" in the Documents folder.
std::string levelThumbnailPath(std::int32_t fileId);
// "downloaded/<id>/<id>.jpg" in the Documents folder: a downloaded level's thumbnail, kept
// with it.
std::string downloadedLevelThumbnailPath(std::int32_t id);

class LevelThumbnails {
 public:
  // Null takes fileThumbnailSource().
  explicit LevelThumbnails(std::unique_ptr<ThumbnailSource> source = nullptr);
  ~LevelThumbnails();
  LevelThumbnails(const LevelThumbnails&) = delete;
  LevelThumbnails& operator=(const LevelThumbnails&) = delete;

  // The thumbnail of the level kept under that file number; null when there is none to
  // show. The pointer stays good until the next call for the same number or release().
  const xt::Sprite* sprite(std::int32_t fileId);
  // The same for the downloaded level `id`.
  const xt::Sprite* downloadedSprite(std::int32_t id);
  // Every texture let go (the screen that showed them has closed).
  void release();
  // How many thumbnails the cache holds an answer for.
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::optional<ThumbnailStamp> stamp;  // of the version answered; none: no file
    std::unique_ptr<xt::Texture2D> texture;
    xt::Sprite sprite;
  };
  // Versions already reported as missing or unreadable, so each is logged once.
  struct Reported {
    std::optional<ThumbnailStamp> stamp;
  };

  const xt::Sprite* spriteAt(const std::string& path);

  std::unique_ptr<ThumbnailSource> source_;
  // By the thumbnail's path.
  std::map<std::string, Entry> entries_;
  std::map<std::string, Reported> reported_;
};
