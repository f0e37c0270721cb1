/*
 * Keeps file bytes in sixteen parts, each with a most-recent-first list, a map from key to list
 * position, and a lock of its own; a key picks its part by modulo. find moves a hit to the front
 * of its list. keep inserts at the front, then evicts from the back until the part fits its share
 * of the budget.
 */
#include "server/LevelFileCache.h"

namespace levelserver {

LevelFileCache::LevelFileCache(std::size_t budgetBytes) : partBudget_(budgetBytes / kParts) {}

std::int64_t LevelFileCache::keyOf(std::int32_t id, LevelFileKind kind) {
  // Each id gets two adjacent keys, archive even and thumbnail odd: id 5 gives 10 and 11.
  return std::int64_t{id} * 2 + (kind == LevelFileKind::Thumbnail ? 1 : 0);
}

std::shared_ptr<const std::string> LevelFileCache::find(std::int32_t id, LevelFileKind kind) {
  if (partBudget_ == 0) return nullptr;
  const std::int64_t key = keyOf(id, kind);
  Part& part = partOf(key);
  std::lock_guard<std::mutex> lock(part.mutex);
  const auto it = part.byKey.find(key);
  if (it == part.byKey.end()) return nullptr;
  part.recent.splice(part.recent.begin(), part.recent, it->second);
  return it->second->second;
}

void LevelFileCache::keep(std::int32_t id, LevelFileKind kind, std::shared_ptr<const std::string> bytes) {
  if (bytes == nullptr || bytes->size() > partBudget_) return;
  const std::int64_t key = keyOf(id, kind);
  Part& part = partOf(key);
  std::lock_guard<std::mutex> lock(part.mutex);
  if (part.byKey.count(key) != 0) return;  // another download kept it first
  part.bytes += bytes->size();
  part.recent.emplace_front(key, std::move(bytes));
  part.byKey.emplace(key, part.recent.begin());
  while (part.bytes > partBudget_) {
    part.bytes -= part.recent.back().second->size();
    part.byKey.erase(part.recent.back().first);
    part.recent.pop_back();
  }
}

}  // namespace levelserver
