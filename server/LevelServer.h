#pragma once
// The level server: the upload of a shared level (POST "/rvlup", the game's multipart
// form, answered "success:<code>" in double quotes), its archive (GET "/<id>.zip") and its
// thumbnail (GET "/<id>.jpg"), over cpp-httplib, with the levels in a LevelStore: the
// folder of this machine, or the shared store of several processes. One log line per
// request.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
};

// One request as the log shows it.
using RequestLog = std::function<void(const std::string& line)>;

class LevelServer {
 public:
  explicit LevelServer(ServerOptions options, RequestLog log);
  ~LevelServer();
  LevelServer(const LevelServer&) = delete;
  LevelServer& operator=(const LevelServer&) = delete;

  // Opens the store and binds the port; false with a reason in error().
  bool start();
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // Serves until stop() (from any thread).
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  int port_ = 0;
};

}  // namespace levelserver
