#include "levelpack/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

namespace {

// An archive without entries is only its end record: signature, then zeros for the disk
// numbers, the entry counts, the directory size and offset and the comment length.
constexpr std::array<std::uint8_t, 22> kEmptyArchive = {0x50, 0x4b, 0x05, 0x06};

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Hands the descriptor over; the caller closes it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The entry name as the archive gives it, with backslashes made "/" when it holds any
// separator at all (names from other systems use either).
std::string normalisedName(const char* raw) {
  std::string name = raw ? raw : "";
  if (name.find_first_of("/\\") != std::string::npos) {
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
  }
  return name;
}

// The folder components of a normalised entry name and its last component (empty for a
// folder entry). False for a name that would leave the destination: empty, absolute,
// with a drive prefix, or with a ".." component.
bool splitEntryName(const std::string& name, std::vector<std::string>& folders, std::string& leaf) {
  folders.clear();
  leaf.clear();
  if (name.empty() || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::size_t end = slash == std::string::npos ? name.size() : slash;
    std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return false;
  const bool isFolder = name.back() == '/';
  if (!isFolder) {
    leaf = parts.back();
    parts.pop_back();
  }
  folders = std::move(parts);
  return true;
}

// Opens (creating when missing) each folder below `rootFd` in turn without following a
// link anywhere, so that nothing a previous archive left there can lead outside.
Fd openFolderChain(int rootFd, const std::vector<std::string>& folders) {
  Fd current(::dup(rootFd));
  for (const std::string& part : folders) {
    if (!current.ok()) break;
    if (::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) return Fd();
    current = Fd(::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// What an entry's Unix mode (when the archive records one) says it is.
enum class EntryKind { File, Folder, Other };

EntryKind entryKind(zip_t* archive, std::uint64_t index, const std::string& name) {
  std::uint8_t opsys = 0;
  std::uint32_t attributes = 0;
  const bool folderName = !name.empty() && name.back() == '/';
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    if (type == S_IFDIR) return EntryKind::Folder;
    if (type != 0 && type != S_IFREG) return EntryKind::Other;
  }
  return folderName ? EntryKind::Folder : EntryKind::File;
}

// Opens entry `index` for reading; null when it cannot be. An entry whose encryption or
// compression this libzip cannot undo is refused before libzip tries: its failed attempt
// leaks the reader it started.
zip_file_t* openEntry(zip_t* archive, std::uint64_t index) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0) return nullptr;
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(st.encryption_method, 0)) {
    return nullptr;
  }
  if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) return nullptr;
  return zip_fopen_index(archive, index, 0);
}

// A name for the unpacking file that no entry and no other unpacking uses.
std::string temporaryName() {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".unzip-%ld-%u.part", static_cast<long>(::getpid()), counter.fetch_add(1));
  return name;
}

}  // namespace

ZipArchive::~ZipArchive() {
  // Nobody is left to hear of a failed write here: whoever needs the archive closes it first.
  static_cast<void>(CloseZipFile2());
  UnzipCloseFile();
}

// ---- Writing ---------------------------------------------------------------------------

void ZipArchive::discardWriter() {
  if (zipFile_) zip_discard(zipFile_);
  if (zipBuffer_) zip_source_free(zipBuffer_);
  zipFile_ = nullptr;
  zipBuffer_ = nullptr;
  zipPath_.clear();
}

bool ZipArchive::CreateZipFile2(const std::string& path) {
  if (zipFile_) {
    gameLog("[ERROR] ZipArchive: %s is replaced before it was closed", zipPath_.c_str());
    discardWriter();
  }
  // The archive is built in memory and written in one piece when it is closed; here it
  // must only be clear that it can be written at all.
  const std::string parent = std::filesystem::path(path).parent_path().string();
  const std::string folder = parent.empty() ? std::string(".") : parent;
  if (path.empty() || platform::directoryExists(path) || ::access(folder.c_str(), W_OK | X_OK) != 0) return false;

  zip_error_t error;
  zip_error_init(&error);
  zipBuffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (zipBuffer_) {
    zip_source_keep(zipBuffer_);
    zipFile_ = zip_open_from_source(zipBuffer_, ZIP_TRUNCATE, &error);
  }
  zip_error_fini(&error);
  if (!zipFile_) {
    discardWriter();
    return false;
  }
  zipPath_ = path;
  return true;
}

bool ZipArchive::CreateZipFile2(const std::string& path, const std::string& password) {
  const bool created = CreateZipFile2(path);
  password_ = password;
  return created;
}

bool ZipArchive::addFileToZip(const std::string& path, const std::string& newname) {
  if (!zipFile_ || newname.empty()) return false;
  // Only a file: a folder or a device would give an entry of no meaning, or never end.
  if (!platform::fileExists(path)) return false;
  Fd probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!probe.ok()) return false;

  // The file's own source keeps its modification time; setting the time afterwards
  // damages encrypted entries in this libzip.
  zip_source_t* source = zip_source_file(zipFile_, path.c_str(), 0, 0);
  if (!source) return false;
  const zip_int64_t index = zip_file_add(zipFile_, newname.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  bool ok = zip_set_file_compression(zipFile_, entry, ZIP_CM_DEFLATE, 0) == 0;
  if (ok && !password_.empty()) {
    ok = zip_file_set_encryption(zipFile_, entry, ZIP_EM_TRAD_PKWARE, password_.c_str()) == 0;
  }
  if (!ok) zip_delete(zipFile_, entry);
  return ok;
}

bool ZipArchive::CloseZipFile2() {
  password_.clear();
  totalFileCount_ = 0;
  if (!zipFile_) return false;

  const zip_int64_t entries = zip_get_num_entries(zipFile_, 0);
  if (zip_close(zipFile_) != 0) {
    gameLog("[ERROR] ZipArchive: %s not written: %s", zipPath_.c_str(), zip_strerror(zipFile_));
    discardWriter();
    return false;
  }
  zipFile_ = nullptr;

  // libzip writes nothing for an archive without entries; an empty archive is still an
  // archive to its readers.
  std::vector<std::uint8_t> bytes(kEmptyArchive.begin(), kEmptyArchive.end());
  bool ok = true;
  if (entries > 0) {
    zip_stat_t st;
    ok = zip_source_open(zipBuffer_) == 0;
    if (ok && zip_source_stat(zipBuffer_, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
      bytes.resize(st.size);
      ok = zip_source_read(zipBuffer_, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size());
    } else {
      ok = false;
    }
    zip_source_close(zipBuffer_);
  }
  ok = ok && writeFileAtomic(zipPath_, bytes.data(), bytes.size());
  if (!ok) gameLog("[ERROR] ZipArchive: %s could not be written", zipPath_.c_str());
  discardWriter();
  return ok;
}

// ---- Reading ---------------------------------------------------------------------------

bool ZipArchive::UnzipOpenFile(const std::string& path) {
  UnzipCloseFile();
  // A pipe or a device at the path would block or never end.
  if (!platform::fileExists(path)) return false;
  int error = 0;
  unzFile_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!unzFile_) return false;
  const zip_int64_t entries = zip_get_num_entries(unzFile_, 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > kMaxEntries) {
    OutputErrorMessage("Too many entries in the zip file");
    gameLog("[ERROR] %s holds %lld entries; at most %llu are read", path.c_str(), static_cast<long long>(entries),
            static_cast<unsigned long long>(kMaxEntries));
    zip_discard(unzFile_);
    unzFile_ = nullptr;
    return false;
  }
  totalFileCount_ = static_cast<std::uint64_t>(entries);
  gameLog("%lu entries in the zip file", static_cast<unsigned long>(totalFileCount_));
  return true;
}

bool ZipArchive::UnzipOpenFile(const std::string& path, const std::string& password) {
  const bool opened = UnzipOpenFile(path);
  password_ = password;
  return opened;
}

bool ZipArchive::UnzipCloseFile() {
  password_.clear();
  totalFileCount_ = 0;
  if (!unzFile_) return true;
  // Opened read-only: closing only releases it.
  zip_discard(unzFile_);
  unzFile_ = nullptr;
  return true;
}

std::vector<std::string> ZipArchive::getZipFileContents() {
  std::vector<std::string> names;
  names.reserve(40);
  if (!unzFile_ || totalFileCount_ == 0) {
    OutputErrorMessage("Failed");
    return names;
  }
  zip_set_default_password(unzFile_, password_.empty() ? nullptr : password_.c_str());
  for (std::uint64_t i = 0; i < totalFileCount_; ++i) {
    // Opening the entry is what tells a wrong password.
    zip_file_t* file = openEntry(unzFile_, i);
    if (!file) {
      OutputErrorMessage("Error occured");
      break;
    }
    const char* raw = zip_get_name(unzFile_, i, 0);
    zip_fclose(file);
    if (!raw) {
      OutputErrorMessage("Error occurs while getting file info");
      break;
    }
    names.push_back(normalisedName(raw));
  }
  return names;
}

bool ZipArchive::UnzipFileTo(const std::string& folder, bool overWrite) {
  return unzipEntriesTo(folder, overWrite, totalFileCount_);
}

bool ZipArchive::UnzipFirstFileTo(const std::string& folder, bool overWrite) {
  return unzipEntriesTo(folder, overWrite, std::min<std::uint64_t>(totalFileCount_, 1));
}

bool ZipArchive::unzipEntriesTo(const std::string& folder, bool overWrite, std::uint64_t count) {
  if (!unzFile_) {
    OutputErrorMessage("Failed");
    return false;
  }
  if (!platform::makeDirectories(folder)) {
    OutputErrorMessage("Failed to create " + folder);
    return false;
  }
  Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.ok()) {
    OutputErrorMessage("Failed to open " + folder);
    return false;
  }
  zip_set_default_password(unzFile_, password_.empty() ? nullptr : password_.c_str());
  std::uint64_t totalBytes = 0;
  std::uint64_t written = 0;
  bool result = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!unzipEntry(root.get(), i, folder, overWrite, totalBytes, written)) {
      result = false;
      // Past the size bound nothing more is unpacked.
      if (totalBytes > kMaxTotalBytes) break;
    }
  }
  return result;
}

bool ZipArchive::unzipEntry(int rootFd, std::uint64_t index, const std::string& folder, bool overWrite,
                            std::uint64_t& totalBytes, std::uint64_t& written) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(unzFile_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    OutputErrorMessage("Error occurs while getting file info");
    return false;
  }
  const std::string name = normalisedName(st.name);
  std::vector<std::string> folders;
  std::string leaf;
  if (!splitEntryName(name, folders, leaf)) {
    OutputErrorMessage("Refused entry name " + name);
    gameLog("[ERROR] zip entry \"%s\" would leave %s; not unpacked", name.c_str(), folder.c_str());
    return false;
  }
  const EntryKind kind = entryKind(unzFile_, index, name);
  if (kind == EntryKind::Other) {
    // Links could point anywhere; devices and pipes have no business in a level.
    OutputErrorMessage("Skipped entry that is not a file: " + name);
    return false;
  }
  if (kind == EntryKind::Folder && !leaf.empty()) {
    folders.push_back(leaf);
    leaf.clear();
  }
  const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  if (declared > kMaxEntryBytes || declared > kMaxTotalBytes - std::min(totalBytes, kMaxTotalBytes)) {
    OutputErrorMessage("Entry too large: " + name);
    totalBytes += declared;
    return false;
  }

  zip_file_t* file = openEntry(unzFile_, index);
  if (!file) {
    OutputErrorMessage("Error occurs");
    return false;
  }
  // From here the entry is closed on every path.
  struct EntryCloser {
    zip_file_t* f;
    ~EntryCloser() { zip_fclose(f); }
  } closer{file};

  // A link where a folder should be (or a file in the way) is refused, never followed.
  Fd parent = openFolderChain(rootFd, folders);
  if (!parent.ok()) {
    OutputErrorMessage("Failed to create the folder of " + name);
    return false;
  }
  if (kind == EntryKind::Folder) return true;

  const std::string target = folder + "/" + name;
  struct stat existing;
  if (!overWrite && ::fstatat(parent.get(), leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !OverWrite(target)) {
    return true;
  }

  // The entry goes to a file of its own first: a damaged or oversized entry never
  // replaces what was there, and a finished one replaces it in one step.
  const std::string part = temporaryName();
  Fd out(::openat(parent.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.ok()) return true;  // a target that cannot be created is skipped

  std::array<std::uint8_t, 4096> buffer;
  std::uint64_t entryBytes = 0;
  const char* failure = nullptr;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      failure = "Failed to reading zip file";
      break;
    }
    entryBytes += static_cast<std::uint64_t>(n);
    totalBytes += static_cast<std::uint64_t>(n);
    // The declared size may lie; the bytes themselves are counted.
    if (entryBytes > kMaxEntryBytes || totalBytes > kMaxTotalBytes) {
      failure = "Entry too large";
      break;
    }
    if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
      failure = "Failed to write the unpacked file";
      break;
    }
  }
  if (!failure && (st.valid & ZIP_STAT_MTIME)) {
    const struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
    if (::futimens(out.get(), times) != 0) gameLog("Failed to set attributes");
  }
  // A failed close can mean the last bytes never reached the disk.
  if (::close(out.release()) != 0 && !failure) failure = "Failed to write the unpacked file";
  if (failure) {
    ::unlinkat(parent.get(), part.c_str(), 0);
    OutputErrorMessage(std::string(failure) + ": " + name);
    return false;
  }
  if (::renameat(parent.get(), part.c_str(), parent.get(), leaf.c_str()) != 0) {
    // A folder standing where the file would go: skipped like any target that cannot
    // be created.
    ::unlinkat(parent.get(), part.c_str(), 0);
    return true;
  }
  ++written;
  DoUnzipProgress(written);
  return true;
}

// ---- Delegate ------------------------------------------------------------------------

void ZipArchive::OutputErrorMessage(const std::string& message) {
  if (delegate_) delegate_->ErrorMessage(message);
}

bool ZipArchive::OverWrite(const std::string& path) { return delegate_ ? delegate_->OverWriteOperation(path) : true; }

void ZipArchive::DoUnzipProgress(std::uint64_t count) {
  if (delegate_) delegate_->UnzipProgress(count, totalFileCount_);
}

std::time_t ZipArchive::Date1980() {
  std::tm midnight{};
  midnight.tm_year = 80;
  midnight.tm_mon = 0;
  midnight.tm_mday = 1;
  midnight.tm_isdst = -1;
  return std::mktime(&midnight);
}
