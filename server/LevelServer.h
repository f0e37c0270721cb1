#pragma once
// The level server: the upload of a shared level (POST "/rvlup", the game's multipart
// form, answered "success:<code>" in double quotes), its archive (GET "/<id>.zip"), its
// thumbnail (GET "/<id>.jpg") and, for load balancers, GET "/healthz"; with the levels in a
// LevelStore: the folder of this machine, or the shared store of several processes.
//
// It faces the internet: HTTP is served by libmicrohttpd, event-driven on a few threads, so
// slow or idle clients hold a connection each and no thread; every request is bounded in
// head size, body size and time, every client address in connections, uploads at once and
// upload rate; the level checks run on a bounded pool of their own. One log line per
// request, with its cause when it failed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "server/ClientLimits.h"
#include "server/SharedLevelStore.h"

namespace levelserver {

struct ServerOptions {
  std::string dataDir;
  std::string host = "127.0.0.1";
  int port = 8733;  // 0: any free port
  std::size_t maxBodyBytes = 6u << 20;
  int threads = 16;
  // "folder": the index and files in `dataDir`; "shared": the index in PostgreSQL and the
  // files in an object store, `dataDir` holding only uploads being checked.
  std::string storage = "folder";
  SharedStoreSettings shared;

  // What one client may take (see README.md, "Bounds").
  std::size_t maxHeadBytes = 32u << 10;  // memory of a connection, which its request head must fit
  int requestDeadlineSeconds = 60;       // from a connection's opening or last reply to the next reply;
                                         // beyond it a request waiting on the server gets 503
  int idleSeconds = 15;                  // a connection without a byte in either direction
  int connectionsPerAddress = 64;        // 0: no bound
  int maxConnections = 4000;
  std::size_t downloadCacheBytes = 64u << 20;  // level files kept in memory (the folder store)
  int checkWorkers = 4;                        // level checks at once
  int checkQueue = 32;                         // uploads waiting for a check; beyond, 503
  int uploadsAtOnce = 2;                       // per client address, from the head to the reply; beyond, 429
  RateSettings rates;
  std::set<std::string> trustedProxies;  // peers whose X-Forwarded-For names the client
};

// One request as the log shows it.
using RequestLog = std::function<void(const std::string& line)>;

class LevelServer {
 public:
  explicit LevelServer(ServerOptions options, RequestLog log);
  ~LevelServer();
  LevelServer(const LevelServer&) = delete;
  LevelServer& operator=(const LevelServer&) = delete;

  // Opens the store and binds the port (never one another process listens on); false with
  // a reason in error(), or when stop() came first (stopped()): a stop ends it at once,
  // whatever it waits on. A shared store whose database or object store does not answer
  // does not hold it up: the server serves (503 for what needs them) and finishes its start
  // once they answer.
  [[nodiscard]] bool start();
  const std::string& error() const { return error_; }
  // After start() or run() ended with an error: it was data of a newer version than this
  // program (a shared store's schema a newer server migrated), which it never serves.
  bool refusedNewerData() const;
  int port() const { return port_; }
  // After start(): what the shared store still waits for (a database or store that has not
  // answered yet), as the log says it; nothing once the start is finished.
  std::optional<std::string> waitingFor();
  // Serves until stop() (from any thread, also during start()), or until a shared store
  // opened late refuses to be used (its reason in error()).
  void run();
  void stop();
  bool stopped() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  int port_ = 0;
};

}  // namespace levelserver
