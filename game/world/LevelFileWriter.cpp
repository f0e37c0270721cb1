/*
 * Writes level files on a worker thread: queue keeps only the newest bytes for each path and
 * starts the worker on first use, run takes one entry at a time and writes it with the mutex
 * released, and finish waits until nothing is pending or being written. When stopping, run only
 * returns once pending_ is empty.
 */
#include "game/world/LevelFileWriter.h"

#include <utility>

#include "platform/Files.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

bool writeLevelFileNow(const std::string& path, const std::string& bytes) {
  const std::size_t slash = path.rfind('/');
  const bool ok = platform::makeDirectories(slash == std::string::npos ? "." : path.substr(0, slash)) &&
                  writeFileAtomic(path, bytes.data(), bytes.size());
  if (!ok) gameLog("[ERROR] saveLevel: level file %s not written", path.c_str());
  return ok;
}

LevelFileWriter::~LevelFileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LevelFileWriter::queue(std::string path, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  pending_[std::move(path)] = std::move(bytes);
  wake_.notify_all();
}

bool LevelFileWriter::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return pending_.empty() && !writing_; });
  return !std::exchange(failed_, false);
}

void LevelFileWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // Reached only when stopping with nothing left, since the wait otherwise returns with at least
    // one entry.
    if (pending_.empty()) return;
    // The entry is removed before unlocking, so a newer save of this path queued during the write
    // is written again afterwards.
    auto job = pending_.extract(pending_.begin());
    writing_ = true;
    lock.unlock();
    const bool ok = writeLevelFileNow(job.key(), job.mapped());
    lock.lock();
    writing_ = false;
    failed_ = failed_ || !ok;
    idle_.notify_all();
  }
}
