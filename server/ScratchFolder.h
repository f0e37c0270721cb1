#pragma once
// The folder where uploads wait while they are checked: "tmp/" of the data folder. Whatever
// an earlier run left there was never answered, so opening it clears it.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace levelserver {

class ScratchFolder {
 public:
  // Clears and makes the folder; false when it cannot be made.
  bool open(const std::string& path);
  const std::string& path() const { return path_; }

  // A fresh path in it (nothing there yet).
  std::string freshPath(const std::string& suffix);
  // Writes bytes to a new scratch file and flushes them; its path, or nothing.
  std::optional<std::string> write(const std::string& bytes, const std::string& suffix);

 private:
  std::string path_;
  std::atomic<std::uint64_t> counter_{0};
};

// Writes every byte to `fd` and flushes it to the disk.
bool writeAllAndFlush(int fd, const std::string& bytes);

}  // namespace levelserver
