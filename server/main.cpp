// rallyvane-levelserver: the level server players run to share levels. See README.md.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "game/state/GameLog.h"
#include "platform/Paths.h"
#include "server/LevelServer.h"

namespace {

constexpr const char* kUsage =
    "Usage: rallyvane-levelserver [options]\n"
    "\n"
    "Keeps the levels players share and hands out their four-character codes.\n"
    "  POST /rvlup      the game's upload form; answers \"success:<code>\" (with the quotes)\n"
    "  GET  /<id>.zip   the level archive of a shared level\n"
    "  GET  /<id>.jpg   its thumbnail\n"
    "\n"
    "Options:\n"
    "  --data DIR       data folder (default $XDG_DATA_HOME/rallyvane-levelserver,\n"
    "                   $XDG_DATA_HOME defaulting to ~/.local/share)\n"
    "  --host ADDRESS   address to listen on (default 127.0.0.1)\n"
    "  --port N         port to listen on (default 8733; 0 picks a free one)\n"
    "  --max-body BYTES largest upload body taken (default 6291456)\n"
    "  --threads N      requests served at once (default 16)\n"
    "  --help           this text\n"
    "\n"
    "Prints \"listening on http://ADDRESS:PORT\" once it accepts connections, then one line\n"
    "per request: time, client, method, path, status, reply bytes (and the upload's reply).\n"
    "SIGINT or SIGTERM stops it.\n";

template <typename T>
bool parseNumber(const char* text, T& out) {
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, out);
  return error == std::errc() && at == end;
}

}  // namespace

int main(int argc, char** argv) {
  levelserver::ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--data" && value) {
      options.dataDir = value;
    } else if (arg == "--host" && value) {
      options.host = value;
    } else if (arg == "--port" && value) {
      ok = parseNumber(value, options.port) && options.port >= 0 && options.port <= 65535;
    } else if (arg == "--max-body" && value) {
      ok = parseNumber(value, options.maxBodyBytes) && options.maxBodyBytes > 0;
    } else if (arg == "--threads" && value) {
      ok = parseNumber(value, options.threads) && options.threads > 0 && options.threads <= 1024;
    } else {
      ok = false;
      value = nullptr;
    }
    if (!ok) {
      std::fprintf(stderr, "rallyvane-levelserver: bad option %s%s%s\n\n%s", arg.c_str(), value ? " " : "",
                   value ? value : "", kUsage);
      return 2;
    }
    ++i;
  }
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

  std::mutex logMutex;
  auto log = [&logMutex](const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  };
  levelserver::LevelServer server(options, log);
  if (!server.start()) {
    std::fprintf(stderr, "rallyvane-levelserver: %s\n", server.error().c_str());
    return 1;
  }
  log("listening on http://" + options.host + ":" + std::to_string(server.port()) + " with data in " + options.dataDir);
  std::thread stopper([&server, &stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  server.run();
  // run() may have ended on its own (the socket failed): wake the stopper to let it go.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
