#pragma once
// The server's log until its first line is out. The line naming the port comes first,
// whatever the server's threads log before it is written (a sweep at the start, a request on
// a port given): theirs are held until then. A start that fails writes the held lines
// instead; either way, every line logged after that goes straight out, so a sweep still
// under way while the server is taken down loses none.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace levelserver {

class HeldLog {
 public:
  explicit HeldLog(std::function<void(const std::string& line)> write) : write_(std::move(write)) {}

  // Any thread: written at once once released, else held.
  void log(const std::string& line);
  // Writes `first` (unless empty) and the lines held so far, in the order they came; every
  // line from now on goes straight out. Only the first call writes `first`.
  void release(const std::string& first = {});

 private:
  std::function<void(const std::string&)> write_;
  std::mutex mutex_;
  std::atomic<bool> released_{false};
  std::vector<std::string> held_;
};

}  // namespace levelserver
