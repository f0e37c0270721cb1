// The level server's stop taken before it serves: the program's stopper thread takes a
// signal the instant the server listens and may stop it before the main thread has begun
// to serve. That order, which a process shows only now and then, is made here every time.
// And its log around its first line: held until then, and never lost after it, nor after a
// start that failed while a sweep went on logging.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HeldLog.h"
#include "server/LevelServer.h"
#include "tests/TempFolder.h"

namespace {

TEST(LevelServerStop, AStopBeforeItServesEndsTheServingAtOnce) {
  TempFolder folder("levelserver-stop");
  levelserver::ServerOptions options;
  options.dataDir = folder.file("data");
  options.port = 0;
  options.threads = 2;
  levelserver::LevelServer server(options, [](const std::string&) {});
  ASSERT_TRUE(server.start()) << server.error();
  server.stop();
  std::promise<void> served;
  std::thread serving([&] {
    server.run();
    served.set_value();
  });
  // Generous, but bounded: a stop that was lost leaves run() waiting for another.
  const bool ended = served.get_future().wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  if (!ended) server.stop();
  serving.join();
  EXPECT_TRUE(ended) << "the stop given before serving began was lost";
}

// The lines a server's threads log before its first line are held; the first line (the one
// naming the port), or a failed start's end without one, writes them; and every line after
// goes straight out: a sweep still logging while a failed start's server is taken down loses
// none, and none comes twice.
TEST(LevelServerLog, LinesHeldBeforeTheFirstAreWrittenOnceAndNoneAfterItIsLost) {
  struct Case {
    const char* what;
    std::string first;  // "" for a start that failed
  };
  const Case cases[] = {{"listening", "listening on http://127.0.0.1:8733"}, {"a failed start", ""}};
  for (const Case& c : cases) {
    std::mutex mutex;
    std::vector<std::string> written;
    levelserver::HeldLog log([&](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      written.push_back(line);
    });
    log.log("held 1");
    log.log("held 2");
    {
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_TRUE(written.empty()) << c.what;
    }
    // A sweeper logging all the while, before, during and after the release.
    std::thread sweeper([&] {
      for (int i = 0; i < 200; ++i) log.log("sweep " + std::to_string(i));
    });
    log.release(c.first);
    sweeper.join();
    log.log("after");
    log.release("listening twice");

    std::vector<std::string> expected;
    if (!c.first.empty()) expected.push_back(c.first);
    expected.insert(expected.end(), {"held 1", "held 2"});
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(written.size(), expected.size() + 201) << c.what;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin())) << c.what;
    // The sweeper's lines each once, in its order, and the last line last.
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(written[expected.size() + static_cast<std::size_t>(i)], "sweep " + std::to_string(i)) << c.what;
    }
    EXPECT_EQ(written.back(), "after") << c.what;
  }
}

}  // namespace
