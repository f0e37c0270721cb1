#pragma once
// What the shell's tests share: a GL stand-in that records the few calls the shell makes,
// recording versions of the shell's services, and a fresh GameData over temporary folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/OpenGLRenderer.h"
#include "app/ShellServices.h"
#include "game/state/GameData.h"
#include "platform/Paths.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"

namespace shelltest {

// The GL calls the shell makes, as text ("glViewport 0 0 1440 900"), and the errors
// glGetError hands out (then GL_NO_ERROR, or `endlessError` for ever when set).
struct GLRecord {
  std::vector<std::string> calls;
  std::deque<GLenum> errors;
  GLenum endlessError = GL_NO_ERROR;
  std::int32_t count(const std::string& prefix) const {
    std::int32_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

// Installs the stand-in table while it lives.
class FakeGLScope {
 public:
  FakeGLScope();
  ~FakeGLScope();
  GLRecord& record;

 private:
  xt::GLFunctions saved_;
};

struct RecordingResources : Rallyvane {
  std::vector<std::string> calls;
  bool loadOk = true;
  bool splashOk = true;
  void createContext(const GameDirectories& dirs, bool shadowsOn) override {
    calls.push_back("createContext " + dirs.resource + (shadowsOn ? " shadows" : ""));
  }
  bool loadSplash() override {
    calls.push_back("loadSplash");
    return splashOk;
  }
  bool loadResources(const std::string& resourceDir, const std::string& saveDir, bool) override {
    calls.push_back("loadResources " + resourceDir + " " + saveDir);
    return loadOk;
  }
  void addLeObject(std::int32_t uid, const std::string& path) override {
    calls.push_back("addLeObject " + std::to_string(uid) + " " + path);
  }
  void loadStartFinish() override { calls.push_back("loadStartFinish"); }
  void addParticleObject(std::int32_t slot, const std::string& path) override {
    calls.push_back("addParticleObject " + std::to_string(slot) + " " + path);
  }
};

struct RecordingMusic : SoundLoader {
  std::vector<std::string> calls;
  std::int32_t loadSound(const std::string& path) override {
    calls.push_back("loadSound " + path);
    return 1;
  }
  void unloadSound(std::int32_t handle) override { calls.push_back("unloadSound " + std::to_string(handle)); }
  void stopAllMusic(bool andQueue) override {
    calls.push_back(std::string("stopAllMusic") + (andQueue ? " queue" : ""));
  }
  std::int32_t loadMusic(const std::string& path) override {
    calls.push_back("loadMusic " + path);
    return 7;
  }
  void playMusic(std::int32_t track, bool stopOthers, bool rewind) override {
    calls.push_back("playMusic " + std::to_string(track) + (stopOthers ? " stop" : "") + (rewind ? " rewind" : ""));
  }
  void setMusicVolume(float volume) override { calls.push_back("setMusicVolume " + std::to_string(volume)); }
};

struct RecordingSuspended : SuspendedGame {
  std::vector<std::int32_t> savedStates;  // game_state at each save
  std::int32_t loads = 0;
  std::int32_t paletteAtLoad = -1;
  bool saveOk = true;
  bool saveGameState(GameData& gd, const WorldServices&) override {
    savedStates.push_back(gd.game_state());
    return saveOk;
  }
  void loadGameState(GameData& gd, const WorldServices&) override {
    ++loads;
    paletteAtLoad = gd.le_objects_size();
  }
};

// A GameData of its own over temporary folders, the log collected, the GL stand-in
// installed, and the recording services.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ShellServices services() {
    ShellServices s;
    s.resources = &resources;
    s.music = &music;
    s.suspended = &suspended;
    return s;
  }
  // The renderer after its two start-up ticks, sized like a 1440 x 900 screen.
  std::unique_ptr<OpenGLRenderer> startedRenderer();
  bool logged(const std::string& text) const;
  std::string prefsPath() const { return GameData::userPrefsPath(); }

  std::filesystem::path dir_;
  std::unique_ptr<GameData> gd_;
  std::vector<std::string> log_;
  std::unique_ptr<FakeGLScope> gl_;
  RecordingResources resources;
  RecordingMusic music;
  RecordingSuspended suspended;
};

}  // namespace shelltest
