#include "server/HeldLog.h"

namespace levelserver {

void HeldLog::log(const std::string& line) {
  if (!released_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!released_.load(std::memory_order_relaxed)) {
      held_.push_back(line);
      return;
    }
  }
  // One write a line and no lock around it: every thread logs as it replies, and a lock
  // held over the write made them wait on each other.
  write_(line);
}

void HeldLog::release(const std::string& first) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (released_.load(std::memory_order_relaxed)) return;
  // Under the lock: a line logged meanwhile waits, and comes after the ones held.
  if (!first.empty()) write_(first);
  for (const std::string& line : held_) write_(line);
  held_.clear();
  released_.store(true, std::memory_order_release);
}

}  // namespace levelserver
