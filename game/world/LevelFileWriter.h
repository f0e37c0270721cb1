#pragma once
// The background writer of level files. The editor saves after every edit, many times a
// second during a drag, and a safe write (temporary file, fsync, rename, the folder's fsync)
// takes longer than a frame on a busy disk: so the game thread turns the level into the
// file's bytes and hands them over, and this writer writes them on a thread of its own and,
// of several saves of one file waiting, only the newest. Only bytes and paths cross to its
// thread; the game state is never touched there.
//
// The shell owns one and hands it down in its WorldServices; whatever reads, copies, packs
// or deletes a level file first waits for it (`WorldServices::finishLevelWrites`). Nothing
// about it is global: a process made by fork makes a writer of its own.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LevelFileWriter {
 public:
  LevelFileWriter() = default;
  LevelFileWriter(const LevelFileWriter&) = delete;
  LevelFileWriter& operator=(const LevelFileWriter&) = delete;
  // Whatever is still waiting is written before the writer is gone.
  ~LevelFileWriter();

  // Hands over the bytes of the file at `path` (its folder made when missing). A newer save
  // of the same file replaces one not yet written.
  void queue(std::string path, std::string bytes);
  // Waits until everything handed over is on disk. False when a write failed since the
  // last call (each failure is logged).
  [[nodiscard]] bool finish();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::map<std::string, std::string> pending_;
  bool writing_ = false, failed_ = false, stopping_ = false;
  std::thread thread_;
};

// Writes `bytes` as the file at `path` at once, safely, its folder made when missing:
// what the writer does with each file, for a caller that has no writer. False (logged)
// when it could not be written.
[[nodiscard]] bool writeLevelFileNow(const std::string& path, const std::string& bytes);
