#pragma once
// The application object: a small polymorphic loader that makes the resource context and
// fills it. The shell owns one and calls it in two stages: the context with its folders,
// managers and splash on the first tick, everything else on the second. Tests and the null
// version derive from it to record or skip the loading.
#include <cstdint>
#include <memory>
#include <string>

#include "render/ResourceContext.h"

namespace xt {
class FileSystem;
}

class Rallyvane {
 public:
  // The context reads every file through `files` (not owned; it must outlive this object).
  explicit Rallyvane(xt::FileSystem& files) : files_(&files) {}
  Rallyvane(const Rallyvane&) = delete;
  Rallyvane& operator=(const Rallyvane&) = delete;
  // Deletes the context if there is one and releases the graphics device's shader programs.
  virtual ~Rallyvane();

  // Start-up, first tick: the context over the game's folders with its two resource
  // managers (a context made before is deleted first).
  virtual void createContext(const GameDirectories& dirs, bool shadowsOn);
  // The splash atlas from the platform resource folder; true when it can be drawn.
  [[nodiscard]] virtual bool loadSplash();
  // Start-up, second tick: everything that lives for the whole run. False when the game
  // cannot run (an essential file is missing; the log names it).
  [[nodiscard]] virtual bool loadResources(const std::string& resourceDir, const std::string& saveDir, bool shadowsOn);
  // One level-object model into model slot 0..199; the path is below the resource folder.
  virtual void addLeObject(int32_t slot, const std::string& modelPath);
  // One debris model into particle slot 0..5.
  virtual void addParticleObject(int32_t slot, const std::string& modelPath);
  // The start gate and finish into model slots 7 and 8.
  virtual void loadStartFinish();
  // Every texture of the texture system that belongs to the GL texture name.
  virtual void removeTexturesById(uint32_t textureName);
  // The size in points of a loaded interface sprite ("button_restart.tga"); false when no
  // atlas holds it (nothing is drawn, so there is nothing to press).
  virtual bool spriteSize(const std::string& name, float& width, float& height);

  // The context createContext made; null before it and for the null version.
  ResourceContext* context() const { return context_.get(); }

 protected:
  // For a version that makes no context, and so reads no file.
  Rallyvane() = default;

 private:
  xt::FileSystem* files_ = nullptr;
  std::unique_ptr<ResourceContext> context_;
};

// Loads nothing and says so: the shell runs on with it where no resources are wanted.
class NullRallyvane final : public Rallyvane {
 public:
  NullRallyvane() = default;
  void createContext(const GameDirectories& dirs, bool shadowsOn) override;
  // Logs that there is no splash picture and answers true: none was wanted.
  [[nodiscard]] bool loadSplash() override;
  // Logs that nothing was loaded and answers true: the game runs on without pictures.
  [[nodiscard]] bool loadResources(const std::string& resourceDir, const std::string& saveDir, bool shadowsOn) override;
  void addLeObject(int32_t, const std::string&) override {}
  void addParticleObject(int32_t, const std::string&) override {}
  void loadStartFinish() override {}
  void removeTexturesById(uint32_t) override {}
  bool spriteSize(const std::string&, float&, float&) override { return false; }
};
