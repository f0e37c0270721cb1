// The quit's stop of the network: every request of the shared queue, running or still
// waiting for a place, cancelled with nobody told, and done by the time the call returns, so
// the game thread's queue may go right after it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/HTTPRequest.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/FaultServer.h"

namespace {

using net::HTTPRequest;
using net::RequestPtr;
using nettest::FaultConnection;
using nettest::FaultServer;
using nettest::GameThread;
using nettest::RecordingDelegate;

// Takes every request and answers none until the test ends.
class NeverAnswering {
 public:
  NeverAnswering()
      : server_([this](FaultConnection& conn) {
          if (!conn.readRequest()) return;
          std::unique_lock<std::mutex> lock(mutex_);
          released_.wait(lock, [&] { return open_ || server_.stopping(); });
        }) {}
  ~NeverAnswering() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
      released_.notify_all();
    }
    server_.stop();
  }
  FaultServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  FaultServer server_;
};

TEST(NetworkStop, EveryRequestIsCancelledBeforeTheCallReturnsAndNobodyIsTold) {
  GameThread game;
  NeverAnswering server;
  RecordingDelegate delegate;
  int blockCalls = 0;
  std::vector<RequestPtr> requests;
  // Four take the queue's places, two wait for one.
  for (int i = 0; i < HTTPRequest::kMaxConcurrentRequests + 2; ++i) {
    requests.push_back(HTTPRequest::requestWithURL(server.server().url("/" + std::to_string(i))));
    requests.back()->setDelegate(&delegate);
    requests.back()->setFailedBlock([&] { ++blockCalls; });
    requests.back()->startAsynchronous();
  }
  ASSERT_TRUE(server.server().waitForConnections(HTTPRequest::kMaxConcurrentRequests));
  ASSERT_EQ(HTTPRequest::waitingRequestCount(), 2);

  ASSERT_TRUE(HTTPRequest::cancelAllAsynchronous());
  // Without waiting: the network thread has carried every cancellation out already.
  for (const RequestPtr& r : requests) {
    EXPECT_TRUE(r->complete()) << r->url()->text;
  }
  EXPECT_EQ(HTTPRequest::waitingRequestCount(), 0);
  EXPECT_EQ(HTTPRequest::runningRequestCount(), 0);
  game.drainFor(0.1);
  EXPECT_EQ(delegate.ends(), 0);
  EXPECT_EQ(blockCalls, 0);
}

TEST(NetworkStop, TheQueueTakesNewRequestsAfterwards) {
  GameThread game;
  ASSERT_TRUE(HTTPRequest::cancelAllAsynchronous());
  FaultServer server([](FaultConnection& conn) {
    if (conn.readRequest()) conn.send(FaultServer::response(200, "done"));
  });
  RecordingDelegate delegate;
  const RequestPtr r = HTTPRequest::requestWithURL(server.url("/"));
  r->setDelegate(&delegate);
  r->startAsynchronous();
  ASSERT_TRUE(game.drainUntil([&] { return delegate.finished == 1; }));
  EXPECT_EQ(r->responseString().value_or(""), "done");
}

}  // namespace
