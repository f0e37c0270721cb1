// Feeds a hand-edited or damaged user-defaults file to the start that resumes a suspended
// race (or the editor's level menu) from it.
//
// The first byte chooses the form of the rest, an XML property list:
//   even: its top-level entries are stored as they stand, so the signatures are whatever
//         the file says (nearly always wrong, and every entry then reads as 0);
//   odd:  each top-level value is signed first, so that records of every hostile shape get
//         past the check and reach the restore: counts, uids, poses, the state itself.
// A downloaded level with the online id 77 waits in the Documents folder, so a record
// naming it rebuilds a whole race on a real world; any other level fails to load.
// Whatever the record holds, the start must end in the main menu, a resumed race or the
// editor's menu, and the record must be spent (offered once).
#include <box2d/box2d.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/SecureDefaults.h"
#include "game/world/Animations.h"
#include "game/world/SuspendedGame.h"
#include "game/world/myElement.h"
#include "platform/Paths.h"
#include "platform/PlistFile.h"
#include "platform/UserDefaults.h"
#include "xt/base/Log.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The downloaded level: start and finish, a crate that may come loose, two gates and two
// coins (the kinds the palette below knows).
constexpr char kLevel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>0_type</key><integer>7</integer><key>0_x</key><real>100</real><key>0_y</key><real>70</real>
  <key>0_a</key><real>0</real><key>0_t</key><integer>0</integer><key>0_m</key><integer>0</integer>
  <key>1_type</key><integer>8</integer><key>1_x</key><real>2100</real><key>1_y</key><real>70</real>
  <key>1_a</key><real>0</real><key>1_t</key><integer>0</integer><key>1_m</key><integer>0</integer>
  <key>2_type</key><integer>40</integer><key>2_x</key><real>900</real><key>2_y</key><real>50</real>
  <key>2_a</key><real>15</real><key>2_t</key><integer>4</integer><key>2_m</key><integer>1</integer>
  <key>3_type</key><integer>11</integer><key>3_x</key><real>400</real><key>3_y</key><real>150</real>
  <key>3_a</key><real>0</real><key>3_t</key><integer>0</integer><key>3_m</key><integer>0</integer>
  <key>4_type</key><integer>11</integer><key>4_x</key><real>1400</real><key>4_y</key><real>150</real>
  <key>4_a</key><real>0</real><key>4_t</key><integer>0</integer><key>4_m</key><integer>0</integer>
  <key>5_type</key><integer>15</integer><key>5_x</key><real>300</real><key>5_y</key><real>120</real>
  <key>5_a</key><real>0</real><key>5_t</key><integer>0</integer><key>5_m</key><integer>0</integer>
  <key>6_type</key><integer>15</integer><key>6_x</key><real>500</real><key>6_y</key><real>120</real>
  <key>6_a</key><real>0</real><key>6_t</key><integer>0</integer><key>6_m</key><integer>0</integer>
  <key>elements_count</key><integer>7</integer>
  <key>levelName</key><string>RESUMED</string>
  <key>level_editor_version</key><integer>6</integer>
  <key>level_start_x</key><real>1</real><key>level_start_y</key><real>0.7</real>
  <key>level_start_angle</key><real>0</real>
  <key>level_finish_x</key><real>21</real><key>level_finish_y</key><real>0.7</real>
  <key>level_theme</key><integer>0</integer>
</dict>
</plist>
)";

// A box-shaped template of the given kind, half a metre each side of its origin.
std::shared_ptr<myElement> boxTemplate(std::int32_t type) {
  auto e = std::make_shared<myElement>();
  e->type = type;
  e->name = "le_box";
  e->bs_radius = 75.0f;
  e->user_data = 2;
  const float pts[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  e->initEdge(8);
  for (int k = 0; k < 4; ++k) e->setEdge(k, pts[k][0], pts[k][1], pts[(k + 1) % 4][0], pts[(k + 1) % 4][1]);
  e->edge_count = 4;
  e->can_change_texture = true;  // texture 4 makes a crate loose
  return e;
}

// A scratch folder for the whole run: the save folder, Documents with the level, and the
// defaults file each input is stored in.
const std::string& root() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rv_fuzz_suspended_XXXXXX").string();
    check(::mkdtemp(tmpl.data()) != nullptr);
    platform::setApplicationSupportDirOverride(tmpl + "/support");
    platform::setDocumentsDirOverride(tmpl + "/Documents");
    const std::string level = tmpl + "/Documents/downloaded/77/77.dat";
    std::filesystem::create_directories(std::filesystem::path(level).parent_path());
    std::ofstream(level, std::ios::binary) << kLevel;
    check(std::filesystem::file_size(level) == sizeof kLevel - 1);
    setGameLogSink([](const std::string&) {});
    QXSecureUserDefaults::setSecret(QXSecureUserDefaults::kGameSecret);
    return tmpl;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  const std::string defaults = root() + "/defaults.plist";

  platform::PlistValue file;
  if (!platform::plistFromXml(data + 1, size - 1, file)) return 0;
  if (file.type() != platform::PlistValue::Type::Dictionary) return 0;

  std::filesystem::remove(defaults);
  auto store = std::make_shared<platform::UserDefaults>(defaults);
  const bool sign = (data[0] & 1) != 0;
  for (const auto& [key, value] : file.dictionaryItems()) {
    if (!sign) {
      store->setObject(key, value);
      continue;
    }
    const auto hash = QXSecureUserDefaults::_isValidPropertyListObject(value) ? QXSecureUserDefaults::_hashObject(value)
                                                                              : std::nullopt;
    if (!hash) continue;
    store->setObject(
        key, platform::PlistValue::dictionary({{QXSecureUserDefaults::kValueKey, value},
                                               {QXSecureUserDefaults::kHashKey, platform::PlistValue::string(*hash)}}));
  }

  // A fresh start of the game: its own store, world, animator and palette.
  b2World world(b2Vec2(0.0f, 0.0f));
  auto gd = std::make_unique<GameData>();
  gd->setRandomSource([]() { return 12345u; });
  gd->setPrefs(store);
  gd->setMyWorld(&world);
  gd->setAnimator(std::make_shared<Animations>());
  gd->setPlayer_character(2);
  gd->setLe_start(boxTemplate(kElementStart));
  gd->setLe_finish(boxTemplate(kElementFinish));
  for (std::int32_t kind : {std::int32_t{kElementCheckpoint}, std::int32_t{kElementCoin}, std::int32_t{40}}) {
    le_object entry;
    entry.uid = kind;
    entry.visible = true;
    entry.element = boxTemplate(kind);
    entry.user_data = 2;
    gd->le_objects_append(entry);
  }

  loadGameState(*gd, WorldServices{});

  const std::int32_t state = gd->game_state();
  check(state == kStateMainMenu || state == kStateRiding || state == kStatePaused || state == kStateEditorMenu);
  bool valid = false;
  check(QXSecureUserDefaults(*store).secureIntegerForKey("saved", valid) == 0 && valid);
  // A resumed race stands on a loaded level: the bike is in the world.
  if (state == kStateRiding || state == kStatePaused) check(gd->mainBody() != nullptr);
  gd->setMyWorld(nullptr);
  return 0;
}
