#pragma once
// What the sound bank's tests (and the shell's, over the bank) share: a sound loader that
// writes down every call and hands out slots and tracks as the null loader does, and a file
// layer that has every file but the ones named missing and opens none.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sound/SoundLoader.h"
#include "xt/Exception.h"
#include "xt/FileSystem.h"

namespace soundtest {

// The calls in order: "sound <file>", "unload <handle>", "music <file>",
// "play <track>[ stop][ rewind]", "volume <v>", "stop queue" / "stop"; paths below `root`.
class RecordingLoader : public NullSoundLoader {
 public:
  explicit RecordingLoader(std::string root) : root_(std::move(root)) {}
  int32_t loadSound(const std::string& path) override {
    calls.push_back("sound " + strip(path));
    return NullSoundLoader::loadSound(path);
  }
  void unloadSound(int32_t handle) override {
    calls.push_back("unload " + std::to_string(handle));
    NullSoundLoader::unloadSound(handle);
  }
  int32_t loadMusic(const std::string& path) override {
    calls.push_back("music " + strip(path));
    return NullSoundLoader::loadMusic(path);
  }
  void playMusic(int32_t track, bool stopFirst, bool rewind) override {
    calls.push_back("play " + std::to_string(track) + (stopFirst ? " stop" : "") + (rewind ? " rewind" : ""));
  }
  void stopAllMusic(bool andQueue) override { calls.push_back(andQueue ? "stop queue" : "stop"); }
  void setMusicVolume(float volume) override { calls.push_back("volume " + std::to_string(volume)); }

  // The calls that begin with one of the prefixes.
  std::vector<std::string> only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      for (const char* p : prefixes) {
        if (c.rfind(p, 0) == 0) {
          out.push_back(c);
          break;
        }
      }
    }
    return out;
  }

  std::vector<std::string> calls;

 private:
  std::string strip(const std::string& path) const {
    return path.rfind(root_, 0) == 0 ? path.substr(root_.size()) : path;
  }
  std::string root_;
};

// Every file is there but the missing ones (paths below `root`); nothing can be opened.
class ListedFiles : public xt::FileSystem {
 public:
  explicit ListedFiles(std::string root) : root_(std::move(root)) {}
  void watchDirectory(const xt::String&, xt::DirectoryListener*) override {}
  void unwatch(const xt::String&, xt::DirectoryListener*) override {}
  bool exists(const xt::String& path) override {
    const std::string p = path.c_str();
    return !(p.rfind(root_, 0) == 0 && missing.count(p.substr(root_.size())));
  }
  int64_t fileSize(const xt::String&) override { return -1; }
  xt::InStream* openRead(const xt::String& path) override {
    throw xt::IOException(xt::String::formatted("not served: %s", path.c_str()));
  }
  xt::OutStream* openWrite(const xt::String& path) override {
    throw xt::IOException(xt::String::formatted("read-only: %s", path.c_str()));
  }

  std::set<std::string> missing;

 private:
  std::string root_;
};

}  // namespace soundtest
