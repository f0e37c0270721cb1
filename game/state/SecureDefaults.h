#pragma once
// Signed entries in the user defaults. Each value is stored under the caller's key as a
// dictionary of the value and a signature (MD5 over the value's canonical bytes and the
// game's secret), so a value edited by hand outside the game reads back as invalid. The
// suspended race keeps every one of its entries this way.
//
// The signature binds the value to the secret, not to the key: an entry copied to another
// key still verifies. The secret is process-wide and set once at start-up, before the
// first signed read or write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Plist.h"

namespace platform {
class UserDefaults;
}

class QXSecureUserDefaults {
 public:
  // Member keys of a signed entry.
  static constexpr const char* kValueKey = "QXSecureUserDefaultsValue";
  static constexpr const char* kHashKey = "QXSecureUserDefaultsHash";
  // The secret the game signs its entries with.
  static constexpr const char* kGameSecret = "q7rtkwe184mvbxcnp905z";

  // Keeps the secret's bytes for the rest of the run. A second call is a programming
  // error: it fails an assertion and the first secret stays.
  static void setSecret(const std::string& secret);
  // An optional identifier appended to the signed bytes; set at most once, like the secret.
  static void setDeviceIdentifier(const std::string& identifier);
  static bool hasSecret();

  explicit QXSecureUserDefaults(platform::UserDefaults& store) : store_(store) {}

  // Stores a signed entry under key, replacing what was there. A none value removes the
  // key (unsigned, like a plain write). A value a property list cannot hold is refused
  // with a log line and the old entry stays; without a secret nothing is stored.
  void setSecureObject(const platform::PlistValue& value, const std::string& key);
  void setSecureBool(bool value, const std::string& key);
  void setSecureInteger(std::int32_t value, const std::string& key);
  void setSecureFloat(float value, const std::string& key);
  void setSecureDouble(double value, const std::string& key);

  // Checked reads. `valid` is always written: true for a verified entry and for a key
  // that holds nothing; false for an entry that fails its check (the result is then
  // none/zero). The typed reads convert like the value's own coercions (a number or a
  // numeric text); a verified value that cannot be read as the asked type — another kind
  // of value, or a number the type cannot hold — is treated as invalid too, so a caller
  // never takes a wrapped or made-up number for the real one.
  platform::PlistValue secureObjectForKey(const std::string& key, bool& valid) const;
  bool secureBoolForKey(const std::string& key, bool& valid) const;
  std::int32_t secureIntegerForKey(const std::string& key, bool& valid) const;
  float secureFloatForKey(const std::string& key, bool& valid) const;
  double secureDoubleForKey(const std::string& key, bool& valid) const;
  // The text itself, or a number's text; none for anything else.
  std::optional<std::string> secureStringForKey(const std::string& key, bool& valid) const;
  // The array, or none.
  platform::PlistValue secureArrayForKey(const std::string& key, bool& valid) const;
  // The array when every member is a text (an empty array passes), or none.
  std::optional<std::vector<std::string>> secureStringArrayForKey(const std::string& key, bool& valid) const;
  std::optional<platform::PlistValue::Bytes> secureDataForKey(const std::string& key, bool& valid) const;
  // The dictionary, or none.
  platform::PlistValue secureDictionaryForKey(const std::string& key, bool& valid) const;

  // An integer that will be used to pick something (a state, a table slot): a value
  // outside lo..hi (also the 0 of an absent key, when 0 is outside) reads as 0 and
  // invalid, so it can never index past a table.
  std::int32_t secureIntegerInRangeForKey(const std::string& key, std::int32_t lo, std::int32_t hi, bool& valid) const;

  // ---- the signing itself --------------------------------------------------------------
  // True when value can be signed and stored: no none member, no text or key holding a
  // NUL, nesting within the property-list limit.
  static bool _isValidPropertyListObject(const platform::PlistValue& value);
  // The signature of value, or none (after a failed assertion) when no secret is set.
  static std::optional<std::string> _hashObject(const platform::PlistValue& value);
  // MD5 of the bytes as 32 lowercase hexadecimal digits.
  static std::string _hashData(const std::vector<std::uint8_t>& bytes);
  // The canonical bytes signed for a value. Every value is written as the file will give
  // it back, so that an entry synchronised and read again by a new store still verifies:
  // reals as their doubles, integers as 64-bit, booleans as booleans, dates to the whole
  // second, dictionaries in sorted key order.
  static std::vector<std::uint8_t> archiveValue(const platform::PlistValue& value);

  // Forgets the secret and the device identifier; only for tests, which need a store in
  // its unconfigured state.
  static void resetConfigurationForTests();

 private:
  platform::PlistValue _objectForKey(const std::string& key, bool& valid) const;

  platform::UserDefaults& store_;
};
