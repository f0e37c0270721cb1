#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool removePath(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !pathExists(path);
}

bool removeAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !pathExists(path);
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
  out.clear();
  if (directoryExists(path)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t chunk[4096];
  bool good = true;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    out.insert(out.end(), chunk, chunk + n);
    if (n < sizeof chunk) {
      good = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!good) out.clear();
  return good;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::vector<std::uint8_t> bytes;
  if (!readFile(from, bytes)) return false;
  return writeFileAtomic(to, bytes.data(), bytes.size());
}

std::vector<std::string> listDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems refuse fsync on folders
  ::close(fd);
}

}  // namespace

bool writeFileAtomic(const std::string& path, const void* data, std::size_t size) {
  if (path.empty() || (size > 0 && data == nullptr)) return false;
  fs::path target(path);
  // Only ever replace a regular file: a folder, device or socket in the way is an error.
  if (pathExists(path) && !fileExists(path)) return false;
  fs::path dir = target.parent_path();
  std::string tmpl = (dir.empty() ? fs::path(".") : dir).string() + "/." + target.filename().string() + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  const std::string tmp(name.data());
  bool ok = writeAll(fd, static_cast<const std::uint8_t*>(data), size);
  ok = ok && ::fchmod(fd, 0644) == 0;
  ok = ok && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  syncFolder(dir);
  return true;
}

}  // namespace platform
