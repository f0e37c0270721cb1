/*
 * Directory notifications, possibly on another thread, all end in touch, which stamps the path
 * with the clock under the mutex. poll, on the polling thread, moves each path whose stamp has
 * settled into changed and drops it from pending.
 */
#include "xt/FileWatcher.h"

#include "xt/Debug.h"
#include "xt/Timer.h"

namespace xt {

namespace {

const double kSettleSeconds = 0.2;
// Times are sums of float-ish steps; a change exactly 0.2 s old must not miss by a rounding.
const double kSlack = 1e-6;

}  // namespace

FileWatcher::FileWatcher(FileSystem* fileSystem_, const String& path_, Clock clock)
    : fileSystem(fileSystem_), path(path_), pending(16), clock_(std::move(clock)) {
  // An empty std::function falls back to Timer::seconds, so clock_ is always callable.
  if (!clock_) {
    clock_ = &Timer::seconds;
  }
  if (fileSystem) {
    fileSystem->watchDirectory(path, this);
  }
}

FileWatcher::~FileWatcher() {
  if (fileSystem) {
    fileSystem->unwatch(path, this);
  }
}

void FileWatcher::onFileAdded(const char* changedPath) {
  debugPrintf("onFileAdded: %s\n", changedPath ? changedPath : "");
  touch(changedPath);
}

void FileWatcher::onFileRemoved(const char* changedPath) {
  debugPrintf("onFileRemoved: %s\n", changedPath ? changedPath : "");
  touch(changedPath);
}

void FileWatcher::onFileModified(const char* changedPath) {
  debugPrintf("onFileModified: %s\n", changedPath ? changedPath : "");
  touch(changedPath);
}

void FileWatcher::touch(const char* changedPath) {
  String key(changedPath);
  for (int32_t i = 0; i < key.length(); ++i) {
    if (key[i] == '\\') {
      key[i] = '/';
    }
  }
  // The clock is read before the lock is taken, so the stamp is the time of the notification, not
  // of getting the lock.
  double now = clock_();
  std::lock_guard<std::mutex> lock(mutex);
  // One entry per path: a later change restarts its wait.
  pending.remove(key.c_str());
  pending.insert(key.c_str(), now);
}

void FileWatcher::poll() {
  // Cleared first, so each poll reports only what settled since the previous one.
  changed.clear();
  double now = clock_();
  std::lock_guard<std::mutex> lock(mutex);
  for (StringHashMapPos pos = pending.begin(); !pos.atEnd(); pos = pending.next(pos)) {
    // Example: a stamp of 1.0 counts as settled at a poll at 1.2 even when the subtraction comes
    // out a hair under 0.2.
    if (now - pending.valueAt(pos) >= kSettleSeconds - kSlack) {
      changed.append(pending.keyAt(pos));
    }
  }
  // Removal waits for a second pass over changed, so pending is not altered while pos walks it.
  for (const String& settled : changed) {
    pending.remove(settled.c_str());
  }
}

}  // namespace xt
