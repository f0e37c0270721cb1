// bench_levelserver: the level server on 127.0.0.1 under many clients at once, with its
// levels in a folder, then with the shared store (a throwaway PostgreSQL flushing as a
// production one does, and OpenStack Swift's S3 layer), downloads streamed through it or
// redirected to the store.
//   1. uploads: the game's form with a fresh level archive each time, C clients at once;
//   2. downloads: "/<id>.zip" of the stored levels over persistent connections, C clients
//      (a redirect followed to the store, as the game does);
//   3. the same downloads from nginx serving the same archives as static files.
// Prints requests per second and the median and p95 latency of each.
//
//   bench_levelserver [uploads] [downloads] [clients] [folder|shared|all]
//                                                   (defaults 400, 8000, 16, all)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/SharedStore.h"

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

using ClientPool = std::vector<std::unique_ptr<httplib::Client>>;

std::unique_ptr<httplib::Client> keptClient(const std::string& base) {
  auto c = std::make_unique<httplib::Client>(base);
  c->set_keep_alive(true);
  c->set_read_timeout(60, 0);
  return c;
}

ClientPool clientsOf(const std::string& base, int count) {
  ClientPool pool;
  for (int t = 0; t < count; ++t) pool.push_back(keptClient(base));
  return pool;
}

struct Levels {
  std::vector<std::string> archives;
  std::vector<std::string> bodies;
};

// Uploads every level to the server on `port`, then downloads them round; the ids given.
std::vector<std::int32_t> benchServer(const char* label, std::uint16_t port, const Levels& levels, int downloads,
                                      int clients, int& failures) {
  const int uploads = static_cast<int>(levels.bodies.size());
  const std::string contentType = servertest::GameForm::contentType();
  std::vector<std::int32_t> ids(static_cast<std::size_t>(uploads), -1);
  ClientPool levelClients = clientsOf("http://127.0.0.1:" + std::to_string(port), clients);
  const Result up = runLoad(uploads, clients, [&](int t, int i) {
    const auto r = levelClients[static_cast<std::size_t>(t)]->Post("/rvlup", levels.bodies[static_cast<std::size_t>(i)],
                                                                   contentType.c_str());
    if (!r || r->status != 200) return false;
    const std::optional<std::string> code = servertest::codeOfReply(r->body);
    if (!code) return false;
    ids[static_cast<std::size_t>(i)] = decodeLevelCode(*code).value_or(-1);
    return true;
  });
  // A redirect is followed over a kept connection to the store, its URL sent as it is.
  std::vector<ClientPool> storeClients(static_cast<std::size_t>(clients));
  const Result down = runLoad(downloads, clients, [&](int t, int i) {
    const auto k = static_cast<std::size_t>(i % uploads);
    std::string target = std::to_string(ids[k]) + ".zip";
    target.insert(target.begin(), '/');
    auto r = levelClients[static_cast<std::size_t>(t)]->Get(target);
    if (r && r->status == 302) {
      const std::string location = r->get_header_value("Location");
      const std::size_t path = location.find('/', location.find("://") + 3);
      ClientPool& mine = storeClients[static_cast<std::size_t>(t)];
      if (mine.empty()) {
        mine.push_back(keptClient(location.substr(0, path)));
        mine.back()->set_url_encode(false);
      }
      r = mine.back()->Get(location.substr(path).c_str());
    }
    return r && r->status == 200 && r->body == levels.archives[k];
  });
  print((std::string("uploads (") + label + ")").c_str(), up);
  print((std::string("downloads (") + label + ")").c_str(), down);
  std::fflush(stdout);
  failures += up.failures + down.failures;
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  const int uploads = argc > 1 ? std::atoi(argv[1]) : 400;
  const int downloads = argc > 2 ? std::atoi(argv[2]) : 8000;
  const int clients = argc > 3 ? std::atoi(argv[3]) : 16;
  const std::string which = argc > 4 ? argv[4] : "all";
  TempFolder folder("bench-levelserver");
  Levels levels;
  for (int i = 0; i < uploads; ++i) {
    levels.archives.push_back(servertest::levelArchive("Bench " + std::to_string(i)));
    levels.bodies.push_back(
        servertest::GameForm::forLevel("Bench " + std::to_string(i), levels.archives.back()).body());
  }
  std::printf("bench_levelserver: %d uploads, %d downloads, %d clients at once, archives of %zu bytes\n", uploads,
              downloads, clients, levels.archives.front().size());
  const std::vector<std::string> threads = {"--threads", std::to_string(clients)};
  int failures = 0;

  if (which == "folder" || which == "all") {
    servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, folder.file("data"), threads);
    nettest::NginxServer nginx;
    if (!server.running() || !nginx.running()) {
      std::fprintf(stderr, "bench_levelserver: a server did not start\n");
      return 1;
    }
    const std::vector<std::int32_t> ids = benchServer("folder", server.port(), levels, downloads, clients, failures);
    for (int i = 0; i < uploads; ++i) {
      nginx.putFile(std::to_string(ids[static_cast<std::size_t>(i)]) + ".zip",
                    levels.archives[static_cast<std::size_t>(i)]);
    }
    ClientPool nginxClients = clientsOf("http://127.0.0.1:" + std::to_string(nginx.port()), clients);
    const Result yard = runLoad(downloads, clients, [&](int t, int i) {
      const auto k = static_cast<std::size_t>(i % uploads);
      const auto r = nginxClients[static_cast<std::size_t>(t)]->Get(("/" + std::to_string(ids[k]) + ".zip").c_str());
      return r && r->status == 200 && r->body == levels.archives[k];
    });
    print("downloads (nginx, static)", yard);
    failures += yard.failures;
  }
  if (which == "shared" || which == "all") {
    servertest::SharedStore store(/*durable=*/true);
    if (!store.running()) {
      std::fprintf(stderr, "bench_levelserver: the shared store did not start: %s\n", store.problem().c_str());
      return 1;
    }
    for (const bool redirect : {false, true}) {
      const std::string place = folder.file(redirect ? "redirect" : "stream");
      std::filesystem::create_directories(place);
      const servertest::SharedStore::Place p = store.freshPlace(place, redirect);
      std::vector<std::string> args = threads;
      args.insert(args.end(), {"--config", p.settingsFile});
      servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, place + "/data", args);
      if (!server.running()) {
        std::fprintf(stderr, "bench_levelserver: the level server did not start\n");
        return 1;
      }
      benchServer(redirect ? "shared, redirect" : "shared, stream", server.port(), levels, downloads, clients,
                  failures);
    }
  }
  return failures == 0 ? 0 : 1;
}
