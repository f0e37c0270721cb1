// Credentials kept for good: what a server took in one process is found by the next one,
// in a file only its user can read; and what the store reads back from that file is
// hostile like any file, bounded in size, entries and text.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/ServerProcess.h"

extern char** environ;

namespace {

const std::string kAnnsHeader = net::basicAuthorization("ann", "s3cret");

std::string lockedForAnn(const nettest::ReceivedRequest& r, int) {
  if (r.header("authorization") == kAnnsHeader) return nettest::FaultServer::response(200, "ok");
  return nettest::FaultServer::response(401, "who?", "WWW-Authenticate: Basic realm=\"rv\"\r\n");
}

// Runs a program to its end (waiting generously) and gives its exit code; -1 when it did
// not end in that time or could not be run.
int runProgram(nettest::GameThread& game, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  const bool ended = game.drainUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 120);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One entry of the store's file, as the store writes it (with the port given as it stands),
// and a file of entries.
std::string entry(const std::string& host, const std::string& user, const std::string& port = "<integer>80</integer>") {
  return "<dict><key>Proxy</key><false/><key>Host</key><string>" + host + "</string><key>Port</key>" + port +
         "<key>Protocol</key><string>http</string><key>Realm</key><string>rv</string><key>User</key><string>" + user +
         "</string><key>Password</key><string>pw</string><key>Domain</key><string></string></dict>";
}
std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>" + entries + "</array></plist>";
}
// Entries for h<first>.test .. h<last - 1>.test, oldest first.
std::string entries(int first, int last) {
  std::string text;
  for (int i = first; i < last; ++i) text += entry("h" + std::to_string(i) + ".test", "u" + std::to_string(i));
  return text;
}

class PermanentCredentials : public ::testing::Test {
 protected:
  nettest::GameThread game_;
  nettest::RecordingServer server_{lockedForAnn};
  TempFolder folder_{"credentials"};
};

TEST_F(PermanentCredentials, WhatOneProcessSavedTheNextFinds) {
  const std::string store = folder_.file("saved/HTTPCredentials.plist");
  const std::string url = server_.url("/locked");
  ASSERT_EQ(runProgram(game_, {RV_CREDENTIAL_SAVER, store, url, "ann", "s3cret"}), 0);
  // Passwords in it: the file is its user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const struct {
    const char* name;
    bool keychain;
    bool finished;
  } cases[] = {
      {"a request that looks in the permanent store finds them", true, true},
      {"one that does not look there fails", false, false},
  };
  game_.client.setCredentialStoragePath(store);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game_.client.clearSession();
    nettest::RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game_.client, url);
    request->useKeychainPersistence = c.keychain;
    EXPECT_EQ(nettest::runToEnd(game_, request, delegate), c.finished);
    EXPECT_EQ(request->error() ? request->error()->code : 0, c.finished ? 0 : net::kAuthenticationErrorType);
    EXPECT_EQ(server_.received().back().header("authorization"), c.finished ? kAnnsHeader : "");
  }
}

// Files a hostile hand (or a damaged disk) left where the store reads: none of them crashes
// the client or gives more than the entries it could have written itself, and the next save
// writes the file whole again.
TEST_F(PermanentCredentials, AHostileFileIsReadOnlyAsFarAsItsBounds) {
  const std::string store = folder_.file("HTTPCredentials.plist");
  const std::string many = entries(0, 1000);
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> found;  // hosts whose credentials are read
    std::vector<std::string> not_found;
  } cases[] = {
      {"well formed", plist(entry("a.test", "ann")), {"a.test"}, {}},
      {"not a property list", "\x01\x02garbage<<<", {}, {"a.test"}},
      {"a dictionary at the top", "<plist version=\"1.0\"><dict/></plist>", {}, {"a.test"}},
      {"an entry of the wrong kinds beside a good one",
       plist("<dict><key>Host</key><integer>7</integer></dict><string>x</string>" +
             entry("b.test", "ann", "<string>80</string>") + entry("a.test", "ann")),
       {"a.test"},
       {"b.test"}},
      {"a name past the bound", plist(entry("a.test", std::string(5000, 'u'))), {}, {"a.test"}},
      {"a port out of range", plist(entry("a.test", "ann", "<integer>70000</integer>")), {}, {"a.test"}},
      {"more entries than the store keeps: the newest are read",
       plist(many),
       {"h999.test", "h745.test"},
       {"h743.test", "h0.test"}},
      {"larger than the bound",
       plist(many + std::string(net::CredentialStorage::kMaxFileBytes, ' ')),
       {},
       {"h999.test"}},
  };
  game_.client.setCredentialStoragePath(store);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::writeFile(store, c.file);
    ::testing::internal::CaptureStderr();
    for (const std::string& host : c.found) {
      EXPECT_TRUE(game_.client.savedCredentialsForHost(host, 80, "http", "rv")) << host;
    }
    for (const std::string& host : c.not_found) {
      EXPECT_FALSE(game_.client.savedCredentialsForHost(host, 80, "http", "rv")) << host;
    }
    // A save keeps what could be read and writes the file whole again.
    EXPECT_TRUE(game_.client.saveCredentials({"zoe", "pw", ""}, "z.test", 80, "http", "rv"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game_.client.savedCredentialsForHost("z.test", 80, "http", "rv"));
    for (const std::string& host : c.found) {
      EXPECT_TRUE(game_.client.savedCredentialsForHost(host, 80, "http", "rv")) << host;
    }
    EXPECT_LE(nettest::readFile(store).size(), net::CredentialStorage::kMaxFileBytes);
  }
}

// The files beside the store that a save set aside, by name.
std::set<std::string> setAside(const std::string& store) {
  std::set<std::string> names;
  const std::filesystem::path path(store);
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(path.filename().string() + ".unreadable-")) names.insert(name);
  }
  return names;
}

// A store that cannot be read is never written over: a save first sets it aside beside
// itself, named by the day (the next of the day numbered on), says so in the log, and
// answers that the credential was saved in a new store; what was set aside earlier stays
// as it was. A save that cannot be made answers so and leaves the file as it was.
TEST_F(PermanentCredentials, AnUnreadableStoreIsSetAsideNeverWrittenOver) {
  const std::string store = folder_.file("HTTPCredentials.plist");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"not a property list", "\x01\x02garbage<<<"},
      {"a dictionary at the top", "<plist version=\"1.0\"><dict/></plist>"},
      {"cut short", plist(entry("a.test", "ann")).substr(0, 150)},
      {"larger than the bound", plist(entries(0, 10) + std::string(net::CredentialStorage::kMaxFileBytes, ' '))},
  };
  game_.client.setCredentialStoragePath(store);
  std::map<std::string, std::string> kept;  // every file set aside so far, with its bytes
  const std::regex dated("HTTPCredentials\\.plist\\.unreadable-[0-9]{4}-[0-9]{2}-[0-9]{2}(-[0-9]+)?");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::writeFile(store, c.file);
    const std::set<std::string> before = setAside(store);
    ::testing::internal::CaptureStderr();
    const bool saved = game_.client.saveCredentials({"zoe", "pw", ""}, "z.test", 80, "http", "rv");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved) << log;
    std::vector<std::string> added;
    for (const std::string& name : setAside(store)) {
      if (!before.contains(name)) added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u) << log;
    EXPECT_TRUE(std::regex_match(added[0], dated)) << added[0];
    const std::string aside = folder_.file(added[0]);
    EXPECT_EQ(nettest::readFile(aside), c.file);
    EXPECT_NE(log.find("[ERROR] credential store " + store + " could not be read: set aside as " + aside),
              std::string::npos)
        << log;
    kept[aside] = c.file;
    for (const auto& [path, bytes] : kept) EXPECT_EQ(nettest::readFile(path), bytes) << path;
    // The new store holds the new credential alone.
    EXPECT_TRUE(game_.client.savedCredentialsForHost("z.test", 80, "http", "rv"));
    EXPECT_FALSE(game_.client.savedCredentialsForHost("a.test", 80, "http", "rv"));
  }

  const struct {
    const char* name;
    std::string store;  // where the store is
    std::string file;   // what it holds before the save ("" for none)
    const char* logged;
  } failing[] = {
      // A name with the day added is longer than a file name may be.
      {"an unreadable store that cannot be set aside",
       folder_.file("HTTPCredentials" + std::string(225, 'x') + ".plist"), "\x01\x02garbage<<<",
       "could not be set aside"},
      {"a store whose folder is a file", folder_.file("blocked/HTTPCredentials.plist"), "", "could not be written"},
  };
  nettest::writeFile(folder_.file("blocked"), "a file");
  for (const auto& c : failing) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) nettest::writeFile(c.store, c.file);
    game_.client.setCredentialStoragePath(c.store);
    ::testing::internal::CaptureStderr();
    const bool saved = game_.client.saveCredentials({"zoe", "pw", ""}, "z.test", 80, "http", "rv");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(nettest::readFile(c.store), c.file);
    EXPECT_FALSE(game_.client.savedCredentialsForHost("z.test", 80, "http", "rv"));
  }
}

// One credential per protection space, the newest for it; the oldest spaces go past the
// bound, and credentials too long to keep are not kept.
TEST_F(PermanentCredentials, OneCredentialASpaceAndNoMoreSpacesThanTheBound) {
  game_.client.setCredentialStoragePath(folder_.file("HTTPCredentials.plist"));
  net::Client& c = game_.client;
  EXPECT_TRUE(c.saveCredentials({"ann", "old", ""}, "a.test", 80, "http", "rv"));
  EXPECT_TRUE(c.saveCredentials({"ann", "new", ""}, "a.test", 80, "http", "rv"));
  EXPECT_TRUE(c.saveCredentials({"bob", "pw", ""}, "a.test", 80, "http", "other realm"));
  EXPECT_TRUE(c.saveCredentialsForProxy({"pat", "pw", ""}, "a.test", 80, "rv"));
  EXPECT_EQ(c.savedCredentialsForHost("a.test", 80, "http", "rv")->password, "new");
  EXPECT_EQ(c.savedCredentialsForHost("a.test", 80, "http", "other realm")->username, "bob");
  EXPECT_EQ(c.savedCredentialsForProxy("a.test", 80, "", "rv")->username, "pat");
  EXPECT_FALSE(c.savedCredentialsForHost("a.test", 80, "https", "rv"));
  c.removeCredentialsForHost("a.test", 80, "http", "rv");
  EXPECT_FALSE(c.savedCredentialsForHost("a.test", 80, "http", "rv"));
  EXPECT_TRUE(c.savedCredentialsForProxy("a.test", 80, "", "rv"));

  // A store full to its bound lets its oldest space go for a new one.
  const int bound = static_cast<int>(net::CredentialStorage::kMaxSpaces);
  nettest::writeFile(c.credentialStoragePath(), plist(entries(0, bound)));
  EXPECT_TRUE(c.savedCredentialsForHost("h0.test", 80, "http", "rv"));
  EXPECT_TRUE(c.saveCredentials({"u", "pw", ""}, "new.test", 80, "http", "rv"));
  EXPECT_FALSE(c.savedCredentialsForHost("h0.test", 80, "http", "rv"));
  EXPECT_TRUE(c.savedCredentialsForHost("h1.test", 80, "http", "rv"));
  EXPECT_TRUE(c.savedCredentialsForHost("new.test", 80, "http", "rv"));

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(c.saveCredentials({"ann", std::string(net::CredentialStorage::kMaxTextBytes + 1, 'p'), ""}, "long.test",
                                 80, "http", "rv"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[ERROR] credentials for long.test not saved"),
            std::string::npos);
  EXPECT_FALSE(c.savedCredentialsForHost("long.test", 80, "http", "rv"));
}

}  // namespace
