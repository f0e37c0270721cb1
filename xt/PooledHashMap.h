#pragma once
// The engine's one keyed table: chained buckets over a node pool with a free list. The
// string maps (effect blocks, resources, the file watcher), the device's program cache and
// a bitmap font's glyph and kerning tables are all this map with their own keys. Nodes are
// pool indices rather than pointers, so growing the pool is one copy and never leaves a
// dangling link.
//
// Insert never looks for an existing key: it links a new node at the head of its bucket,
// so a lookup finds the newest entry of a key. Growing re-links every chain in its old
// order, so that stays true after the table has grown.
#include <cstdint>
#include <utility>

#include "xt/Array.h"

namespace xt {

// Thomas Wang's 64-to-32-bit integer hash.
inline uint32_t integerHash64(uint64_t key) {
  key = ~key + (key << 18);
  key ^= key >> 31;
  key *= 21u;
  key ^= key >> 11;
  key *= 65u;
  key ^= key >> 22;
  return uint32_t(key);
}

// A place in a map while iterating: (bucket, node), (-1, -1) at the end.
struct HashMapPos {
  int32_t bucket = -1;
  int32_t node = -1;
  bool atEnd() const { return node < 0; }
  bool operator==(const HashMapPos&) const = default;
};

// Traits supply `static uint32_t hash(const K&)` and `static bool equal(const Key&, const K&)`
// for the stored Key and for every other type K the map is searched with; both hashes of
// one key must agree.
template <class Key, class Value, class Traits>
class PooledHashMap {
 public:
  struct Node {
    Key key{};
    Value value{};
    int32_t next = -1;
  };

  // initialSize is the first bucket count (rounded up to a power of two) and the first
  // pool size.
  explicit PooledHashMap(int32_t initialSize = 16) {
    int32_t n = 1;
    while (n < initialSize && n < (1 << 30)) n <<= 1;
    resetBuckets(n);
    nodes.resize(n);
    nodeCapacity = nodes.count();
    linkFree(0, nodeCapacity);
  }

  int32_t bucketCount() const { return buckets.count(); }

  // False only when the table could not grow for lack of memory; nothing is entered then.
  template <class K>
  bool insert(const K& key, const Value& value) {
    if (count >= bucketCount()) {
      int32_t grown = bucketCount() * 2;
      if (!rehash(grown > 32 ? grown : 32)) return false;
    }
    if (freeHead < 0 && !growPool()) return false;
    int32_t n = freeHead;
    Node& node = nodes[n];
    freeHead = node.next;
    node.key = key;
    node.value = value;
    int32_t bucket = bucketOf(node.key, bucketCount());
    node.next = buckets[bucket];
    buckets[bucket] = n;
    ++count;
    return true;
  }

  // The value of the newest entry with this key, or null.
  template <class K>
  Value* find(const K& key) {
    if (count < 1) return nullptr;
    for (int32_t n = buckets[bucketOf(key, bucketCount())]; n >= 0; n = nodes[n].next) {
      if (Traits::equal(nodes[n].key, key)) return &nodes[n].value;
    }
    return nullptr;
  }
  template <class K>
  const Value* find(const K& key) const {
    return const_cast<PooledHashMap*>(this)->find(key);
  }

  // Removes the newest entry with this key; false when there is none. The value is reset
  // at once, so a removed handle does not keep its object alive; the key stays in the
  // node until the node is used again.
  template <class K>
  bool remove(const K& key) {
    if (count < 1) return false;
    int32_t bucket = bucketOf(key, bucketCount());
    int32_t previous = -1;
    for (int32_t n = buckets[bucket]; n >= 0; previous = n, n = nodes[n].next) {
      if (!Traits::equal(nodes[n].key, key)) continue;
      if (previous < 0) {
        buckets[bucket] = nodes[n].next;
      } else {
        nodes[previous].next = nodes[n].next;
      }
      nodes[n].value = Value{};
      nodes[n].next = freeHead;
      freeHead = n;
      --count;
      return true;
    }
    return false;
  }

  // Iteration: begin(), then next(pos) until pos.atEnd(); bucket by bucket, each chain
  // newest first.
  HashMapPos begin() const { return firstFrom(0); }
  HashMapPos next(HashMapPos pos) const {
    if (pos.node < 0) return {};
    if (nodes[pos.node].next >= 0) return {pos.bucket, nodes[pos.node].next};
    return firstFrom(pos.bucket + 1);
  }
  const Key& keyAt(HashMapPos pos) const { return nodes[pos.node].key; }
  Value& valueAt(HashMapPos pos) { return nodes[pos.node].value; }
  const Value& valueAt(HashMapPos pos) const { return nodes[pos.node].value; }

  // Empties the map and keeps its arrays: every node goes back on the free list.
  void clear() {
    for (int32_t b = 0; b < bucketCount(); ++b) buckets[b] = -1;
    for (int32_t i = 0; i < nodeCapacity; ++i) nodes[i].value = Value{};
    linkFree(0, nodeCapacity);
    count = 0;
  }

  // Rehashes to n buckets (a power of two) when there are fewer; false when memory is short.
  bool reserveBuckets(int32_t n) { return bucketCount() >= n || rehash(n); }

  // Frees the bucket and node arrays; the map is empty (a later insert starts it again).
  void release() {
    buckets = Array<int32_t>();
    nodes = Array<Node>();
    count = 0;
    freeHead = -1;
    nodeCapacity = 0;
  }

  int32_t count = 0;
  int32_t freeHead = -1;
  Array<int32_t> buckets;  // node index per bucket, -1 for empty; a power of two long
  Array<Node> nodes;
  int32_t nodeCapacity = 0;

 private:
  template <class K>
  static int32_t bucketOf(const K& key, int32_t buckets) {
    return int32_t(Traits::hash(key) & uint32_t(buckets - 1));
  }

  HashMapPos firstFrom(int32_t bucket) const {
    for (int32_t b = bucket; b < bucketCount(); ++b) {
      if (buckets[b] >= 0) return {b, buckets[b]};
    }
    return {};
  }

  void resetBuckets(int32_t n) {
    buckets.resize(n);
    for (int32_t b = 0; b < buckets.count(); ++b) buckets[b] = -1;
  }

  void linkFree(int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) nodes[i].next = i + 1 < end ? i + 1 : -1;
    freeHead = first < end ? first : -1;
  }

  bool growPool() {
    int32_t old = nodeCapacity;
    int32_t grown = old < 2 ? 4 : old * 2;
    if (old >= (1 << 29) || !nodes.resize(grown)) return false;
    nodeCapacity = grown;
    linkFree(old, grown);
    return true;
  }

  // Each chain is appended at the tail of its new bucket, in chain order, so the newest
  // entry of a key stays in front of the older ones.
  bool rehash(int32_t newCount) {
    if (bucketCount() >= (1 << 29)) return false;
    Array<int32_t> grown;
    Array<int32_t> tails;
    if (!grown.resize(newCount) || !tails.resize(newCount)) return false;
    for (int32_t b = 0; b < newCount; ++b) grown[b] = tails[b] = -1;
    for (int32_t b = 0; b < bucketCount(); ++b) {
      int32_t n = buckets[b];
      while (n >= 0) {
        int32_t following = nodes[n].next;
        int32_t nb = bucketOf(nodes[n].key, newCount);
        nodes[n].next = -1;
        if (tails[nb] < 0) {
          grown[nb] = n;
        } else {
          nodes[tails[nb]].next = n;
        }
        tails[nb] = n;
        n = following;
      }
    }
    buckets = std::move(grown);
    return true;
  }
};

}  // namespace xt
