#pragma once
// The hot keys, fades and state cases under test: a riding world with scratch folders for
// the preferences file, the log collected, and recording stand-ins for the sound (menu music
// included), the world's resources and the editor's save slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "game/world/WorldResources.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "tests/game/update/RidingTestSupport.h"
#include "xt/base/Log.h"

namespace ridingtest {

struct MenuSound : RecordingSound {
  void playMenuMusic() override { calls.push_back("menu-music"); }
};

struct RecordingWorldResources : WorldResources {
  std::vector<std::string> calls;
  bool unloadThemeResources(int theme) override {
    calls.push_back("unloadTheme " + std::to_string(theme));
    return true;
  }
  void loadCardsAtlas() override { calls.push_back("loadCards"); }
  void unloadCardsAtlas() override { calls.push_back("unloadCards"); }
  void loadLevelEditorAtlas() override { calls.push_back("loadEditorAtlas"); }
  void markElementShadowsStale() override { calls.push_back("shadowsStale"); }
};

struct RecordingEditorStore : LevelEditorStore {
  std::vector<std::string> calls;
  // editLevel and saveLevel return these two fields as they stand, so a test sets them before the
  // phase runs; for example, {true, true, false} makes a save fail.
  std::int32_t editResult = 0;
  SaveLevelResult saveResult{true, true, true};
  void setLevelApproved(GameData&, std::int32_t slot, bool approved) override {
    calls.push_back("approved " + std::to_string(slot) + (approved ? " 1" : " 0"));
  }
  SaveLevelResult saveLevel(GameData&, const WorldServices&, bool thumbnail, bool zip) override {
    calls.push_back(std::string("save ") + (thumbnail ? "1" : "0") + (zip ? "1" : "0"));
    return saveResult;
  }
  std::int32_t editLevel(GameData&, const WorldServices&, std::int32_t slot) override {
    calls.push_back("edit " + std::to_string(slot));
    return editResult;
  }
  void uploadLevel(GameData&, const WorldServices&, std::int32_t fileId, std::int32_t slot) override {
    calls.push_back("upload " + std::to_string(fileId) + " " + std::to_string(slot));
  }
  void returnToEditor(GameData&, GameTick&) override { calls.push_back("return-to-editor"); }
};

class MenuFlowFixture : public RidingFixture {
 protected:
  void SetUp() override {
    platform::setApplicationSupportDirOverride(folder.path() + "/support");
    platform::setDocumentsDirOverride(folder.path() + "/Documents");
    // The sink captures this fixture, so it has to be cleared in TearDown before the fixture is
    // destroyed.
    setGameLogSink([this](const std::string& line) { log.push_back(line); });
    services = WorldServices{&snd, &resources};
    t.services.editor = &editor;
    // services is assigned first so that this copy into the tick carries the recording sound and
    // resources.
    t.services.world = services;
  }
  void TearDown() override {
    // The sink is cleared first, because it writes into this fixture's log.
    setGameLogSink(nullptr);
    platform::setApplicationSupportDirOverride("");
    platform::setDocumentsDirOverride("");
  }

  bool logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  std::int32_t countLogged(const std::string& line) const {
    std::int32_t n = 0;
    // Only exact matches count, and every repeat of a line counts again.
    for (const auto& l : log) n += l == line ? 1 : 0;
    return n;
  }

  TempFolder folder{"menuflow"};
  std::vector<std::string> log;
  MenuSound snd;
  RecordingWorldResources resources;
  RecordingEditorStore editor;
  GameTick t;
};

}  // namespace ridingtest
