#pragma once
// Collects the paths that changed below a directory, once each change has settled: a path
// comes out of poll() only when 0.2 s have passed since its last notification, so a burst
// of writes to one file is reported once. Notifications may come from another thread than
// the one that polls.
#include <functional>
#include <mutex>

#include "xt/Array.h"
#include "xt/FileSystem.h"
#include "xt/String.h"
#include "xt/StringHashMap.h"

namespace xt {

class FileWatcher : public DirectoryListener {
 public:
  // Seconds on some steady clock; Timer::seconds unless a test brings its own.
  using Clock = std::function<double()>;

  // Starts watching path on fileSystem (not owned; it must outlive the watcher).
  FileWatcher(FileSystem* fileSystem, const String& path, Clock clock = Clock());
  ~FileWatcher() override;
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  void onFileAdded(const char* path) override;
  void onFileRemoved(const char* path) override;
  void onFileModified(const char* path) override;

  // Records a change of path (backslashes read as "/") at the current time.
  void touch(const char* path);
  // Refills changed with the paths whose last change is at least 0.2 s old.
  void poll();

  FileSystem* fileSystem;
  String path;
  Array<String> changed;  // read by the polling thread only
  std::mutex mutex;       // guards pending
  StringHashMap<double> pending;

 private:
  Clock clock_;
};

}  // namespace xt
