// The network queue: suspended until `go`, summed progress, cancelling the rest on a
// failure, the delegate's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "net/NetworkQueue.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"

namespace {

// The queue reaches these methods only through the selectors that listenTo installs, not as
// overrides, and each one counts its call.
struct QueueListener : net::NetworkQueueDelegate {
  int started = 0, finished = 0, failed = 0, queue_finished = 0, headers = 0;
  std::vector<int> failure_codes;
  void didStart(net::HTTPRequest&) { ++started; }
  void didFinish(net::HTTPRequest&) { ++finished; }
  void didFail(net::HTTPRequest& r) {
    ++failed;
    // A failed request with no error object is recorded as 0.
    failure_codes.push_back(r.error() ? r.error()->code : 0);
  }
  void didReceiveHeaders(net::HTTPRequest&, const net::HeaderList&) { ++headers; }
  void allDone(net::NetworkQueue&) { ++queue_finished; }
};

void listenTo(net::NetworkQueue& queue, QueueListener& listener) {
  queue.delegate = &listener;
  queue.requestDidStartSelector = net::queueSelector(&QueueListener::didStart);
  queue.requestDidFinishSelector = net::queueSelector(&QueueListener::didFinish);
  queue.requestDidFailSelector = net::queueSelector(&QueueListener::didFail);
  queue.requestDidReceiveResponseHeadersSelector = net::queueSelector(&QueueListener::didReceiveHeaders);
  queue.queueDidFinishSelector = net::queueSelector(&QueueListener::allDone);
}

// The bar keeps only the last value it was given, and -1 means it was never set.
struct Bar : net::ProgressDelegate {
  double value = -1;
  void setDoubleValue(double v) override { value = v; }
};

// A plain operation and a null RequestPtr raise the same exception, and neither is counted.
// ADD_FAILURE runs only if addOperation returned normally.
TEST(NetworkQueue, OnlyRequestsMayBeAdded) {
  auto queue = net::NetworkQueue::queue();
  struct Plain : net::QueueOperation {};
  for (bool plain : {true, false}) {
    try {
      if (plain) {
        queue->addOperation(std::make_shared<Plain>());
      } else {
        queue->addOperation(net::RequestPtr());
      }
      ADD_FAILURE() << "nothing raised";
    } catch (const net::NetworkQueueException& e) {
      EXPECT_EQ(e.name, "AttemptToAddInvalidRequest");
      EXPECT_STREQ(e.what(), "Attempted to add an object that was not an HTTPRequest to an NetworkQueue");
    }
  }
  EXPECT_EQ(queue->requestsCount(), 0);
}

// Without accurate progress, each request adds 1 to both upload and download totals, so three
// requests give 3.
TEST(NetworkQueue, NothingRunsBeforeGoAndInexactTotalsCountOneEach) {
  nettest::GameThread game;
  nettest::RecordingServer server(
      [](const nettest::ReceivedRequest& r, int) { return nettest::FaultServer::response(200, "body of " + r.path); });
  auto queue = net::NetworkQueue::queue();
  QueueListener listener;
  listenTo(*queue, listener);
  Bar up, down;
  queue->setUploadProgressDelegate(&up);
  queue->setDownloadProgressDelegate(&down);
  EXPECT_TRUE(queue->isSuspended());
  std::vector<net::RequestPtr> requests;
  for (int i = 0; i < 3; ++i) {
    requests.push_back(net::HTTPRequest::requestWithURL(game.client, server.url("/q" + std::to_string(i))));
    queue->addOperation(requests.back());
  }
  EXPECT_EQ(queue->totalBytesToDownload(), 3u);
  EXPECT_EQ(queue->totalBytesToUpload(), 3u);
  EXPECT_EQ(queue->requestsCount(), 3);
  // Draining for 0.3 s while suspended shows that nothing reaches the server before go.
  game.drainFor(0.3);
  EXPECT_TRUE(server.received().empty());
  EXPECT_EQ(listener.started, 0);
  queue->go();
  ASSERT_TRUE(game.drainUntil([&] { return listener.queue_finished > 0; }));
  // A short drain after the queue's end lets trailing notifications land before the counts are
  // read.
  game.drainFor(0.05);
  EXPECT_EQ(server.received().size(), 3u);
  EXPECT_EQ(listener.started, 3);
  EXPECT_EQ(listener.headers, 3);
  EXPECT_EQ(listener.finished, 3);
  EXPECT_EQ(listener.queue_finished, 1);
  EXPECT_EQ(queue->requestsCount(), 0);
  // One step of 1 per request downloaded; the bar ends full.
  EXPECT_EQ(queue->bytesDownloadedSoFar(), 3u);
  EXPECT_EQ(queue->totalBytesToDownload(), 3u);
  // 3 of 3 steps fill the bar: 3 / 3 = 1.0.
  EXPECT_EQ(down.value, 1.0);
  for (const auto& r : requests) EXPECT_EQ(r->responseString().value_or(""), "body of " + r->url()->path);
}

TEST(NetworkQueue, AFailureCancelsTheOthersWhenAsked) {
  struct Case {
    bool cancel_on_failure;
    int finished, failed, cancelled;
  };
  // Cancelling: the refused request fails and the two held ones fail as cancelled, so 0 finished,
  // 3 failed, 2 cancelled. Not cancelling: the two finish and only the refused one fails.
  for (const Case c : {Case{true, 0, 3, 2}, Case{false, 2, 1, 0}}) {
    SCOPED_TRACE(c.cancel_on_failure ? "cancelling" : "not cancelling");
    nettest::GameThread game;
    // The other two are held by the server until the failure has been told.
    std::atomic<bool> answer{false};
    nettest::RecordingServer server([&](const nettest::ReceivedRequest&, int) {
      // Each handler holds its answer for up to 6000 × 5 ms = 30 s, or until answer is set.
      for (int i = 0; i < 6000 && !answer; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return nettest::FaultServer::response(200, "fine");
    });
    auto queue = net::NetworkQueue::queue();
    queue->shouldCancelAllRequestsOnFailure = c.cancel_on_failure;
    QueueListener listener;
    listenTo(*queue, listener);
    queue->addOperation(net::HTTPRequest::requestWithURL(game.client, server.url("/a")));
    queue->addOperation(net::HTTPRequest::requestWithURL(game.client, server.url("/b")));
    queue->addOperation(net::HTTPRequest::requestWithURL(
        game.client, "http://127.0.0.1:" + std::to_string(nettest::refusedPort()) + "/"));
    queue->go();
    // When the queue cancels on failure, the cancellations are told after the failure: the
    // server answers only once they are, or an answer could beat its own cancellation.
    const int toldBeforeAnswering = c.cancel_on_failure ? 3 : 1;
    const bool failureTold = game.drainUntil([&] { return listener.failed >= toldBeforeAnswering; });
    // Set before the ASSERT, so the held handlers are released whichever way the wait ended.
    answer = true;
    ASSERT_TRUE(failureTold);
    ASSERT_TRUE(game.drainUntil([&] { return listener.queue_finished > 0; }));
    game.drainFor(0.2);
    EXPECT_EQ(listener.finished, c.finished);
    EXPECT_EQ(listener.failed, c.failed);
    // Counts failures that carry the cancel code, apart from the connection failure itself.
    EXPECT_EQ(std::count(listener.failure_codes.begin(), listener.failure_codes.end(), net::kRequestCancelledErrorType),
              c.cancelled);
    EXPECT_EQ(listener.queue_finished, 1);
    EXPECT_EQ(queue->requestsCount(), 0);
  }
}

TEST(NetworkQueue, AccurateProgressLearnsSizesFromHeadRequestsFirst) {
  nettest::GameThread game;
  nettest::NginxServer nginx;
  ASSERT_TRUE(nginx.running());
  // The sizes total 1000 + 70000 + 300000 = 371000 bytes, and each file is filled with its own
  // letter, 'a', 'b' or 'c'.
  const std::vector<std::size_t> sizes = {1000, 70000, 300000};
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    nginx.putFile("f" + std::to_string(i), std::string(sizes[i], 'a' + static_cast<char>(i)));
    total += sizes[i];
  }
  auto queue = net::NetworkQueue::queue();
  queue->showAccurateProgress = true;
  QueueListener listener;
  listenTo(*queue, listener);
  Bar down;
  queue->setDownloadProgressDelegate(&down);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    queue->addOperation(net::HTTPRequest::requestWithURL(game.client, nginx.url("/f" + std::to_string(i))));
  }
  // A HEAD request for each, waiting with them.
  EXPECT_EQ(queue->operationCount(), 6);
  queue->go();
  ASSERT_TRUE(game.drainUntil([&] { return listener.queue_finished > 0; }));
  game.drainFor(0.05);
  EXPECT_EQ(listener.finished, 3);
  EXPECT_EQ(listener.started, 3);  // the HEAD requests tell nothing of their own
  EXPECT_EQ(queue->totalBytesToDownload(), total);
  // With sizes learnt from the HEAD answers, both totals are the real 371000 bytes instead of one
  // per request.
  EXPECT_EQ(queue->bytesDownloadedSoFar(), total);
  EXPECT_EQ(down.value, 1.0);
  // Each file was asked for twice: its HEAD, then its GET.
  std::ifstream log(nginx.accessLog());
  int heads = 0, gets = 0;
  for (std::string line; std::getline(log, line);) {
    // rfind(..., 0) == 0 tests whether the log line begins with that method and path.
    heads += line.rfind("HEAD /f", 0) == 0;
    gets += line.rfind("GET /f", 0) == 0;
  }
  EXPECT_EQ(heads, 3);
  EXPECT_EQ(gets, 3);
}

TEST(NetworkQueue, ResetForgetsTheDelegateAndSuspendsAndCopyKeepsTheSettings) {
  nettest::GameThread game;
  auto queue = net::NetworkQueue::queue();
  QueueListener listener;
  listenTo(*queue, listener);
  // The lambda yields a typed null selector, which clears the redirect selector before copying.
  queue->requestWillRedirectSelector = [] {
    net::QueueRedirectSelector s = nullptr;
    return s;
  }();
  Bar bar;
  queue->setUploadProgressDelegate(&bar);
  queue->shouldCancelAllRequestsOnFailure = false;
  queue->showAccurateProgress = true;
  queue->userInfo = platform::PlistValue::string("mine");
  // The copy takes the delegate, selectors, progress delegate, flags and userInfo, but none of the
  // queued operations.
  auto copy = queue->copy();
  EXPECT_EQ(copy->delegate, &listener);
  EXPECT_EQ(copy->requestDidFinishSelector, queue->requestDidFinishSelector);
  EXPECT_EQ(copy->queueDidFinishSelector, queue->queueDidFinishSelector);
  EXPECT_EQ(copy->uploadProgressDelegate(), &bar);
  EXPECT_FALSE(copy->shouldCancelAllRequestsOnFailure);
  EXPECT_TRUE(copy->showAccurateProgress);
  EXPECT_EQ(copy->userInfo.stringValue(), "mine");
  EXPECT_EQ(copy->operationCount(), 0);

  queue->addOperation(net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:1/never"));
  queue->go();
  // reset runs right after go. It suspends the queue and drops the delegate, selectors, progress
  // delegate and totals, so the request queued to port 1 reports nothing to the listener.
  queue->reset();
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_EQ(queue->delegate, nullptr);
  EXPECT_EQ(queue->requestDidStartSelector, nullptr);
  EXPECT_EQ(queue->requestDidFinishSelector, nullptr);
  EXPECT_EQ(queue->queueDidFinishSelector, nullptr);
  EXPECT_EQ(queue->uploadProgressDelegate(), nullptr);
  EXPECT_EQ(queue->totalBytesToUpload(), 0u);
  game.drainFor(0.2);
  EXPECT_EQ(listener.finished + listener.failed, 0);
}

// The queue's delegate answers for its requests: a server's question for credentials, and
// whether a redirect goes ahead (the request waits for its word).
struct AnsweringListener : QueueListener {
  std::vector<net::Url> redirects;
  net::RequestPtr waiting;
  int asked = 0;
  bool respondsToAuthenticationNeeded() const override { return true; }
  // Supplies Basic credentials and retries the same request, so the queue's delegate answers the
  // 401 instead of the request failing.
  void authenticationNeededForRequest(net::HTTPRequest& r) override {
    ++asked;
    r.username = "rider";
    r.password = "secret";
    r.retryUsingSuppliedCredentials();
  }
  // Keeps the request so the test can resume its redirect later, and does not resume it here.
  void willRedirect(net::HTTPRequest& r, const net::Url& url) {
    redirects.push_back(url);
    waiting = r.shared_from_this();
  }
};

TEST(NetworkQueue, ItsDelegateAnswersForCredentialsAndConfirmsRedirects) {
  nettest::GameThread game;
  const std::string good = net::basicAuthorization("rider", "secret");
  // /locked answers 401 until the Authorization header matches "rider"/"secret", and /moved
  // answers 302 to /landed.
  nettest::RecordingServer server([&](const nettest::ReceivedRequest& r, int) {
    if (r.path == "/locked" && r.header("authorization") != good) {
      return nettest::FaultServer::response(401, "", "WWW-Authenticate: Basic realm=\"rides\"\r\n");
    }
    if (r.path == "/moved") return nettest::FaultServer::response(302, "", "Location: /landed\r\n");
    return nettest::FaultServer::response(200, r.path);
  });
  auto queue = net::NetworkQueue::queue();
  AnsweringListener listener;
  listenTo(*queue, listener);
  queue->requestWillRedirectSelector = net::queueSelector(&AnsweringListener::willRedirect);
  net::RequestPtr locked = net::HTTPRequest::requestWithURL(game.client, server.url("/locked"));
  net::RequestPtr moved = net::HTTPRequest::requestWithURL(game.client, server.url("/moved"));
  queue->addOperation(locked);
  queue->addOperation(moved);
  queue->go();
  // Waits until one request has ended, which is the locked one, and the redirect is being held.
  ASSERT_TRUE(game.drainUntil([&] { return listener.finished + listener.failed >= 1 && listener.waiting; }));
  // The redirect waits for the delegate: nothing went to its target yet.
  ASSERT_EQ(listener.redirects.size(), 1u);
  EXPECT_EQ(listener.redirects[0].path, "/landed");
  game.drainFor(0.3);
  // After 0.3 s more, no request has reached /landed: the redirect does not go ahead without the
  // delegate.
  for (const auto& r : server.received()) EXPECT_NE(r.path, "/landed");
  // Resuming with the reported URL lets the held request go on to /landed.
  listener.waiting->redirectToURL(listener.redirects[0]);
  ASSERT_TRUE(game.drainUntil([&] { return listener.queue_finished > 0; }));
  // One question for credentials was enough: the retry carrying them succeeded.
  EXPECT_EQ(listener.asked, 1);
  EXPECT_EQ(listener.failed, 0);
  EXPECT_EQ(listener.finished, 2);
  EXPECT_EQ(locked->responseString(), "/locked");
  EXPECT_EQ(moved->responseString(), "/landed");
}

}  // namespace
