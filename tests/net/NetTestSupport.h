#pragma once
// What the network tests share: a game thread's queue drained while waiting (with generous
// bounds, never timing anything), a delegate that records what it hears, and a stream
// client that records one exchange.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "net/Proxies.h"
#include "net/RunLoop.h"
#include "net/Tls.h"
#include "net/Transport.h"
#include "platform/MainQueue.h"
#include "tests/net/kit/FaultServer.h"

namespace nettest {

// The test thread plays the game thread: it owns the main queue and drains it, and the
// test's own HTTP client, which sends everything direct (a machine's own proxy variables
// must not reach the test's servers on 127.0.0.1; a test that means to read the
// environment sets the source back itself) and keeps credentials saved for good in memory
// (a test never reads or writes its user's own; one that means a file names it).
class GameThread {
 public:
  GameThread() {
    client.proxies().setSource(net::directProxySource());
    client.setCredentialStoragePath("");
    client.setMainQueue(&queue_);
  }
  ~GameThread() {
    // Let what the network thread still sends arrive here, then stop the client before the
    // queue goes: nothing reaches a queue that is gone.
    drainFor(0.05);
    client.stop();
  }
  platform::MainQueue& queue() { return queue_; }
  // Drains until `done` is true; false when it is not within `seconds` (generous).
  bool drainUntil(const std::function<bool()>& done, double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      queue_.drain();
      if (done()) break;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue_.drain();
    return true;
  }
  void drainFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      queue_.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue_.drain();
  }

 private:
  platform::MainQueue queue_;

 public:
  // After the queue, so that it goes first.
  net::Client client;
};

struct RecordingDelegate : net::HTTPRequestDelegate {
  std::vector<std::string> events;
  int started = 0, finished = 0, failed = 0, headers = 0;
  int last_error_code = 0;
  bool off_game_thread = false;

  // The test thread, which made the delegate, is the game thread.
  void note(const std::string& what) {
    events.push_back(what);
    if (std::this_thread::get_id() != game_thread_) off_game_thread = true;
  }
  void requestStarted(net::HTTPRequest&) override {
    ++started;
    note("started");
  }
  void requestDidReceiveResponseHeaders(net::HTTPRequest&, const net::HeaderList&) override {
    ++headers;
    note("headers");
  }
  void requestFinished(net::HTTPRequest&) override {
    ++finished;
    note("finished");
  }
  void requestFailed(net::HTTPRequest& r) override {
    ++failed;
    last_error_code = r.error() ? r.error()->code : 0;
    note("failed");
  }
  int ends() const { return finished + failed; }

 private:
  std::thread::id game_thread_ = std::this_thread::get_id();
};

// A fault server that keeps every request it receives and answers each with what `answer`
// gives for it (and its place on its connection, counting from 0); an empty answer closes
// the connection instead.
class RecordingServer {
 public:
  using Answer = std::function<std::string(const ReceivedRequest&, int onConnection)>;
  explicit RecordingServer(Answer answer)
      : answer_(std::move(answer)), server_([this](FaultConnection& conn) {
          for (int n = 0;; ++n) {
            std::optional<ReceivedRequest> request = conn.readRequest();
            if (!request) return;
            {
              std::lock_guard<std::mutex> lock(mutex_);
              received_.push_back(*request);
            }
            const std::string reply = answer_(*request, n);
            if (reply.empty() || !conn.send(reply)) return conn.close();
          }
        }) {}
  std::string url(const std::string& path) const { return server_.url(path); }
  std::uint16_t port() const { return server_.port(); }
  int connections() const { return server_.connections(); }
  std::vector<ReceivedRequest> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  Answer answer_;
  std::mutex mutex_;
  std::vector<ReceivedRequest> received_;
  FaultServer server_;
};

// Starts `request` with `delegate` and drains until it ended; false when it did not (in
// generous time) or failed.
inline bool runToEnd(GameThread& game, const net::RequestPtr& request, RecordingDelegate& delegate) {
  request->setDelegate(&delegate);
  const int before = delegate.ends();
  request->startAsynchronous();
  return game.drainUntil([&] { return delegate.ends() > before && request->isFinished(); }) && !request->error();
}

// Runs one transport exchange on a loop of the test thread and records it.
struct Exchange : net::HttpStreamClient {
  std::optional<net::ResponseHead> head;
  std::string body;
  bool ended = false;
  net::ErrorPtr error;
  std::uint64_t body_sent = 0;

  void streamReceivedHead(const net::ResponseHead& h) override { head = h; }
  void streamReceivedBytes(const std::uint8_t* bytes, std::size_t size) override {
    body.append(reinterpret_cast<const char*>(bytes), size);
  }
  void streamEnded() override { ended = true; }
  void streamFailed(net::ErrorPtr e) override { error = std::move(e); }
  bool over() const { return ended || error; }
};

inline Exchange runExchange(net::RunLoop& loop, const std::string& url, const std::string& method = "GET",
                            net::StreamOptions options = {}, net::HeaderList headers = {}, bool http10 = false) {
  Exchange exchange;
  net::HttpMessage message;
  message.method = method;
  message.url = *net::Url::parse(url);
  message.http10 = http10;
  message.headers = headers;
  net::HttpStream stream(loop, message, std::move(options), &exchange);
  stream.open();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!exchange.over() && std::chrono::steady_clock::now() < end) loop.runOnce(100);
  exchange.body_sent = stream.bodyBytesSent();
  return exchange;
}

// A test whose requests may go through proxies and trust a test authority, with a client
// of its own.
class ProxySessionTest : public ::testing::Test {
 protected:
  GameThread game;
};

}  // namespace nettest
