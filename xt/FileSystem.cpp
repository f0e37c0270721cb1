/*
 * Implements IOSFileSystem with FileInStream and FileOutStream; exists and fileSize open the file
 * briefly and turn the IOException of a failed open into false or -1.
 */
#include "xt/FileSystem.h"

#include "xt/Exception.h"
#include "xt/FileStream.h"

namespace xt {

void IOSFileSystem::watchDirectory(const String&, DirectoryListener*) {}

void IOSFileSystem::unwatch(const String&, DirectoryListener*) {}

bool IOSFileSystem::exists(const String& path) {
  try {
    // The stream's destructor closes the file when the try block ends.
    FileInStream stream(path);
    return true;
  } catch (const IOException&) {
    return false;
  }
}

int64_t IOSFileSystem::fileSize(const String& path) {
  try {
    FileInStream stream(path);
    return stream.size();
  } catch (const IOException&) {
    return -1;
  }
}

InStream* IOSFileSystem::openRead(const String& path) { return new FileInStream(path); }

OutStream* IOSFileSystem::openWrite(const String& path) { return new FileOutStream(path); }

}  // namespace xt
