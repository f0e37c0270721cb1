#pragma once
// A scripted storage server for the exchanges no real store gives on demand: it records
// every request and answers each from a table of path -> raw answer (the status line and
// headers written out), 404 for any other path.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/net/kit/FaultServer.h"

namespace nettest {

class ScriptedStore {
 public:
  ScriptedStore()
      : server_([this](FaultConnection& c) {
          while (auto request = c.readRequest()) {
            std::string answer;
            {
              std::lock_guard<std::mutex> lock(mutex_);
              seen_.push_back(*request);
              const std::string path = request->path;
              auto it = answers_.find(path);
              answer = it != answers_.end() ? it->second : FaultServer::response(404, "");
            }
            if (!c.send(answer)) return;
          }
        }) {}

  void answer(const std::string& path, const std::string& raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = raw;
  }
  std::vector<ReceivedRequest> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  ReceivedRequest last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.empty() ? ReceivedRequest{} : seen_.back();
  }
  FaultServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<ReceivedRequest> seen_;
  FaultServer server_;  // last: it stops before the tables go
};

}  // namespace nettest
