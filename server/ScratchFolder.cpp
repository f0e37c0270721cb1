#include "server/ScratchFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"

namespace levelserver {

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

bool ScratchFolder::open(const std::string& path) {
  path_ = path;
  platform::removeAll(path_);
  return platform::makeDirectories(path_);
}

std::string ScratchFolder::freshPath(const std::string& suffix) {
  return path_ + "/" + std::to_string(++counter_) + suffix;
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
