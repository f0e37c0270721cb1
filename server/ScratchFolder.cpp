#include "server/ScratchFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "platform/Files.h"

namespace levelserver {

namespace {

// Names that follow no run's id are an older server's: cleared once surely abandoned.
constexpr std::time_t kForeignLeftoverSeconds = 60 * 60;

std::string freshRunId() {
  std::random_device device;
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = device();
    for (int k = 0; k < 8; ++k, bits >>= 4) id += kHex[bits & 15];
  }
  return id;
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

bool writeAllAndFlush(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

bool flushFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

ScratchFolder::~ScratchFolder() {
  if (ownerLock_ < 0) return;
  // This run's own files are gone with it; its lock file goes last.
  for (const std::string& name : platform::listDirectory(path_)) {
    if (startsWith(name, run_ + "-")) platform::removeAll(path_ + "/" + name);
  }
  ::unlink((owners_ + "/" + run_).c_str());
  ::close(ownerLock_);
}

bool ScratchFolder::open(const std::string& path) {
  path_ = path;
  owners_ = path + ".owners";
  if (!platform::makeDirectories(path_) || !platform::makeDirectories(owners_)) return false;
  run_ = freshRunId();
  // Held until the process ends, however it ends: the kernel lets go of a dead one's lock.
  // Locked under a name no other start looks at, then named: never seen unlocked.
  const std::string making = owners_ + "/." + run_;
  ownerLock_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (ownerLock_ < 0 || ::flock(ownerLock_, LOCK_EX | LOCK_NB) != 0 ||
      ::rename(making.c_str(), (owners_ + "/" + run_).c_str()) != 0) {
    return false;
  }
  clearEndedRuns();
  return true;
}

void ScratchFolder::clearEndedRuns() {
  std::vector<std::string> ended;
  for (const std::string& owner : platform::listDirectory(owners_)) {
    if (owner == run_ || startsWith(owner, ".")) continue;
    const std::string lockPath = owners_ + "/" + owner;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // A run still going holds its lock; one that ended let go of it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      for (const std::string& name : platform::listDirectory(path_)) {
        if (startsWith(name, owner + "-")) platform::removeAll(path_ + "/" + name);
      }
      ::unlink(lockPath.c_str());
    }
    ::close(fd);
  }
  // Whatever names no run still going, and is old: an older server's leftovers.
  const std::vector<std::string> owners = platform::listDirectory(owners_);
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : platform::listDirectory(path_)) {
    const std::size_t dash = name.find('-');
    bool owned = false;
    for (const std::string& owner : owners)
      owned = owned || (dash != std::string::npos && name.compare(0, dash, owner) == 0);
    struct stat st {};
    if (!owned && ::lstat((path_ + "/" + name).c_str(), &st) == 0 && now - st.st_mtime > kForeignLeftoverSeconds) {
      platform::removeAll(path_ + "/" + name);
    }
  }
}

std::string ScratchFolder::freshPath(const std::string& suffix) {
  return path_ + "/" + run_ + "-" + std::to_string(++counter_) + suffix;
}

std::optional<std::string> ScratchFolder::write(const std::string& bytes, const std::string& suffix) {
  const std::string path = freshPath(suffix);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  const bool ok = writeAllAndFlush(fd, bytes);
  if (::close(fd) != 0 || !ok) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return path;
}

}  // namespace levelserver
