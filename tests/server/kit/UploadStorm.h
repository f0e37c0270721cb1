#pragma once
// Many players at once: uploads and downloads from a crowd of client threads, for the tests
// that prove nothing is lost, doubled or mixed up under load and across a crash.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/kit/LevelServerKit.h"

namespace servertest {

// Runs work(i) for every i below `count`, `clients` threads each taking the next i.
void inParallel(int clients, int count, const std::function<void(int)>& work);

// Uploads `count` levels, level i named `stem` + i and sent to ports[i % ports.size()],
// from `clients` threads at once. Each level's archive and the reply to it, by i.
struct UploadRound {
  std::vector<std::string> archives;
  std::vector<Answer> replies;
};
UploadRound uploadAtOnce(const std::vector<std::uint16_t>& ports, int count, int clients, const std::string& stem);

// Clients uploading without pause until stopped, client t's i-th level named "K<t>-<i>"
// and sent to ports[(t + i) % ports.size()]: the load a server is killed under.
class EndlessUploads {
 public:
  EndlessUploads(std::vector<std::uint16_t> ports, int clients);
  ~EndlessUploads();
  EndlessUploads(const EndlessUploads&) = delete;
  EndlessUploads& operator=(const EndlessUploads&) = delete;

  // Levels answered with a code so far: by any server, or by the one on ports[k].
  std::size_t answered() const;
  std::size_t answeredBy(std::size_t k) const;
  // Waits (generously) until `enough` says so of answered() and answeredBy; false if it never did.
  bool waitUntil(const std::function<bool()>& enough) const;
  // Stops the clients: every answered code with its archive. A code answered twice is a
  // fault the caller checks with `codesGivenTwice`.
  std::map<std::string, std::string> stop();
  int codesGivenTwice() const { return twice_; }

 private:
  std::vector<std::uint16_t> ports_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> answered_;  // code -> archive
  std::vector<std::size_t> by_port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> twice_{0};
  std::vector<std::thread> threads_;
};

}  // namespace servertest
