#pragma once
// The device's program table: 64-bit source hashes to programs, chained buckets over a
// node pool with a free list. It does not own the programs.
#include <cstdint>

#include "xt/Array.h"

namespace xt {

class ShaderProgramGLES2;

class ProgramCache {
public:
    explicit ProgramCache(int32_t bucketCount = 16);

    // Thomas Wang's 64-to-32-bit integer hash.
    static uint32_t hash(uint64_t key);

    ShaderProgramGLES2* find(uint64_t key) const;
    // Does not look for the key first: callers insert only what find did not answer.
    void insert(uint64_t key, ShaderProgramGLES2* program);
    // Rehashes to n buckets (a power of two) when there are fewer.
    void growBuckets(int32_t n);
    // Forgets every entry; the buckets stay.
    void clear();

    int32_t count() const { return count_; }
    int32_t bucketCount() const { return buckets_.count(); }

private:
    struct Node {
        uint64_t key = 0;
        ShaderProgramGLES2* program = nullptr;
        int32_t next = -1;
    };

    void rehash(int32_t n);
    void growPool();

    Array<int32_t> buckets_;
    Array<Node> nodes_;
    int32_t freeHead_ = -1;
    int32_t count_ = 0;
};

}  // namespace xt
