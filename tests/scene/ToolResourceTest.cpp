/*
 * Tests resource loading: files read whole under a global read path, the in-memory file registry
 * used when a name has no file, bounds-checked stream reads and skips, and truncation of debug
 * output. The fixture makes a temporary folder, writes files into it through write(), and resets
 * the read path in TearDown.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "scene/ToolResource.h"
#include "tests/TempFolder.h"

namespace {

class ToolResource : public testing::Test {
 protected:
  // The read path is static state, so each test puts it back to keep it from leaking into the next
  // one.
  void TearDown() override { CToolResourceFile::setReadPath(nullptr); }
  void write(const std::string& name, const std::string& contents) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  TempFolder temp{"toolres"};
  std::string dir = temp.path();
};

TEST_F(ToolResource, FilesLoadWholeAndNulTerminatedUnderTheReadPath) {
  write("empty.txt", "");
  write("text.txt", "hello");
  CToolResourceFile::setReadPath((dir + "/").c_str());
  EXPECT_STREQ(CToolResourceFile::getReadPath().c_str(), (dir + "/").c_str());

  CToolResourceFile empty("empty.txt");
  ASSERT_TRUE(empty.isOpen());
  EXPECT_FALSE(empty.isMemoryFile());
  EXPECT_EQ(empty.size(), 0u);
  ASSERT_NE(empty.bytePtr(), nullptr);
  // An empty file still gets a buffer, holding a single terminating zero.
  EXPECT_EQ(empty.bytePtr()[0], 0);

  CToolResourceFile text("text.txt");
  EXPECT_STREQ(static_cast<const char*>(text.dataPtr()), "hello");
  text.close();
  EXPECT_FALSE(text.isOpen());
  EXPECT_EQ(text.dataPtr(), nullptr);

  CToolResourceFile missing("missing.txt");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(missing.size(), 0u);
  CToolResourceFile folder(".");  // a folder is not a file
  EXPECT_FALSE(folder.isOpen());
}

TEST_F(ToolResource, RegistryStandsInForMissingFilesFirstComeFirstServed) {
  // The registry is global and keeps entries across tests, so counts and indices are measured from
  // the count at the start.
  const std::uint32_t before = MemoryFileRegistry::count();
  static const char first[] = "first";
  std::string second = "second";
  MemoryFileRegistry::registerMemoryFile("rv_test/model.pod", first, 5, false);
  MemoryFileRegistry::registerMemoryFile("rv_test/model.pod", second.data(), 6, true);
  // Only the second registration, made with copy set to true, pointed at this string, so
  // overwriting it must not change what the registry holds.
  second = "XXXXXX";  // the copied registration must not see this
  EXPECT_EQ(MemoryFileRegistry::count(), before + 2);
  EXPECT_STREQ(MemoryFileRegistry::nameAt(static_cast<int>(before) + 1), "rv_test/model.pod");
  EXPECT_EQ(MemoryFileRegistry::nameAt(-1), nullptr);
  EXPECT_EQ(MemoryFileRegistry::nameAt(static_cast<int>(before) + 2), nullptr);

  CToolResourceFile file("rv_test/model.pod");
  ASSERT_TRUE(file.isOpen());
  EXPECT_TRUE(file.isMemoryFile());
  // Two names are registered alike, and the first registration is the one served.
  EXPECT_EQ(std::string(static_cast<const char*>(file.dataPtr()), file.size()), "first");
  const void* buffer = nullptr;
  EXPECT_FALSE(MemoryFileRegistry::find("rv_test/other.pod", &buffer, nullptr));
}

TEST_F(ToolResource, StreamReadsAndSkipsAreBoundsTested) {
  const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CSourceStream stream;
  char out[8] = {};
  EXPECT_FALSE(stream.read(out, 1));  // not open
  ASSERT_TRUE(stream.openMemory(data, sizeof data));
  EXPECT_TRUE(stream.skip(6));
  // After skipping 6 of the 10 bytes only 4 remain, so a 5-byte read fails and leaves the position
  // at 6.
  EXPECT_FALSE(stream.read(out, 5));
  EXPECT_EQ(stream.tell(), 6u);
  // Adding 0xFFFFFFFF to position 6 would wrap to 5 in 32 bits; the skip must be refused instead.
  EXPECT_FALSE(stream.skip(0xFFFFFFFFu));  // no wrap-around past the end
  EXPECT_TRUE(stream.read(out, 4));
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(stream.remaining(), 0u);
  // A zero-byte read at the end succeeds while the stream is open.
  EXPECT_TRUE(stream.read(out, 0));
  EXPECT_FALSE(stream.openFile((dir + "/missing.pod").c_str()));
  EXPECT_FALSE(stream.read(out, 0));  // the failed open closed the stream
}

TEST_F(ToolResource, DebugOutputIsCutAt1023Characters) {
  const std::string longText(2000, 'x');
  testing::internal::CaptureStderr();
  debugOutput("%s", longText.c_str());
  debugOutput("%d|", 42);
  // The 2000 characters are cut to 1023 and no newline is added between calls, so the second
  // call's output follows directly.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(1023, 'x') + "42|");
}

}  // namespace
