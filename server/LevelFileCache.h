#pragma once
// The files of stored levels most asked for, kept in memory within a byte budget, the least
// recently asked for going first. Only for files that never change once their index row is
// committed (the folder store's): a file found here was served with its row, and no row is
// ever taken back, so a download it answers needs neither the index nor the disk.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/LevelStore.h"

namespace levelserver {

class LevelFileCache {
 public:
  // 0: nothing is kept.
  explicit LevelFileCache(std::size_t budgetBytes);

  std::shared_ptr<const std::string> find(std::int32_t id, LevelFileKind kind);
  // A file larger than a sixteenth of the budget is not kept: a few heavy levels never
  // push out the many light ones.
  void keep(std::int32_t id, LevelFileKind kind, std::shared_ptr<const std::string> bytes);

 private:
  // Downloads on every thread at once: each part of the cache has a lock of its own.
  static constexpr std::size_t kParts = 16;
  struct Part {
    using Entry = std::pair<std::int64_t, std::shared_ptr<const std::string>>;
    std::mutex mutex;
    std::list<Entry> recent;  // most recently asked for first
    std::unordered_map<std::int64_t, std::list<Entry>::iterator> byKey;
    std::size_t bytes = 0;
  };
  static std::int64_t keyOf(std::int32_t id, LevelFileKind kind);
  Part& partOf(std::int64_t key) { return parts_[static_cast<std::size_t>(key) % kParts]; }

  std::size_t partBudget_;
  Part parts_[kParts];
};

}  // namespace levelserver
