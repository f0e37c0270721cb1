#pragma once
// A small texture store beside the engine's resource manager: whole textures loaded from
// image files straight into GL, and sub-textures (rectangles of an atlas) read from texture
// list files, both found by a case-insensitive CRC-32 of the name. The game draws through
// the resource manager; of this store it uses the base path and the removal of every
// texture of one GL texture name. Render thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "xt/Hashtable.h"
#include "xt/base/FixedString.h"

namespace xt {
class FileSystem;
}

// One GL texture made from an image file or from pixels.
struct GLImage {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t name = 0;  // GL texture name; 0 none
  // Where the images come from; with none, no file can be read. Not owned.
  xt::FileSystem* files = nullptr;

  GLImage() = default;
  GLImage(const GLImage&) = delete;
  GLImage& operator=(const GLImage&) = delete;
  ~GLImage() { release(); }

  // The file decoded and uploaded (a ".pvr" file through the PVR reader); the texture name
  // or 0, with the reason logged. The old texture is deleted first.
  uint32_t create(const char* path, bool clamp);
  // RGB from the colour image, alpha from the alpha image (the mean of its first three
  // channels, or its first channel when it has fewer than three).
  uint32_t createCombined(const char* colourPath, const char* alphaPath, bool clamp);
  uint32_t createFromPixels(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels, bool clamp);
  void bind() const;
  void release();

  // 1 luminance, 2 luminance-alpha, 4 RGBA, anything else RGB.
  static uint32_t glFormat(int32_t channels);
};

// What getTexture hands out: 23 words that start with the texture matrix.
struct TextureInfo {
  float matrix[16];
  float offset[2];
  float scale[2];
  int32_t width;
  int32_t height;
  uint32_t glName;
};
static_assert(sizeof(TextureInfo) == 23 * 4);

struct TextureRecord {
  TextureRecord* next = nullptr;
  FixedStringN<512> name;  // the full path: resource folders are deeper than 128 characters
  GLImage image;
  uint32_t hash = 0;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float offset[2] = {0.0f, 0.0f};
  float scale[2] = {1.0f, 1.0f};
  uint32_t glName = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct SubTextureRecord {
  SubTextureRecord* next = nullptr;
  float matrix[16];                                       // column-major: the unit square onto the rectangle
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // fractions of the atlas
  uint32_t atlasName = 0;                                 // GL texture name of the atlas
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  FixedString atlasFile;
  FixedString name;
  uint32_t hash = 0;
};

class TextureSystem {
 public:
  static constexpr int32_t kTableEntries = 200;

  // Textures and lists are read through `files` (not owned; it must outlive the store).
  explicit TextureSystem(xt::FileSystem& files);
  ~TextureSystem();
  TextureSystem(const TextureSystem&) = delete;
  TextureSystem& operator=(const TextureSystem&) = delete;

  // Allocates both tables; a second call is the hash table's fatal "allocated twice".
  void allocateTables();

  // Deletes every texture of that GL name, then every sub-texture of an atlas of that name.
  void removeById(uint32_t glName);
  // A sub-texture of the name, else the texture base + name, loaded on first use. False
  // (logged) when the file gives no texture. Outputs are filled only when given.
  bool getTexture(const char* name, uint32_t* glName, float* matrix, TextureInfo* info);
  bool getTexture2(const char* colourName, const char* alphaName, uint32_t* glName, float* matrix, TextureInfo* info);
  // The matrix of the first texture of that GL name, or null.
  const float* findByTextureName(uint32_t glName) const;
  // Reads base + listFile into sub-textures of the atlas; the number of entries read, -1
  // when the file is missing or unreadable.
  int32_t loadList(const char* listFile, uint32_t atlasName, int32_t atlasWidth, int32_t atlasHeight);
  // The same over text in memory; `fileName` is for messages.
  int32_t loadListText(const char* text, size_t size, const char* fileName, uint32_t atlasName, int32_t atlasWidth,
                       int32_t atlasHeight);

  const SubTextureRecord* findSubTexture(const char* name) const;
  int32_t textureCount() const;
  int32_t subTextureCount() const;

  xt::Hashtable<TextureRecord> textures;
  xt::Hashtable<SubTextureRecord> subTextures;
  FixedStringN<512> basePath;
  // Where textures and lists are read (never null). Not owned.
  xt::FileSystem* files;

 private:
  TextureRecord* insertTexture(std::unique_ptr<TextureRecord> record);
};

uint32_t textureNameHash(const char* name);
