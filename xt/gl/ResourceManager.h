#pragma once
// Loads the engine's file resources from one base directory: effects (".xtfx"), 2D and
// cube textures, and texture atlases with their sprite lists (".atlas"). It keeps a record
// of every file it loaded, the effects by name and the atlas sprites by name. It does not
// cache: every load reads the file again, and callers look a sprite up first when they
// want to spare a second load. All calls come from the rendering thread.
//
// Names are paths below the base directory without extension. The game's base paths end
// in "/"; effects and atlas textures are opened at base + name, plain textures and ".atlas"
// lists at base + "/" + name.
#include <cstdint>
#include <memory>

#include "xt/Array.h"
#include "xt/FileSystem.h"
#include "xt/SharedPtr.h"
#include "xt/Stream.h"
#include "xt/String.h"
#include "xt/StringHashMap.h"
#include "xt/gl/Effect.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureAtlas.h"
#include "xt/gl/TextureLoader.h"

namespace xt {

namespace ResourceType {
enum : int32_t { TEXTURE_2D = 0, TEXTURE_CUBE = 1, EFFECT = 2 };
}

// What one loaded file became. The manager owns the textures of texture records; an
// effect is owned by its handles.
struct ResourceRecord {
  int32_t type = ResourceType::TEXTURE_2D;
  TextureLoadOptions options;
  void* object = nullptr;  // Texture2D, TextureCube or Effect by type
};

class ResourceManager {
 public:
  // The file system is not owned.
  ResourceManager(FileSystem* fileSystem, const String& basePath);
  // Deletes every recorded texture and every sprite; effects live on in other handles.
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Reads and builds base + name + ".xtfx" and enters it under name (a second load of a
  // name enters a second effect, which lookups then find). IOException, ParseError and
  // CompileError pass to the caller, and nothing is entered then.
  SharedPtr<Effect> loadEffect(const char* name);
  // The newest effect entered under the name, or null.
  Effect* getEffect(const char* name);

  // Loads base + "/" + name into a new texture recorded under name. The loader's
  // exception passes to the caller, and nothing is recorded then.
  void loadTexture(const char* name, const TextureLoadOptions& options);
  void loadTextureCube(const char* name, const TextureLoadOptions& options);
  // The texture of the newest record of the name, or null (also when that record holds
  // something else).
  Texture2D* getTexture(const char* name);
  TextureCube* getTextureCube(const char* name);

  // Loads the atlas texture from base + name, recorded under name, then its sprites from
  // base + "/" + name + ".atlas". A missing or unreadable list is logged and the texture
  // stays loaded; the texture's own failure passes to the caller.
  // A texture handed in (one takeTexture gave out) is filled again instead of a new one
  // being made: a driver that keeps a given-back texture's storage until its next draw then
  // holds one copy of an atlas reloaded within a tick, not two.
  void loadAtlas(const char* name, const TextureLoadOptions& options, std::unique_ptr<Texture2D> into = nullptr);
  // Enters the sprites of one list; the stream stays the caller's.
  void loadAtlasInfo(InStream& stream, Texture2D* texture);

  // The sprite entered under the name with the first ".pvr", ".jpg", ".png", ".bmp",
  // ".tga" and ".psd" taken out; a missing one is logged and answered with the shared
  // empty sprite (no texture, size -1 x -1). Never null.
  const Sprite* findSprite(const char* name);
  // The same without the warning and without the empty sprite.
  const Sprite* findSpriteOrNull(const char* name);
  // Deletes the sprite of that name (extensions taken out as above); nothing when absent.
  void removeSprite(const char* name);
  // Deletes the texture of the newest record of the name and removes the record (an
  // effect's record only goes; the effect stays with its handles). Sprites are not touched.
  void unloadTexture(const char* name);
  // Removes the 2D texture record of the name and hands its texture to the caller, who owns
  // it from then on; null when there is none. Sprites are not touched.
  std::unique_ptr<Texture2D> takeTexture(const char* name);

  // Nothing to do per frame; the render queue calls it after every flush.
  void update() {}
  // Hot reload of the recorded files among these names: textures are re-read into the
  // same texture objects, effects into the same Effect, so every holder sees the new
  // content; a texture's ".atlas" list is re-read too. Failures are logged, never thrown.
  void reloadChanged(const Array<String>& fileNames);

  // The empty sprite that answers lookups of unknown names.
  static const Sprite* emptySprite();

  FileSystem* fileSystem;
  String basePath;
  TextureLoader textureLoader;
  StringHashMap<SharedPtr<Effect>> effects{64};
  StringHashMap<Sprite*> sprites{128};
  StringHashMap<ResourceRecord> records{32};

 private:
  String spriteKey(const char* name) const;
  void reloadTexture(const char* name, ResourceRecord& record);
  void reloadEffect(const char* name, ResourceRecord& record);
  void reloadAtlasInfo(const char* name, ResourceRecord& record);
};

}  // namespace xt
