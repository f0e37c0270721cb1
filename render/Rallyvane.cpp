/*
 * Implements the loader declared in the header: the real version owns one ResourceContext and
 * forwards each request to it, while the null version logs and reports success. createContext must
 * run before the other calls. Until it has run, or when it found no file system, the loaders
 * answer false and the rest do nothing. Calling createContext again deletes the previous context
 * and everything loaded into it.
 */
#include "render/Rallyvane.h"

#include "render/ResourceContext.h"

#include "xt/base/Log.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/TextureAtlas.h"

Rallyvane::~Rallyvane() {
  // The context is deleted before the device's shader programs are released.
  context_.reset();
  xt::GraphicsDeviceGLES2::releaseShaders();
}

void Rallyvane::createContext(const GameDirectories& dirs, bool shadowsOn) {
  // The old context goes first, so a call without a file system leaves no context rather than a
  // stale one.
  context_.reset();
  // Only the protected default constructor leaves files_ null, so a class built with it never gets
  // a context from here.
  if (!files_) return;
  context_ = std::make_unique<ResourceContext>(*files_);
  ResourceContext* context = context_.get();
  // These flags are set before setDirectories and createResourceManagers run, so both see them.
  context->lowResAtlases = false;
  context->splashLoaded = false;
  context->stencilShadows = shadowsOn;
  context->setDirectories(dirs);
  context->createResourceManagers();
}

bool Rallyvane::loadSplash() {
  ResourceContext* context = context_.get();
  return context && context->loadSplash();
}

bool Rallyvane::loadResources(const std::string&, const std::string&, bool shadowsOn) {
  ResourceContext* context = context_.get();
  if (!context) {
    gameLog("[ERROR] No resource context: start-up did not create it.");
    return false;
  }
  // Overwrites the start-up value, so the flag given at the second tick is the one loading uses.
  context->stencilShadows = shadowsOn;
  return context->loadResources();
}

void Rallyvane::addLeObject(int32_t slot, const std::string& modelPath) {
  if (ResourceContext* context = context_.get()) context->addLeObject(slot, modelPath.c_str());
}

void Rallyvane::addParticleObject(int32_t slot, const std::string& modelPath) {
  if (ResourceContext* context = context_.get()) context->addParticleObject(slot, modelPath.c_str());
}

void Rallyvane::loadStartFinish() {
  if (ResourceContext* context = context_.get()) context->loadStartFinish();
}

void Rallyvane::removeTexturesById(uint32_t textureName) {
  if (ResourceContext* context = context_.get()) context->textureSystem.removeById(textureName);
}

bool Rallyvane::spriteSize(const std::string& name, float& width, float& height) {
  ResourceContext* context = context_.get();
  if (!context) return false;
  const xt::Sprite* sprite = context->interfaceSprite(name.c_str());
  // The manager's empty sprite and any sprite with a zero or negative side count as not found, so
  // the caller sees false and keeps its sizes.
  if (!sprite || sprite == xt::ResourceManager::emptySprite() || sprite->width <= 0 || sprite->height <= 0)
    return false;
  width = float(sprite->width);
  height = float(sprite->height);
  return true;
}

void NullRallyvane::createContext(const GameDirectories&, bool) {
  gameLog("[INFO] No resource system: the resource context stays empty.");
}

bool NullRallyvane::loadSplash() {
  gameLog("[INFO] No resource system: no splash picture.");
  // Answers true although nothing is loaded, so the shell's start-up goes on.
  return true;
}

bool NullRallyvane::loadResources(const std::string& resourceDir, const std::string&, bool) {
  gameLog("[INFO] No resource system: models, atlases and sounds in %s are not loaded.", resourceDir.c_str());
  return true;
}
