/*
 * Tests for QXSecureUserDefaults, which signs each entry it writes into a platform::UserDefaults
 * store and checks that signature on every read. The expected entry is a two-key dictionary
 * holding the value and an MD5 hex string over the value's archived bytes followed by the secret
 * and, once set, a device identifier. The SignedDefaults fixture gives each test a fresh plist
 * file in a temporary folder. It also routes xt assertions into a recorded list and resets the
 * static configuration before setting the game secret. The tests cover type conversion on read,
 * tamper detection, the need for a secret, survival of a save and reload, and values that do not
 * fit the asked type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/state/SecureDefaults.h"
#include "platform/Crypto.h"
#include "platform/UserDefaults.h"
#include "xt/Debug.h"

namespace {

using platform::PlistValue;

// A function-local static, so the plain function pointer given to xt::AssertHandler can reach it;
// it lives across tests, so SetUp clears it.
std::vector<std::string>& failedAssertions() {
  static std::vector<std::string> messages;
  return messages;
}

// Keeps only the assertion message; a null message is stored as an empty string so comparisons
// stay well defined.
bool recordAssertion(const char*, const char* message, const char*, int) {
  failedAssertions().push_back(message ? message : "");
  return true;
}

class SignedDefaults : public ::testing::Test {
 protected:
  // The configuration is reset before setSecret because a second setSecret is refused with an
  // assertion. The handler is installed first so that such an assertion would be recorded rather
  // than lost.
  void SetUp() override {
    path = folders.root + "/defaults.plist";
    store = std::make_unique<platform::UserDefaults>(path);
    failedAssertions().clear();
    xt::AssertHandler::set(&recordAssertion);
    QXSecureUserDefaults::resetConfigurationForTests();
    QXSecureUserDefaults::setSecret(QXSecureUserDefaults::kGameSecret);
  }
  // Without this reset the next test's setSecret would count as a second secret; the handler is
  // removed so later code stops writing into the shared list.
  void TearDown() override {
    QXSecureUserDefaults::resetConfigurationForTests();
    xt::AssertHandler::set(nullptr);
  }

  // A new wrapper per call shows that all state lives in the store and in the static
  // configuration, not in the wrapper object.
  QXSecureUserDefaults secure() { return QXSecureUserDefaults(*store); }

  // Rebuilds the signature independently: archived value bytes, then the secret, then extra,
  // hashed to hex. For example, with extra "dev-1" the hashed bytes are the archive, the secret,
  // and then the five characters of "dev-1".
  static std::string expectedHash(const PlistValue& value, const std::string& extra = "") {
    std::vector<std::uint8_t> bytes = QXSecureUserDefaults::archiveValue(value);
    const std::string secret = std::string(QXSecureUserDefaults::kGameSecret) + extra;
    bytes.insert(bytes.end(), secret.begin(), secret.end());
    return platform::md5Hex(bytes);
  }

  TempFolders folders;
  std::string path;
  std::unique_ptr<platform::UserDefaults> store;
};

TEST_F(SignedDefaults, IntegerFiveReadsAsIntegerFloatAndString) {
  secure().setSecureInteger(5, "k");
  bool valid = false;
  EXPECT_EQ(secure().secureIntegerForKey("k", valid), 5);
  EXPECT_TRUE(valid);
  valid = false;
  EXPECT_EQ(secure().secureFloatForKey("k", valid), 5.0f);
  EXPECT_TRUE(valid);
  valid = false;
  EXPECT_EQ(secure().secureStringForKey("k", valid), "5");
  EXPECT_TRUE(valid);
}

TEST_F(SignedDefaults, AKeyNeverWrittenReadsZeroAndValid) {
  bool valid = false;
  EXPECT_EQ(secure().secureIntegerForKey("never", valid), 0);
  EXPECT_TRUE(valid);
  valid = false;
  EXPECT_FALSE(secure().secureStringForKey("never", valid).has_value());
  EXPECT_TRUE(valid);
  valid = false;
  EXPECT_TRUE(secure().secureObjectForKey("never", valid).isNone());
  EXPECT_TRUE(valid);
}

TEST_F(SignedDefaults, EntryHoldsValueAndMd5OfCanonicalBytesAndSecret) {
  secure().setSecureFloat(0.1f, "f");
  const PlistValue entry = store->objectForKey("f");
  ASSERT_TRUE(entry.isDictionary());
  EXPECT_EQ(entry.count(), 2u);
  const PlistValue& value = entry.objectForKey("QXSecureUserDefaultsValue");
  EXPECT_EQ(value, PlistValue::real(static_cast<double>(0.1f)));
  const std::string hash = entry.objectForKey("QXSecureUserDefaultsHash").stringValue();
  ASSERT_EQ(hash.size(), 32u);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(hash, expectedHash(value));

  // A device identifier, once set, is signed after the secret; a second one is refused.
  QXSecureUserDefaults::setDeviceIdentifier("dev-1");
  // The refused second identifier must leave the first in force, which is why the expected hash
  // below uses "dev-1".
  QXSecureUserDefaults::setDeviceIdentifier("dev-2");
  EXPECT_EQ(failedAssertions(), std::vector<std::string>{"The device identifier has already been set"});
  secure().setSecureBool(true, "b");
  EXPECT_EQ(store->objectForKey("b").objectForKey("QXSecureUserDefaultsHash").stringValue(),
            expectedHash(PlistValue::boolean(true), "dev-1"));
}

TEST_F(SignedDefaults, ChangedEntriesReadInvalidAndStayAsTheyAre) {
  secure().setSecureInteger(5, "k");
  const PlistValue good = store->objectForKey("k");

  struct Case {
    const char* what;
    PlistValue stored;
  };
  PlistValue otherValue = good;
  otherValue.setObject("QXSecureUserDefaultsValue", PlistValue::integer(6));
  PlistValue otherHash = good;
  otherHash.setObject("QXSecureUserDefaultsHash", PlistValue::string(std::string(32, '0')));
  PlistValue noHash = good;
  noHash.removeObjectForKey("QXSecureUserDefaultsHash");
  const Case cases[] = {
      {"value changed", otherValue},
      {"hash changed", otherHash},
      {"hash removed", noHash},
      {"not a dictionary", PlistValue::integer(5)},
  };
  // Each tampered form must read as 0 and invalid, and the stored entry must be left exactly as
  // written rather than removed or repaired.
  for (const Case& c : cases) {
    store->setObject("k", c.stored);
    // Preset to true so the test can see the read actively set it to false.
    bool valid = true;
    EXPECT_EQ(secure().secureIntegerForKey("k", valid), 0) << c.what;
    EXPECT_FALSE(valid) << c.what;
    EXPECT_EQ(store->objectForKey("k"), c.stored) << c.what;
  }

  // The signature is not bound to the key: a copy reads back under its new key.
  store->setObject("copy", good);
  // Only value and hash are signed, so an entry copied verbatim under another key still verifies.
  bool valid = false;
  EXPECT_EQ(secure().secureIntegerForKey("copy", valid), 5);
  EXPECT_TRUE(valid);
}

TEST_F(SignedDefaults, NoneRemovesAndNonPropertyValuesAreRefused) {
  LogCapture log;
  secure().setSecureInteger(5, "k");
  // The array holds a None element, so the whole write is refused with a log line and the earlier
  // entry for "k" stays readable.
  secure().setSecureObject(PlistValue::array({PlistValue::string("a"), PlistValue()}), "k");
  EXPECT_TRUE(
      log.contains("*** -[NSUserDefaults setSecureObject:forKey:]: Attempt to insert non-property value '(null)' of "
                   "class 'nil'."));
  bool valid = false;
  EXPECT_EQ(secure().secureIntegerForKey("k", valid), 5);  // the old entry stays
  EXPECT_TRUE(valid);

  // Writing None deletes the key, and an absent key then reads as none and valid.
  secure().setSecureObject(PlistValue(), "k");
  EXPECT_TRUE(store->objectForKey("k").isNone());
  valid = false;
  EXPECT_TRUE(secure().secureObjectForKey("k", valid).isNone());
  EXPECT_TRUE(valid);
}

TEST_F(SignedDefaults, TheSecretIsSetOnceAndNeededForEverySignedAccess) {
  QXSecureUserDefaults::setSecret("another secret");
  EXPECT_EQ(failedAssertions(), std::vector<std::string>{"The secret has already been set"});
  secure().setSecureInteger(7, "k");
  EXPECT_EQ(store->objectForKey("k").objectForKey("QXSecureUserDefaultsHash").stringValue(),
            expectedHash(PlistValue::integer(7)));

  // Without any secret nothing is written and nothing reads as genuine.
  QXSecureUserDefaults::resetConfigurationForTests();
  // Cleared so that exactly the two assertions below, one from the unsecured write and one from
  // the unsecured read, are counted.
  failedAssertions().clear();
  secure().setSecureInteger(8, "other");
  EXPECT_TRUE(store->objectForKey("other").isNone());
  bool valid = true;
  EXPECT_EQ(secure().secureIntegerForKey("k", valid), 0);
  EXPECT_FALSE(valid);
  EXPECT_EQ(failedAssertions(),
            (std::vector<std::string>{"Provide a secret before using any secure writing or reading methods!",
                                      "Provide a secret before using any secure writing or reading methods!"}));
}

TEST_F(SignedDefaults, EntriesStillVerifyAfterSynchronisingAndReloading) {
  const PlistValue nested = PlistValue::dictionary(
      {{"zeta", PlistValue::real(1.0 / 3.0)},
       {"alpha",
        PlistValue::array({PlistValue::integer(-3), PlistValue::boolean(false), PlistValue::data({0, 1, 255})})}});
  secure().setSecureFloat(0.1f, "float");
  secure().setSecureDouble(-2.5e-7, "double");
  secure().setSecureInteger(-2147483647 - 1, "int");
  secure().setSecureBool(true, "bool");
  secure().setSecureObject(PlistValue::string("Zadodiz level"), "string");
  secure().setSecureObject(PlistValue::date(12345.75), "date");
  secure().setSecureObject(nested, "nested");
  // The entries go to disk and come back through a second store. This shows that the archive of
  // each reloaded value, such as 1/3, INT32_MIN, raw data bytes and the nested dictionary,
  // reproduces the bytes that were signed.
  ASSERT_TRUE(store->synchronize());

  platform::UserDefaults reloaded(path);
  QXSecureUserDefaults again(reloaded);
  bool valid = false;
  EXPECT_EQ(again.secureFloatForKey("float", valid), 0.1f);
  EXPECT_TRUE(valid);
  EXPECT_EQ(again.secureDoubleForKey("double", valid), -2.5e-7);
  EXPECT_TRUE(valid);
  EXPECT_EQ(again.secureIntegerForKey("int", valid), -2147483647 - 1);
  EXPECT_TRUE(valid);
  EXPECT_TRUE(again.secureBoolForKey("bool", valid));
  EXPECT_TRUE(valid);
  EXPECT_EQ(again.secureStringForKey("string", valid), "Zadodiz level");
  EXPECT_TRUE(valid);
  EXPECT_FALSE(again.secureObjectForKey("date", valid).isNone());
  EXPECT_TRUE(valid);
  EXPECT_EQ(again.secureDictionaryForKey("nested", valid), nested);
  EXPECT_TRUE(valid);
}

TEST_F(SignedDefaults, ValuesThatDoNotFitTheAskedTypeReadInvalid) {
  secure().setSecureObject(PlistValue::data({1, 2}), "data");
  secure().setSecureObject(PlistValue::integer(std::int64_t{1} << 40), "huge");
  secure().setSecureDouble(1e300, "far");
  secure().setSecureObject(PlistValue::array({PlistValue::string("a"), PlistValue::integer(1)}), "mixed");
  secure().setSecureInteger(12, "state");

  // Each read below starts from true so that a failed fit must clear it. Data is not an integer,
  // 2^40 overflows the integer read, 1e300 exceeds float, and a mixed array is neither a string
  // array nor a dictionary.
  bool valid = true;
  EXPECT_EQ(secure().secureIntegerForKey("data", valid), 0);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_EQ(secure().secureIntegerForKey("huge", valid), 0);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_EQ(secure().secureFloatForKey("far", valid), 0.0f);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_FALSE(secure().secureStringArrayForKey("mixed", valid).has_value());
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_TRUE(secure().secureDictionaryForKey("mixed", valid).isNone());
  EXPECT_FALSE(valid);

  // A number that will pick something is checked against what it may pick.
  valid = false;
  // Both bounds are inclusive: 12 fits [0, 12] but not [0, 11]. Unlike secureIntegerForKey, an
  // absent key reads as invalid here.
  EXPECT_EQ(secure().secureIntegerInRangeForKey("state", 0, 12, valid), 12);
  EXPECT_TRUE(valid);
  EXPECT_EQ(secure().secureIntegerInRangeForKey("state", 0, 11, valid), 0);
  EXPECT_FALSE(valid);
  EXPECT_EQ(secure().secureIntegerInRangeForKey("absent", 1, 5, valid), 0);
  EXPECT_FALSE(valid);
}

}  // namespace
