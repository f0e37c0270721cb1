/*
 * Drives UserDefaults against a plist file in a temporary folder. A fresh store is reopened on the
 * same path to see what synchronize really put on disk. The fixture's path sits in a save
 * subfolder that does not exist yet, so the first successful synchronize must create it. TearDown
 * clears the application-support override that one test sets. The cases cover every value kind,
 * removal by storing none, refusal of unstorable values, recovery from damaged or non-dictionary
 * files, the default file location, and a failed write that succeeds on a later synchronize.
 */
#include "platform/UserDefaults.h"
#include "xt/base/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"

namespace {

using platform::PlistValue;
using platform::UserDefaults;

class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = temp.path();
    path = dir + "/save/defaults.plist";  // the folder does not exist yet
  }
  // Resetting the override to empty keeps it from leaking into later tests.
  void TearDown() override { platform::setApplicationSupportDirOverride(""); }
  TempFolder temp{"defaults"};
  std::string dir;
  std::string path;
};

struct Entry {
  const char* key;
  PlistValue value;
};

// Returns a new list on each call, so the write pass and the reopen pass compare against the same
// values.
std::vector<Entry> everyKind() {
  return {
      {"bool", PlistValue::boolean(true)},
      {"int", PlistValue::integer(-123456789012345)},
      {"float", PlistValue::real(static_cast<double>(0.3f))},
      {"double", PlistValue::real(0.1)},
      {"string", PlistValue::string("Rider \xc3\xa9")},
      {"data", PlistValue::data({0, 1, 2, 255})},
      {"date", PlistValue::date(1234567.0)},
      {"array", PlistValue::array({PlistValue::integer(1), PlistValue::string("two")})},
      {"dict", PlistValue::dictionary({{"a", PlistValue::real(2.5)}, {"b", PlistValue::boolean(false)}})},
  };
}

TEST_F(UserDefaultsTest, EveryKindSurvivesSynchronizeAndReopen) {
  {
    UserDefaults store(path);
    for (const Entry& e : everyKind()) {
      ASSERT_TRUE(store.setObject(e.key, e.value));
      // Each value must read back from memory before anything is saved.
      EXPECT_TRUE(store.objectForKey(e.key) == e.value) << e.key;
    }
    ASSERT_TRUE(store.synchronize());
  }
  // The first store is destroyed before this, so the reads see only what reached the file.
  UserDefaults reopened(path);
  for (const Entry& e : everyKind()) {
    EXPECT_TRUE(reopened.objectForKey(e.key) == e.value) << e.key;
  }
  // The float comes back as the very double it was stored as, and reads as the float.
  EXPECT_EQ(reopened.objectForKey("float").doubleValue(), static_cast<double>(0.3f));
  EXPECT_EQ(reopened.objectForKey("float").floatValue(), 0.3f);
  // Types survive as well: the integer does not come back as a real, nor the boolean as an
  // integer.
  EXPECT_EQ(reopened.objectForKey("int").type(), PlistValue::Type::Integer);
  EXPECT_EQ(reopened.objectForKey("bool").type(), PlistValue::Type::Boolean);
}

TEST_F(UserDefaultsTest, NoneRemovesTheKeyAlsoOnDisk) {
  UserDefaults store(path);
  store.setObject("race", PlistValue::integer(5));
  store.setObject("keep", PlistValue::integer(6));
  ASSERT_TRUE(store.synchronize());
  // Storing none counts as success and removes the key in memory; after synchronize it is also
  // gone from the file.
  EXPECT_TRUE(store.setObject("race", PlistValue()));
  EXPECT_TRUE(store.objectForKey("race").isNone());
  // Removing a key that was never set does nothing and does not stop the save.
  store.removeObjectForKey("never-there");
  ASSERT_TRUE(store.synchronize());

  UserDefaults reopened(path);
  EXPECT_FALSE(reopened.dictionaryRepresentation().hasKey("race"));
  EXPECT_EQ(reopened.objectForKey("keep").intValue(), 6);
}

TEST_F(UserDefaultsTest, UnstorableValueIsRefusedAndTheOldOneStays) {
  UserDefaults store(path);
  store.setObject("list", PlistValue::array({PlistValue::string("ok")}));
  // The array holds a none, and the key holds a NUL kept by the explicit length 7. Both are
  // refused, and the stored list stays as it was.
  EXPECT_FALSE(store.setObject("list", PlistValue::array({PlistValue::string("a"), PlistValue()})));
  EXPECT_FALSE(store.setObject(std::string("bad\0key", 7), PlistValue::integer(1)));
  EXPECT_TRUE(store.objectForKey("list") == PlistValue::array({PlistValue::string("ok")}));
  EXPECT_TRUE(store.synchronize());  // nothing unwritable got in
}

TEST_F(UserDefaultsTest, DamagedFileGivesEmptyStoreThatCanBeSavedAgain) {
  // Creates the save folder so the damaged bytes can be put at path before any store opens it.
  ASSERT_TRUE(platform::makeDirectories(dir + "/save"));
  const std::string cases[] = {
      "not a plist at all", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1",
      "<plist><array><integer>1</integer></array></plist>",  // readable, but not a dictionary
  };
  // Each case opens a store on broken content and expects it empty. It then checks that a new save
  // replaces the file with readable content.
  for (const std::string& bytes : cases) {
    ASSERT_TRUE(writeFileAtomic(path, bytes.data(), bytes.size()));
    UserDefaults store(path);
    EXPECT_EQ(store.dictionaryRepresentation().count(), 0u) << bytes;
    store.setObject("fresh", PlistValue::integer(1));
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(UserDefaults(path).objectForKey("fresh").intValue(), 1);
  }
}

TEST_F(UserDefaultsTest, DefaultFileLivesInTheGamesFolderUnderApplicationSupport) {
  platform::setApplicationSupportDirOverride(dir);
  // The default file is defaults.plist inside the game's own folder under the overridden
  // application-support folder.
  EXPECT_EQ(UserDefaults::defaultPath(), dir + "/qd.games.mac.Rallyvane/defaults.plist");
  // A default-built store uses that path, as the fileExists check after synchronize confirms.
  UserDefaults store;
  store.setObject("k", PlistValue::string("v"));
  ASSERT_TRUE(store.synchronize());
  EXPECT_TRUE(platform::fileExists(dir + "/qd.games.mac.Rallyvane/defaults.plist"));
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndRetriedLater) {
  ASSERT_TRUE(platform::makeDirectories(dir + "/save"));
  UserDefaults store(path);
  store.setObject("k", PlistValue::integer(1));
  // A folder in the file's place makes the write fail.
  ASSERT_TRUE(platform::makeDirectories(path));
  // synchronize reports the failure, but the change stays in memory. Once the folder is removed,
  // the next synchronize writes it out.
  EXPECT_FALSE(store.synchronize());
  ASSERT_TRUE(platform::removePath(path));
  EXPECT_TRUE(store.synchronize());
  EXPECT_EQ(UserDefaults(path).objectForKey("k").intValue(), 1);
}

}  // namespace
