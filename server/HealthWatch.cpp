/*
 * Keeps the last known state of one part. `watch` probes it every interval with the lock released,
 * so `problem` and `failed` never wait on a probe. It also records when a probe is under way, so
 * `problem` can report a probe that outlasts the patience. A cause given to `failed` stays until a
 * probe that began after it answers.
 */
#include "server/HealthWatch.h"

#include <utility>

namespace levelserver {

HealthWatch::HealthWatch(std::string what, Probe probe, Clock::duration patience, Clock::duration every)
    : what_(std::move(what)), probe_(std::move(probe)), patience_(patience), every_(every) {}

void HealthWatch::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
}

HealthWatch::~HealthWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::optional<std::string> HealthWatch::problem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (problem_) return problem_;
  if (probingSince_ && Clock::now() - *probingSince_ > patience_) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience_).count();
    return what_ + ": no answer to a probe within " + std::to_string(seconds) + " seconds";
  }
  return std::nullopt;
}

void HealthWatch::failed(std::string cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  problem_ = std::move(cause);
  failedAt_ = Clock::now();
}

void HealthWatch::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // With the predicate, `wait_for` returns true only once `stopping_` is set, so the
    // destructor's notify ends the loop at once instead of after a whole interval.
    if (wake_.wait_for(lock, every_, [this] { return stopping_; })) return;
    const Clock::time_point began = Clock::now();
    probingSince_ = began;
    lock.unlock();
    std::optional<std::string> found = probe_();
    lock.lock();
    probingSince_.reset();
    // A probe begun before a request met no answer does not show the part is back.
    if (found || failedAt_ < began) problem_ = std::move(found);
  }
}

}  // namespace levelserver
