// The level server's stop taken before it serves: the program's stopper thread takes a
// signal the instant the server listens and may stop it before the main thread has begun
// to serve. That order, which a process shows only now and then, is made here every time.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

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

}  // namespace
