// Feeds a hand-edited defaults file to the signed-defaults reads.
//
// The first byte chooses the form of the rest, an XML property list:
//   even: its top-level entries are stored as they stand, so the signatures are whatever
//         the file says (nearly always wrong);
//   odd:  each top-level value is signed first, so that values of every hostile shape get
//         past the check and reach the typed reads.
// Every read must keep its promise: an entry that fails its check reads as none or zero,
// a ranged integer stays in its range, and a verified value signed again verifies again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/state/SecureDefaults.h"
#include "platform/PlistFile.h"
#include "platform/UserDefaults.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void readEverything(QXSecureUserDefaults& secure, const std::string& key) {
  bool valid = true;
  const platform::PlistValue object = secure.secureObjectForKey(key, valid);
  if (!valid) check(object.isNone());
  const bool flag = secure.secureBoolForKey(key, valid);
  if (!valid) check(!flag);
  const std::int32_t integer = secure.secureIntegerForKey(key, valid);
  if (!valid) check(integer == 0);
  const float real = secure.secureFloatForKey(key, valid);
  if (!valid) check(real == 0.0f);
  const double wide = secure.secureDoubleForKey(key, valid);
  if (!valid) check(wide == 0.0);
  const auto text = secure.secureStringForKey(key, valid);
  if (!valid) check(!text);
  const platform::PlistValue array = secure.secureArrayForKey(key, valid);
  if (!valid) check(array.isNone());
  const auto texts = secure.secureStringArrayForKey(key, valid);
  if (!valid) check(!texts);
  const auto bytes = secure.secureDataForKey(key, valid);
  if (!valid) check(!bytes);
  const platform::PlistValue dictionary = secure.secureDictionaryForKey(key, valid);
  if (!valid) check(dictionary.isNone());
  const std::int32_t slot = secure.secureIntegerInRangeForKey(key, -3, 40, valid);
  check(slot >= -3 && slot <= 40);
  if (!valid) check(slot == 0);

  // A verified value, signed again under another key, verifies again and reads the same.
  bool ok = false;
  const platform::PlistValue again = secure.secureObjectForKey(key, ok);
  if (ok && !again.isNone() && QXSecureUserDefaults::_isValidPropertyListObject(again)) {
    secure.setSecureObject(again, "copy");
    bool copied = false;
    check(secure.secureObjectForKey("copy", copied) == again);
    check(copied);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  static const bool configured = [] {
    QXSecureUserDefaults::setSecret(QXSecureUserDefaults::kGameSecret);
    return true;
  }();
  (void)configured;

  platform::PlistValue file;
  if (!platform::plistFromXml(data + 1, size - 1, file)) return 0;
  if (file.type() != platform::PlistValue::Type::Dictionary) return 0;

  // Never written: the store's path only names where it would go.
  platform::UserDefaults store((std::filesystem::temp_directory_path() / "rv-fuzz-secure-unused.plist").string());
  const bool sign = (data[0] & 1) != 0;
  for (const auto& [key, value] : file.dictionaryItems()) {
    if (sign) {
      const auto hash = QXSecureUserDefaults::_isValidPropertyListObject(value)
                            ? QXSecureUserDefaults::_hashObject(value)
                            : std::nullopt;
      if (!hash) continue;
      store.setObject(key, platform::PlistValue::dictionary(
                               {{QXSecureUserDefaults::kValueKey, value},
                                {QXSecureUserDefaults::kHashKey, platform::PlistValue::string(*hash)}}));
    } else {
      store.setObject(key, value);
    }
  }
  QXSecureUserDefaults secure(store);
  for (const auto& [key, value] : file.dictionaryItems()) readEverything(secure, key);
  return 0;
}
