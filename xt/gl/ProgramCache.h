#pragma once
// The device's program table: 64-bit source hashes to programs, the engine's pooled map
// (xt/PooledHashMap.h) under Thomas Wang's 64-to-32-bit hash. It does not own the programs.
#include <cstdint>
#include <new>

#include "xt/PooledHashMap.h"

namespace xt {

class ShaderProgramGLES2;

class ProgramCache {
 public:
  explicit ProgramCache(int32_t bucketCount = 16) : map_(bucketCount < 1 ? 1 : bucketCount) {}

  static uint32_t hash(uint64_t key) { return integerHash64(key); }

  ShaderProgramGLES2* find(uint64_t key) const {
    ShaderProgramGLES2* const* found = map_.find(key);
    return found ? *found : nullptr;
  }
  // Does not look for the key first: callers insert only what find did not answer.
  void insert(uint64_t key, ShaderProgramGLES2* program) {
    if (!map_.insert(key, program)) throw std::bad_alloc();
  }
  // Rehashes to n buckets (a power of two) when there are fewer.
  void growBuckets(int32_t n) {
    if (!map_.reserveBuckets(n)) throw std::bad_alloc();
  }
  // Forgets every entry; the buckets stay.
  void clear() { map_.clear(); }

  int32_t count() const { return map_.count; }
  int32_t bucketCount() const { return map_.bucketCount(); }

 private:
  struct KeyTraits {
    static uint32_t hash(uint64_t key) { return integerHash64(key); }
    static bool equal(uint64_t stored, uint64_t key) { return stored == key; }
  };

  PooledHashMap<uint64_t, ShaderProgramGLES2*, KeyTraits> map_;
};

}  // namespace xt
