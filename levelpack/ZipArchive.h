#pragma once
// Zip archives with an optional password (traditional PKWARE encryption), as level
// archives are shared: one archive being written and one being read at a time.
//
// Archives arrive from the network, so reading treats every one as hostile: entry names
// that climb out of the destination ("..", an absolute path, a drive prefix) are refused,
// only regular files and folders are unpacked (links, devices and the like are skipped),
// every file is written below the destination folder and nowhere else, and the sizes and
// the entry count are bounded so that a small archive cannot fill the disk.
//
// Written archives reach the disk in one piece when they are closed (temporary file,
// flush, rename), so a reader never sees half an archive.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct zip;
struct zip_source;

// What an observer of a ZipArchive hears; every operation has a default, so an observer
// overrides only what it wants.
class ZipArchiveDelegate {
 public:
  virtual ~ZipArchiveDelegate() = default;
  virtual void ErrorMessage(const std::string& message) { (void)message; }
  // Whether an existing file at `path` may be replaced.
  virtual bool OverWriteOperation(const std::string& path) {
    (void)path;
    return true;
  }
  virtual void UnzipProgress(std::uint64_t written, std::uint64_t total) {
    (void)written;
    (void)total;
  }
};

class ZipArchive {
 public:
  // Bounds of what unpacking accepts. A level archive holds one level file of a few
  // hundred kilobytes; these leave room for far more and still stop a zip bomb early.
  static constexpr std::uint64_t kMaxEntries = 4096;
  static constexpr std::uint64_t kMaxEntryBytes = 32ull << 20;
  static constexpr std::uint64_t kMaxTotalBytes = 64ull << 20;

  ZipArchive() = default;
  // Closes an archive still being written (it is written out) and one being read.
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Writing. Starts a new archive for `path` (replacing any file there when it is closed);
  // false when the folder it would go into cannot be written. The password applies to
  // every entry added until the archive is closed; empty means no encryption.
  [[nodiscard]] bool CreateZipFile2(const std::string& path);
  [[nodiscard]] bool CreateZipFile2(const std::string& path, const std::string& password);
  // Adds the file at `path` (a regular file) as entry `newname`, deflated, with the file's
  // own modification time. False with no archive open or when the file cannot be read.
  [[nodiscard]] bool addFileToZip(const std::string& path, const std::string& newname);
  // Writes the archive out; false when none was open or it could not be written.
  [[nodiscard]] bool CloseZipFile2();

  // Reading. Opens the archive at `path`; false when it is no archive, or one with more
  // than kMaxEntries entries.
  [[nodiscard]] bool UnzipOpenFile(const std::string& path);
  [[nodiscard]] bool UnzipOpenFile(const std::string& path, const std::string& password);
  // Unpacks every entry below `folder` (created when missing). With overWrite false an
  // existing file is replaced only when OverWrite() agrees. False when an entry could not
  // be opened or read, was refused (hostile name, not a file or folder, beyond the size
  // bounds), its folder could not be made or it could not be written whole; the other
  // entries are still unpacked where that is safe. A file that cannot be created (a
  // folder stands in its place) is skipped.
  [[nodiscard]] bool UnzipFileTo(const std::string& folder, bool overWrite);
  // The same for the first entry alone: whatever follows it is never written.
  [[nodiscard]] bool UnzipFirstFileTo(const std::string& folder, bool overWrite);
  // The entry names in archive order (backslashes made "/"); the list ends at the first
  // entry that cannot be opened (with a wrong password, the first encrypted one).
  std::vector<std::string> getZipFileContents();
  // True when no archive was open or it closed cleanly.
  bool UnzipCloseFile();

  // The delegate's answers (defaults without a delegate).
  void OutputErrorMessage(const std::string& message);
  bool OverWrite(const std::string& path);
  void DoUnzipProgress(std::uint64_t count);

  // Midnight of 1 January 1980 in local time, the earliest time a zip entry can carry.
  static std::time_t Date1980();

  ZipArchiveDelegate* delegate() const { return delegate_; }
  void setDelegate(ZipArchiveDelegate* delegate) { delegate_ = delegate; }

 private:
  void discardWriter();
  // Unpacks the first `count` entries below `folder`.
  [[nodiscard]] bool unzipEntriesTo(const std::string& folder, bool overWrite, std::uint64_t count);
  // Unpacks entry `index`; false when it was refused or failed (a message was sent).
  [[nodiscard]] bool unzipEntry(int rootFd, std::uint64_t index, const std::string& folder, bool overWrite,
                                std::uint64_t& totalBytes, std::uint64_t& written);

  zip* zipFile_ = nullptr;           // archive being written
  zip_source* zipBuffer_ = nullptr;  // its bytes, written out when it is closed
  std::string zipPath_;
  zip* unzFile_ = nullptr;  // archive being read
  std::string password_;
  std::uint64_t totalFileCount_ = 0;
  ZipArchiveDelegate* delegate_ = nullptr;
};
