/*
 * Implements the run loop declared in RunLoop.h. An Inbox pairs a locked task list with a
 * nonblocking eventfd counter, so a post from any thread wakes a loop waiting in poll. Each turn
 * rebuilds the poll set from the watch map, with the eventfd in slot 0, and caps the wait by the
 * nearest timer. It then runs, in this order, the fd callbacks, the due timers and the posted
 * tasks. Watches and timers have no lock of their own.
 */
#include "net/RunLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace net {

RunLoop::Inbox::Inbox() : event_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (event_fd_ < 0) std::perror("[ERROR] eventfd");
}

RunLoop::Inbox::~Inbox() {
  if (event_fd_ >= 0) ::close(event_fd_);
}

// Each post adds one to the eventfd counter. Several posts before one read add up, and a single
// read clears them all.
void RunLoop::Inbox::post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  tasks_.push_back(std::move(task));
  const std::uint64_t one = 1;
  (void)!::write(event_fd_, &one, sizeof one);
}

// The counter is read before the list is taken. A post landing between the two leaves its task in
// this batch and a count that only causes one empty extra turn. Taking the list first could let a
// task arrive just before the read, which would clear its count and leave the task waiting with
// nothing to wake the loop.
std::vector<std::function<void()>> RunLoop::Inbox::take() {
  std::uint64_t count = 0;
  (void)!::read(event_fd_, &count, sizeof count);
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::function<void()>> out;
  out.swap(tasks_);
  return out;
}

// The dropped closures are destroyed after the lock is released. A closure whose destructor posts
// would otherwise lock the same mutex twice.
void RunLoop::Inbox::close() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
}

RunLoop::RunLoop() : inbox_(std::make_shared<Inbox>()) {}

// Other holders may keep the inbox alive past the loop. Closing it drops what was pending and
// turns later posts into no-ops.
RunLoop::~RunLoop() { inbox_->close(); }

// Watches and timers draw ids from one counter starting at 1. Id 0 is left for the inbox's slot in
// fd_ids_.
RunLoop::Id RunLoop::watch(int fd, short events, std::function<void(short)> callback) {
  const Id id = next_id_++;
  watches_[id] = Watch{fd, events, std::move(callback)};
  return id;
}

void RunLoop::setEvents(Id id, short events) {
  if (auto it = watches_.find(id); it != watches_.end()) it->second.events = events;
}

void RunLoop::unwatch(Id id) { watches_.erase(id); }

// A delay of zero or less makes the timer due at once, so it fires on the next turn.
RunLoop::Id RunLoop::after(double seconds, std::function<void()> callback) {
  const Id id = next_id_++;
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  timers_[id] = Timer{Clock::now() + delay, std::move(callback)};
  return id;
}

void RunLoop::cancelTimer(Id id) { timers_.erase(id); }

void RunLoop::runOnce(int maxWaitMs) {
  fds_.clear();
  fd_ids_.clear();
  fds_.push_back(pollfd{inbox_->fd(), POLLIN, 0});
  fd_ids_.push_back(0);
  for (const auto& [id, w] : watches_) {
    fds_.push_back(pollfd{w.fd, w.events, 0});
    fd_ids_.push_back(id);
  }
  int waitMs = maxWaitMs;
  if (!timers_.empty()) {
    Clock::time_point first = Clock::time_point::max();
    for (const auto& entry : timers_) first = std::min(first, entry.second.due);
    // Rounding up avoids a busy spin: with 0.3 ms left, poll waits 1 ms instead of returning at
    // once with nothing due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
    const int timerMs = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
    waitMs = waitMs < 0 ? timerMs : std::min(waitMs, timerMs);
  }
  // An EINTR result counts as a turn with no events.
  const int ready = ::poll(fds_.data(), fds_.size(), waitMs);
  if (ready < 0 && errno != EINTR) std::perror("[ERROR] poll");
  if (ready > 0) {
    for (std::size_t i = 1; i < fds_.size(); ++i) {
      if (fds_[i].revents == 0) continue;
      // A callback before this one may have removed the watch.
      auto it = watches_.find(fd_ids_[i]);
      if (it == watches_.end()) continue;
      // The callback is copied so that it survives if it unwatches its own id while running.
      auto callback = it->second.callback;
      callback(fds_[i].revents);
    }
  }
  if (!timers_.empty()) {
    const Clock::time_point now = Clock::now();
    // Due ids are gathered before any timer runs. A timer added by a callback waits for a later
    // turn, and one cancelled by an earlier callback is skipped by the lookup below.
    std::vector<Id> due;
    for (const auto& [id, t] : timers_) {
      if (t.due <= now) due.push_back(id);
    }
    for (Id id : due) {
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;
      auto callback = std::move(it->second.callback);
      // The timer is erased before its callback runs, so the callback may arm a new timer.
      timers_.erase(it);
      callback();
    }
  }
  if (fds_[0].revents != 0) {
    for (auto& task : inbox_->take()) task();
  }
}

// The condition is also asked before the first turn, so a condition that is already true runs no
// turn at all.
void RunLoop::runUntil(const std::function<bool()>& done) {
  while (!done()) runOnce();
}

}  // namespace net
