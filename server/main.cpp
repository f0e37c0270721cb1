// rallyvane-levelserver: the level server players run to share levels. See README.md.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "server/HeldLog.h"
#include "server/LevelServer.h"
#include "server/Settings.h"
#include "xt/base/Log.h"

namespace {

constexpr const char* kUsage =
    "Usage: rallyvane-levelserver [--config FILE] [--KEY VALUE]...\n"
    "\n"
    "Keeps the levels players share and hands out their four-character codes.\n"
    "  POST /rvlup      the game's upload form; answers \"success:<code>\" (with the quotes)\n"
    "  GET  /<id>.zip   the level archive of a shared level\n"
    "  GET  /<id>.jpg   its thumbnail\n"
    "  GET  /healthz    200 when the index and the store answer, else 503\n"
    "\n"
    "  --config FILE    read settings from FILE first\n"
    "  --help           this text\n"
    "\n";

constexpr const char* kUsageEnd =
    "\n"
    "Prints \"listening on http://ADDRESS:PORT\" once it accepts connections, then one line\n"
    "per request: time, client (the forwarded one behind a trusted proxy), method, path,\n"
    "status, reply bytes as sent, duration, the upload's reply as text, and for a failed\n"
    "request cause=\"...\". A port another process listens on stops it at its start.\n"
    "SIGINT or SIGTERM stops it.\n";

void printUsage(std::FILE* to) {
  std::fputs(kUsage, to);
  std::fputs(levelserver::settingsHelp(), to);
  std::fputs(kUsageEnd, to);
}

// A refusal is its one line (and, for a word the program does not take, where the words it
// takes are listed): the whole usage after it would bury the line that says what is wrong.
int refuse(const std::string& why, bool pointToHelp = false) {
  std::fprintf(stderr, "rallyvane-levelserver: %s\n", why.c_str());
  if (pointToHelp) std::fputs("rallyvane-levelserver --help lists the options and settings\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  levelserver::ServerOptions options;
  std::string error;
  // The file first, wherever --config stands: the command line overrides it.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--config") == 0 && !levelserver::readSettingsFile(argv[i + 1], options, error)) {
      std::fprintf(stderr, "rallyvane-levelserver: %s\n", error.c_str());
      return 2;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(stdout);
      return 0;
    }
    if (arg.rfind("--", 0) != 0 || i + 1 >= argc) return refuse("bad option " + arg, true);
    const std::string value = argv[++i];
    if (arg == "--config") continue;
    std::string key = arg.substr(2);
    std::replace(key.begin(), key.end(), '-', '_');
    if (!levelserver::applySetting(options, key, value, error)) return refuse(error, true);
  }
  if (!levelserver::checkSettings(options, error)) return refuse(error);
#ifdef RV_LEVELSERVER_TEST_SEAMS
  // The tests' own build of the server (rallyvane-levelserver-seams, which nothing installs):
  // with RV_LEVELSERVER_STALL_SWEEP set, the process stops itself (SIGSTOP) once, on its
  // sweep's first delete, after the last look at its claim and before the request is sent: a
  // host suspended there, which a test lets go on with SIGCONT.
  if (std::getenv("RV_LEVELSERVER_STALL_SWEEP") != nullptr) {
    options.shared.beforeSweepDelete = [] {
      static std::atomic<bool> stalled{false};
      if (!stalled.exchange(true)) ::raise(SIGSTOP);
    };
  }
#endif
  if (options.dataDir.empty()) options.dataDir = platform::applicationSupportDir() + "/rallyvane-levelserver";

  // The level reader logs what it reads; the server's log is its request lines.
  setGameLogSink([](const std::string&) {});
  // Stop signals are taken by one thread of ours, never by a worker in the middle of a store.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // One write a line, with no lock around it: every thread logs as it replies, and a lock
  // held over the write made them wait on each other. A line is far below what a pipe writes
  // whole (PIPE_BUF), and Linux keeps whole writes to one file apart, so lines never mix.
  levelserver::HeldLog log([](const std::string& line) {
    const std::string whole = line + "\n";
    for (std::size_t at = 0; at < whole.size();) {
      const ssize_t n = ::write(STDOUT_FILENO, whole.data() + at, whole.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // nobody reads the log any more: the server serves on
      at += static_cast<std::size_t>(n);
    }
  });
  // Every connection holds a descriptor: take what the system allows for them, and serve
  // fewer connections where it allows fewer.
  constexpr int kSpareDescriptors = 256;  // the store, the index, scratch files, the log
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t wanted = static_cast<rlim_t>(options.maxConnections) + kSpareDescriptors;
    if (files.rlim_cur < wanted) {
      files.rlim_cur = std::min(wanted, files.rlim_max);
      setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < wanted) {
      const int fit = std::max(16, static_cast<int>(files.rlim_cur) - kSpareDescriptors);
      std::fprintf(stderr, "rallyvane-levelserver: the system allows %d open files: serving %d connections at most\n",
                   static_cast<int>(files.rlim_cur), fit);
      options.maxConnections = fit;
    }
  }
  levelserver::LevelServer server(options, [&log](const std::string& line) { log.log(line); });
  // Taken from the first moment: a stop during the start ends it at once, whatever the start
  // waits on.
  std::thread stopper([&server, &stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  const auto end = [&](int status) {
    // Wakes the stopper if no signal came (the start failed, or the socket did).
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    // A start that failed after a sweep began still says what the sweep did, and what it
    // says until the server is gone.
    log.release();
    return status;
  };
  // A schema of a newer version is the operator's to settle, as a setting refused is.
  const auto failed = [&] {
    std::fprintf(stderr, "rallyvane-levelserver: %s\n", server.error().c_str());
    return end(server.refusedNewerData() ? 2 : 1);
  };
  if (!server.start()) {
    if (server.stopped()) return end(0);
    return failed();
  }
  std::string where = "data in " + options.dataDir;
  if (options.storage == "shared") {
    where = "levels in PostgreSQL and the bucket " + options.shared.objects.bucket + " at " +
            options.shared.objects.endpoint + ", scratch in " + options.dataDir;
  }
  log.release("listening on http://" + options.host + ":" + std::to_string(server.port()) + " with " + where);
  if (const std::optional<std::string> waiting = server.waitingFor()) {
    std::fprintf(stderr, "rallyvane-levelserver: serving 503 until the shared store answers: %s\n", waiting->c_str());
  }
  server.run();
  if (!server.error().empty()) return failed();
  return end(0);
}
