/*
 * Moves PlistValue trees to and from XML property lists through libplist. Writing checks the whole
 * value with storable first, builds a libplist tree with toNode, and lets libplist print it.
 * Reading lets plistShapeAccepted look at the bytes before libplist parses them, then copies the
 * tree back with fromNode. Both directions count the top value as depth 1 against kMaxPlistDepth,
 * so the nesting limit is the same both ways. Each libplist tree lives in a PlistPtr for one call
 * and is freed on every return path.
 */
#include "platform/PlistFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <plist/plist.h>
#include <sys/stat.h>

#include "platform/Files.h"
#include "xt/base/FileIO.h"

namespace platform {

namespace {

// Owns a libplist tree for the length of one conversion.
struct PlistFree {
  // plist_free releases a node together with the children appended to it, so one PlistPtr on a
  // root frees a whole tree or a half-built container.
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist hands out strings and buffers that the caller frees with free().
struct CFree {
  void operator()(void* p) const { std::free(p); }
};

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Walks the whole value before any libplist node is built. The value itself is depth 1: a top
// array with arrays nested down to depth 256 passes, and a member at 257 fails. A none anywhere,
// even a dictionary member put there directly through dictionary(), makes the value unstorable.
bool storable(const PlistValue& value, int depth) {
  if (depth > kMaxPlistDepth) return false;
  switch (value.type()) {
    case PlistValue::Type::None:
      return false;
    case PlistValue::Type::String:
      // libplist keeps C strings: a NUL would cut the text short without a word.
      return !hasNul(value.stringValue());
    case PlistValue::Type::Array:
      for (const PlistValue& item : value.arrayItems()) {
        if (!storable(item, depth + 1)) return false;
      }
      return true;
    case PlistValue::Type::Dictionary:
      for (const auto& [key, item] : value.dictionaryItems()) {
        if (hasNul(key) || !storable(item, depth + 1)) return false;
      }
      return true;
    default:
      return true;
  }
}

// Seconds since 2001 as libplist's whole seconds and microseconds, saturated to its
// 32-bit range.
void splitDate(double seconds, std::int32_t& sec, std::int32_t& usec) {
  if (std::isnan(seconds)) seconds = 0.0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // Saturates before any cast, since converting a double outside the int32 range to int32 is
  // undefined.
  if (seconds <= lo) {
    sec = std::numeric_limits<std::int32_t>::min();
    usec = 0;
    return;
  }
  if (seconds >= hi) {
    sec = std::numeric_limits<std::int32_t>::max();
    usec = 0;
    return;
  }
  // Floor rather than truncation keeps usec within 0..999999 for negative times: -0.25 gives whole
  // -1 and usec 750000. Rounding can reach a full second, as 1.9999999 does (999999.9 rounds to
  // 1000000); the carry then gives sec 2 and usec 0.
  const double whole = std::floor(seconds);
  double micro = std::round((seconds - whole) * 1e6);
  sec = static_cast<std::int32_t>(whole);
  if (micro >= 1e6) {
    micro = 0.0;
    if (sec < std::numeric_limits<std::int32_t>::max()) ++sec;
  }
  usec = static_cast<std::int32_t>(micro);
}

// Builds the libplist node of a storable value; nullptr when something fails.
plist_t toNode(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::None:
      // Not reached behind storable; a nullptr here makes every enclosing container give up as
      // well.
      return nullptr;
    case PlistValue::Type::Boolean:
      return plist_new_bool(value.boolValue() ? 1 : 0);
    case PlistValue::Type::Integer:
      // libplist's integers are 64 bits wide; a negative value keeps its two's-complement
      // bits and is written with its sign.
      return plist_new_uint(static_cast<std::uint64_t>(value.integerValue()));
    case PlistValue::Type::Real:
      return plist_new_real(value.doubleValue());
    case PlistValue::Type::String:
      return plist_new_string(value.stringValue().c_str());
    case PlistValue::Type::Data: {
      const PlistValue::Bytes& bytes = value.dataValue();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case PlistValue::Type::Date: {
      std::int32_t sec = 0;
      std::int32_t usec = 0;
      splitDate(value.dateValue(), sec, usec);
      return plist_new_date(sec, usec);
    }
    case PlistValue::Type::Array: {
      // When a member cannot be built, the return drops this PlistPtr, which frees the partial
      // array with the members already appended.
      PlistPtr array(plist_new_array());
      for (const PlistValue& item : value.arrayItems()) {
        plist_t node = toNode(item);
        if (!node) return nullptr;
        plist_array_append_item(array.get(), node);
      }
      return static_cast<plist_t>(array.release());
    }
    case PlistValue::Type::Dictionary: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : value.dictionaryItems()) {
        plist_t node = toNode(item);
        if (!node) return nullptr;
        // Keys go in as C strings; storable has already refused any key holding a NUL, so none is
        // cut short.
        plist_dict_set_item(dict.get(), key.c_str(), node);
      }
      return static_cast<plist_t>(dict.release());
    }
  }
  return nullptr;
}

// Reads a libplist node into out; false for anything our values cannot carry or nesting
// beyond the limit.
bool fromNode(plist_t node, PlistValue& out, int depth) {
  // Depth starts at 1 in parseAcceptedXml, as in storable, so a file is refused at the same
  // nesting a value could not be written with.
  if (!node || depth > kMaxPlistDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = PlistValue::boolean(b != 0);
      return true;
    }
    case PLIST_UINT: {
      // A value written by us always fits in 64 signed bits; one above that range (only a
      // foreign file holds such) keeps its bits.
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      out = PlistValue::integer(static_cast<std::int64_t>(u));
      return true;
    }
    case PLIST_REAL: {
      double d = 0.0;
      plist_get_real_val(node, &d);
      out = PlistValue::real(d);
      return true;
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      out = PlistValue::string(text ? std::string(text, length) : std::string());
      return true;
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
      out = PlistValue::data(bytes ? PlistValue::Bytes(begin, begin + length) : PlistValue::Bytes());
      return true;
    }
    case PLIST_DATE: {
      std::int32_t sec = 0;
      std::int32_t usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The inverse of splitDate: sec -1 and usec 750000 read back as -0.25.
      out = PlistValue::date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6);
      return true;
    }
    case PLIST_UID: {
      // The XML reader turns a dictionary holding only "CF$UID" into this node; give the
      // dictionary back as it was written.
      std::uint64_t u = 0;
      plist_get_uid_val(node, &u);
      out = PlistValue::dictionary({{"CF$UID", PlistValue::integer(static_cast<std::int64_t>(u))}});
      return true;
    }
    case PLIST_ARRAY: {
      const std::uint32_t n = plist_array_get_size(node);
      PlistValue::ArrayItems items;
      items.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        PlistValue item;
        if (!fromNode(plist_array_get_item(node, i), item, depth + 1)) return false;
        items.push_back(std::move(item));
      }
      out = PlistValue::array(std::move(items));
      return true;
    }
    case PLIST_DICT: {
      PlistValue::DictionaryItems items;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      // The iterator comes from libplist's allocator and is released with free() on every exit,
      // the early returns below included.
      std::unique_ptr<void, CFree> iter_owner(it);
      if (!it) return false;
      for (;;) {
        char* raw_key = nullptr;
        plist_t item_node = nullptr;
        plist_dict_next_item(node, it, &raw_key, &item_node);
        // Each key is a fresh copy owned by this iteration and freed at its end, whether or not it
        // is used.
        std::unique_ptr<char, CFree> key(raw_key);
        if (!item_node) break;  // the end (a key left without a value also ends here)
        if (!key) return false;
        PlistValue item;
        if (!fromNode(item_node, item, depth + 1)) return false;
        // If iteration yields one key twice, the later value replaces the earlier.
        items[key.get()] = std::move(item);
      }
      out = PlistValue::dictionary(std::move(items));
      return true;
    }
    default:
      // Any other node type fails the whole read.
      return false;
  }
}

// The libplist half of reading, for bytes plistShapeAccepted has let through.
bool parseAcceptedXml(const void* data, std::size_t size, PlistValue& out) {
  // plist_from_xml takes a 32-bit length, so a larger buffer is refused rather than cut short.
  // Under the default limits plistShapeAccepted has already refused anything this large.
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  plist_t raw = nullptr;
  plist_from_xml(static_cast<const char*>(data), static_cast<std::uint32_t>(size), &raw);
  PlistPtr root(raw);
  if (!root) return false;
  // The result is built in a local and moved into out only on success, so a tree that converts
  // only partly leaves out untouched.
  PlistValue value;
  if (!fromNode(raw, value, 1)) return false;
  out = std::move(value);
  return true;
}

}  // namespace

bool isStorablePlist(const PlistValue& value) { return storable(value, 1); }

bool plistToXml(const PlistValue& value, std::string& xml) {
  // Cleared first so that every false answer leaves xml empty.
  xml.clear();
  if (!isStorablePlist(value)) return false;
  PlistPtr root(toNode(value));
  if (!root) return false;
  char* text = nullptr;
  std::uint32_t length = 0;
  // libplist allocates the text; plist_to_xml_free releases it once it has been copied into xml.
  plist_to_xml(static_cast<plist_t>(root.get()), &text, &length);
  if (!text) return false;
  xml.assign(text, length);
  plist_to_xml_free(text);
  return true;
}

bool plistFromXml(const void* data, std::size_t size, PlistValue& out, std::size_t maxBytes) {
  // Reset first, so a refused or broken input leaves out as none.
  out = PlistValue();
  if (!plistShapeAccepted(data, size, maxBytes)) return false;
  return parseAcceptedXml(data, size, out);
}

PlistReadStatus readPlistFile(const std::string& path, PlistValue& out, std::size_t maxBytes) {
  out = PlistValue();
  if (!pathExists(path)) return PlistReadStatus::Missing;
  // A file past the bound is not even read into memory.
  struct stat info {};
  // Only a regular file's size is trusted here. When stat fails or the path is not a regular file,
  // the read goes ahead and plistShapeAccepted measures the bytes actually read, which also
  // catches a file that grew after stat.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    std::fprintf(stderr, "[ERROR] %s is not a readable property list: %lld bytes, more than the %zu allowed\n",
                 path.c_str(), static_cast<long long>(info.st_size), maxBytes);
    return PlistReadStatus::Corrupt;
  }
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(path, bytes)) {
    std::fprintf(stderr, "[ERROR] cannot read property list %s\n", path.c_str());
    return PlistReadStatus::Unreadable;
  }
  std::string why;
  if (!plistShapeAccepted(bytes.data(), bytes.size(), maxBytes, &why)) {
    std::fprintf(stderr, "[ERROR] %s is not a readable property list: %s\n", path.c_str(), why.c_str());
    return PlistReadStatus::Corrupt;
  }
  if (!parseAcceptedXml(bytes.data(), bytes.size(), out)) {
    std::fprintf(stderr, "[ERROR] %s is not a readable property list\n", path.c_str());
    return PlistReadStatus::Corrupt;
  }
  return PlistReadStatus::Ok;
}

bool writePlistFile(const std::string& path, const PlistValue& value) {
  // Nothing touches the file until the whole value is text, so a value that cannot be stored
  // leaves the old file as it was.
  std::string xml;
  if (!plistToXml(value, xml)) {
    std::fprintf(stderr, "[ERROR] value for %s cannot be stored in a property list\n", path.c_str());
    return false;
  }
  if (!writeFileAtomic(path, xml.data(), xml.size())) {
    std::fprintf(stderr, "[ERROR] cannot write property list %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
