/*
 * Tests loadLevelFile and its helpers with levels built in memory as property lists, written to a
 * temporary folder and read into a store whose palette holds templates from templateOf. baseLevel
 * gives a valid editor level, and addRecord appends element records and raises elements_count.
 * Each test varies one thing: result codes, refusal of impossible numbers, copying from templates,
 * gate and figure rules, light, gravity, capacity, header readers, the file hash, and the error
 * handler that returns to the main menu. Logged lines are checked through LogCapture.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/state/GameStates.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "platform/PlistFile.h"
#include "tests/game/world/HostileLevels.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using platform::PlistValue;

PlistValue integer(std::int64_t v) { return PlistValue::integer(v); }
PlistValue real(double v) { return PlistValue::real(v); }

// One element record of a level file.
void addRecord(PlistValue& level, std::int32_t n, std::int32_t type, double x, double y, double angle = 0.0,
               std::int32_t texture = 0, std::int32_t mirrored = 0) {
  const std::string k = std::to_string(n) + "_";
  level.setObject(k + "type", integer(type));
  level.setObject(k + "x", real(x));
  level.setObject(k + "y", real(y));
  level.setObject(k + "a", real(angle));
  level.setObject(k + "t", integer(texture));
  level.setObject(k + "m", integer(mirrored));
  // The count is set to n + 1 on every call, so records must be added in rising n. A later, lower
  // n would shrink the count and hide the records above it.
  level.setObject("elements_count", integer(n + 1));
}

// A level as the editor saves it: start at (1, 2) m, finish at (30, 2) m, a start and a
// finish record, a light direction.
PlistValue baseLevel() {
  // Version 6 is accepted. Other versions are refused with -2, as ResultCodes checks.
  PlistValue level = PlistValue::dictionary();
  level.setObject("level_editor_version", integer(6));
  level.setObject("level_start_x", real(1.0));
  level.setObject("level_start_y", real(2.0));
  level.setObject("level_start_angle", real(0.0));
  level.setObject("level_finish_x", real(30.0));
  level.setObject("level_finish_y", real(2.0));
  level.setObject("level_theme", integer(1));
  level.setObject("levelDifficulty", integer(0));
  level.setObject("levelWeather", integer(0));
  level.setObject("levelName", PlistValue::string("Test ride"));
  level.setObject("light_dir_x", real(0.1));
  level.setObject("light_dir_y", real(-0.8));
  level.setObject("light_dir_z", real(-0.5));
  // Kinds 7 and 8 match the start and finish templates that storeWithPalette sets.
  addRecord(level, 0, 7, 100.0, 200.0);
  addRecord(level, 1, 8, 3000.0, 200.0);
  return level;
}

// A palette template: its kind, depth and a one-segment outline (model frame, metres).
std::shared_ptr<myElement> templateOf(std::int32_t type, float z = 0.0f) {
  // The radius 10 reappears as the copy's bs_radius in ElementsAreCopiesOfTheirPaletteTemplates.
  auto e = makeElement(type, 0.0f, 0.0f, 10.0f);
  // Copies keep this depth: palette kinds at 3 give elements at z 3, the start at -5 and the
  // finish at -6.
  e->translation.z = z;
  e->name = "le_kind_" + std::to_string(type);
  e->tri_count = 12;
  e->initEdge(4);
  // One segment from (0.5, -0.25) to (1, 2). In the level frame it becomes (0.25, -0.5) to (-2,
  // -1).
  e->setEdge(0, 0.5f, -0.25f, 1.0f, 2.0f);
  e->edge_count = 1;
  return e;
}

// A store with start and finish templates and palette entries for the given kinds (fixture
// code 100 + kind).
std::unique_ptr<GameData> storeWithPalette(std::initializer_list<std::int32_t> kinds) {
  auto gd = newStore();
  gd->setLe_start(templateOf(7, -5.0f));
  gd->setLe_finish(templateOf(8, -6.0f));
  for (std::int32_t kind : kinds) {
    le_object entry = paletteEntry(kind);
    entry.element = templateOf(kind, 3.0f);
    // The fixture code 100 + kind lets a test see which palette entry a copy came from; for
    // example, a crate of kind 40 reads 140.
    entry.user_data = 100 + kind;
    gd->le_objects_append(entry);
  }
  gd->initGoldenPellinos();
  return gd;
}

class LevelFileTest : public ::testing::Test {
 public:
  // A failed write fails the test, not the caller. The path is returned either way, so a case can
  // still run and report.
  std::string write(const PlistValue& level, const std::string& name = "level.dat") {
    const std::string path = folders_.root + "/" + name;
    EXPECT_TRUE(platform::writePlistFile(path, level));
    return path;
  }
  // Writes raw bytes with no property-list encoding. This serves files that are not valid lists,
  // or that carry spellings the writer could not produce.
  std::string writeText(const std::string& text, const std::string& name = "level.dat") {
    const std::string path = folders_.root + "/" + name;
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
  }
  TempFolders folders_;
  // The levels' light lands in resources of the test's own.
  WorldResources resources;
  // The reader reaches the light through services.resources(), which the rule cases read back
  // after each load.
  WorldServices services{nullptr, &resources};
};

std::int32_t countOfType(const GameData& gd, std::int32_t type) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < gd.propCount(); ++i) n += getElement(gd, i)->type == type ? 1 : 0;
  return n;
}

// Returns the match with the lowest index, or null when no element has the kind.
std::shared_ptr<myElement> firstOfType(const GameData& gd, std::int32_t type) {
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    if (getElement(gd, i)->type == type) return getElement(gd, i);
  }
  return nullptr;
}

// -1 marks a file that cannot be read as a level dictionary, or whose element count cannot be met.
// -2 marks a version other than 6 (7, -1, or the text "8"). 0 marks success, which includes a
// missing version key and 6 written as a real.
TEST_F(LevelFileTest, ResultCodes) {
  struct Case {
    const char* what;
    std::function<std::string(LevelFileTest&)> file;
    std::int32_t code;
  };
  const Case cases[] = {
      {"missing file", [](LevelFileTest& t) { return t.folders_.root + "/none.dat"; }, -1},
      {"not a dictionary", [](LevelFileTest& t) { return t.write(PlistValue::array({integer(1)})); }, -1},
      {"not a property list", [](LevelFileTest& t) { return t.writeText("level_editor_version = 6"); }, -1},
      {"version 7",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         l.setObject("level_editor_version", integer(7));
         return t.write(l);
       },
       -2},
      {"version -1",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         l.setObject("level_editor_version", integer(-1));
         return t.write(l);
       },
       -2},
      {"version as text",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         l.setObject("level_editor_version", PlistValue::string("8"));
         return t.write(l);
       },
       -2},
      {"no version key",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         l.removeObjectForKey("level_editor_version");
         return t.write(l);
       },
       0},
      {"version 6 as a real",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         l.setObject("level_editor_version", real(6.0));
         return t.write(l);
       },
       0},
      // Counts no level can hold: beyond the store, or beyond the keys the file has.
      {"count beyond the store",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         // 4001 records exceed the 4000 the store holds, as
         // FullStoreRefusesFurtherElementsAndGates shows.
         l.setObject("elements_count", integer(4001));
         return t.write(l);
       },
       -1},
      {"count beyond the keys",
       [](LevelFileTest& t) {
         PlistValue l = baseLevel();
         // Two billion fits the integer but lies far beyond the two records' keys, and must be
         // refused with -1 as well.
         l.setObject("elements_count", integer(2000000000));
         return t.write(l);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a store that already holds one element and has theme 4. This lets a
    // refused load be told apart from one that cleared or overwrote them.
    auto gd = storeWithPalette({});
    gd->setLevel_theme(4);
    addElement(*gd, makeElement(40));
    const std::string path = c.file(*this);
    LogCapture log;
    // The info line naming the path is logged for every outcome, refused files included.
    EXPECT_EQ(loadLevelFile(*gd, services, path), c.code);
    EXPECT_TRUE(log.contains("[INFO] Loading level " + path));
    if (c.code != 0) {
      // A refused file leaves the store and the level as they were.
      EXPECT_EQ(gd->propCount(), 1);
      EXPECT_EQ(gd->level_theme(), 4);
    } else {
      // One element already present plus the start and finish records make 3, so a successful load
      // adds to the store instead of clearing it.
      EXPECT_EQ(gd->propCount(), 3);
      EXPECT_TRUE(log.contains("[INFO] Level loaded (contains 3 elements)."));
    }
  }
}

// Every number that becomes a position, an angle or the light: a value no level can hold
// refuses the whole file with one error line naming the key, and the level stays as it
// was, gates included.
TEST_F(LevelFileTest, ANumberNoLevelCanHoldRefusesTheFile) {
  // A finish angle, a crate and a gate are added so that every header key, and the x, y and a of
  // records 2 and 3, exist in the XML for withHostileValue to replace.
  PlistValue level = baseLevel();
  level.setObject("level_finish_angle", real(0.0));
  addRecord(level, 2, 40, 450.0, -120.0, 30.0);
  addRecord(level, 3, 11, 800.0, 50.0, 12.5);
  std::string xml;
  ASSERT_TRUE(platform::plistToXml(level, xml));
  std::vector<std::string> keys = hostileHeaderKeys();
  for (int n : {2, 3}) {
    for (const std::string& k : hostileRecordKeys(n)) keys.push_back(k);
  }
  for (const std::string& key : keys) {
    for (const HostileSpelling& spelling : hostileSpellings()) {
      SCOPED_TRACE(key + " = <" + spelling.element + ">" + spelling.text);
      const std::string hostile = withHostileValue(xml, key, spelling);
      // If the key were missing, withHostileValue would return the XML unchanged and the case
      // would test nothing, so an unchanged result stops the test.
      ASSERT_NE(hostile, xml);
      auto gd = storeWithPalette({40, 11});
      // Mode 0 keeps plain gates, so an accepted file would register record 3 as a checkpoint. A
      // count of 0 afterwards shows that none was registered.
      gd->setPlayer_checkpoints(0);
      gd->setLevel_theme(4);
      addElement(*gd, makeElement(40));
      const std::string path = writeText(hostile);
      LogCapture log;
      EXPECT_EQ(loadLevelFile(*gd, services, path), kLevelFileUnreadable);
      EXPECT_EQ(gd->propCount(), 1);
      EXPECT_EQ(gd->level_theme(), 4);
      EXPECT_EQ(gd->checkpoint_count(), 0);
      std::vector<std::string> errors;
      for (const std::string& line : log.lines) {
        // rfind at position 0 tests for a prefix: only lines that begin with the error tag are
        // counted.
        if (line.rfind("[ERROR] ", 0) == 0) errors.push_back(line);
      }
      ASSERT_EQ(errors.size(), 1u);
      // The single error line must name both the file path and the offending key.
      EXPECT_NE(errors[0].find("Level " + path + ": " + key + " is "), std::string::npos) << errors[0];
    }
  }
}

// The extent is generous: a level reaching it, turned a hundred times, still reads.
TEST_F(LevelFileTest, NumbersAtTheLevelsExtentStillRead) {
  // The values are compared exactly, so they pass through without clamping or wrapping: 36000
  // stays 36000, and 1e6 stays 1e6. The hostile spellings 1e30 and -2e7 lie beyond this extent.
  PlistValue level = baseLevel();
  level.setObject("level_start_x", real(-10000.0));
  level.setObject("level_finish_y", real(10000.0));
  level.setObject("level_start_angle", real(-36000.0));
  level.setObject("light_dir_z", real(-10000.0));
  addRecord(level, 2, 40, 1.0e6, -1.0e6, 36000.0);
  auto gd = storeWithPalette({40});
  EXPECT_EQ(loadLevelFile(*gd, services, write(level)), kLevelFileOk);
  const auto box = firstOfType(*gd, 40);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->translation.x, 1.0e6f);
  EXPECT_EQ(box->angle, 36000.0f);
  EXPECT_EQ(gd->level_start().x, -10000.0f);
}

TEST_F(LevelFileTest, ElementsAreCopiesOfTheirPaletteTemplates) {
  auto gd = storeWithPalette({40, 11});
  gd->setPlayer_checkpoints(0);
  PlistValue level = baseLevel();
  addRecord(level, 2, 40, 450.0, -120.0, 30.0, 2, 1);
  addRecord(level, 3, 11, 800.0, 50.0, 12.5);
  addRecord(level, 4, 99, 0.0, 0.0);  // a kind this game does not know
  LogCapture log;
  ASSERT_EQ(loadLevelFile(*gd, services, write(level)), 0);

  // Records 0 to 3 load, and the unknown kind 99 leaves no element, so 5 records give 4 elements.
  EXPECT_EQ(gd->propCount(), 4);
  const auto crate = firstOfType(*gd, 40);
  ASSERT_TRUE(crate);
  // x and y come from the record, and z comes from the template depth 3.
  EXPECT_EQ(crate->translation, (GameVec3{450.0f, -120.0f, 3.0f}));
  EXPECT_EQ(crate->angle, 30.0f);
  EXPECT_EQ(crate->texture_id, 2);
  EXPECT_TRUE(crate->mirrored);
  EXPECT_EQ(crate->user_data, 140);
  EXPECT_EQ(crate->name, "le_kind_40");
  EXPECT_EQ(crate->tri_count, 12);
  // tri_count and bs_radius come from the template. The crate stays static because its texture 2
  // is not the loosening texture 4.
  EXPECT_EQ(crate->bs_radius, 10.0f);
  EXPECT_FALSE(crate->dynamic);
  // The outline turns into the level frame: (x, y) becomes (-y, -x).
  EXPECT_EQ(crate->edge_count, 1);
  // Worked through: (0.5, -0.25) becomes (0.25, -0.5), and (1, 2) becomes (-2, -1).
  EXPECT_EQ(crate->edge, (std::vector<float>{0.25f, -0.5f, -2.0f, -1.0f}));

  // The start record places the start and the editor camera; the markers take the
  // palette's fixture code of their kind (2 when the palette has none).
  const auto start = firstOfType(*gd, 7);
  // The record gives (100, 200), and the start template gives the depth -5.
  EXPECT_EQ(start->translation, (GameVec3{100.0f, 200.0f, -5.0f}));
  EXPECT_EQ(start->user_data, 2);
  EXPECT_EQ(gd->le_cam_pos(), (GamePoint{1.0f, 2.0f}));
  EXPECT_TRUE(log.contains("le_cam_pos (start pos): 1.000000, 2.000000"));

  // The gate is registered as a checkpoint at its place in metres.
  ASSERT_EQ(gd->checkpoint_count(), 1);
  const checkpoint gate = getCheckpoint(*gd, 0);
  // The gate record's (800, 50) divided by 100 gives (8, 0.5).
  EXPECT_EQ(gate.position, (GamePoint{8.0f, 0.5f}));
  EXPECT_EQ(gate.angle, 12.5f);
  EXPECT_EQ(gate.type, 11);
  EXPECT_EQ(gate.prop_id, firstOfType(*gd, 11)->uid);
  EXPECT_EQ(gate.end_point_distance, 100.0f);  // end points were computed

  EXPECT_TRUE(log.contains("loading 5 elements"));
  // These log lines agree with the 5 records read and the 4 elements kept, none of them dynamic.
  EXPECT_TRUE(log.contains("staticElementCount: 4, dynamicElementCount: 0"));
  EXPECT_EQ(gd->levelName(), "Test ride");
  EXPECT_EQ(gd->level_start(), (GamePoint{1.0f, 2.0f}));
  EXPECT_EQ(gd->level_finish(), (GamePoint{30.0f, 2.0f}));
  EXPECT_EQ(gd->level_theme(), 1);
}

// One rule of the reader: what the level holds, the state it is read in, what must follow.
struct RuleCase {
  const char* what;
  std::function<void(PlistValue&)> level;
  std::function<void(GameData&)> before;
  std::function<void(const GameData&)> check;
};

// Each case loads baseLevel with creator "Bo", after applying the case's level edit and store
// setup, into a palette that holds every kind the cases use.
TEST_F(LevelFileTest, ReaderRules) {
  const GameVec3 fallback = kDefaultShadowLightDir;
  // The fallback is pinned here so that the light cases compare against known numbers.
  ASSERT_EQ(fallback, (GameVec3{-0.442525f, -0.990755f, -0.728824f}));
  // Record 2 is a plain gate (kind 11), and record 3 is the second gate kind (58). gateKinds
  // counts how many of each survive.
  auto gates = [](PlistValue& l) {
    addRecord(l, 2, 11, 500.0, 0.0);
    addRecord(l, 3, 58, 700.0, 0.0);
  };
  auto gateKinds = [](const GameData& gd) { return std::make_pair(countOfType(gd, 11), countOfType(gd, 58)); };
  const RuleCase cases[] = {
      {"finish on the start moves 10 m up",
       [](PlistValue& l) {
         l.setObject("level_finish_x", real(1.0));
         l.setObject("level_finish_y", real(2.0));
       },
       nullptr,
       [](const GameData& gd) {
         // A finish equal to the start at (1, 2) is moved to (1, 12).
         EXPECT_EQ(gd.level_finish(), (GamePoint{1.0f, 12.0f}));
       }},
      {"missing start and finish records are added",
       [](PlistValue& l) {
         l = PlistValue::dictionary({{"level_start_x", real(4.0)}, {"level_start_y", real(3.0)}});
       },
       nullptr,
       [](const GameData& gd) {
         // The whole level is replaced by a header start alone, so the reader adds both markers
         // itself. The start is placed at the origin and the finish at x 500, both without
         // outlines. The header start (4, 3) is not used for level_start.
         ASSERT_EQ(gd.propCount(), 2);
         const auto start = getElement(gd, 0);
         EXPECT_EQ(start->type, 7);
         EXPECT_EQ(start->translation, (GameVec3{0.0f, 0.0f, -5.0f}));
         EXPECT_EQ(start->user_data, 4);
         EXPECT_EQ(start->edge_count, 0);
         EXPECT_EQ(gd.level_start(), (GamePoint{0.0f, 0.0f}));
         const auto finish = getElement(gd, 1);
         EXPECT_EQ(finish->type, 8);
         EXPECT_EQ(finish->translation, (GameVec3{500.0f, 0.0f, -6.0f}));
         EXPECT_EQ(finish->user_data, 5);
         EXPECT_EQ(finish->edge_count, 0);
         EXPECT_EQ(gd.level_finish(), (GamePoint{5.0f, 0.0f}));
       }},
      {"a negative count reads as none", [](PlistValue& l) { l.setObject("elements_count", integer(-3)); }, nullptr,
       [](const GameData& gd) {
         // A count of -3 reads no records, baseLevel's included, so only the reader-added start
         // and finish remain, as in the previous case.
         EXPECT_EQ(gd.propCount(), 2);
         EXPECT_EQ(gd.level_finish(), (GamePoint{5.0f, 0.0f}));
       }},
      {"coins and pumpkins count without templates",
       [](PlistValue& l) {
         addRecord(l, 2, 15, 0.0, 0.0);
         addRecord(l, 3, 15, 10.0, 0.0);
         addRecord(l, 4, 56, 20.0, 0.0);
       },
       [](GameData& gd) {
         gd.setRace_all_coins_count(9);
         gd.setRace_all_pumpkins_count(9);
       },
       [](const GameData& gd) {
         // Kinds 15 and 56 have no templates, yet they are counted (two of 15, one of 56),
         // replacing the preset 9s. They add no elements, so only the start and finish make 2.
         EXPECT_EQ(gd.race_all_coins_count(), 2);
         EXPECT_EQ(gd.race_all_pumpkins_count(), 1);
         EXPECT_EQ(gd.propCount(), 2);
       }},
      {"mode 2 drops both gates", gates, [](GameData& gd) { gd.setPlayer_checkpoints(2); },
       [&](const GameData& gd) {
         EXPECT_EQ(gateKinds(gd), std::make_pair(0, 0));
         EXPECT_EQ(gd.checkpoint_count(), 0);
       }},
      {"mode 2 keeps the plain gates of level 132", gates,
       [](GameData& gd) {
         gd.setPlayer_checkpoints(2);
         gd.setActual_luid(132);
       },
       [&](const GameData& gd) {
         // Level 132 keeps the plain gate in mode 2 and registers it, while kind 58 is still
         // dropped. Levels 303 and 305 below behave the same.
         EXPECT_EQ(gateKinds(gd), std::make_pair(1, 0));
         EXPECT_EQ(gd.checkpoint_count(), 1);
       }},
      {"mode 2 on level 303", gates,
       [](GameData& gd) {
         gd.setPlayer_checkpoints(2);
         gd.setActual_luid(303);
       },
       [&](const GameData& gd) { EXPECT_EQ(gateKinds(gd), std::make_pair(1, 0)); }},
      {"mode 2 on level 305", gates,
       [](GameData& gd) {
         gd.setPlayer_checkpoints(2);
         gd.setActual_luid(305);
       },
       [&](const GameData& gd) { EXPECT_EQ(gateKinds(gd), std::make_pair(1, 0)); }},
      {"mode 0 keeps the plain gates only", gates, [](GameData& gd) { gd.setPlayer_checkpoints(0); },
       [&](const GameData& gd) { EXPECT_EQ(gateKinds(gd), std::make_pair(1, 0)); }},
      {"mode 1 keeps both", gates, [](GameData& gd) { gd.setPlayer_checkpoints(1); },
       [&](const GameData& gd) {
         // Mode 1 keeps both gates. The second registered checkpoint is the kind-58 gate from
         // record 3.
         EXPECT_EQ(gateKinds(gd), std::make_pair(1, 1));
         ASSERT_EQ(gd.checkpoint_count(), 2);
         EXPECT_EQ(getCheckpoint(gd, 1).type, 58);
       }},
      {"the editor keeps both in mode 2", gates,
       [](GameData& gd) {
         gd.setPlayer_checkpoints(2);
         gd.setLe_can_edit(true);
       },
       [&](const GameData& gd) {
         // Editing overrides mode 2, and the level's name is copied into actual_level_name.
         EXPECT_EQ(gateKinds(gd), std::make_pair(1, 1));
         EXPECT_EQ(gd.actual_level_name(), "Test ride");
       }},
      {"a found figure is left out", [](PlistValue& l) { addRecord(l, 2, 59, 0.0, 0.0); },
       [](GameData& gd) {
         // Figure kind 59 is dropped when the current level 28 is marked found, and kept
         // otherwise.
         gd.setActual_luid(28);
         gd.setGoldenPellino(28, true);
       },
       [](const GameData& gd) { EXPECT_EQ(countOfType(gd, 59), 0); }},
      {"a figure not yet found stays", [](PlistValue& l) { addRecord(l, 2, 59, 0.0, 0.0); },
       [](GameData& gd) { gd.setActual_luid(28); }, [](const GameData& gd) { EXPECT_EQ(countOfType(gd, 59), 1); }},
      {"light with a zero part falls back as a whole",
       [](PlistValue& l) {
         // A zero y makes all three parts fall back, not just y.
         l.setObject("light_dir_x", real(0.3));
         l.setObject("light_dir_y", real(0.0));
         l.setObject("light_dir_z", real(-1.0));
       },
       nullptr, [&](const GameData&) { EXPECT_EQ(services.resources().shadowLightDir(), fallback); }},
      {"light of the level", nullptr, nullptr,
       [&](const GameData&) {
         // Without edits, baseLevel's light (0.1, -0.8, -0.5) is used as written.
         EXPECT_EQ(services.resources().shadowLightDir(), (GameVec3{0.1f, -0.8f, -0.5f}));
       }},
      {"missing light keys fall back", [](PlistValue& l) { l.removeObjectForKey("light_dir_z"); }, nullptr,
       [&](const GameData&) { EXPECT_EQ(services.resources().shadowLightDir(), fallback); }},
      {"texture 4 loosens crates",
       [](PlistValue& l) {
         // Texture 4 makes kinds 40 and 51 dynamic but not 52. Texture 3 leaves kind 45 static.
         addRecord(l, 2, 40, 0.0, 0.0, 0.0, 4);
         addRecord(l, 3, 51, 0.0, 0.0, 0.0, 4);
         addRecord(l, 4, 52, 0.0, 0.0, 0.0, 4);
         addRecord(l, 5, 45, 0.0, 0.0, 0.0, 3);
       },
       nullptr,
       [](const GameData& gd) {
         EXPECT_TRUE(firstOfType(gd, 40)->dynamic);
         EXPECT_TRUE(firstOfType(gd, 51)->dynamic);
         EXPECT_FALSE(firstOfType(gd, 52)->dynamic);
         EXPECT_FALSE(firstOfType(gd, 45)->dynamic);
       }},
      {"names as text, creator only when present",
       [](PlistValue& l) {
         // An integer name is read as its text "42". A creator set before loading survives when
         // the file has no creator key.
         l.setObject("levelName", integer(42));
         l.removeObjectForKey("levelCreator");
       },
       [](GameData& gd) { gd.setEditlevel_creator("kept"); },
       [](const GameData& gd) {
         EXPECT_EQ(gd.levelName(), "42");
         EXPECT_EQ(gd.editlevel_creator(), "kept");
       }},
      {"creator read when present", [](PlistValue& l) { l.setObject("levelCreator", PlistValue::string("Ana")); },
       nullptr, [](const GameData& gd) { EXPECT_EQ(gd.editlevel_creator(), "Ana"); }},
      {"missing name reads as empty", [](PlistValue& l) { l.removeObjectForKey("levelName"); },
       [](GameData& gd) { gd.setLevelName("old"); }, [](const GameData& gd) { EXPECT_EQ(gd.levelName(), ""); }},
      {"numbers as text and booleans",
       [](PlistValue& l) {
         // Text numbers are parsed, leading space included. A boolean mirror flag on record 1, the
         // finish of kind 8, counts as mirrored.
         l.setObject("level_theme", PlistValue::string("3"));
         l.setObject("level_start_angle", PlistValue::string(" -12.5"));
         l.setObject("1_m", PlistValue::boolean(true));
       },
       nullptr,
       [](const GameData& gd) {
         EXPECT_EQ(gd.level_theme(), 3);
         EXPECT_EQ(gd.level_start_angle(), -12.5f);
         EXPECT_TRUE(firstOfType(gd, 8)->mirrored);
       }},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto gd = storeWithPalette({40, 45, 51, 52, 11, 58, 59});
    if (c.before) c.before(*gd);
    PlistValue level = baseLevel();
    level.setObject("levelCreator", PlistValue::string("Bo"));
    if (c.level) c.level(level);
    // The light is set to a value no case expects, so each light check sees what this load wrote
    // and not the previous case's value.
    services.resources().setShadowLightDir({1.0f, 1.0f, 1.0f});
    ASSERT_EQ(loadLevelFile(*gd, services, write(level)), 0);
    c.check(*gd);
  }
}

TEST_F(LevelFileTest, GravityFollowsTheTheme) {
  for (const std::int32_t theme : {5, 0, 4}) {
    SCOPED_TRACE(theme);
    b2World world(b2Vec2(0.0f, 0.0f));
    auto gd = storeWithPalette({});
    gd->setMyWorld(&world);
    PlistValue level = baseLevel();
    level.setObject("level_theme", integer(theme));
    ASSERT_EQ(loadLevelFile(*gd, services, write(level)), 0);
    // Theme 5 gives gravity (-3, 0), and themes 0 and 4 give (-9.81, 0): the pull is along -x.
    EXPECT_EQ(world.GetGravity().x, theme == 5 ? -3.0f : -9.81f);
    EXPECT_EQ(world.GetGravity().y, 0.0f);
    gd->setMyWorld(nullptr);
  }
}

TEST_F(LevelFileTest, NegativeIntegersAndSkullDraw) {
  // Written by hand, as another tool could: negative integers where reals are expected.
  const std::string path = writeText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>level_editor_version</key><integer>6</integer>"
      "<key>elements_count</key><integer>1</integer>"
      "<key>0_type</key><integer>40</integer>"
      "<key>0_x</key><integer>-250</integer><key>0_y</key><integer>-3</integer>"
      "<key>0_a</key><integer>-90</integer><key>0_t</key><integer>-1</integer>"
      "<key>level_start_x</key><integer>-7</integer>"
      "</dict></plist>");
  auto gd = storeWithPalette({40});
  // Draws of 0.04 and 0.06 of the range: a skull below 0.05 only.
  const std::uint32_t low = static_cast<std::uint32_t>(0.04 * 2147483648.0);
  const std::uint32_t high = static_cast<std::uint32_t>(0.06 * 2147483648.0);
  gd->setRandomSource(scriptedDraws({low, high}));
  ASSERT_EQ(loadLevelFile(*gd, services, path), 0);
  const auto crate = firstOfType(*gd, 40);
  ASSERT_TRUE(crate);
  // Integers are accepted where reals are expected, negatives included, and texture -1 is stored
  // as given.
  EXPECT_EQ(crate->translation.x, -250.0f);
  EXPECT_EQ(crate->translation.y, -3.0f);
  EXPECT_EQ(crate->angle, -90.0f);
  EXPECT_EQ(crate->texture_id, -1);
  EXPECT_EQ(gd->level_start().x, 0.0f);  // no start record: the start goes to the origin
  EXPECT_TRUE(gd->is_skull());

  clearElements(*gd);
  ASSERT_EQ(loadLevelFile(*gd, services, path), 0);
  EXPECT_FALSE(gd->is_skull());
}

// Three elements already present plus 4000 records would exceed the store's 4000. Loading stops
// adding at 4000 and still returns 0.
TEST_F(LevelFileTest, FullStoreRefusesFurtherElementsAndGates) {
  auto gd = storeWithPalette({40, 11});
  PlistValue level = baseLevel();
  for (std::int32_t n = 2; n < 4000; ++n) addRecord(level, n, 40, 0.0, 0.0);
  // This overwrites record 3999 from the loop, so elements_count stays 4000 and the gate is the
  // last record read.
  addRecord(level, 4000 - 1, 11, 0.0, 0.0);  // the last record is a gate that no longer fits
  for (std::int32_t i = 0; i < 3; ++i) addElement(*gd, makeElement(40));  // already in the store
  LogCapture log;
  ASSERT_EQ(loadLevelFile(*gd, services, write(level)), 0);
  EXPECT_EQ(gd->propCount(), 4000);
  EXPECT_EQ(gd->checkpoint_count(), 0);
}

TEST_F(LevelFileTest, HeaderReadersAndCreatorWriter) {
  PlistValue level = baseLevel();
  level.setObject("levelCreator", PlistValue::string("Ana"));
  level.setObject("levelEditor", PlistValue::string("Bo"));
  const std::string path = write(level);
  LogCapture log;
  EXPECT_EQ(loadLevelName(path), "Test ride");
  EXPECT_EQ(loadLevelCreator(path), "Ana");
  EXPECT_EQ(loadLevelEditor(path), "Bo");
  EXPECT_TRUE(log.contains("[INFO] Loading level name from file " + path));
  EXPECT_TRUE(log.contains("[INFO] Loading level creator from file " + path));
  EXPECT_TRUE(log.contains("[INFO] Loading level editor from file " + path));
  // A missing file and a file without a name both read as empty.
  EXPECT_EQ(loadLevelName(folders_.root + "/none.dat"), "");
  level.removeObjectForKey("levelName");
  EXPECT_EQ(loadLevelName(write(level, "unnamed.dat")), "");

  EXPECT_TRUE(saveLevelCreator("Cy", path));
  EXPECT_TRUE(log.contains("[INFO] Saving level creator to file " + path));
  EXPECT_EQ(loadLevelCreator(path), "Cy");
  EXPECT_EQ(loadLevelName(path), "Test ride");  // the rest of the file stays

  const std::string broken = writeText("not a level", "broken.dat");
  // A file that is not a property list is refused and left byte for byte as it was.
  EXPECT_FALSE(saveLevelCreator("Cy", broken));
  EXPECT_EQ(readBytes(broken), (std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'l', 'e', 'v', 'e', 'l'}));
  EXPECT_FALSE(saveLevelCreator("Cy", folders_.root + "/none.dat"));
}

// The reflected CRC-32, one bit at a time, continued from `initial`.
std::uint32_t referenceCrc(const std::string& bytes, std::uint32_t initial) {
  // Inverting at entry and exit lets one result be passed as initial to continue over more bytes.
  // An initial of 0 gives the plain CRC.
  std::uint32_t crc = ~initial;
  for (unsigned char b : bytes) {
    crc ^= b;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the reflected
    // polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST_F(LevelFileTest, FileHashContinuesFromTheLevelSeed) {
  EXPECT_EQ(referenceCrc("123456789", 0), 0xCBF43926u);  // the reference is the standard CRC
  const std::string path = writeText("123456789", "hash.dat");
  LogCapture log;
  // The file hash equals the CRC of the file's bytes, continued from the seed 0x3D7B92E4.
  EXPECT_EQ(getLevelFileHash(path), referenceCrc("123456789", 0x3D7B92E4u));
  EXPECT_TRUE(log.contains("getLevelFileHash: " + path));
  // No bytes leave the seed as it is.
  EXPECT_EQ(getLevelFileHash(folders_.root + "/none.dat"), 0x3D7B92E4u);
  writeText("123456780", "hash.dat");
  // A change to one byte, at the same length, alters the hash, so the hash follows the content.
  EXPECT_NE(getLevelFileHash(path), referenceCrc("123456789", 0x3D7B92E4u));
}

// Every non-zero code returns to the main menu. It sets the editor camera x to the menu pod's x
// (12) while keeping y at 2, and resets the camera type and both debug menus. Codes -1, -2 and -5
// raise an alert with their own message; -3 raises none.
TEST(LevelFileErrors, BackToTheMainMenuWithTheAlertOfTheCode) {
  WorldResources resources;
  const WorldServices services{nullptr, &resources};
  struct Case {
    std::int32_t code;
    const char* message;  // null: no alert
  };
  const Case cases[] = {
      {-1, "Can't find level file. Please try again, or try downloading the game again."},
      {-2, "Level was created using newer version of the game. Please update the game."},
      {-5, "Level file is corrupted. Please try again, or try downloading the game again."},
      {-3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto gd = newStore();
    gd->setGame_state(kStateRiding);
    gd->setMenu_pod_center({12.0f, 3.0f});
    gd->setLe_cam_pos({1.0f, 2.0f});
    gd->setLe_cam_type(2);
    gd->setPhysics_debug_menu_on(true);
    gd->setIngame_debug_menu_on(true);
    processLevelFileError(*gd, services.resources(), c.code);
    EXPECT_EQ(gd->game_state(), kStateMainMenu);
    EXPECT_EQ(gd->le_cam_pos(), (GamePoint{12.0f, 2.0f}));
    EXPECT_EQ(gd->le_cam_type(), 0);
    EXPECT_FALSE(gd->physics_debug_menu_on());
    EXPECT_FALSE(gd->ingame_debug_menu_on());
    EXPECT_EQ(gd->ui_alert_on(), c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(gd->ui_alert_message(), c.message);
      EXPECT_EQ(gd->ui_alert_title(), "Level Load Failed");
      EXPECT_EQ(gd->ui_alert_ok_button_title(), "OK");
      EXPECT_EQ(gd->ui_alert_cancel_button_title(), "");
      EXPECT_EQ(gd->ui_alert_action(), -1);
    }
  }
  auto gd = newStore();
  gd->setGame_state(kStateRiding);
  // Code 0 leaves the state as it was and raises no alert.
  processLevelFileError(*gd, services.resources(), 0);
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_FALSE(gd->ui_alert_on());

  // The path setter stores the string as given.
  set_loadlevel_a_file_path(*gd, "/x/level.dat");
  EXPECT_EQ(gd->loadlevel_a_file_path(), "/x/level.dat");
}

}  // namespace
