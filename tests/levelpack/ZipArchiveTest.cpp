// Level archives: what ZipArchive writes opens in other tools, what other tools write opens
// in ZipArchive, and hostile archives give a clear answer without writing anything outside
// the destination folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "platform/Files.h"
#include "tests/TempFolder.h"
#include "tests/levelpack/ZipTestSupport.h"

namespace {

// Held as a std::string so it can be concatenated into the shell commands below.
const std::string kPassword = levelpack::kLevelZipPassword;

// Records every error message, overwrite question and progress report it receives, and answers
// each overwrite question with `overwrite`.
class RecordingDelegate : public ZipArchiveDelegate {
 public:
  void ErrorMessage(const std::string& message) override { messages.push_back(message); }
  // The path is recorded before answering, so a test can check both that a question came and which
  // file it named.
  bool OverWriteOperation(const std::string& path) override {
    asked.push_back(path);
    return overwrite;
  }
  // Each report is appended as a (written, total) pair; in the fixture test these count entries,
  // giving {1,2} then {2,2} for two entries.
  void UnzipProgress(std::uint64_t written, std::uint64_t total) override { progress.emplace_back(written, total); }

  // False by default, so a delegate that is asked keeps the existing file.
  bool overwrite = false;
  std::vector<std::string> messages;
  std::vector<std::string> asked;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
};

void writeText(const std::string& path, const std::string& text) {
  // Parent folders are made first, so callers can write into folders that do not exist yet, such
  // as out/ before any unpacking.
  EXPECT_TRUE(platform::makeDirectories(std::filesystem::path(path).parent_path().string()));
  // ASSERT inside a void helper only returns from the helper; the calling test goes on.
  ASSERT_TRUE(writeFileAtomic(path, text.data(), text.size()));
}

void setMtime(const std::string& path, std::time_t t) {
  // Access and modification time both become t with no nanoseconds; flags 0 means a symbolic link
  // at the path is followed.
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A local time as seconds.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  // Zero-initialised so fields not set below start at zero; mktime recomputes the weekday and day
  // of the year itself.
  std::tm t{};
  // tm counts years from 1900 and months from 0: 2024-02-29 gives tm_year 124 and tm_mon 1.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so the result is the
  // wall-clock time given.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

std::string levelText() {
  std::string text;
  // Each line is 38 bytes plus its number's digits; 200 lines with 490 digits in all give 8090
  // bytes.
  for (int i = 0; i < 200; ++i) text += "<key>" + std::to_string(i) + "_type</key><integer>40</integer>\n";
  return text;
}

// Writes an archive of one file through ZipArchive.
std::string writeLevelArchive(const TempFolder& tmp, const std::string& password, std::time_t mtime) {
  // The file's name doubles as the entry name, and its time is set before adding so a round trip
  // can compare it.
  const std::string dat = tmp.file("level_save_3.dat");
  writeText(dat, levelText());
  setMtime(dat, mtime);
  const std::string zip = tmp.file("level_save_3.zip");
  ZipArchive archive;
  // An empty password writes unencrypted entries, as WithoutPasswordEntriesAreNotEncrypted checks.
  EXPECT_TRUE(archive.CreateZipFile2(zip, password));
  EXPECT_TRUE(archive.addFileToZip(dat, "level_save_3.dat"));
  // The archive on disk is only complete after CloseZipFile2, so the outside tools run after this
  // returns.
  EXPECT_TRUE(archive.CloseZipFile2());
  return zip;
}

TEST(ZipArchive, OtherToolsOpenOurEncryptedArchives) {
  TempFolder tmp("zip");
  // The seconds are even because zip entry times keep only two-second steps; an odd second could
  // not come back exactly.
  const std::time_t mtime = localTime(2024, 2, 29, 13, 14, 16);
  const std::string zip = writeLevelArchive(tmp, kPassword, mtime);

  // unzip and 7-Zip as independent readers: the right password opens it, a wrong one not.
  const std::string out = tmp.file("unzipped");
  // The password is placed unquoted on the command line; -o overwrites without a prompt so the
  // command never waits for input.
  EXPECT_EQ(runCommand("unzip -P " + kPassword + " -o '" + zip + "' -d '" + out + "'"), 0);
  EXPECT_EQ(readText(out + "/level_save_3.dat"), levelText());
  EXPECT_EQ(runCommand("7z t -p" + kPassword + " '" + zip + "'"), 0);
  // Both readers must refuse a wrong password, so encryption is checked by two independent
  // decoders.
  EXPECT_NE(runCommand("7z t -pwrongpassword '" + zip + "'"), 0);
  EXPECT_NE(runCommand("unzip -t -P wrongpassword '" + zip + "'"), 0);

  // The entry is encrypted: without a password unzip cannot read it.
  EXPECT_NE(runCommand("unzip -t -P '' '" + zip + "'"), 0);

  // And it comes back through ZipArchive with the file's own time.
  ZipArchive reader;
  ASSERT_TRUE(reader.UnzipOpenFile(zip, kPassword));
  EXPECT_EQ(reader.getZipFileContents(), std::vector<std::string>{"level_save_3.dat"});
  // true is overwrite; the folder ours does not exist before this call.
  ASSERT_TRUE(reader.UnzipFileTo(tmp.file("ours"), true));
  EXPECT_EQ(readText(tmp.file("ours/level_save_3.dat")), levelText());
  struct stat st;
  ASSERT_EQ(stat(tmp.file("ours/level_save_3.dat").c_str(), &st), 0);
  // The time set on the source file before zipping returns exactly, which relies on the even
  // seconds chosen above.
  EXPECT_EQ(st.st_mtime, mtime);
  EXPECT_TRUE(reader.UnzipCloseFile());
}

TEST(ZipArchive, WithoutPasswordEntriesAreNotEncrypted) {
  TempFolder tmp("zip");
  const std::string zip = writeLevelArchive(tmp, "", localTime(2020, 1, 2, 3, 4, 6));
  // Without a password option both tools pass only if no entry is encrypted.
  EXPECT_EQ(runCommand("unzip -t '" + zip + "'"), 0);
  EXPECT_EQ(runCommand("7z t '" + zip + "'"), 0);
}

TEST(ZipArchive, ReadsAnArchiveMadeByZipWithPassword) {
  // Made once with: zip -X -P k7vq2mzt9rw4bx zip_p_fixture.zip level_save_7.dat folder/inner.txt
  const std::string fixture = std::string(RV_TEST_DATA_DIR) + "/data/zip_p_fixture.zip";
  TempFolder tmp("zip");
  RecordingDelegate delegate;
  ZipArchive reader;
  reader.setDelegate(&delegate);
  ASSERT_TRUE(reader.UnzipOpenFile(fixture, kPassword));
  EXPECT_EQ(reader.getZipFileContents(), (std::vector<std::string>{"level_save_7.dat", "folder/inner.txt"}));
  ASSERT_TRUE(reader.UnzipFileTo(tmp.path(), false));
  std::string expected;
  for (int i = 0; i < 60; ++i) expected += "<key>" + std::to_string(i) + "_type</key><integer>40</integer>\n";
  EXPECT_EQ(readText(tmp.file("level_save_7.dat")), expected);
  EXPECT_EQ(readText(tmp.file("folder/inner.txt")), "inner\n");
  struct stat st;
  ASSERT_EQ(stat(tmp.file("folder/inner.txt").c_str(), &st), 0);
  // The entry's stored local time is put on the unpacked file instead of the time of extraction.
  EXPECT_EQ(st.st_mtime, localTime(2021, 5, 6, 7, 8, 10));
  // One report after each entry, the last with written equal to total.
  EXPECT_EQ(delegate.progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 2}, {2, 2}}));
  EXPECT_TRUE(delegate.messages.empty());

  // With a wrong password the listing stops at the first entry and nothing is unpacked.
  ZipArchive wrong;
  wrong.setDelegate(&delegate);
  // Opening with a wrong password still succeeds; only reading entries fails, so the listing is
  // empty and unpacking returns false.
  ASSERT_TRUE(wrong.UnzipOpenFile(fixture, "wrongpassword"));
  EXPECT_TRUE(wrong.getZipFileContents().empty());
  EXPECT_FALSE(wrong.UnzipFileTo(tmp.file("wrong"), true));
  // treeOf is empty whether the folder was never made or was left empty.
  EXPECT_TRUE(treeOf(tmp.file("wrong")).empty());
}

TEST(ZipArchive, EdgeCasesOfTheWrapper) {
  TempFolder tmp("zip");
  writeText(tmp.file("a.txt"), "a");

  // One ZipArchive is reused for writing and reading in turn, so each step also shows the previous
  // close left it usable.
  ZipArchive archive;
  // Nothing open: adding and closing a writer fail, closing a reader succeeds.
  EXPECT_FALSE(archive.addFileToZip(tmp.file("a.txt"), "a.txt"));
  EXPECT_FALSE(archive.CloseZipFile2());
  // Closing a reader when none is open returns true, unlike CloseZipFile2.
  EXPECT_TRUE(archive.UnzipCloseFile());
  EXPECT_TRUE(archive.getZipFileContents().empty());
  EXPECT_FALSE(archive.UnzipFileTo(tmp.file("nothing"), true));

  // A file that is missing, or a folder, is no entry.
  ASSERT_TRUE(archive.CreateZipFile2(tmp.file("some.zip")));
  EXPECT_FALSE(archive.addFileToZip(tmp.file("missing.txt"), "missing.txt"));
  // An existing directory is refused as the source of an entry.
  EXPECT_FALSE(archive.addFileToZip(tmp.path(), "folder"));
  EXPECT_TRUE(archive.addFileToZip(tmp.file("a.txt"), "a.txt"));
  EXPECT_TRUE(archive.CloseZipFile2());
  // The first close ended the writer, so a second one has nothing to close.
  EXPECT_FALSE(archive.CloseZipFile2());

  // An archive without entries is still an archive: the 22-byte end record.
  ASSERT_TRUE(archive.CreateZipFile2(tmp.file("empty.zip"), kPassword));
  EXPECT_TRUE(archive.CloseZipFile2());
  EXPECT_EQ(std::filesystem::file_size(tmp.file("empty.zip")), 22u);
  EXPECT_EQ(runCommand("7z t '" + tmp.file("empty.zip") + "'"), 0);
  // Called without a password; an archive with no entries has nothing to decrypt.
  ASSERT_TRUE(archive.UnzipOpenFile(tmp.file("empty.zip")));
  EXPECT_TRUE(archive.getZipFileContents().empty());
  // Unpacking no entries still succeeds.
  EXPECT_TRUE(archive.UnzipFileTo(tmp.file("empty"), true));
  EXPECT_TRUE(archive.UnzipCloseFile());

  // A writer cannot be made in a folder that is not there.
  EXPECT_FALSE(archive.CreateZipFile2(tmp.file("no/such/folder/x.zip")));
  // The temporary folder itself is a directory, so no zip file can be created at that path.
  EXPECT_FALSE(archive.CreateZipFile2(tmp.path()));

  // Midnight, 1 January 1980, local time.
  const std::time_t t = ZipArchive::Date1980();
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(local.tm_year, 80);
  EXPECT_EQ(local.tm_mon, 0);
  EXPECT_EQ(local.tm_mday, 1);
  // The sum is zero only when hour, minute and second are each zero, since none is negative.
  EXPECT_EQ(local.tm_hour + local.tm_min + local.tm_sec, 0);
}

TEST(ZipArchive, BackslashNamesUnpackIntoFolders) {
  TempFolder tmp("zip");
  const std::string zip = tmp.file("win.zip");
  // The names are written with backslashes as given.
  ASSERT_TRUE(makeTestArchive(zip, {{"levels\\easy\\one.dat", "one"}, {"levels\\two.dat", "two"}}));
  ZipArchive reader;
  ASSERT_TRUE(reader.UnzipOpenFile(zip));
  // The listing already shows forward slashes, so names are converted when read, not only when
  // unpacked.
  EXPECT_EQ(reader.getZipFileContents(), (std::vector<std::string>{"levels/easy/one.dat", "levels/two.dat"}));
  ASSERT_TRUE(reader.UnzipFileTo(tmp.file("out"), true));
  EXPECT_EQ(readText(tmp.file("out/levels/easy/one.dat")), "one");
  EXPECT_EQ(readText(tmp.file("out/levels/two.dat")), "two");
}

TEST(ZipArchive, OverwriteAsksTheDelegateOnly) {
  TempFolder tmp("zip");
  const std::string zip = tmp.file("a.zip");
  // The name ending in a slash is a folder entry with no data; it must become a directory.
  ASSERT_TRUE(makeTestArchive(zip, {{"a.txt", "new"}, {"dir/", ""}}));
  const std::string out = tmp.file("out");
  writeText(out + "/a.txt", "old");

  // Without a delegate an existing file is replaced even with overwrite off.
  {
    ZipArchive reader;
    ASSERT_TRUE(reader.UnzipOpenFile(zip));
    // With no delegate there is nobody to ask, so overwrite=false does not keep the old file.
    EXPECT_TRUE(reader.UnzipFileTo(out, false));
    EXPECT_EQ(readText(out + "/a.txt"), "new");
    EXPECT_TRUE(platform::directoryExists(out + "/dir"));
  }
  // A delegate that says no keeps it; with overwrite on it is not asked.
  writeText(out + "/a.txt", "old");
  RecordingDelegate delegate;
  ZipArchive reader;
  reader.setDelegate(&delegate);
  ASSERT_TRUE(reader.UnzipOpenFile(zip));
  EXPECT_TRUE(reader.UnzipFileTo(out, false));
  EXPECT_EQ(readText(out + "/a.txt"), "old");
  // Exactly one question, with the full destination path of the file that existed; the folder
  // entry raises none.
  EXPECT_EQ(delegate.asked, std::vector<std::string>{out + "/a.txt"});
  delegate.asked.clear();
  EXPECT_TRUE(reader.UnzipFileTo(out, true));
  EXPECT_EQ(readText(out + "/a.txt"), "new");
  // With overwrite true the delegate is never consulted.
  EXPECT_TRUE(delegate.asked.empty());
}

// ---- Hostile archives ------------------------------------------------------------------

struct HostileCase {
  const char* what;
  // Makes the archive at the path; `outside` is a folder beside the destination.
  std::function<void(const std::string& zip, const std::string& outside)> make;
  // `unpacks` is compared only when the archive opened.
  bool opens;    // UnzipOpenFile's answer
  bool unpacks;  // UnzipFileTo's answer, when it opens
  // Empty by default; the wrong-password and unsupported-method cases open with kPassword instead.
  std::string password = "";
  // Prepares the destination folder before unpacking (links planted by an earlier visit).
  std::function<void(const std::string& dest, const std::string& outside)> plant = nullptr;
};

// ASSERT here only ends the helper, not the case that called it.
void writeBytesTo(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(writeFileAtomic(path, bytes.data(), bytes.size()));
}

TEST(ZipArchive, HostileArchivesStayInsideTheirFolder) {
  const std::vector<HostileCase> cases = {
      {"parent folder",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"../evil.txt", "x"}}));
       },
       true, false},
      {"parent folder deeper",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"a/../../evil.txt", "x"}, {"ok.txt", "ok"}}));
       },
       true, false},
      {"parent folder with backslashes",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"..\\evil.txt", "x"}}));
       },
       true, false},
      {"absolute name",
       [](auto& z, auto& outside) {
         ASSERT_TRUE(makeTestArchive(z, {{outside + "/evil.txt", "x"}}));
       },
       true, false},
      {"drive prefix",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"C:\\evil.txt", "x"}}));
       },
       true, false},
      {"drive prefix without separator",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"C:evil.txt", "x"}}));
       },
       true, false},
      {"symlink entry, then a file through it",
       [](auto& z, auto& outside) {
         ASSERT_TRUE(makeTestArchive(z, {{"link", outside, 0120777}, {"link/evil.txt", "x"}}));
       },
       true, false},
      {"device entry",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"dev", "", 0020666}}));
       },
       true, false},
      {"link planted in the destination folder",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"planted/evil.txt", "x"}}));
       },
       true, false, "",
       [](const std::string& dest, const std::string& outside) {
         EXPECT_TRUE(platform::makeDirectories(dest));
         // planted is a link to outside, so the entry planted/evil.txt would land outside if the
         // link were followed.
         ASSERT_EQ(symlink(outside.c_str(), (dest + "/planted").c_str()), 0);
       }},
      {"link planted where a file goes",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"file.txt", "new"}}));
       },
       true, true, "",
       [](const std::string& dest, const std::string& outside) {
         EXPECT_TRUE(platform::makeDirectories(dest));
         // file.txt is a link to victim.txt; unpacking is expected to succeed while victim.txt
         // keeps "untouched", so the link must not be written through.
         ASSERT_EQ(symlink((outside + "/victim.txt").c_str(), (dest + "/file.txt").c_str()), 0);
       }},
      {"1 GB of zeros, declared", [](auto& z, auto&) { writeBytesTo(z, zipBomb(1024, 1u << 30)); }, true, false},
      {"1 GB of zeros, declared small", [](auto& z, auto&) { writeBytesTo(z, zipBomb(1024, 1000)); }, true, false},
      {"truncated",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"a.txt", levelText()}}, "", true));
         // Halving the file cuts off the records at its end, so opening fails.
         std::filesystem::resize_file(z, std::filesystem::file_size(z) / 2);
       },
       false, false},
      {"damaged data",
       [](auto& z, auto&) {
         ASSERT_TRUE(makeTestArchive(z, {{"a.txt", levelText()}}, "", true));
         std::vector<std::uint8_t> bytes;
         ASSERT_TRUE(readWholeFile(z, bytes));
         // XOR with 0x5A changes 30 bytes starting at offset 60 while the end of the file stays
         // intact, so the archive opens but reading the entry fails.
         for (std::size_t i = 60; i < 90; ++i) bytes[i] ^= 0x5A;
         writeBytesTo(z, bytes);
       },
       true, false},
      {"wrong password",
       [](auto& z, auto&) {
         // The entry is encrypted with another password than the kPassword the reader is given.
         ASSERT_TRUE(makeTestArchive(z, {{"a.txt", levelText()}}, "otherpassword", true));
       },
       true, false, kPassword},
      {"encrypted, no password",
       [](auto& z, auto&) {
         // Encrypted with kPassword, but the case keeps the empty default password for opening.
         ASSERT_TRUE(makeTestArchive(z, {{"a.txt", "x"}}, kPassword));
       },
       true, false},
      {"10000 entries",
       [](auto& z, auto&) {
         std::vector<TestEntry> many;
         for (int i = 0; i < 10000; ++i) many.push_back({"f" + std::to_string(i), "x"});
         // With 10000 entries the archive is expected not to open at all.
         ASSERT_TRUE(makeTestArchive(z, many));
       },
       false, false},
      // Found by the fuzzer: an entry flagged with an encryption libzip does not know, and
      // one with an unknown compression; trying to open such entries leaks in libzip.
      {"unsupported encryption and compression",
       [](auto& z, auto&) {
         std::filesystem::copy_file(std::string(RV_TEST_DATA_DIR) + "/data/unsupported_methods.zip", z);
       },
       true, false, kPassword},
      {"no archive at all",
       [](auto& z, auto&) {
         // A header signature and two bytes, with none of the records an archive ends with.
         writeBytesTo(z, {'P', 'K', 3, 4, 'n', 'o'});
       },
       false, false},
      {"empty file", [](auto& z, auto&) { writeBytesTo(z, {}); }, false, false},
      {"a folder", [](auto& z, auto&) { EXPECT_TRUE(platform::makeDirectories(z)); }, false, false},
      {"a pipe", [](auto& z, auto&) { ASSERT_EQ(mkfifo(z.c_str(), 0644), 0); }, false, false},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp("hostile");
    // outside, work and archive.zip are siblings in one temporary folder; dest is made only by
    // plant or by unpacking.
    const std::string outside = tmp.file("outside");
    const std::string dest = tmp.file("work/dest");
    const std::string zip = tmp.file("archive.zip");
    EXPECT_TRUE(platform::makeDirectories(outside));
    writeText(outside + "/victim.txt", "untouched");
    // work exists while dest need not, so the count check below can tell whether unpacking created
    // anything beside dest.
    EXPECT_TRUE(platform::makeDirectories(tmp.file("work")));
    c.make(zip, outside);
    if (c.plant) c.plant(dest, outside);
    // Taken after plant, so planted links count as already there and any change made by unpacking
    // shows.
    const std::set<std::string> outsideBefore = treeOf(outside);

    RecordingDelegate delegate;
    // overwrite is true on the delegate and in the call below, so no refusal comes from an
    // overwrite question; all come from the reader's own checks.
    delegate.overwrite = true;
    ZipArchive reader;
    reader.setDelegate(&delegate);
    const bool opened = reader.UnzipOpenFile(zip, c.password);
    EXPECT_EQ(opened, c.opens);
    if (opened) {
      // The listing runs over every case's entry names; its answer is not checked.
      reader.getZipFileContents();
      EXPECT_EQ(reader.UnzipFileTo(dest, true), c.unpacks);
      if (!c.unpacks) {
        // Every refused unpack must also tell the delegate why.
        EXPECT_FALSE(delegate.messages.empty());
      }
    }
    // Closing must succeed whether or not the archive opened.
    EXPECT_TRUE(reader.UnzipCloseFile());

    // Nothing beside the destination, nothing changed outside it, no half-written file
    // and no link made inside it.
    EXPECT_EQ(treeOf(tmp.file("work")).size(), treeOf(dest).size() + (platform::pathExists(dest) ? 1 : 0));
    EXPECT_EQ(treeOf(outside), outsideBefore);
    EXPECT_EQ(readText(outside + "/victim.txt"), "untouched");
    for (const std::string& p : treeOf(dest)) {
      EXPECT_EQ(p.find(".part"), std::string::npos) << p;
      struct stat st;
      ASSERT_EQ(lstat((dest + "/" + p).c_str(), &st), 0);
      // planted and file.txt are links made by the plant step; any other link must have come from
      // the archive.
      if (p != "planted" && p != "file.txt") {
        EXPECT_FALSE(S_ISLNK(st.st_mode)) << p;
      }
    }
  }
}

TEST(ZipArchive, ZipBombIsStoppedAtTheSizeBound) {
  TempFolder tmp("bomb");
  const std::string zip = tmp.file("bomb.zip");
  // The same archive as the case "1 GB of zeros, declared small".
  writeBytesTo(zip, zipBomb(1024, 1000));
  RecordingDelegate delegate;
  ZipArchive reader;
  reader.setDelegate(&delegate);
  ASSERT_TRUE(reader.UnzipOpenFile(zip));
  EXPECT_FALSE(reader.UnzipFileTo(tmp.file("out"), true));
  // Nothing of it stays on disk.
  EXPECT_TRUE(treeOf(tmp.file("out")).empty());
  ASSERT_FALSE(delegate.messages.empty());
  // rfind from position 0 checks only whether the last message starts with the prefix.
  EXPECT_EQ(delegate.messages.back().rfind("Entry too large", 0), 0u) << delegate.messages.back();
}

}  // namespace
