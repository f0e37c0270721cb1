/*
 * Loads, looks up, unloads and hot-reloads effects, textures and atlas sprites named relative to
 * basePath. records maps each loaded file name to its type, load options and object; the
 * destructor deletes from it and reloadChanged matches changed file names against it. effects
 * holds the shared effect pointers by name, and sprites holds the sprites read from .atlas files.
 * Textures come from the graphics device and are filled by textureLoader. Reloads refill the same
 * texture or effect object rather than replacing it.
 */
#include "xt/gl/ResourceManager.h"

#include <memory>

#include "xt/Debug.h"
#include "xt/Exception.h"
#include "xt/Thread.h"
#include "xt/gl/EffectFile.h"
#include "xt/gl/GraphicsDevice.h"

namespace xt {

namespace {

// Sprite lookups drop these, so callers may name a sprite by its source image.
const char* const kTextureExtensions[] = {".pvr", ".jpg", ".png", ".bmp", ".tga", ".psd"};

// A hot reload races the tool that writes the file: give it two seconds.
constexpr int kReloadAttempts = 20;
constexpr int kReloadDelayMillis = 100;

// What every effect record carries in place of texture options.
constexpr TextureLoadOptions kEffectOptions{PF_FromFile, 0, 1};

// Puts base, separator, name and extension in that order, a null name counting as empty: ("res",
// "/", "a.png") gives res/a.png.
String joined(const String& base, const char* separator, const char* name, const char* extension = "") {
  String path(base.c_str(), separator);
  path = String(path.c_str(), name ? name : "");
  return String(path.c_str(), extension);
}

}  // namespace

ResourceManager::ResourceManager(FileSystem* files, const String& base)
    : fileSystem(files), basePath(base), textureLoader(files) {}

ResourceManager::~ResourceManager() {
  // Only texture records are deleted: an effect record's object belongs to the SharedPtr held in
  // effects.
  for (StringHashMapPos pos = records.begin(); !pos.atEnd(); pos = records.next(pos)) {
    ResourceRecord& record = records.valueAt(pos);
    if (record.type == ResourceType::TEXTURE_2D) delete static_cast<Texture2D*>(record.object);
    if (record.type == ResourceType::TEXTURE_CUBE) delete static_cast<TextureCube*>(record.object);
    record.object = nullptr;
  }
  for (StringHashMapPos pos = sprites.begin(); !pos.atEnd(); pos = sprites.next(pos)) {
    delete sprites.valueAt(pos);
    sprites.valueAt(pos) = nullptr;
  }
}

// --- effects ---

SharedPtr<Effect> ResourceManager::loadEffect(const char* name) {
  // The record key is the bare file name plus .xtfx, the form reloadChanged receives; the path
  // that is read adds basePath with no separator.
  String fileName = joined("", "", name, ".xtfx");
  std::unique_ptr<InStream> stream(fileSystem->openRead(String(basePath.c_str(), fileName.c_str())));
  SharedPtr<Effect> effect = loadEffectFromStream(*stream);
  effects.insert(name, effect);
  // The record holds the raw pointer, while the SharedPtr in effects keeps the effect alive.
  records.insert(fileName.c_str(), ResourceRecord{ResourceType::EFFECT, kEffectOptions, effect.get()});
  return effect;
}

Effect* ResourceManager::getEffect(const char* name) {
  SharedPtr<Effect>* found = effects.find(name);
  return found ? found->get() : nullptr;
}

// --- textures ---

void ResourceManager::loadTexture(const char* name, const TextureLoadOptions& options) {
  // Held in a unique_ptr so that a throwing load deletes it; the record takes it only after the
  // load succeeds.
  std::unique_ptr<Texture2D> texture(GraphicsDeviceGLES2::createTexture2D());
  textureLoader.load2D(*texture, joined(basePath, "/", name), options);
  records.insert(name, ResourceRecord{ResourceType::TEXTURE_2D, options, texture.release()});
}

void ResourceManager::loadTextureCube(const char* name, const TextureLoadOptions& options) {
  std::unique_ptr<TextureCube> texture(GraphicsDeviceGLES2::createTextureCube());
  textureLoader.loadCube(*texture, joined(basePath, "/", name), options);
  records.insert(name, ResourceRecord{ResourceType::TEXTURE_CUBE, options, texture.release()});
}

Texture2D* ResourceManager::getTexture(const char* name) {
  ResourceRecord* record = records.find(name);
  // The type check makes a cube texture or an effect under this name answer null.
  if (!record || record->type != ResourceType::TEXTURE_2D) return nullptr;
  return static_cast<Texture2D*>(record->object);
}

TextureCube* ResourceManager::getTextureCube(const char* name) {
  ResourceRecord* record = records.find(name);
  if (!record || record->type != ResourceType::TEXTURE_CUBE) return nullptr;
  return static_cast<TextureCube*>(record->object);
}

void ResourceManager::unloadTexture(const char* name) {
  ResourceRecord* record = records.find(name);
  if (!record) return;
  if (record->type == ResourceType::TEXTURE_2D) delete static_cast<Texture2D*>(record->object);
  if (record->type == ResourceType::TEXTURE_CUBE) delete static_cast<TextureCube*>(record->object);
  record->object = nullptr;
  records.remove(name);
}

std::unique_ptr<Texture2D> ResourceManager::takeTexture(const char* name) {
  ResourceRecord* record = records.find(name);
  if (!record || record->type != ResourceType::TEXTURE_2D) return nullptr;
  // Ownership moves to the caller and the record is removed, so neither unloadTexture nor the
  // destructor deletes the texture again.
  std::unique_ptr<Texture2D> texture(static_cast<Texture2D*>(record->object));
  record->object = nullptr;
  records.remove(name);
  return texture;
}

// --- atlases and sprites ---

void ResourceManager::loadAtlas(const char* name, const TextureLoadOptions& options, std::unique_ptr<Texture2D> into) {
  // A texture supplied by the caller is filled instead of a new one.
  std::unique_ptr<Texture2D> owned =
      into ? std::move(into) : std::unique_ptr<Texture2D>(GraphicsDeviceGLES2::createTexture2D());
  textureLoader.load2D(*owned, joined(basePath, "", name), options);
  Texture2D* texture = owned.release();
  // The texture is recorded before the atlas is read, so a missing or unreadable .atlas file
  // leaves the texture loaded and is only logged.
  records.insert(name, ResourceRecord{ResourceType::TEXTURE_2D, options, texture});
  try {
    std::unique_ptr<InStream> stream(fileSystem->openRead(joined(basePath, "/", name, ".atlas")));
    loadAtlasInfo(*stream, texture);
  } catch (const IOException&) {
    debugPrintf("ERROR: unable to load %s.atlas!\n", name);
  }
}

void ResourceManager::loadAtlasInfo(InStream& stream, Texture2D* texture) { readAtlasInfo(stream, texture, sprites); }

const Sprite* ResourceManager::emptySprite() {
  static const Sprite empty;
  return &empty;
}

String ResourceManager::spriteKey(const char* name) const {
  String key(name);
  // Every known image extension is removed, so findSprite("hero.png") looks up hero.
  for (const char* extension : kTextureExtensions) key.replace(extension, "");
  return key;
}

const Sprite* ResourceManager::findSpriteOrNull(const char* name) {
  Sprite** found = sprites.find(spriteKey(name).c_str());
  return found ? *found : nullptr;
}

const Sprite* ResourceManager::findSprite(const char* name) {
  if (const Sprite* sprite = findSpriteOrNull(name)) return sprite;
  debugPrintf("WARNING: Texture not found: %s\n", name ? name : "(null)");
  // Never null: an unknown name logs a warning and gets the shared empty sprite.
  return emptySprite();
}

void ResourceManager::removeSprite(const char* name) {
  String key = spriteKey(name);
  Sprite** found = sprites.find(key.c_str());
  if (!found) return;
  // The sprite is deleted before its entry is removed.
  delete *found;
  sprites.remove(key.c_str());
}

// --- hot reload ---

void ResourceManager::reloadChanged(const Array<String>& fileNames) {
  for (const String& name : fileNames) {
    ResourceRecord* record = records.find(name.c_str());
    // Names that were never loaded are ignored.
    if (!record) continue;
    debugPrintf("*** re-loading resource: %s\n", joined(basePath, "/", name.c_str()).c_str());
    if (record->type == ResourceType::EFFECT) {
      reloadEffect(name.c_str(), *record);
    } else {
      reloadTexture(name.c_str(), *record);
      // A 2D texture also re-reads its .atlas file against the same texture.
      if (record->type == ResourceType::TEXTURE_2D) reloadAtlasInfo(name.c_str(), *record);
    }
  }
}

void ResourceManager::reloadTexture(const char* name, ResourceRecord& record) {
  String path = joined(basePath, "/", name);
  // Read failures retry up to 20 times with 100 ms between attempts, since the writer may still be
  // busy; any other Exception gives up at once, and nothing is thrown to the caller.
  for (int attempt = 1;; ++attempt) {
    try {
      if (record.type == ResourceType::TEXTURE_2D) {
        textureLoader.load2D(*static_cast<Texture2D*>(record.object), path, record.options);
      } else {
        textureLoader.loadCube(*static_cast<TextureCube*>(record.object), path, record.options);
      }
      return;
    } catch (const IOException& e) {
      // Probably caught half-written; the writer will be done soon.
      if (attempt >= kReloadAttempts) {
        debugPrintf("ERROR: unable to re-load texture %s: %s\n", name, e.message.c_str());
        return;
      }
      sleepMillis(kReloadDelayMillis);
    } catch (const Exception& e) {
      debugPrintf("ERROR: unable to re-load texture %s: %s\n", name, e.message.c_str());
      return;
    }
  }
}

void ResourceManager::reloadEffect(const char* name, ResourceRecord& record) {
  SharedPtr<Effect> fresh;
  try {
    std::unique_ptr<InStream> stream(fileSystem->openRead(joined(basePath, "", name)));
    // The inner handler rethrows IOException so the outer handler reports open and read failures
    // alike, while parse errors get their own message.
    try {
      fresh = loadEffectFromStream(*stream);
    } catch (const IOException&) {
      throw;
    } catch (const Exception& e) {
      debugPrintf("ERROR: Unable to load effect file '%s'\n%s\n", name, e.message.c_str());
      return;
    }
  } catch (const IOException& e) {
    debugPrintf("ERROR: Unable to open effect file: %s\n", e.message.c_str());
    return;
  }
  // Reached only when parsing succeeded; assigning into the existing effect keeps every pointer to
  // it valid, and a bad edit leaves the old effect in place.
  static_cast<Effect*>(record.object)->assign(*fresh);
}

void ResourceManager::reloadAtlasInfo(const char* name, ResourceRecord& record) {
  try {
    // A missing .atlas file is logged and ignored.
    std::unique_ptr<InStream> stream(fileSystem->openRead(joined(basePath, "/", name, ".atlas")));
    debugPrintf("*** re-load atlas info: %s\n", name);
    loadAtlasInfo(*stream, static_cast<Texture2D*>(record.object));
  } catch (const IOException&) {
    debugPrintf("Unable to reload atlas info!\n");
  }
}

}  // namespace xt
