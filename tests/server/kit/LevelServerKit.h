#pragma once
// What the level server's tests and benchmark share: the real server binary run as a child
// on a free loopback port with a data folder of the test's, level archives made to order,
// and the upload form byte for byte as the game's form request writes it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace servertest {

// A level file (XML property list) with a start, a finish and a few planks.
std::string levelFile(const std::string& name, std::int32_t editorVersion = 6);
// An archive of entries (name, bytes), encrypted with the level password unless `plain`.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& entries, bool plain = false);
// The archive the game uploads: one level file named "level_save_<slot>.dat".
std::string levelArchive(const std::string& name, std::int32_t slot = 3);
// A few bytes that begin as a JPEG image does.
std::string thumbnail();

// The game's upload form, its parts in the order its body carries them.
struct FormPart {
  std::string name;
  std::string value;
  std::string filename;     // files only
  std::string contentType;  // files only
};
struct GameForm {
  std::vector<FormPart> parts;
  // The form the game posts for a level of that name and archive (no game service).
  static GameForm forLevel(const std::string& name, const std::string& archive);
  FormPart* find(const std::string& name);
  void remove(const std::string& name);
  std::string body() const;
  static std::string contentType();
};

// The code in a reply `"success:<code>"`, or nothing.
std::optional<std::string> codeOfReply(const std::string& reply);

// Waits (generously: a sanitized build on a loaded machine is slow) for a state, looking
// every 20 ms; false if it never came.
bool waitFor(const std::function<bool()>& state, std::chrono::seconds patience = std::chrono::minutes(3));

// rallyvane-levelserver running as a child process until the object goes (SIGTERM) or
// kill9(). Its log lines are collected as they come.
class LevelServerProcess {
 public:
  // Without `testDefaults`, the binary gets only `args` beside its port and data folder (a
  // server of an earlier version, which knows no rate limits, among them). `environment`:
  // "NAME=value" set for it on top of this process's. An environment that sets a seam of
  // the tests (RV_LEVELSERVER_STALL_SWEEP) runs the tests' own build of the server,
  // rallyvane-levelserver-seams, in place of `binary`: the server operators build holds none.
  LevelServerProcess(const std::string& binary, const std::string& dataDir, std::vector<std::string> args = {},
                     bool testDefaults = true, std::vector<std::string> environment = {});
  ~LevelServerProcess();
  LevelServerProcess(const LevelServerProcess&) = delete;
  LevelServerProcess& operator=(const LevelServerProcess&) = delete;

  bool running() const { return port_ > 0; }
  pid_t pid() const { return pid_; }
  std::uint16_t port() const { return port_; }
  // Ends the server at once, as a crash or a power cut would.
  void kill9();
  // Stops it with SIGTERM and waits; its exit status (-1 when it was not running, -2 when
  // it was still running two minutes later and had to be killed).
  int stop();
  // Holds the process still (SIGSTOP), as a server too busy to accept would be, or lets it
  // go on (SIGCONT).
  void freeze(bool frozen);
  // Whether it is held still now (stopped by a signal, its own among them).
  bool frozen() const;
  std::vector<std::string> logLines();

 private:
  void readLog(int fd);

  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The first log line holding `what`, or "". Each line is written as its request completes,
// on whichever server thread served it, so one client's requests in a row may be logged out
// of order on a busy machine: find lines by what they say, not where they are.
std::string lineWith(const std::vector<std::string>& log, const std::string& what);

// One request over a fresh connection to 127.0.0.1:port: the status (-1 when no answer
// came, with the client's reason in `error`) and the body.
struct Answer {
  int status = -1;
  std::string body;
  std::string error;
  std::string retryAfter;  // the header, when the reply had one
};
using Headers = std::vector<std::pair<std::string, std::string>>;
Answer post(std::uint16_t port, const std::string& path, const std::string& body, const std::string& contentType,
            const Headers& headers = {});
// With `followRedirects`, as the game fetches a level: a redirect to the object store is
// followed there.
Answer get(std::uint16_t port, const std::string& path, bool followRedirects = false);
// A download from a server that may answer 503 ("try again later") for a while: a server
// held still a moment ago, or a dependency slowed past its deadline on a loaded machine.
// Tried up to `attempts` times, a second apart; a level that lost its files answers 503
// every time, and any other answer is final.
Answer getPatiently(std::uint16_t port, const std::string& path, int attempts);

}  // namespace servertest

namespace servertest {

// Sends the bytes as they are over a fresh connection and reads until the server closes it
// (or two minutes pass): what came back. With a `source`, the connection comes from that
// address of the loopback network (127.0.0.0/8), as another client's would.
std::string rawExchange(std::uint16_t port, const std::string& request, const std::string& source = {});
// A connection to 127.0.0.1:port from `source` (any loopback address; "" for the usual
// one), non-blocking when asked: its descriptor, or -1.
int connectFrom(const std::string& source, std::uint16_t port, bool nonBlocking);
// The status of a raw reply ("HTTP/1.1 413 ..."), or -1.
int statusOf(const std::string& reply);
// A level archive that is heavy to check: a level file of `elements` elements, several
// megabytes of XML packed into several hundred kilobytes.
std::string heavyLevelArchive(int elements);

// Opens `count` connections at once and waits (ten seconds at most) for their handshakes:
// how many the server's side took into its queue.
int connectionsTakenAtOnce(std::uint16_t port, int count);

}  // namespace servertest
