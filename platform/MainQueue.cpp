#include "platform/MainQueue.h"

#include <utility>

namespace platform {

void MainQueue::post(Task task) {
  if (!task) return;
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
}

std::size_t MainQueue::drain() {
  std::vector<Task> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(tasks_);
  }
  // The lock is not held while the closures run: they may post, and posters on other
  // threads must not wait for the game's work.
  for (Task& task : batch) task();
  return batch.size();
}

std::size_t MainQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace platform
