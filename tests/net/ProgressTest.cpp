// Upload and download progress: the arithmetic as a table, then real transfers telling a
// recording progress bar, and a download held to a bandwidth maximum.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "net/Bandwidth.h"
#include "net/HTTPRequest.h"
#include "net/Progress.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"

namespace {

using net::ProgressSignal;
using Kind = net::ProgressSignal::Kind;

// A progress bar that remembers everything it was told.
struct RecordingBar : net::ProgressDelegate {
  // The amounts each callback was given, in order; tests compare their sums with the body length,
  // and an upload restart adds a negative amount to sent.
  std::vector<std::int64_t> received, sent, download_sizes, upload_sizes;
  std::vector<double> values;
  double max_value = 0;
  bool off_game_thread = false;
  std::thread::id game_thread = std::this_thread::get_id();  // made by the test, on the game thread
  // Marks the bar if any byte or value callback arrives on a thread other than the one that built
  // it; the size increments and setMaxValue do not check.
  void note() {
    if (std::this_thread::get_id() != game_thread) off_game_thread = true;
  }
  void requestDidReceiveBytes(net::HTTPRequest&, std::int64_t amount) override {
    note();
    received.push_back(amount);
  }
  void requestDidSendBytes(net::HTTPRequest&, std::int64_t amount) override {
    note();
    sent.push_back(amount);
  }
  void requestIncrementDownloadSizeBy(net::HTTPRequest&, std::int64_t amount) override {
    download_sizes.push_back(amount);
  }
  void requestIncrementUploadSizeBy(net::HTTPRequest&, std::int64_t amount) override { upload_sizes.push_back(amount); }
  void setMaxValue(double value) override { max_value = value; }
  void setDoubleValue(double value) override {
    note();
    values.push_back(value);
  }
};

// The std::int64_t start value keeps the sum in 64 bits and lets the negative amounts of a
// restarted upload subtract.
std::int64_t sum(const std::vector<std::int64_t>& v) { return std::accumulate(v.begin(), v.end(), std::int64_t{0}); }

// Feeds progressSignals a sequence of snapshots per case and compares every signal produced with
// the expected list, so the arithmetic is checked without a network.
TEST(Progress, SignalsFollowTheTransferAsATable) {
  net::ProgressInput base;
  base.headers_examined = true;
  // Each update starts from a copy of base, with headers examined and all other fields at their
  // defaults, and changes only what the case names.
  auto with = [&](auto change) {
    net::ProgressInput in = base;
    change(in);
    return in;
  };

  struct Case {
    const char* what;
    std::vector<net::ProgressInput> updates;
    bool twin;
    std::vector<ProgressSignal> expected;  // everything the updates signalled, in order
  };
  // In the upload case the first update has 100 of 1000 bytes sent and gives a size increment of
  // -100; the second reports 600 sent against the 100 remembered, so 500. In the download case the
  // repeated 400 gives nothing, and completion at 1000 gives 600.
  const std::vector<Case> cases = {
      {"upload: the first buffer leaves the size, later sends count",
       {with([](auto& in) {
          in.headers_examined = false;
          in.post_length = 1000;
          in.total_bytes_sent = 100;
        }),
        with([](auto& in) {
          in.headers_examined = false;
          in.post_length = 1000;
          in.total_bytes_sent = 600;
        })},
       false,
       {{Kind::UploadSizeIncrement, -100}, {Kind::BytesSent, 500, 500, 900, 1000}}},
      {"download: differences since the last signal, nothing when none",
       {with([](auto& in) {
          in.content_length = 1000;
          in.total_bytes_read = 400;
        }),
        with([](auto& in) {
          in.content_length = 1000;
          in.total_bytes_read = 400;
        }),
        with([](auto& in) {
          in.content_length = 1000;
          in.total_bytes_read = 1000;
          in.complete = true;
        })},
       false,
       {{Kind::BytesReceived, 400, 400, 1000, 1000}, {Kind::BytesReceived, 600, 1000, 1000, 1000}}},
      {"a resumed download counts what was on disk",
       {with([](auto& in) {
         // 400 bytes already on disk plus 100 read gives 500, against a total of 600 plus 400, so
         // 1000.
         in.content_length = 600;
         in.partial_download_size = 400;
         in.total_bytes_read = 100;
       })},
       false,
       {{Kind::BytesReceived, 500, 500, 1000, 1000}}},
      {"inexact: one step of 1 each way, at completion only",
       {with([](auto& in) {
          // Not yet complete, so no signal; the second update gives one step of 1 each way, and
          // the identical third gives nothing because the marks remember it.
          in.accurate = false;
          in.post_length = 50;
          in.total_bytes_sent = 50;
          in.content_length = 70;
          in.total_bytes_read = 30;
        }),
        with([](auto& in) {
          in.accurate = false;
          in.complete = true;
          in.post_length = 50;
          in.total_bytes_sent = 50;
          in.content_length = 70;
          in.total_bytes_read = 70;
        }),
        with([](auto& in) {
          in.accurate = false;
          in.complete = true;
          in.post_length = 50;
          in.total_bytes_sent = 50;
          in.content_length = 70;
          in.total_bytes_read = 70;
        })},
       false,
       {{Kind::BytesSent, 1, 50, 50, 50}, {Kind::BytesReceived, 1, 70, 70, 70}}},
      {"an answer of unknown length moves one step when complete",
       {with([](auto& in) { in.total_bytes_read = 30; }), with([](auto& in) {
          // The first update has no content length and signals nothing; completion then reports
          // all 30 bytes at once.
          in.total_bytes_read = 30;
          in.content_length = 30;
          in.complete = true;
        })},
       false,
       {{Kind::BytesReceived, 30, 30, 30, 30}}},
      {"nothing before the head, nor while a redirect is pending",
       {with([](auto& in) {
          in.headers_examined = false;
          in.content_length = 10;
          in.total_bytes_read = 5;
        }),
        with([](auto& in) {
          in.needs_redirect = true;
          in.content_length = 10;
          in.total_bytes_read = 5;
        })},
       false,
       {}},
      {"a HEAD twin signals nothing",
       {with([](auto& in) {
         in.content_length = 10;
         in.total_bytes_read = 10;
         in.complete = true;
       })},
       true,
       {}},
  };
  // The marks last through one case's updates and start fresh for the next, so repeats and
  // differences are judged against earlier updates of the same case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::ProgressMarks marks;
    std::vector<ProgressSignal> all;
    std::uint64_t sentBefore = 0;
    for (const net::ProgressInput& in : c.updates) {
      // The status timer keeps what was sent at the update before.
      marks.last_bytes_sent = sentBefore;
      // Taken after the marks are set, so each update sees the previous update's total and the
      // first one sees 0.
      sentBefore = in.total_bytes_sent;
      for (const ProgressSignal& s : net::progressSignals(in, marks, c.twin)) all.push_back(s);
    }
    EXPECT_EQ(all, c.expected);
  }
  // Nothing to transfer counts as done; otherwise the fraction is done over total, 1 of 4 giving
  // 0.25.
  EXPECT_EQ(net::progressFraction(0, 0), 1.0);
  EXPECT_EQ(net::progressFraction(1, 4), 0.25);
}

// Downloads 300000 bytes through nginx with both a progress delegate and a block; the block gets
// each amount and the running total, whose last value must be the body length.
TEST(Progress, AccurateDownloadProgressSumsToTheBodyLength) {
  nettest::GameThread game;
  nettest::NginxServer nginx;
  ASSERT_TRUE(nginx.running());
  const std::string body(300000, 'p');
  nginx.putFile("big.bin", body);
  RecordingBar bar;
  std::vector<std::uint64_t> block_totals;
  std::uint64_t block_sum = 0;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, nginx.url("/big.bin"));
  request->setDownloadProgressDelegate(&bar);
  request->setBytesReceivedBlock([&](std::uint64_t amount, std::uint64_t total) {
    block_sum += amount;
    block_totals.push_back(total);
  });
  nettest::RecordingDelegate delegate;
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  // Runs the game thread for a further 0.05 seconds, so callbacks still pending there are taken
  // before the checks.
  game.drainFor(0.05);
  EXPECT_EQ(bar.max_value, 1.0);
  EXPECT_EQ(sum(bar.received), static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(sum(bar.download_sizes), static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(block_sum, body.size());
  ASSERT_FALSE(block_totals.empty());
  EXPECT_EQ(block_totals.back(), body.size());
  ASSERT_FALSE(bar.values.empty());
  EXPECT_EQ(bar.values.back(), 1.0);
  // Every checked callback came on the thread that made the bar.
  EXPECT_FALSE(bar.off_game_thread);
}

// Without accurate progress the 20000 bytes up and 5000 down are each shown as a single unit, not
// counted byte by byte.
TEST(Progress, InexactProgressIsOneStepEachWayAtCompletion) {
  nettest::GameThread game;
  nettest::RecordingServer server(
      [](const nettest::ReceivedRequest&, int) { return nettest::FaultServer::response(200, std::string(5000, 'r')); });
  RecordingBar up, down;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/inexact"));
  request->showAccurateProgress = false;
  request->setPostBody(net::Bytes(20000, 'u'));
  request->setUploadProgressDelegate(&up);
  request->setDownloadProgressDelegate(&down);
  nettest::RecordingDelegate delegate;
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  game.drainFor(0.05);
  EXPECT_EQ(up.sent, std::vector<std::int64_t>{1});
  EXPECT_EQ(down.received, std::vector<std::int64_t>{1});
  // Without accurate sizes, each direction is one unit.
  EXPECT_EQ(up.upload_sizes, std::vector<std::int64_t>{1});
}

TEST(Progress, ARestartedUploadFirstTakesBackTheBytesItHadSent) {
  nettest::GameThread game;
  // Atomic because the server's handler runs on the server's own thread, not the test's.
  std::atomic<int> attempts{0};
  nettest::FaultServer server([&](nettest::FaultConnection& conn) {
    if (!conn.readRequest()) return;
    // The first attempt is never answered; the retry after the time-out is.
    if (attempts++ == 0) return conn.hold();
    conn.send(nettest::FaultServer::response(200, "ok"));
  });
  RecordingBar up;
  // 40000 bytes, so the first attempt sends some before its one-second time-out and the single
  // retry sends them all again.
  const std::size_t length = 40000;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/upload"));
  request->setPostBody(net::Bytes(length, 'b'));
  request->timeOutSeconds = 1.0;
  request->numberOfTimesToRetryOnTimeout = 1;
  request->setUploadProgressDelegate(&up);
  nettest::RecordingDelegate delegate;
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  game.drainFor(0.05);
  EXPECT_EQ(request->retryCount(), 1);
  // Everything before the first negative amount was the first attempt.
  const auto back = std::find_if(up.sent.begin(), up.sent.end(), [](std::int64_t a) { return a < 0; });
  ASSERT_NE(back, up.sent.end());
  const std::int64_t before = std::accumulate(up.sent.begin(), back, std::int64_t{0});
  // The one negative amount takes back exactly what the first attempt had reported, so the sum
  // over both attempts is the body length once.
  EXPECT_EQ(*back, -before);
  EXPECT_GT(before, 0);
  EXPECT_EQ(std::count_if(up.sent.begin(), up.sent.end(), [](std::int64_t a) { return a < 0; }), 1);
  EXPECT_EQ(sum(up.sent), static_cast<std::int64_t>(length));
  // The bar went back to its start before moving again.
  EXPECT_NE(std::find(up.values.begin(), up.values.end(), 0.0), up.values.end());
  EXPECT_EQ(up.values.back(), 1.0);
}

// 24 KiB at 8 KiB a second is three budgets, so the download cannot end before two full one-second
// periods have passed.
TEST(Progress, AThrottledDownloadKeepsToTheMaximum) {
  nettest::GameThread game;
  nettest::NginxServer nginx;
  ASSERT_TRUE(nginx.running());
  const std::string body(24 * 1024, 't');
  nginx.putFile("slow.bin", body);
  game.client.setMaxBandwidthPerSecond(8 * 1024);
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, nginx.url("/slow.bin"));
  nettest::RecordingDelegate delegate;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = nettest::runToEnd(game, request, delegate);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The limit goes back to 0 before any ASSERT can return early from the test.
  game.client.setMaxBandwidthPerSecond(0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(request->responseData(), net::Bytes(body.begin(), body.end()));
  // Three budgets' worth: at least two full periods. No upper bound: a loaded machine may
  // take any while, and a hang is caught by the drain's own time-out.
  EXPECT_GE(seconds, 1.5);
  // The periods measured held about one budget each.
  EXPECT_GT(game.client.averageBandwidthUsedPerSecond(), 0u);
  // The measured average stays within twice the 8 KiB budget, 16384 bytes a second.
  EXPECT_LE(game.client.averageBandwidthUsedPerSecond(), 2u * 8 * 1024);
}

}  // namespace

namespace {

// The server answers with the body's size, so an answer equal to the length shows the whole
// throttled upload arrived.
TEST(Progress, AThrottledUploadKeepsToTheMaximum) {
  nettest::GameThread game;
  nettest::RecordingServer server([](const nettest::ReceivedRequest& r, int) {
    return nettest::FaultServer::response(200, std::to_string(r.body.size()));
  });
  const std::size_t length = 20 * 1024;
  game.client.setMaxBandwidthPerSecond(8 * 1024);
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/up"));
  request->setPostBody(net::Bytes(length, 'u'));
  nettest::RecordingDelegate delegate;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = nettest::runToEnd(game, request, delegate);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  game.client.setMaxBandwidthPerSecond(0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(request->responseString().value_or(""), std::to_string(length));
  // Two and a half budgets: at least two periods (no upper bound, as for the download).
  EXPECT_GE(seconds, 1.5);
}

}  // namespace

namespace {

// A transfer held back by a spent budget for longer than its time-out is quiet on purpose:
// its idle time counts from the moment it goes on, so it finishes instead of timing out.
TEST(Progress, ATransferPausedLongerThanItsTimeOutGoesOnWhenResumed) {
  // Builds a pause by hand: one measurement starts a period, 40960 bytes are charged against an
  // 8192-byte budget, and the next measurement finds the budget spent.
  nettest::GameThread game;
  nettest::RecordingServer server(
      [](const nettest::ReceivedRequest&, int) { return nettest::FaultServer::response(200, std::string(1024, 'r')); });
  net::BandwidthMeter& meter = game.client.bandwidth();
  game.client.setMaxBandwidthPerSecond(8 * 1024);
  // A period starts, and five budgets are spent in it: requests pause for about four
  // seconds after its end, four times the request's time-out below.
  meter.measureBandwidthUsage();
  meter.incrementBandwidthUsedInLastSecond(5 * 8 * 1024);
  meter.measureBandwidthUsage();
  ASSERT_TRUE(meter.isPaused());
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, server.url("/paused"));
  // One second, shorter than the pause, so without the rule above the request would time out while
  // it waits.
  request->timeOutSeconds = 1.0;
  nettest::RecordingDelegate delegate;
  const bool ok = nettest::runToEnd(game, request, delegate);
  game.client.setMaxBandwidthPerSecond(0);
  // On failure, prints the request's error description, or says it did not end.
  ASSERT_TRUE(ok) << (request->error() ? request->error()->description : "did not end");
  EXPECT_EQ(request->responseString(), std::string(1024, 'r'));
}

}  // namespace
