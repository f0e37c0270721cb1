/*
 * Runs each scheduled call on one thread once its time comes. `at` files a call under a key of its
 * time and a rising counter, so calls for the same instant stay apart and run in the order they
 * were given. `run` sleeps until the earliest key is due. `cancel` and `stop` only erase from the
 * map, so a call that `run` has already taken out still runs.
 */
#include "server/DeadlineTimer.h"

#include <vector>

namespace levelserver {

DeadlineTimer::DeadlineTimer() {
  thread_ = std::thread([this] { run(); });
}

DeadlineTimer::~DeadlineTimer() { stop(); }

DeadlineTimer::Key DeadlineTimer::at(Clock::time_point when, std::function<void()> call) {
  Key key;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = {when, next_++};
    due_.emplace(key, std::move(call));
    // Only a new earliest entry can move `run`'s wake-up earlier; a later one is reached after the
    // current wait ends.
    first = due_.begin()->first == key;
  }
  if (first) wake_.notify_all();
  return key;
}

void DeadlineTimer::cancel(const Key& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  due_.erase(key);
}

void DeadlineTimer::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    due_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeadlineTimer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const Clock::time_point when = due_.begin()->first.first;
    if (Clock::now() < when) {
      wake_.wait_until(lock, when);
      continue;
    }
    // The calls run without the lock: they may take other locks, and an answer cancels.
    std::vector<std::function<void()>> calls;
    const Clock::time_point now = Clock::now();
    while (!due_.empty() && due_.begin()->first.first <= now) {
      calls.push_back(std::move(due_.begin()->second));
      due_.erase(due_.begin());
    }
    lock.unlock();
    for (std::function<void()>& call : calls) call();
    lock.lock();
  }
}

}  // namespace levelserver
