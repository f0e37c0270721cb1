/*
 * Runs uploads from many client threads at once. A shared atomic counter hands out indexes to the
 * threads. uploadAtOnce builds every archive first and then sends each one to a port chosen by its
 * index. EndlessUploads keeps its threads uploading until stop(), recording each answered code
 * with its archive under a mutex and counting answers per port.
 */
#include "tests/server/kit/UploadStorm.h"

namespace servertest {

namespace {

Answer upload(std::uint16_t port, const std::string& name, const std::string& archive) {
  return post(port, "/rvlup", GameForm::forLevel(name, archive).body(), GameForm::contentType());
}

}  // namespace

// Each thread claims the next index until `count` is reached, so each i runs exactly once;
// different i may run at the same time, and a count or clients of zero runs nothing.
void inParallel(int clients, int count, const std::function<void(int)>& work) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) work(i);
    });
  }
  for (std::thread& t : threads) t.join();
}

// Each reply slot is written by the single thread that took its index. With three ports and count
// 7, levels 0 to 6 go to ports 0, 1, 2, 0, 1, 2, 0.
UploadRound uploadAtOnce(const std::vector<std::uint16_t>& ports, int count, int clients, const std::string& stem) {
  UploadRound round;
  round.archives.resize(static_cast<std::size_t>(count));
  round.replies.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < round.archives.size(); ++k) round.archives[k] = levelArchive(stem + std::to_string(k));
  inParallel(clients, count, [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    round.replies[k] = upload(ports[k % ports.size()], stem + std::to_string(i), round.archives[k]);
  });
  return round;
}

EndlessUploads::EndlessUploads(std::vector<std::uint16_t> ports, int clients)
    : ports_(std::move(ports)), by_port_(ports_.size(), 0) {
  for (int t = 0; t < clients; ++t) {
    threads_.emplace_back([this, t] {
      for (int i = 0; !stop_; ++i) {
        const std::string name = "K" + std::to_string(t) + "-" + std::to_string(i);
        const std::string archive = levelArchive(name);
        // Client 1 with three ports sends its levels 0, 1, 2 to ports 1, 2, 0.
        const std::size_t to = static_cast<std::size_t>(t + i) % ports_.size();
        const Answer got = upload(ports_[to], name, archive);
        if (const std::optional<std::string> code = codeOfReply(got.body)) {
          std::lock_guard<std::mutex> lock(mutex_);
          // A code already in the map keeps its first archive and counts as given twice.
          if (!answered_.emplace(*code, archive).second) ++twice_;
          ++by_port_[to];
        } else {
          // Refused (no id free yet, or a killed server's port): tried again after a moment, as
          // a player would, not in a loop that keeps every core busy while it lasts.
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
    });
  }
}

EndlessUploads::~EndlessUploads() { stop(); }

std::size_t EndlessUploads::answered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answered_.size();
}

std::size_t EndlessUploads::answeredBy(std::size_t k) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return by_port_[k];
}

bool EndlessUploads::waitUntil(const std::function<bool()>& enough) const {
  return waitFor(enough, std::chrono::minutes(5));
}

// Clearing threads_ after joining makes the destructor's later call join nothing; the map is
// returned as a copy taken under the lock.
std::map<std::string, std::string> EndlessUploads::stop() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  return answered_;
}

}  // namespace servertest
