// bench_levelserver: the level server on 127.0.0.1 under many clients at once, with its
// levels in a folder, then with the shared store (a throwaway PostgreSQL flushing as a
// production one does, and OpenStack Swift's S3 layer), downloads streamed through it or
// redirected to the store.
//   1. uploads: the game's form with a fresh level archive each time, C clients at once;
//   2. downloads: "/<id>.zip" of the stored levels over persistent connections, C clients
//      (a redirect followed to the store, as the game does);
//   3. the same downloads from nginx serving the same archives as static files, with as
//      many worker processes as the level server has threads (and its master process).
// Prints requests per second and the median, p95 and p99 latency of each.
//
//   bench_levelserver [uploads] [downloads] [clients] [folder|shared|all] [--before BINARY]
//                                                   (defaults 400, 8000, 16, all)
// With --before, the folder's round runs first with BINARY, a level server of an earlier
// version given only its port, data folder and threads, so that one run compares both.
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/ServerProcess.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/SharedStore.h"
#include "tools/bench/LoadRun.h"

namespace {

using bench::LoadResult;
using bench::percentile;
using bench::perSecond;
using bench::runLoad;

void print(const char* what, const LoadResult& r) {
  std::printf("%-34s %7zu req %9.1f req/s   median %7.2f ms   p95 %7.2f ms   p99 %7.2f ms   failures %d\n", what,
              r.latencies.size(), perSecond(r), percentile(r.latencies, 0.5), percentile(r.latencies, 0.95),
              percentile(r.latencies, 0.99), r.failures);
}

// nginx as a production machine runs it: a master process and `workers` worker processes,
// serving the files under `root` on a free loopback port until the object goes, one line
// in its access log per request as the level server writes one.
class NginxWorkers {
 public:
  NginxWorkers(const std::string& prefix, int workers) : prefix_(prefix) {
    std::filesystem::create_directories(prefix + "/www");
    std::filesystem::create_directories(prefix + "/tmp");
    port_ = nettest::refusedPort();
    const std::string& d = prefix;
    std::ofstream conf(d + "/nginx.conf");
    // Started as root, the workers would run as nobody, who may not read the files.
    if (::geteuid() == 0) conf << "user root;\n";
    conf << "daemon off;\nmaster_process on;\nworker_processes " << workers << ";\npid " << d << "/nginx.pid;\n"
         << "error_log " << d << "/error.log;\nevents { worker_connections 4096; }\nhttp {\n";
    conf << "  access_log " << d << "/access.log;\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      conf << "  " << kind << "_temp_path " << d << "/tmp/" << kind << ";\n";
    }
    conf << "  default_type application/octet-stream;\n  keepalive_requests 1000000;\n  keepalive_timeout 120s;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << d << "/www;\n  }\n}\n";
    conf.close();
    process_.start({"nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, d, port_);
  }
  NginxWorkers(const NginxWorkers&) = delete;
  NginxWorkers& operator=(const NginxWorkers&) = delete;

  bool running() const { return process_.running(); }
  std::uint16_t port() const { return port_; }
  void putFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(prefix_ + "/www/" + name, std::ios::binary) << bytes;
  }

 private:
  std::string prefix_;
  std::uint16_t port_ = 0;
  nettest::ServerProcess process_;
};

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
                                      int clients, int& failures, double* downloadsPerSecond = nullptr) {
  const int uploads = static_cast<int>(levels.bodies.size());
  const std::string contentType = servertest::GameForm::contentType();
  std::vector<std::int32_t> ids(static_cast<std::size_t>(uploads), -1);
  ClientPool levelClients = clientsOf("http://127.0.0.1:" + std::to_string(port), clients);
  const LoadResult up = runLoad(uploads, clients, [&](int t, int i) {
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
  const LoadResult down = runLoad(downloads, clients, [&](int t, int i) {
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
  if (downloadsPerSecond != nullptr) *downloadsPerSecond = perSecond(down);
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
  const std::string before = argc > 6 && std::string(argv[5]) == "--before" ? argv[6] : "";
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
    if (!before.empty()) {
      servertest::LevelServerProcess old(before, folder.file("before"), threads, /*testDefaults=*/false);
      if (!old.running()) {
        std::fprintf(stderr, "bench_levelserver: %s did not start\n", before.c_str());
        return 1;
      }
      std::printf("before: %s\n", before.c_str());
      benchServer("folder, before", old.port(), levels, downloads, clients, failures);
    }
    // Uploads from one address as fast as they go: no rate limits in the way.
    std::vector<std::string> args = threads;
    args.insert(args.end(), {"--uploads-per-minute", "0", "--upload-bytes-per-day", "0", "--uploads-at-once", "0"});
    servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, folder.file("data"), args, false);
    NginxWorkers nginx(folder.file("nginx"), clients);
    if (!server.running() || !nginx.running()) {
      std::fprintf(stderr, "bench_levelserver: a server did not start\n");
      return 1;
    }
    double ours = 0;
    const std::vector<std::int32_t> ids =
        benchServer("folder", server.port(), levels, downloads, clients, failures, &ours);
    for (int i = 0; i < uploads; ++i) {
      nginx.putFile(std::to_string(ids[static_cast<std::size_t>(i)]) + ".zip",
                    levels.archives[static_cast<std::size_t>(i)]);
    }
    ClientPool nginxClients = clientsOf("http://127.0.0.1:" + std::to_string(nginx.port()), clients);
    const LoadResult yard = runLoad(downloads, clients, [&](int t, int i) {
      const auto k = static_cast<std::size_t>(i % uploads);
      // Appended: GCC 12 at -O3 takes a string put in front of another for an overlapping copy.
      std::string path = "/";
      path += std::to_string(ids[k]);
      path += ".zip";
      const auto r = nginxClients[static_cast<std::size_t>(t)]->Get(path.c_str());
      return r && r->status == 200 && r->body == levels.archives[k];
    });
    std::printf(
        "nginx: master process and %d worker processes, as many as the level server's threads; "
        "both log every request\n",
        clients);
    print("downloads (nginx, static)", yard);
    std::printf("nginx serves %.2fx the level server's downloads per second\n", perSecond(yard) / ours);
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
