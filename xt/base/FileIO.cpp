/*
 * Reads a whole regular file into a vector under a size bound, and replaces a file by writing a
 * temporary sibling, flushing it, renaming it over the target and flushing the folder. Both work
 * on raw POSIX descriptors and report failure by return value rather than by throwing.
 */
#include "xt/base/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace {

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would loop for ever, so it counts as failure.
    if (w == 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void syncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems refuse fsync on folders
  ::close(fd);
}

// The folder part of a path ("." when there is none), and the name after it.
void splitPath(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    // "save.dat" gives "." and "save.dat"; "/save.dat" gives "/"; "dir/" leaves the name empty,
    // which writeFileAtomic refuses.
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  out.clear();
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A folder opens fine on Linux but is no file; nor is a device or a pipe.
  bool good = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The measured size is checked before any read; the loop enforces the bound again chunk by
  // chunk, and out never exceeds maxBytes, so maxBytes - out.size() cannot wrap.
  bool tooLarge = good && static_cast<std::uint64_t>(st.st_size) > maxBytes;
  good = good && !tooLarge;
  std::uint8_t chunk[16384];
  while (good) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      good = false;
    } else if (n == 0) {
      break;
    } else if (static_cast<std::size_t>(n) > maxBytes - out.size()) {
      // Grown since it was measured: still no more than the bound is taken.
      tooLarge = true;
      good = false;
    } else {
      out.insert(out.end(), chunk, chunk + n);
    }
  }
  ::close(fd);
  if (tooLarge) std::fprintf(stderr, "[ERROR] not read: %s holds more than %zu bytes\n", path.c_str(), maxBytes);
  if (!good) out.clear();
  return good;
}

bool writeFileAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode) {
  if (path.empty() || (size > 0 && data == nullptr)) return false;
  struct stat st {};
  // A missing target is allowed as a new file; an existing one must be a regular file or a link
  // that resolves to one.
  if (::lstat(path.c_str(), &st) == 0) {
    const bool file =
        S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    if (!file) return false;
  }
  std::string dir, name;
  splitPath(path, dir, name);
  if (name.empty()) return false;
  // For "save.dat" the template is "./.save.dat.XXXXXX", in the target's folder so the rename
  // stays on one file system.
  std::string tmpl = (dir == "/" ? "" : dir) + "/." + name + ".XXXXXX";
  std::vector<char> buffer(tmpl.begin(), tmpl.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const std::string tmp(buffer.data());
  bool ok = writeAll(fd, static_cast<const std::uint8_t*>(data), size);
  // Permissions are set and the data flushed before the rename, so the target never appears with
  // unflushed bytes or other permissions.
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  ok = ok && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable.
  syncFolder(dir);
  return true;
}
