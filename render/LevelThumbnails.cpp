/*
 * Caches level thumbnails as sprites keyed by file path, asking a ThumbnailSource for each file's
 * stamp and picture. spriteAt compares the current stamp with the cached one on every call. A
 * match returns the cached answer, including a cached failure, while any change drops the old
 * texture and loads the file again. Failures are logged once per path and stamp through reported_,
 * which a later successful load clears. The file source stamps from stat and decodes with
 * stb_image into RGBA GL textures.
 */
#include "render/LevelThumbnails.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include <stb/stb_image.h>

#include "platform/Paths.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/Texture.h"

namespace {

// A thumbnail is a 320 x 240 frame; anything far larger is not one of ours.
constexpr int kMaxThumbnailSide = 2048;

class FileThumbnailSource final : public ThumbnailSource {
 public:
  std::optional<ThumbnailStamp> stamp(const std::string& path) override {
    struct stat st {};
    // A failed stat, a directory or any other file that isn't regular counts as no file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Seconds and nanoseconds are merged into one count, so two versions differ when either their
    // time or their size differs.
    return ThumbnailStamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                          static_cast<std::int64_t>(st.st_size)};
  }

  std::unique_ptr<xt::Texture2D> load(const std::string& path, std::int32_t& width, std::int32_t& height) override {
    int w = 0, h = 0, n = 0;
    // stbi_info reads only the header, so a picture that is too large is refused before any pixels
    // are decoded.
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0 || w > kMaxThumbnailSide || h > kMaxThumbnailSide)
      return nullptr;
    // Four channels are asked for, whatever the file holds; the deleter frees the pixels on every
    // return, after the upload.
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(stbi_load(path.c_str(), &w, &h, &n, 4),
                                                                &stbi_image_free);
    if (!pixels) return nullptr;
    auto texture = std::make_unique<xt::Texture2D_GLES2>();
    const void* levels[1] = {pixels.get()};
    texture->upload(path.c_str(), w, h, 1, xt::PF_R8G8B8A8, 1, levels);
    // A 320 x 240 picture is no power of two: clamped, it is complete on every GL.
    xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    width = w;
    height = h;
    return texture;
  }
};

}  // namespace

std::unique_ptr<ThumbnailSource> fileThumbnailSource() { return std::make_unique<FileThumbnailSource>(); }

std::string levelThumbnailPath(std::int32_t fileId) {
  return platform::documentsDir() + "/level_save_" + std::to_string(fileId) + ".jpg";
}

std::string downloadedLevelThumbnailPath(std::int32_t id) {
  const std::string n = std::to_string(id);
  return platform::documentsDir() + "/downloaded/" + n + "/" + n + ".jpg";
}

LevelThumbnails::LevelThumbnails(std::unique_ptr<ThumbnailSource> source)
    : source_(source ? std::move(source) : fileThumbnailSource()) {}

LevelThumbnails::~LevelThumbnails() = default;

const xt::Sprite* LevelThumbnails::sprite(std::int32_t fileId) {
  return fileId < 0 ? nullptr : spriteAt(levelThumbnailPath(fileId));
}

const xt::Sprite* LevelThumbnails::downloadedSprite(std::int32_t id) {
  return id < 0 ? nullptr : spriteAt(downloadedLevelThumbnailPath(id));
}

const xt::Sprite* LevelThumbnails::spriteAt(const std::string& path) {
  const std::optional<ThumbnailStamp> stamp = source_->stamp(path);
  auto found = entries_.find(path);
  // Two empty stamps are equal, so a missing file stays a cached null and is not loaded again.
  if (found != entries_.end() && found->second.stamp == stamp) {
    return found->second.texture ? &found->second.sprite : nullptr;
  }

  // A new file, or the file changed (saved again, deleted, made anew): the old texture goes.
  Entry& entry = entries_[path];
  entry.stamp = stamp;
  entry.texture.reset();
  entry.sprite = xt::Sprite{};
  std::int32_t width = 0, height = 0;
  if (stamp) entry.texture = source_->load(path, width, height);
  if (entry.texture) {
    entry.sprite.texture = entry.texture.get();
    entry.sprite.width = width;
    entry.sprite.height = height;
    reported_.erase(path);
    return &entry.sprite;
  }

  auto reported = reported_.find(path);
  // A new stamp on a path already reported logs once more.
  if (reported == reported_.end() || reported->second.stamp != stamp) {
    reported_[path].stamp = stamp;
    if (stamp) {
      gameLog("WARNING: thumbnail %s is not a picture; its card shows the plain face.", path.c_str());
    } else {
      gameLog("[INFO] No thumbnail %s yet; its card shows the plain face.", path.c_str());
    }
  }
  return nullptr;
}

void LevelThumbnails::release() { entries_.clear(); }
