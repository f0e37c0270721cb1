// bench_levelstorage: two level server processes behind nginx (round robin, no affinity),
// 50 clients uploading and 200 downloading at the same time, as a community's server sees
// a busy evening. With the folder store each process has a data folder of its own and the
// downloads ask each process for its own levels (nginx cannot know whose a level is; the
// folder store is one process per folder); with the shared store any process answers any
// level. Then, for the shared store, the parts of an upload alone at the same concurrency:
// the statements of PostgreSQL (the id and its note, the commit) and the object writes of
// Swift's S3 layer. Prints requests per second, median and p99 latency and failures.
//
//   bench_levelstorage [uploads] [downloads] [folder|shared|all]   (defaults 1000, 10000, all)
#include <httplib.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

constexpr int kUploaders = 50;
constexpr int kDownloaders = 200;

using bench::LoadResult;
using bench::percentile;
using bench::perSecond;
using bench::runLoad;

void print(const std::string& what, const LoadResult& r) {
  std::printf("%-34s %7zu   %8.1f /s   median %8.2f ms   p99 %8.2f ms   failures %d\n", what.c_str(),
              r.latencies.size(), perSecond(r), percentile(r.latencies, 0.5), percentile(r.latencies, 0.99),
              r.failures);
  std::fflush(stdout);
}

// nginx in front of the processes, with room for every player and its upstream connection.
class Balancer {
 public:
  Balancer(const std::string& folder, const std::vector<std::uint16_t>& ports) : port_(nettest::refusedPort()) {
    std::filesystem::create_directories(folder + "/tmp");
    std::ofstream conf(folder + "/nginx.conf");
    conf << "daemon off;\nmaster_process off;\npid " << folder << "/nginx.pid;\nerror_log " << folder
         << "/error.log;\nworker_rlimit_nofile 8192;\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n"
         << "  client_body_temp_path " << folder << "/tmp/body;\n  proxy_temp_path " << folder << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << folder << "/tmp/fcgi;\n  uwsgi_temp_path " << folder << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << folder << "/tmp/scgi;\n  upstream levelservers {\n";
    for (std::uint16_t p : ports) conf << "    server 127.0.0.1:" << p << ";\n";
    conf << "    keepalive 64;\n  }\n  server {\n    listen 127.0.0.1:" << port_ << " backlog=4096;\n"
         << "    client_max_body_size 6m;\n    location / {\n      proxy_pass http://levelservers;\n"
         << "      proxy_http_version 1.1;\n      proxy_set_header Connection \"\";\n"
         << "      proxy_read_timeout 60s;\n    }\n  }\n}\n";
    conf.close();
    process_.start({"nginx", "-p", folder, "-c", folder + "/nginx.conf"}, folder, port_);
  }
  bool running() const { return process_.running(); }
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_;
  nettest::ServerProcess process_;
};

std::unique_ptr<httplib::Client> keptClient(std::uint16_t port) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
  c->set_keep_alive(true);
  c->set_read_timeout(120, 0);
  c->set_connection_timeout(60, 0);
  return c;
}

struct Level {
  std::string archive;
  std::string body;
};

Level levelNamed(const std::string& name) {
  Level l{servertest::levelArchive(name), {}};
  l.body = servertest::GameForm::forLevel(name, l.archive).body();
  return l;
}

// The crowd through the balancer: uploads and downloads at once. `known[k]` are levels
// stored before, by process k (all of them in the shared store: any process has them).
void crowd(const std::string& label, std::uint16_t balancer, const std::vector<std::uint16_t>& direct,
           const std::vector<std::pair<std::int32_t, std::string>>& known, int uploads, int downloads, int& failures) {
  std::vector<Level> levels;
  for (int i = 0; i < uploads; ++i) levels.push_back(levelNamed(label + " " + std::to_string(i)));
  std::vector<std::unique_ptr<httplib::Client>> uploaders, downloaders;
  for (int t = 0; t < kUploaders; ++t) uploaders.push_back(keptClient(balancer));
  // The folder store's levels are fetched from the process that has them.
  for (int t = 0; t < kDownloaders; ++t) {
    downloaders.push_back(keptClient(direct.size() == 1 ? balancer : direct[static_cast<std::size_t>(t) % 2]));
  }
  LoadResult up, down;
  const std::string type = servertest::GameForm::contentType();
  std::thread uploading([&] {
    up = runLoad(uploads, kUploaders, [&](int t, int i) {
      const auto r = uploaders[static_cast<std::size_t>(t)]->Post("/rvlup", levels[static_cast<std::size_t>(i)].body,
                                                                  type.c_str());
      return r && r->status == 200 && servertest::codeOfReply(r->body);
    });
  });
  down = runLoad(downloads, kDownloaders, [&](int t, int i) {
    // With two folder processes, known[] alternates their levels: downloader t asks
    // process t % 2 for one of its own.
    const std::size_t half = known.size() / 2;
    const std::size_t k = direct.size() == 2
                              ? (static_cast<std::size_t>(i) % half) * 2 + static_cast<std::size_t>(t) % 2
                              : static_cast<std::size_t>(i) % known.size();
    const auto& [id, archive] = known[k];
    // Appended: GCC 12 at -O3 takes a string put in front of another for an overlapping copy.
    std::string path = "/";
    path += std::to_string(id);
    path += ".zip";
    const auto r = downloaders[static_cast<std::size_t>(t)]->Get(path);
    return r && r->status == 200 && r->body == archive;
  });
  uploading.join();
  print("uploads (" + label + ")", up);
  print("downloads (" + label + ")", down);
  failures += up.failures + down.failures;
}

std::vector<std::pair<std::int32_t, std::string>> preload(std::uint16_t port, const std::string& stem, int count) {
  std::vector<std::pair<std::int32_t, std::string>> stored;
  auto c = keptClient(port);
  for (int i = 0; i < count; ++i) {
    const Level l = levelNamed(stem + std::to_string(i));
    const auto r = c->Post("/rvlup", l.body, servertest::GameForm::contentType().c_str());
    if (r && servertest::codeOfReply(r->body)) {
      stored.emplace_back(*decodeLevelCode(*servertest::codeOfReply(r->body)), l.archive);
    }
  }
  return stored;
}

// What an upload spends in the shared store, alone at the same concurrency: the id with
// its note and the commit in PostgreSQL, and an object write to the store.
void partsOfAnUpload(servertest::SharedStore& store, const servertest::SharedStore::Place& place, int count) {
  std::vector<PGconn*> connections;
  for (int t = 0; t < kUploaders; ++t)
    connections.push_back(PQconnectdb(store.postgres().conninfo(place.database).c_str()));
  auto exec = [](PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  };
  const LoadResult note = runLoad(count, kUploaders, [&](int t, int) {
    return exec(connections[static_cast<std::size_t>(t)],
                "INSERT INTO pending_uploads (id, token, deadline) VALUES (nextval('level_ids'), 'bench', now() +"
                " interval '1 minute') RETURNING id");
  });
  print("  database: id and note", note);
  const LoadResult commit = runLoad(count, kUploaders, [&](int t, int) {
    return exec(connections[static_cast<std::size_t>(t)],
                "WITH note AS (DELETE FROM pending_uploads WHERE id = (SELECT min(id) FROM pending_uploads WHERE"
                " token = 'bench') AND clock_timestamp() < deadline RETURNING id) INSERT INTO levels (id, name, theme,"
                " difficulty, weather, edit_time, best_time, save_slot, game_ver, archive_bytes, upload_token)"
                " SELECT id, 'b', 1, 1, 0, 1, 1, 1, '1', 1, 'bench' FROM note");
  });
  print("  database: commit", commit);
  for (PGconn* c : connections) PQfinish(c);
  const std::string archive = servertest::levelArchive("Parts");
  const LoadResult put = runLoad(count, kUploaders, [&](int, int i) {
    return store.putObject(place.bucket, "bench/" + std::to_string(i), archive);
  });
  print("  store: object write (Swift API)", put);
}

}  // namespace

int main(int argc, char** argv) {
  const int uploads = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int downloads = argc > 2 ? std::atoi(argv[2]) : 10000;
  const std::string which = argc > 3 ? argv[3] : "all";
  TempFolder folder("bench-levelstorage");
  std::printf(
      "bench_levelstorage: two processes behind nginx, %d uploading and %d downloading at once; %d uploads, "
      "%d downloads\n",
      kUploaders, kDownloaders, uploads, downloads);
  const std::vector<std::string> threads = {"--threads", "32"};
  int failures = 0;

  if (which == "folder" || which == "all") {
    servertest::LevelServerProcess a(RV_LEVELSERVER_BINARY, folder.file("a"), threads);
    servertest::LevelServerProcess b(RV_LEVELSERVER_BINARY, folder.file("b"), threads);
    Balancer nginx(folder.file("nginx-folder"), {a.port(), b.port()});
    if (!a.running() || !b.running() || !nginx.running()) {
      std::fprintf(stderr, "bench_levelstorage: a server did not start\n");
      return 1;
    }
    // Each process's own levels; the downloader t asks process t % 2.
    std::vector<std::pair<std::int32_t, std::string>> known;
    const auto ofA = preload(a.port(), "A", 100);
    const auto ofB = preload(b.port(), "B", 100);
    for (std::size_t k = 0; k < ofA.size() && k < ofB.size(); ++k) {
      known.push_back(ofA[k]);
      known.push_back(ofB[k]);
    }
    crowd("folder", nginx.port(), {a.port(), b.port()}, known, uploads, downloads, failures);
  }
  if (which == "shared" || which == "all") {
    servertest::SharedStore store(/*durable=*/true);
    if (!store.running()) {
      std::fprintf(stderr, "bench_levelstorage: the shared store did not start: %s\n", store.problem().c_str());
      return 1;
    }
    std::filesystem::create_directories(folder.file("shared"));
    const servertest::SharedStore::Place place = store.freshPlace(folder.file("shared"));
    std::vector<std::string> args = threads;
    args.insert(args.end(), {"--config", place.settingsFile});
    servertest::LevelServerProcess a(RV_LEVELSERVER_BINARY, folder.file("shared/a"), args);
    servertest::LevelServerProcess b(RV_LEVELSERVER_BINARY, folder.file("shared/b"), args);
    Balancer nginx(folder.file("nginx-shared"), {a.port(), b.port()});
    if (!a.running() || !b.running() || !nginx.running()) {
      std::fprintf(stderr, "bench_levelstorage: a server did not start\n");
      return 1;
    }
    const auto known = preload(nginx.port(), "S", 200);
    crowd("shared", nginx.port(), {nginx.port()}, known, uploads, downloads, failures);
    partsOfAnUpload(store, place, uploads);
  }
  return failures == 0 ? 0 : 1;
}
