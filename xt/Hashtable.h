#pragma once
// The game's chained hash table (the texture system keeps its name tables in it) and
// raiseError, its fatal-error report.
//
// The table only links nodes; the owner allocates and frees them. A node type has the
// fields `next` (Node*, first), `name` (a FixedString) and `hash` (uint32_t).

#include <cstdint>

#include "xt/base/FixedString.h"

namespace xt {

// Severity at and above which raiseError ends the process.
constexpr int kFatalSeverity = 50;

// Formats the message into a 2048-byte buffer. At fatal severity it prints
// "<file>(<line>): <function>: <message>" to stderr and exits with status 1.
void raiseError(int severity, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// The buffer raiseError last formatted into.
const char* lastErrorMessage();

template <class Node>
class Hashtable {
 public:
  Hashtable() = default;
  Hashtable(const Hashtable&) = delete;
  Hashtable& operator=(const Hashtable&) = delete;
  ~Hashtable() { delete[] buckets; }

  // Room for about n entries: 4 buckets below 3, else the smallest power of two >= 2n.
  // Allocating twice is a fatal error.
  void allocate(int32_t n, const char* tableName) {
    if (buckets) {
      raiseError(100, "Classes/xHashtable", 41, "Hashtable", "'%s': allocated twice", tableName ? tableName : "");
      return;
    }
    uint32_t count = 4;
    if (n >= 3) {
      uint32_t x = 2u * uint32_t(n) - 1u;
      x |= x >> 1;
      x |= x >> 2;
      x |= x >> 4;
      x |= x >> 8;
      x |= x >> 16;
      count = x + 1u;
    }
    buckets = new Node*[count]();
    bucketCount = count;
  }

  // First node of the hash's bucket whose name equals name; the node's hash is not compared.
  Node* find(uint32_t hash, const char* name) const {
    if (!buckets) return nullptr;
    for (Node* n = buckets[hash & (bucketCount - 1)]; n; n = n->next) {
      if (::stringsEqual(n->name.text, name)) return n;
    }
    return nullptr;
  }

  // Links a node whose hash the owner has set at the head of its bucket.
  void insert(Node* node) {
    Node*& head = buckets[node->hash & (bucketCount - 1)];
    node->next = head;
    head = node;
  }

  // Unlinks a node of this table.
  void remove(Node* node) {
    if (!buckets || !node) return;
    Node** link = &buckets[node->hash & (bucketCount - 1)];
    while (*link && *link != node) link = &(*link)->next;
    if (*link) *link = node->next;
    node->next = nullptr;
  }

  // Iteration: null starts; null at the end.
  Node* next(Node* node) const {
    if (!buckets) return nullptr;
    uint32_t bucket = 0;
    if (node) {
      if (node->next) return node->next;
      bucket = (node->hash & (bucketCount - 1)) + 1;
    }
    for (; bucket < bucketCount; ++bucket) {
      if (buckets[bucket]) return buckets[bucket];
    }
    return nullptr;
  }

  // Frees the buckets; a table that still holds a node is a fatal error.
  void deallocate() {
    if (!buckets) return;
    if (next(nullptr)) {
      raiseError(100, "Classes/xHashtable", 54, "Hashtable", "deallocation non-empty");
      return;
    }
    delete[] buckets;
    buckets = nullptr;
    bucketCount = 0;
  }

  Node** buckets = nullptr;
  uint32_t bucketCount = 0;
};

}  // namespace xt
