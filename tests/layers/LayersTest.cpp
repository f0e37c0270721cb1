// The layers of the tree hold: no source file includes a folder or an outside library its
// folder may not use (the table is tests/layers/LayerTable.h).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/TempFolder.h"
#include "tests/layers/LayerCheck.h"

namespace {

// Builds one line per violation in the form file:line: #include name (reason), so a failing
// expectation prints every offending include at once; an empty list gives an empty string.
std::string describe(const std::vector<LayerViolation>& found) {
  std::string text;
  for (const LayerViolation& v : found) {
    text += v.file + ":" + std::to_string(v.line) + ": #include " + v.include + " (" + v.reason + ")\n";
  }
  return text;
}

// The folders of `rel` are created first because an ofstream on a path whose folder is missing
// fails to open, and the file would then simply not exist for the check to read.
void writeFile(const TempFolder& root, const std::string& rel, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(root.file(rel)).parent_path());
  std::ofstream(root.file(rel)) << text;
}

// Runs the check over the real tree at RV_SOURCE_ROOT; on failure the message names each file,
// line and include so it can be found without a debugger.
TEST(Layers, NoSourceFileReachesALayerItsFolderMayNotCall) {
  const std::vector<LayerViolation> found = checkLayers(RV_SOURCE_ROOT);
  EXPECT_TRUE(found.empty()) << describe(found);
}

// The check itself, on a small tree of its own: what is forbidden is caught, and what is
// allowed is not.
TEST(Layers, AForbiddenIncludeIsCaught) {
  TempFolder root("layers");
  writeFile(root, "scene/Reader.cpp",
            "#include \"scene/PodScene.h\"\n"
            "#include <vector>\n"
            "  #  include \"game/state/GameData.h\"\n"
            "#include <box2d/box2d.h>\n");
  // xt/base has an empty `may` list, so platform is forbidden to it even though platform itself
  // may include xt/base.
  writeFile(root, "xt/base/Stream.cpp", "#include \"xt/base/Stream.h\"\n#include \"platform/Files.h\"\n");
  writeFile(root, "game/world/physics/Body.cpp",
            "#include \"game/state/GameData.h\"\n#include \"ConvexDecomposition/Split.h\"\n#include <box2d/box2d.h>\n"
            "#include <SDL2/SDL.h>\n");
  writeFile(root, "game/state/Store.cpp", "#include \"xt/base/FileIO.h\"\n#include \"game/world/World.h\"\n");
  // The bare "Local.h" lies under no folder of the table, so it is taken as a file beside the
  // includer and skipped.
  writeFile(root, "xt/gl/Device.cpp", "#include \"xt/Array.h\"\n#include <GL/gl.h>\n#include \"Local.h\"\n");
  writeFile(root, "game/update/Tick.cpp", "#include \"game/world/Replay.h\"\n#include \"app/OpenGLRenderer.h\"\n");
  writeFile(root, "server/LevelCheck.cpp", "#include \"levelpack/ZipArchive.h\"\n#include \"menus/TouchBlocks.h\"\n");
  writeFile(root, "editor/LevelSave.cpp", "#include \"levelpack/LevelPassword.h\"\n#include \"sharing/Sharing.h\"\n");
  // tests may include every folder and every library, so nothing here is reported.
  writeFile(root, "tests/game/state/AnyTest.cpp", "#include \"game/world/World.h\"\n#include <gtest/gtest.h>\n");

  // checkLayers sorts the relative paths and reads each file top to bottom, so violations come in
  // file-name order and then line order, the order of `expected`.
  const std::vector<LayerViolation> found = checkLayers(root.path());
  struct Expected {
    const char* file;
    int line;
    const char* include;
  };
  const Expected expected[] = {
      {"editor/LevelSave.cpp", 2, "sharing/Sharing.h"},    {"game/state/Store.cpp", 2, "game/world/World.h"},
      {"game/update/Tick.cpp", 2, "app/OpenGLRenderer.h"}, {"game/world/physics/Body.cpp", 4, "SDL2/SDL.h"},
      {"scene/Reader.cpp", 3, "game/state/GameData.h"},    {"scene/Reader.cpp", 4, "box2d/box2d.h"},
      {"server/LevelCheck.cpp", 2, "menus/TouchBlocks.h"}, {"xt/base/Stream.cpp", 2, "platform/Files.h"},
  };
  // ASSERT stops the test on a count mismatch so the indexed loop below never reads past
  // `expected`.
  ASSERT_EQ(found.size(), std::size(expected)) << describe(found);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].file, expected[i].file);
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].include, expected[i].include);
  }
  // Folder rules give "may not include" reasons and the library table gives "may not use", as
  // found[5] shows.
  EXPECT_EQ(found[0].reason, "editor may not include sharing");
  EXPECT_EQ(found[1].reason, "game/state may not include game/world");
  EXPECT_EQ(found[2].reason, "game/update may not include app");
  EXPECT_EQ(found[5].reason, "scene may not use box2d");
  EXPECT_EQ(found[6].reason, "server may not include menus");
}

}  // namespace
