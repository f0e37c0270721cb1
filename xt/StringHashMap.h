#pragma once
// String-keyed hash map: the engine's pooled map (xt/PooledHashMap.h) with engine strings
// as keys. Used for the effect parser's block tables, the resource manager's tables and
// the file watcher.

#include <cstdint>
#include <cstring>
#include <new>

#include "xt/PooledHashMap.h"
#include "xt/String.h"

namespace xt {

// The key hash: seed 0xFFFFFFE5, then h * 31 + (signed char) for every byte.
inline uint32_t stringHash(const char* key) {
  uint32_t h = 0xFFFFFFE5u;
  if (key) {
    for (const char* p = key; *p; ++p) h = h * 31u + uint32_t(int32_t(static_cast<signed char>(*p)));
  }
  return h;
}

struct StringKeyTraits {
  static uint32_t hash(const char* key) { return stringHash(key); }
  static uint32_t hash(const String& key) { return stringHash(key.c_str()); }
  static bool equal(const String& stored, const char* key) { return std::strcmp(stored.c_str(), key) == 0; }
};

// A place in the map while iterating: (bucket, node), (-1, -1) at the end.
using StringHashMapPos = HashMapPos;

template <class V>
class StringHashMap {
 public:
  // initialSize is the first bucket count and node pool size; it must be a power of two.
  explicit StringHashMap(int32_t initialSize = 16) : map_(initialSize < 1 ? 1 : initialSize) {}

  int32_t count() const { return map_.count; }
  int32_t bucketCount() const { return map_.bucketCount(); }

  // Adds an entry in front of any entry with the same key, so a lookup finds the
  // newest one; a null key is the empty string. Callers that want one entry per key
  // remove the key first.
  void insert(const char* key, const V& value) {
    if (!map_.insert(orEmpty(key), value)) throw std::bad_alloc();
  }

  // Removes the newest entry with this key; false when there is none.
  bool remove(const char* key) { return map_.remove(orEmpty(key)); }

  // The value of the newest entry with this key, or null.
  V* find(const char* key) { return map_.find(orEmpty(key)); }
  const V* find(const char* key) const { return map_.find(orEmpty(key)); }

  // Iteration: begin(), then next(pos) until pos.atEnd().
  StringHashMapPos begin() const { return map_.begin(); }
  StringHashMapPos next(StringHashMapPos pos) const { return map_.next(pos); }
  const String& keyAt(StringHashMapPos pos) const { return map_.keyAt(pos); }
  V& valueAt(StringHashMapPos pos) { return map_.valueAt(pos); }
  const V& valueAt(StringHashMapPos pos) const { return map_.valueAt(pos); }

 private:
  static const char* orEmpty(const char* key) { return key ? key : ""; }

  PooledHashMap<String, V, StringKeyTraits> map_;
};

}  // namespace xt
