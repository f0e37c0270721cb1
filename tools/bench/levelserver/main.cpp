// bench_levelserver: the level server on 127.0.0.1 under many clients at once.
//   1. uploads: the game's form with a fresh level archive each time, C clients at once;
//   2. downloads: "/<id>.zip" of the stored levels over persistent connections, C clients;
//   3. the same downloads from nginx serving the same archives as static files.
// Prints requests per second and the median and p95 latency of each.
//
//   bench_levelserver [uploads] [downloads] [clients]     (defaults 400, 8000, 16)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/server/kit/LevelServerKit.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double seconds = 0;
  std::vector<double> latencies;  // milliseconds
  int failures = 0;
};

// Runs `count` requests over `clients` threads; `request(client, i)` answers success.
template <typename Request>
Result runLoad(int count, int clients, Request request) {
  Result result;
  std::vector<std::vector<double>> perThread(static_cast<std::size_t>(clients));
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      for (int i; (i = next++) < count;) {
        const auto begin = Clock::now();
        if (!request(t, i)) ++failures;
        perThread[static_cast<std::size_t>(t)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& l : perThread) result.latencies.insert(result.latencies.end(), l.begin(), l.end());
  std::sort(result.latencies.begin(), result.latencies.end());
  result.failures = failures;
  return result;
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

void print(const char* what, const Result& r) {
  std::printf("%-28s %8zu req %9.1f req/s   median %7.2f ms   p95 %7.2f ms   failures %d\n", what, r.latencies.size(),
              static_cast<double>(r.latencies.size()) / r.seconds, percentile(r.latencies, 0.5),
              percentile(r.latencies, 0.95), r.failures);
}

}  // namespace

int main(int argc, char** argv) {
  const int uploads = argc > 1 ? std::atoi(argv[1]) : 400;
  const int downloads = argc > 2 ? std::atoi(argv[2]) : 8000;
  const int clients = argc > 3 ? std::atoi(argv[3]) : 16;
  TempFolder folder("bench-levelserver");
  servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, folder.file("data"),
                                        {"--threads", std::to_string(clients)});
  nettest::NginxServer nginx;
  if (!server.running() || !nginx.running()) {
    std::fprintf(stderr, "bench_levelserver: a server did not start\n");
    return 1;
  }
  std::vector<std::string> archives;
  for (int i = 0; i < uploads; ++i) archives.push_back(servertest::levelArchive("Bench " + std::to_string(i)));
  const std::string contentType = servertest::GameForm::contentType();
  std::vector<std::string> bodies;
  for (int i = 0; i < uploads; ++i) {
    bodies.push_back(
        servertest::GameForm::forLevel("Bench " + std::to_string(i), archives[static_cast<std::size_t>(i)]).body());
  }
  std::printf("bench_levelserver: %d uploads, %d downloads, %d clients at once, archives of %zu bytes\n", uploads,
              downloads, clients, archives.front().size());

  std::vector<std::int32_t> ids(static_cast<std::size_t>(uploads), -1);
  auto client = [](std::uint16_t port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_read_timeout(60, 0);
    return c;
  };
  std::vector<std::unique_ptr<httplib::Client>> levelClients;
  for (int t = 0; t < clients; ++t) levelClients.push_back(client(server.port()));
  const Result up = runLoad(uploads, clients, [&](int t, int i) {
    const auto r = levelClients[static_cast<std::size_t>(t)]->Post("/rvlup", bodies[static_cast<std::size_t>(i)],
                                                                   contentType.c_str());
    if (!r || r->status != 200) return false;
    const std::optional<std::string> code = servertest::codeOfReply(r->body);
    if (!code) return false;
    ids[static_cast<std::size_t>(i)] = decodeLevelCode(*code).value_or(-1);
    return true;
  });
  for (int i = 0; i < uploads; ++i) {
    nginx.putFile(std::to_string(ids[static_cast<std::size_t>(i)]) + ".zip", archives[static_cast<std::size_t>(i)]);
  }
  const auto fetch = [&](std::vector<std::unique_ptr<httplib::Client>>& pool) {
    return [&](int t, int i) {
      const std::size_t k = static_cast<std::size_t>(i % uploads);
      const auto r = pool[static_cast<std::size_t>(t)]->Get(("/" + std::to_string(ids[k]) + ".zip").c_str());
      return r && r->status == 200 && r->body == archives[k];
    };
  };
  const Result down = runLoad(downloads, clients, fetch(levelClients));
  std::vector<std::unique_ptr<httplib::Client>> nginxClients;
  for (int t = 0; t < clients; ++t) nginxClients.push_back(client(nginx.port()));
  const Result yard = runLoad(downloads, clients, fetch(nginxClients));

  print("uploads (level server)", up);
  print("downloads (level server)", down);
  print("downloads (nginx, static)", yard);
  return up.failures + down.failures + yard.failures == 0 ? 0 : 1;
}
