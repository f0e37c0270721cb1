/*
 * Maps 64-bit keys to program pointers through chained buckets whose links are indices, not
 * pointers. buckets_ holds each chain's first node or -1, nodes_ holds key, program and next
 * index, and unused nodes chain from freeHead_. insert grows the buckets and the node pool before
 * it needs them, then pushes the new node onto its chain's head; find walks one chain.
 */
#include "xt/gl/ProgramCache.h"

namespace xt {

ProgramCache::ProgramCache(int32_t bucketCount) {
    // At least one bucket, each starting empty (-1).
    buckets_.resize(bucketCount < 1 ? 1 : bucketCount);
    for (int32_t& b : buckets_) b = -1;
}

uint32_t ProgramCache::hash(uint64_t key) {
    key = ~key + (key << 18);
    key ^= key >> 31;
    key *= 21;
    key ^= key >> 11;
    key *= 65;
    key ^= key >> 22;
    return uint32_t(key);
}

ShaderProgramGLES2* ProgramCache::find(uint64_t key) const {
    // The bucket is the hash's low bits: with 16 buckets the mask is 15.
    int32_t i = buckets_[int32_t(hash(key) & uint32_t(buckets_.count() - 1))];
    while (i >= 0) {
        if (nodes_[i].key == key) return nodes_[i].program;
        i = nodes_[i].next;
    }
    return nullptr;
}

void ProgramCache::insert(uint64_t key, ShaderProgramGLES2* program) {
    // Buckets double once the entries reach their count, never below 32: 16 buckets holding 16
    // entries become 32.
    if (count_ >= buckets_.count()) {
        int32_t grown = buckets_.count() * 2;
        rehash(grown < 32 ? 32 : grown);
    }
    if (freeHead_ < 0) growPool();
    int32_t n = freeHead_;
    freeHead_ = nodes_[n].next;
    int32_t& bucket = buckets_[int32_t(hash(key) & uint32_t(buckets_.count() - 1))];
    nodes_[n] = {key, program, bucket};
    bucket = n;
    ++count_;
}

void ProgramCache::growBuckets(int32_t n) {
    if (buckets_.count() < n) rehash(n);
}

void ProgramCache::clear() {
    for (int32_t& b : buckets_) b = -1;
    // Every node goes back on the free list.
    freeHead_ = -1;
    for (int32_t i = nodes_.count() - 1; i >= 0; --i) {
        nodes_[i] = {0, nullptr, freeHead_};
        freeHead_ = i;
    }
    count_ = 0;
}

void ProgramCache::rehash(int32_t n) {
    Array<int32_t> old = buckets_;
    buckets_.clear();
    buckets_.resize(n);
    for (int32_t& b : buckets_) b = -1;
    // Keys are unique, so chain order does not matter here.
    for (int32_t head : old) {
        for (int32_t i = head; i >= 0;) {
            int32_t next = nodes_[i].next;
            int32_t& bucket = buckets_[int32_t(hash(nodes_[i].key) & uint32_t(n - 1))];
            nodes_[i].next = bucket;
            bucket = i;
            i = next;
        }
    }
}

void ProgramCache::growPool() {
    int32_t old = nodes_.count();
    // The first pool matches the bucket count; each later growth doubles it and threads the new
    // nodes onto the free list.
    int32_t grown = old == 0 ? buckets_.count() : old * 2;
    nodes_.resize(grown);
    for (int32_t i = old; i < grown; ++i) nodes_[i].next = i + 1 < grown ? i + 1 : -1;
    freeHead_ = old;
}

}  // namespace xt
