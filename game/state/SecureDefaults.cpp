// Signed entries in the user defaults: the value beside an MD5 over its canonical bytes and
// the game's secret.
#include "game/state/SecureDefaults.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/Crypto.h"
#include "platform/PlistFile.h"
#include "platform/UserDefaults.h"
#include "xt/Debug.h"
#include "xt/base/Log.h"

using platform::PlistValue;

namespace {

// The process-wide configuration: each part is set once and then only read.
struct Configuration {
  // Guards both optionals. Every read and write of the configuration holds it.
  std::mutex mutex;
  std::optional<std::string> secret;
  std::optional<std::string> device_identifier;
};

// A function-local static, built on its first call. The language makes that first construction
// safe when threads race to it.
Configuration& configuration() {
  static Configuration config;
  return config;
}

// ---- Canonical bytes -------------------------------------------------------------------

void putByte(std::vector<std::uint8_t>& out, std::uint8_t b) { out.push_back(b); }

// Always little-endian, whatever the host's byte order, so the hash bytes are the same on every
// device.
void putU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length prefix keeps concatenations unambiguous: "ab" followed by "c" and "a" followed by
// "bc" give different bytes.
void putBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  putU64(out, size);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

void putDouble(std::vector<std::uint8_t>& out, double d) {
  // One pattern for every NaN, so a NaN that comes back from the file with other payload
  // bits still signs the same.
  if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
  // Hashes the exact bit pattern, so 0.0 and -0.0 sign differently.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  putU64(out, bits);
}

// Dates come back from the file as whole seconds, saturated to its 32-bit range.
double storedDate(double seconds) {
  // NaN saturates to neither bound, so it is given its own value of 0.
  if (std::isnan(seconds)) return 0.0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (seconds <= lo) return lo;
  if (seconds >= hi) return hi;
  return std::floor(seconds);
}

// Appends one tag byte for the type, then its payload. Containers write their count and then
// recurse into each item, so the bytes of nested values are written in the same order as the
// values are nested.
void archive(const PlistValue& value, std::vector<std::uint8_t>& out) {
  switch (value.type()) {
    case PlistValue::Type::None:
      putByte(out, 'n');
      break;
    case PlistValue::Type::Boolean:
      putByte(out, 'b');
      putByte(out, value.boolValue() ? 1 : 0);
      break;
    case PlistValue::Type::Integer:
      putByte(out, 'i');
      // Negative integers go in as their two's-complement bits: -1 becomes eight 0xFF bytes.
      putU64(out, static_cast<std::uint64_t>(value.integerValue()));
      break;
    case PlistValue::Type::Real:
      putByte(out, 'r');
      putDouble(out, value.doubleValue());
      break;
    case PlistValue::Type::String: {
      putByte(out, 's');
      const std::string text = value.stringValue();
      putBytes(out, text.data(), text.size());
      break;
    }
    case PlistValue::Type::Data:
      putByte(out, 'd');
      putBytes(out, value.dataValue().data(), value.dataValue().size());
      break;
    case PlistValue::Type::Date:
      putByte(out, 't');
      // The date is normalised the same way the file will return it, so a signature made before a
      // save still checks after a load.
      putDouble(out, storedDate(value.dateValue()));
      break;
    case PlistValue::Type::Array:
      putByte(out, 'a');
      putU64(out, value.count());
      for (const PlistValue& item : value.arrayItems()) archive(item, out);
      break;
    case PlistValue::Type::Dictionary:
      // std::map keeps its keys sorted, so the order never depends on how it was built.
      putByte(out, 'D');
      putU64(out, value.count());
      for (const auto& [key, item] : value.dictionaryItems()) {
        // Keys are length-prefixed just like string values, so a key cannot run into the value
        // after it.
        putBytes(out, key.data(), key.size());
        archive(item, out);
      }
      break;
  }
}

// ---- Property-list check -----------------------------------------------------------------

const char* className(PlistValue::Type type) {
  // Type names for the rejection log message only.
  switch (type) {
    case PlistValue::Type::None:
      return "nil";
    case PlistValue::Type::Boolean:
      return "Boolean";
    case PlistValue::Type::Integer:
      return "Integer";
    case PlistValue::Type::Real:
      return "Real";
    case PlistValue::Type::String:
      return "String";
    case PlistValue::Type::Data:
      return "Data";
    case PlistValue::Type::Date:
      return "Date";
    case PlistValue::Type::Array:
      return "Array";
    case PlistValue::Type::Dictionary:
      return "Dictionary";
  }
  // Reached only for a value outside the enum's listed cases.
  return "?";
}

// Text shown in the rejection log: strings and scalars as their text, containers and data only by
// their size.
std::string describe(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::None:
      return "(null)";
    case PlistValue::Type::String:
      return value.stringValue().c_str();  // stops at a NUL
    case PlistValue::Type::Array:
      return "(array of " + std::to_string(value.count()) + ")";
    case PlistValue::Type::Dictionary:
      return "(dictionary of " + std::to_string(value.count()) + ")";
    case PlistValue::Type::Data:
      return "(data of " + std::to_string(value.dataValue().size()) + " bytes)";
    default:
      return value.stringValue();
  }
}

// The innermost value that keeps `value` from being stored, or null when it can be.
// `holder` keeps a key (which is not a value of its own) alive for the caller.
const PlistValue* offender(const PlistValue& value, int depth, PlistValue& holder) {
  // Too deep a value is reported as the offender itself, without its contents being looked into.
  if (depth > platform::kMaxPlistDepth) return &value;
  switch (value.type()) {
    case PlistValue::Type::None:
      // A null is not storable anywhere, not even nested inside a container.
      return &value;
    case PlistValue::Type::String:
      return value.stringValue().find('\0') != std::string::npos ? &value : nullptr;
    case PlistValue::Type::Array:
      for (const PlistValue& item : value.arrayItems()) {
        if (const PlistValue* bad = offender(item, depth + 1, holder)) return bad;
      }
      return nullptr;
    case PlistValue::Type::Dictionary:
      for (const auto& [key, item] : value.dictionaryItems()) {
        if (key.find('\0') != std::string::npos) {
          // A bad key is not a PlistValue of its own, so a string copy of it is built in `holder`
          // for the returned pointer to point at.
          holder = PlistValue::string(key);
          return &holder;
        }
        if (const PlistValue* bad = offender(item, depth + 1, holder)) return bad;
      }
      return nullptr;
    default:
      return nullptr;
  }
}

// The scalar readers take numbers or strings and leave the conversion to PlistValue. Anything else
// marks the read invalid.
bool isAnswerableNumber(const PlistValue& v) { return v.isNumber() || v.isString(); }

}  // namespace

// ---- Configuration -------------------------------------------------------------------------

void QXSecureUserDefaults::setSecret(const std::string& secret) {
  // The secret may be set only once. A second call reports through the assert handler and keeps
  // the first secret.
  Configuration& config = configuration();
  std::unique_lock<std::mutex> lock(config.mutex);
  if (config.secret) {
    // The mutex is released before the handler runs. The mutex is not recursive, so a handler that
    // called back into the configuration would otherwise deadlock.
    lock.unlock();
    xt::AssertHandler::call("secret == nil", "The secret has already been set", __FILE__, __LINE__);
    return;
  }
  config.secret = secret;
}

void QXSecureUserDefaults::setDeviceIdentifier(const std::string& identifier) {
  Configuration& config = configuration();
  std::unique_lock<std::mutex> lock(config.mutex);
  if (config.device_identifier) {
    lock.unlock();
    xt::AssertHandler::call("deviceIdentifier == nil", "The device identifier has already been set", __FILE__,
                            __LINE__);
    return;
  }
  config.device_identifier = identifier;
}

bool QXSecureUserDefaults::hasSecret() {
  Configuration& config = configuration();
  std::lock_guard<std::mutex> lock(config.mutex);
  return config.secret.has_value();
}

// Clears both parts so that a test can set them again without tripping the set-once assertions.
void QXSecureUserDefaults::resetConfigurationForTests() {
  Configuration& config = configuration();
  std::lock_guard<std::mutex> lock(config.mutex);
  config.secret.reset();
  config.device_identifier.reset();
}

// ---- Signing -------------------------------------------------------------------------------

bool QXSecureUserDefaults::_isValidPropertyListObject(const PlistValue& value) {
  // Starts at depth 1, the same starting depth that setSecureObject uses.
  PlistValue holder;
  return offender(value, 1, holder) == nullptr;
}

std::vector<std::uint8_t> QXSecureUserDefaults::archiveValue(const PlistValue& value) {
  std::vector<std::uint8_t> out;
  archive(value, out);
  return out;
}

std::string QXSecureUserDefaults::_hashData(const std::vector<std::uint8_t>& bytes) { return platform::md5Hex(bytes); }

// Both parts are copied under the lock and the hashing is done outside it. The hashed bytes are
// the canonical archive, then the secret, then the device identifier when one is set. An entry
// signed with an identifier therefore fails to verify once the identifier is missing, and the
// reverse is true too.
std::optional<std::string> QXSecureUserDefaults::_hashObject(const PlistValue& value) {
  std::optional<std::string> secret;
  std::optional<std::string> device;
  {
    Configuration& config = configuration();
    std::lock_guard<std::mutex> lock(config.mutex);
    secret = config.secret;
    device = config.device_identifier;
  }
  if (!secret) {
    xt::AssertHandler::call("secret != nil", "Provide a secret before using any secure writing or reading methods!",
                            __FILE__, __LINE__);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes = archiveValue(value);
  bytes.insert(bytes.end(), secret->begin(), secret->end());
  if (device) bytes.insert(bytes.end(), device->begin(), device->end());
  return _hashData(bytes);
}

// ---- Writes --------------------------------------------------------------------------------

void QXSecureUserDefaults::setSecureObject(const PlistValue& value, const std::string& key) {
  // Writing null removes the key, with no signing and no check.
  if (value.isNone()) {
    store_.setObject(key, value);  // removes the key
    return;
  }
  PlistValue holder;
  // A value that cannot be stored is logged and dropped. The entry already under the key stays as
  // it was.
  if (const PlistValue* bad = offender(value, 1, holder)) {
    gameLog(
        "*** -[NSUserDefaults setSecureObject:forKey:]: Attempt to insert non-property value "
        "'%s' of class '%s'.",
        describe(*bad).c_str(), className(bad->type()));
    return;
  }
  const std::optional<std::string> hash = _hashObject(value);
  if (!hash) return;
  // The entry is stored as a dictionary of the value and its hex MD5, and _objectForKey reads it
  // back in that shape.
  PlistValue entry = PlistValue::dictionary();
  entry.setObject(kValueKey, value);
  entry.setObject(kHashKey, PlistValue::string(*hash));
  if (!store_.setObject(key, entry)) {
    gameLog("[ERROR] signed entry '%s' not stored", key.c_str());
  }
}

void QXSecureUserDefaults::setSecureBool(bool value, const std::string& key) {
  setSecureObject(PlistValue::boolean(value), key);
}

void QXSecureUserDefaults::setSecureInteger(std::int32_t value, const std::string& key) {
  setSecureObject(PlistValue::integer(value), key);
}

void QXSecureUserDefaults::setSecureFloat(float value, const std::string& key) {
  // Widened to double before signing. The signature therefore covers the double, which holds the
  // float's value exactly.
  setSecureObject(PlistValue::real(static_cast<double>(value)), key);
}

void QXSecureUserDefaults::setSecureDouble(double value, const std::string& key) {
  setSecureObject(PlistValue::real(value), key);
}

// ---- Reads ---------------------------------------------------------------------------------

PlistValue QXSecureUserDefaults::_objectForKey(const std::string& key, bool& valid) const {
  // `valid` comes out true for a missing key and for a verified entry. It comes out false for
  // anything malformed or mismatched. The value itself is returned only after it has been
  // verified.
  valid = true;
  const PlistValue stored = store_.objectForKey(key);
  if (stored.isNone()) return {};  // never written: nothing to distrust
  valid = false;
  if (!stored.isDictionary()) return {};
  if (!stored.hasKey(kValueKey) || !stored.hasKey(kHashKey)) return {};
  const PlistValue& value = stored.objectForKey(kValueKey);
  const PlistValue& hash = stored.objectForKey(kHashKey);
  if (!hash.isString()) return {};
  // Re-signs the value as it was read back and compares the result with the stored hash. A missing
  // secret also counts as a mismatch.
  const std::optional<std::string> expected = _hashObject(value);
  if (!expected || *expected != hash.stringValue()) return {};
  valid = true;
  return value;
}

PlistValue QXSecureUserDefaults::secureObjectForKey(const std::string& key, bool& valid) const {
  return _objectForKey(key, valid);
}

bool QXSecureUserDefaults::secureBoolForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  // An empty result, whether the key is missing or the entry failed, gives false and leaves
  // `valid` as _objectForKey set it.
  if (v.isNone()) return false;
  if (!isAnswerableNumber(v)) {
    valid = false;
    return false;
  }
  return v.boolValue();
}

std::int32_t QXSecureUserDefaults::secureIntegerForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  if (v.isNone()) return 0;
  bool fits = isAnswerableNumber(v);
  // The open bounds admit any double whose whole part fits in 32 bits: 2147483647.9 passes, and
  // 2147483648.0 and any NaN or infinity fail.
  if (v.type() == PlistValue::Type::Real) {
    const double d = v.doubleValue();
    fits = std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0;
  } else if (fits) {
    const std::int64_t i = v.integerValue();
    fits = i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
  }
  if (!fits) {
    valid = false;
    return 0;
  }
  return v.intValue();
}

float QXSecureUserDefaults::secureFloatForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  if (v.isNone()) return 0.0f;
  const double d = v.doubleValue();
  // A finite number too large for a float would come out as an infinity nobody stored.
  if (!isAnswerableNumber(v) || (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())) {
    valid = false;
    return 0.0f;
  }
  return v.floatValue();
}

double QXSecureUserDefaults::secureDoubleForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  if (v.isNone()) return 0.0;
  if (!isAnswerableNumber(v)) {
    valid = false;
    return 0.0;
  }
  return v.doubleValue();
}

std::optional<std::string> QXSecureUserDefaults::secureStringForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  if (v.isNone()) return std::nullopt;
  if (!isAnswerableNumber(v)) {
    valid = false;
    return std::nullopt;
  }
  return v.stringValue();
}

PlistValue QXSecureUserDefaults::secureArrayForKey(const std::string& key, bool& valid) const {
  PlistValue v = _objectForKey(key, valid);
  // A missing key passes through as null with `valid` still true. A verified value of any other
  // type is refused.
  if (v.isNone() || v.isArray()) return v;
  valid = false;
  return {};
}

std::optional<std::vector<std::string>> QXSecureUserDefaults::secureStringArrayForKey(const std::string& key,
                                                                                      bool& valid) const {
  // A null result, from a missing key or a failed read, gives nullopt. A single item that is not a
  // string fails the whole array.
  const PlistValue v = secureArrayForKey(key, valid);
  if (!v.isArray()) return std::nullopt;
  std::vector<std::string> texts;
  for (const PlistValue& item : v.arrayItems()) {
    if (!item.isString()) {
      valid = false;
      return std::nullopt;
    }
    texts.push_back(item.stringValue());
  }
  return texts;
}

std::optional<PlistValue::Bytes> QXSecureUserDefaults::secureDataForKey(const std::string& key, bool& valid) const {
  const PlistValue v = _objectForKey(key, valid);
  if (v.isNone()) return std::nullopt;
  // Only the Data type counts here. Strings are not turned into bytes.
  if (v.type() != PlistValue::Type::Data) {
    valid = false;
    return std::nullopt;
  }
  return v.dataValue();
}

PlistValue QXSecureUserDefaults::secureDictionaryForKey(const std::string& key, bool& valid) const {
  PlistValue v = _objectForKey(key, valid);
  if (v.isNone() || v.isDictionary()) return v;
  valid = false;
  return {};
}

std::int32_t QXSecureUserDefaults::secureIntegerInRangeForKey(const std::string& key, std::int32_t lo, std::int32_t hi,
                                                              bool& valid) const {
  // Both bounds are inclusive. Any failure, whether in the inner read or in the range check, gives
  // 0 with `valid` false.
  const std::int32_t v = secureIntegerForKey(key, valid);
  if (!valid) return 0;
  if (v < lo || v > hi) {
    valid = false;
    return 0;
  }
  return v;
}
