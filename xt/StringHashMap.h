#pragma once
// String-keyed hash map with chained buckets and a node pool. Used for the effect
// parser's block tables, the resource manager's tables and the file watcher.

#include <cstdint>
#include <cstring>
#include <utility>

#include "xt/Array.h"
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

// A place in the map while iterating: (bucket, node), (-1, -1) at the end.
struct StringHashMapPos {
    int32_t bucket = -1;
    int32_t node = -1;
    bool atEnd() const { return node < 0; }
    bool operator==(const StringHashMapPos&) const = default;
};

template <class V>
class StringHashMap {
public:
    struct Node {
        String key;
        V value{};
        int32_t next = -1;
    };

    // initialSize is the first bucket count and node pool size; it must be a power of two.
    explicit StringHashMap(int32_t initialSize = 16) {
        if (initialSize < 1) initialSize = 1;
        buckets_.resize(initialSize);
        for (int32_t i = 0; i < initialSize; ++i) buckets_[i] = -1;
        nodes_ = new Node[size_t(initialSize)];
        nodeCount_ = initialSize;
        linkFree(0, initialSize);
    }
    StringHashMap(const StringHashMap&) = delete;
    StringHashMap& operator=(const StringHashMap&) = delete;
    ~StringHashMap() { delete[] nodes_; }

    int32_t count() const { return count_; }
    int32_t bucketCount() const { return buckets_.count(); }

    // Adds an entry in front of any entry with the same key, so a lookup finds the
    // newest one. Callers that want one entry per key remove the key first.
    void insert(const char* key, const V& value) {
        if (count_ >= bucketCount()) {
            int32_t grown = bucketCount() * 2;
            rehash(grown > 32 ? grown : 32);
        }
        int32_t bucket = int32_t(stringHash(key) & uint32_t(bucketCount() - 1));
        if (freeHead_ < 0) growPool();
        int32_t n = freeHead_;
        Node& node = nodes_[n];
        freeHead_ = node.next;
        node.key = key;  // a null key becomes the empty string
        node.value = value;
        node.next = buckets_[bucket];
        buckets_[bucket] = n;
        ++count_;
    }

    // Removes the newest entry with this key; false when there is none.
    bool remove(const char* key) {
        if (count_ < 1) return false;
        const char* k = key ? key : "";
        int32_t bucket = int32_t(stringHash(k) & uint32_t(bucketCount() - 1));
        int32_t prev = -1;
        for (int32_t n = buckets_[bucket]; n >= 0; prev = n, n = nodes_[n].next) {
            if (std::strcmp(nodes_[n].key.c_str(), k) != 0) continue;
            if (prev < 0) {
                buckets_[bucket] = nodes_[n].next;
            } else {
                nodes_[prev].next = nodes_[n].next;
            }
            // Drop the value now so a removed handle does not keep its object alive.
            nodes_[n].value = V{};
            nodes_[n].next = freeHead_;
            freeHead_ = n;
            --count_;
            return true;
        }
        return false;
    }

    // The value of the newest entry with this key, or null.
    V* find(const char* key) {
        const char* k = key ? key : "";
        int32_t bucket = int32_t(stringHash(k) & uint32_t(bucketCount() - 1));
        for (int32_t n = buckets_[bucket]; n >= 0; n = nodes_[n].next) {
            if (std::strcmp(nodes_[n].key.c_str(), k) == 0) return &nodes_[n].value;
        }
        return nullptr;
    }
    const V* find(const char* key) const { return const_cast<StringHashMap*>(this)->find(key); }

    // Iteration: begin(), then next(pos) until pos.atEnd().
    StringHashMapPos begin() const { return firstFrom(0); }
    StringHashMapPos next(StringHashMapPos pos) const {
        if (pos.node < 0) return {};
        if (nodes_[pos.node].next >= 0) return {pos.bucket, nodes_[pos.node].next};
        return firstFrom(pos.bucket + 1);
    }
    const String& keyAt(StringHashMapPos pos) const { return nodes_[pos.node].key; }
    V& valueAt(StringHashMapPos pos) { return nodes_[pos.node].value; }
    const V& valueAt(StringHashMapPos pos) const { return nodes_[pos.node].value; }

private:
    StringHashMapPos firstFrom(int32_t bucket) const {
        for (int32_t b = bucket; b < bucketCount(); ++b) {
            if (buckets_[b] >= 0) return {b, buckets_[b]};
        }
        return {};
    }

    void linkFree(int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) nodes_[i].next = i + 1 < end ? i + 1 : -1;
        freeHead_ = first < end ? first : -1;
    }

    void growPool() {
        int32_t grown = nodeCount_ * 2;
        Node* pool = new Node[size_t(grown)];
        for (int32_t i = 0; i < nodeCount_; ++i) pool[i] = std::move(nodes_[i]);
        delete[] nodes_;
        nodes_ = pool;
        int32_t old = nodeCount_;
        nodeCount_ = grown;
        linkFree(old, grown);
    }

    // Moves every chain into the bigger bucket array. Nodes are appended at the tail
    // of their new chain so each chain keeps its order (newest first).
    void rehash(int32_t newCount) {
        int32_t oldCount = bucketCount();
        Array<int32_t> oldBuckets(std::move(buckets_));
        buckets_ = Array<int32_t>();
        buckets_.resize(newCount);
        Array<int32_t> tails;
        tails.resize(newCount);
        for (int32_t b = 0; b < newCount; ++b) {
            buckets_[b] = -1;
            tails[b] = -1;
        }
        for (int32_t b = 0; b < oldCount; ++b) {
            int32_t n = oldBuckets[b];
            while (n >= 0) {
                int32_t following = nodes_[n].next;
                int32_t nb = int32_t(stringHash(nodes_[n].key.c_str()) & uint32_t(newCount - 1));
                nodes_[n].next = -1;
                if (tails[nb] < 0) {
                    buckets_[nb] = n;
                } else {
                    nodes_[tails[nb]].next = n;
                }
                tails[nb] = n;
                n = following;
            }
        }
    }

    int32_t count_ = 0;
    int32_t freeHead_ = -1;
    Array<int32_t> buckets_;
    Node* nodes_ = nullptr;
    int32_t nodeCount_ = 0;
};

}  // namespace xt
