#pragma once
// The folder where uploads wait while they are checked: "tmp/" of the data folder. Several
// processes may share it (shared-mode servers started with the same --data), so every name
// a process gives starts with an id of its run, random and never reused, and the process
// holds a lock on a file of that id (in "tmp.owners/") while it runs. Opening the folder
// clears what runs that ended left there, and nothing of a run still going.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace levelserver {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder, takes this run's id and clears what ended runs left; false when it
  // cannot be made.
  [[nodiscard]] bool open(const std::string& path);
  const std::string& path() const { return path_; }
  // This run's id, the start of every name it gives.
  const std::string& runId() const { return run_; }

  // A fresh path in it (nothing there yet).
  std::string freshPath(const std::string& suffix);
  // Writes bytes to a new scratch file and flushes them; its path, or nothing.
  std::optional<std::string> write(const std::string& bytes, const std::string& suffix);

 private:
  void clearEndedRuns();

  std::string path_;
  std::string owners_;
  std::string run_;
  int ownerLock_ = -1;
  std::atomic<std::uint64_t> counter_{0};
};

// Writes every byte to `fd` and flushes it to the disk.
[[nodiscard]] bool writeAllAndFlush(int fd, const std::string& bytes);
// Flushes a folder's entries, so a file made, renamed or removed in it stays so after a
// power cut.
[[nodiscard]] bool flushFolder(const std::string& path);

}  // namespace levelserver
