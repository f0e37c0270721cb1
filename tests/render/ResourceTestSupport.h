#pragma once
// What the resource tests share: a file layer that serves every resource the game asks for
// from memory and writes down each file it opens, and small POD scenes made in memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/PodScene.h"
#include "xt/FileSystem.h"

namespace restest {

// The log the file layer writes into, in call order: "atlas <name>" (at its sprite list),
// "model <file>".
using CallLog = std::vector<std::string>;

class RecordingFiles : public xt::FileSystem {
 public:
  RecordingFiles(CallLog& log, std::string root);

  void watchDirectory(const xt::String&, xt::DirectoryListener*) override {}
  void unwatch(const xt::String&, xt::DirectoryListener*) override {}
  bool exists(const xt::String& path) override;
  int64_t fileSize(const xt::String& path) override;
  xt::InStream* openRead(const xt::String& path) override;
  xt::OutStream* openWrite(const xt::String& path) override;

  // Files below the root that are not there, by their path below it.
  std::set<std::string> missing;
  // Bytes served for a path below the root instead of the default for its kind.
  std::map<std::string, std::vector<uint8_t>> served;
  std::vector<uint8_t> defaultModel;  // every ".pod" not in `served`
  int32_t opens = 0;

 private:
  std::string relative(const std::string& path) const;
  const std::vector<uint8_t>* bytesFor(const std::string& rel);

  CallLog& log_;
  std::string root_;
  std::vector<uint8_t> png_;
  std::vector<uint8_t> atlasList_;
  std::deque<std::vector<uint8_t>> kept_;
};

struct NodeSpec {
  std::string name;
  std::vector<float> positions;  // x, y, z per vertex
  float translation[3] = {0, 0, 0};
};

// A model file of mesh nodes (a triangle fan each) and one untextured material.
std::vector<uint8_t> modelFile(const std::vector<NodeSpec>& nodes);
// A flat box of the given x span at height z.
NodeSpec box(const std::string& name, float minX, float maxX, float z, float tx = 0.0f);

}  // namespace restest
