#include "server/ConnectionGuard.h"

#include <sys/socket.h>

namespace levelserver {

ConnectionGuard::ConnectionGuard(Settings settings) : settings_(std::move(settings)) {
  watcher_ = std::thread([this] { watch(); });
}

ConnectionGuard::~ConnectionGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watcher_.join();
  for (Connection* c : open_) delete c;
}

bool ConnectionGuard::admit(const std::string& peer) {
  if (settings_.perAddress <= 0 || settings_.trustedPeers.count(peer) != 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = perPeer_.find(peer);
  return it == perPeer_.end() || it->second < settings_.perAddress;
}

ConnectionGuard::Connection* ConnectionGuard::opened(int fd, const std::string& peer) {
  auto* c = new Connection(fd, peer);
  std::lock_guard<std::mutex> lock(mutex_);
  open_.insert(c);
  ++perPeer_[peer];
  return c;
}

void ConnectionGuard::closed(Connection* c) {
  // Under the lock: the watcher never shuts a descriptor down once its connection is gone
  // (the number may already belong to another connection).
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(c);
  if (const auto it = perPeer_.find(c->peer); it != perPeer_.end() && --it->second <= 0) perPeer_.erase(it);
  delete c;
}

void ConnectionGuard::replied(Connection* c) { c->since = Clock::now().time_since_epoch().count(); }

void ConnectionGuard::pause(Connection* c, bool paused) {
  // The client's time starts again once the server has answered.
  if (!paused) c->since = Clock::now().time_since_epoch().count();
  c->paused = paused;
}

std::size_t ConnectionGuard::expired() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return expired_;
}

void ConnectionGuard::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(250));
    const Clock::time_point now = Clock::now();
    for (Connection* c : open_) {
      if (c->paused || c->fd < 0 || now - Clock::time_point(Clock::duration(c->since.load())) < settings_.deadline) {
        continue;
      }
      // Only shut down, never closed here: the library still owns the descriptor and
      // closes it when it sees the connection end.
      ::shutdown(c->fd, SHUT_RDWR);
      c->fd = -1;
      ++expired_;
    }
  }
}

}  // namespace levelserver
