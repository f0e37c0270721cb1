// The level server when what it stands on fails: its database and object store lose a
// commit's answer, hang (SIGSTOP) or stop, with two processes on the shared store behind
// relays of ours (the store on an IP address, so its bucket goes in the path); and two
// processes on one data folder. Whatever happens, a client gets its answer within the
// deadline, every code answered downloads whole from every process, no upload told it
// failed is ever served, and one sweep leaves no row without its files and no files
// without a note or a row.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/server/kit/Freeze.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/Relay.h"
#include "tests/server/kit/SharedStore.h"
#include "tests/server/kit/UploadStorm.h"

namespace {

using servertest::Answer;
using servertest::GameForm;
using servertest::LevelServerProcess;
using servertest::Relay;
using servertest::sharedStore;
using servertest::waitFor;
using Clock = std::chrono::steady_clock;

Answer upload(std::uint16_t port, const std::string& name, const std::string& archive) {
  return servertest::post(port, "/rvlup", GameForm::forLevel(name, archive).body(), GameForm::contentType());
}

std::string path(std::int32_t id, const char* extension) { return "/" + std::to_string(id) + "." + extension; }

std::string fileText(const std::string& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An address of its own for each request, sent as a balancer's X-Forwarded-For: a server
// that trusts 127.0.0.1 as its proxy names it in the request's log line, which carries the
// server's own time for the request.
std::string nextClientAddress() {
  static std::atomic<std::uint32_t> next{1};
  const std::uint32_t n = next++;
  return "10." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) + "." + std::to_string(n & 255);
}

// A GET over a fresh connection on behalf of `client` (as forwarded by a balancer).
Answer getFor(std::uint16_t port, const std::string& path, const std::string& client) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(30, 0);
  c.set_read_timeout(300, 0);
  c.set_write_timeout(300, 0);
  const httplib::Result r = c.Get(path.c_str(), {{"X-Forwarded-For", client}});
  if (!r) return {-1, {}, httplib::to_string(r.error()), {}};
  return {r->status, r->body, {}, r->get_header_value("Retry-After")};
}

// What a server's log line says of one request: "<time> <client> <method> <path> <status>
// <bytes> <milliseconds>ms ...", the time the server itself took, from the request's first
// line to its answer sent.
struct Served {
  std::string path;
  int status = -1;
  double seconds = -1;
  std::string cause;
};
// The requests of a server's log by the client its lines name (each client once).
std::map<std::string, Served> servedByClient(const std::vector<std::string>& log) {
  std::map<std::string, Served> served;
  for (const std::string& line : log) {
    std::istringstream fields(line);
    std::string time, client, method, bytes, duration;
    Served s;
    if (!(fields >> time >> client >> method >> s.path >> s.status >> bytes >> duration)) continue;
    if (duration.size() < 3 || duration.compare(duration.size() - 2, 2, "ms") != 0) continue;
    s.seconds = std::atof(duration.c_str()) / 1000;
    if (const std::size_t cause = line.find(" cause=\""); cause != std::string::npos) s.cause = line.substr(cause + 8);
    served[client] = s;
  }
  return served;
}

// Client threads that run until stopped; a stop ends their pauses at once. A derived class
// stops them in its destructor, before its own members go.
class Clients {
 public:
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 protected:
  ~Clients() { stop(); }
  // Waits as long as asked unless stopped meanwhile, `lock` holding mutex_.
  void pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds pause) {
    stopped_.wait_for(lock, pause, [this] { return stop_.load(); });
  }
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;

 private:
  std::condition_variable stopped_;
};

// Players uploading and downloading without pause (or, `patient`, each waiting as a 503's
// Retry-After asks, up to 5 s): every answer, when it was asked and answered, and whether
// its request began while the fault was on.
class Crowd : public Clients {
 public:
  struct Reply {
    bool upload = false;
    bool duringFault = false;
    std::size_t server = 0;  // its port's place in the list
    Clock::time_point began;
    Clock::time_point answered;
    Answer answer;
    std::string archive;
    std::string client;  // a download's own address, as its server's log names it
    double seconds() const { return std::chrono::duration<double>(answered - began).count(); }
  };
  Crowd(std::vector<std::uint16_t> ports, std::vector<std::int32_t> known, int uploaders, int downloaders,
        bool patient = false)
      : ports_(std::move(ports)), known_(std::move(known)) {
    for (int t = 0; t < uploaders + downloaders; ++t) {
      threads_.emplace_back([this, t, uploaders, patient] {
        for (int i = 0; !stop_; ++i) {
          Reply r;
          r.upload = t < uploaders;
          const int began = phase_;
          r.server = static_cast<std::size_t>(t + i) % ports_.size();
          const std::uint16_t port = ports_[r.server];
          r.began = Clock::now();
          if (r.upload) {
            const std::string name = "F" + std::to_string(t) + "-" + std::to_string(i);
            r.archive = servertest::levelArchive(name);
            r.answer = upload(port, name, r.archive);
          } else {
            r.client = nextClientAddress();
            r.answer = getFor(port, path(known_[static_cast<std::size_t>(i) % known_.size()], "zip"), r.client);
          }
          r.answered = Clock::now();
          // During the fault: begun after it came and answered before it went.
          r.duringFault = began == 1 && phase_ == 1;
          const int wait =
              patient && r.answer.status == 503 ? std::clamp(std::atoi(r.answer.retryAfter.c_str()), 0, 5) : 0;
          std::unique_lock<std::mutex> lock(mutex_);
          replies_.push_back(std::move(r));
          pause(lock, std::chrono::seconds(wait));
        }
      });
    }
  }
  ~Crowd() { stop(); }
  // 0 before the fault, 1 while it lasts, 2 after.
  void setPhase(int phase) { phase_ = phase; }
  std::vector<Reply> replies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_;
  }
  // Requests of each kind begun during the fault and answered.
  std::size_t answeredDuringFault(bool uploads) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Reply& r : replies_) n += r.duringFault && r.upload == uploads;
    return n;
  }
  std::size_t codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Reply& r : replies_) n += r.upload && servertest::codeOfReply(r.answer.body).has_value();
    return n;
  }

 private:
  std::vector<std::uint16_t> ports_;
  std::vector<std::int32_t> known_;
  std::atomic<int> phase_{0};
  std::vector<Reply> replies_;
};

// A load balancer's health checks: each server's /healthz asked ten times a second, every
// answer timed; and beside each, timed too, a request the server answers on the same
// threads without asking anything (404): how long an answer given at once takes on this
// machine at that moment.
class HealthChecks : public Clients {
 public:
  struct Check {
    std::size_t server = 0;
    Clock::time_point began;
    Clock::time_point answered;
    int status = -1;
    double reference = 0;                 // seconds the 404 beside it took
    std::string client, referenceClient;  // the addresses the check and the 404 came from
    double seconds() const { return std::chrono::duration<double>(answered - began).count(); }
  };
  explicit HealthChecks(const std::vector<std::uint16_t>& ports) {
    for (std::size_t k = 0; k < ports.size(); ++k) {
      threads_.emplace_back([this, k, port = ports[k]] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
          lock.unlock();
          Check check{k, Clock::now(), {}, -1, 0, nextClientAddress(), nextClientAddress()};
          check.status = getFor(port, "/healthz", check.client).status;
          check.answered = Clock::now();
          const Clock::time_point asked = Clock::now();
          getFor(port, "/nothing", check.referenceClient);
          check.reference = std::chrono::duration<double>(Clock::now() - asked).count();
          lock.lock();
          checks_.push_back(check);
          pause(lock, std::chrono::milliseconds(100));
        }
      });
    }
  }
  ~HealthChecks() { stop(); }
  std::vector<Check> checks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return checks_;
  }
  // Whether every server has answered `status` to a check begun after `since`.
  bool allAnswered(int status, Clock::time_point since, std::size_t servers) {
    std::set<std::size_t> answered;
    for (const Check& c : checks()) {
      if (c.began >= since && c.status == status) answered.insert(c.server);
    }
    return answered.size() == servers;
  }

 private:
  std::vector<Check> checks_;
};

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sharedStore().running()) << sharedStore().problem();
    ASSERT_TRUE(database_.port() && objects_.port());
    ASSERT_FALSE(place_.settingsFile.empty());
    // Short deadlines, so that a hung dependency shows within a test's patience; not so
    // short that a loaded machine's slow answers miss them.
    std::ofstream(settings_) << "storage = shared\n"
                             << "postgresql = host=127.0.0.1 port=" << database_.port() << " dbname=" << place_.database
                             << " user=rv sslmode=disable gssencmode=disable\n"
                             << "s3_endpoint = 127.0.0.1:" << objects_.port() << "\n"
                             << "s3_bucket = " << place_.bucket << "\n"
                             << "s3_access_key = " << nettest::SwiftServer::kUser << "\n"
                             << "s3_secret_key = " << nettest::SwiftServer::kKey << "\n"
                             << "db_timeout = 4\ns3_timeout = 4\norphan_grace = 3600\n";
  }

  std::unique_ptr<LevelServerProcess> startServer(const std::string& data, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--config", settings_});
    return std::make_unique<LevelServerProcess>(RV_LEVELSERVER_BINARY, folder_.file(data), extra);
  }
  std::string query(const std::string& sql) { return sharedStore().postgres().queryValue(place_.database, sql); }
  std::set<std::int32_t> ids(const std::string& sql) {
    std::set<std::int32_t> out;
    std::istringstream list(query(sql));
    for (std::int32_t id; list >> id;) out.insert(id);
    return out;
  }
  std::set<std::int32_t> rows() { return ids("SELECT string_agg(id::text, ' ') FROM levels"); }
  std::set<std::string> objectNames() { return sharedStore().levelObjects(place_); }

  // What must hold after any fault: every answered code whole from every process, no other
  // level in the index (no upload told it failed is kept), and after one sweep exactly the
  // files of the indexed levels in the store and no note left.
  void expectWhole(const std::map<std::int32_t, std::string>& answered, const std::vector<std::uint16_t>& ports) {
    std::set<std::int32_t> codes;
    for (const auto& [id, archive] : answered) codes.insert(id);
    EXPECT_TRUE(waitFor([&] { return rows() == codes; })) << ::testing::PrintToString(rows());
    const std::vector<std::pair<std::int32_t, std::string>> levels(answered.begin(), answered.end());
    std::mutex mutex;
    std::vector<std::string> wrong;
    servertest::inParallel(8, static_cast<int>(levels.size() * ports.size()), [&](int i) {
      const auto& [id, archive] = levels[static_cast<std::size_t>(i) / ports.size()];
      const std::uint16_t port = ports[static_cast<std::size_t>(i) % ports.size()];
      const Answer zip = servertest::getPatiently(port, path(id, "zip"), 5);
      const Answer jpg = servertest::getPatiently(port, path(id, "jpg"), 5);
      if (zip.status != 200 || zip.body != archive || jpg.body != servertest::thumbnail()) {
        std::lock_guard<std::mutex> lock(mutex);
        wrong.push_back(std::to_string(id) + " from " + std::to_string(port) + ": " + std::to_string(zip.status));
      }
    });
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    {
      // Every client has its answer: the notes left are of uploads that failed, swept as
      // they are once their grace time has passed.
      sharedStore().ageNotes(place_);
      const auto sweeper = startServer("sweeper");
      ASSERT_TRUE(sweeper->running());
      EXPECT_TRUE(waitFor([&] { return notes() == 0; })) << notes() << " notes left";
    }
    EXPECT_EQ(rows(), codes);
    EXPECT_EQ(objectNames(), sharedStore().levelKeys(place_));
  }
  int notes() { return std::atoi(query("SELECT count(*) FROM pending_uploads").c_str()); }

  TempFolder folder_{"levelserver-faults"};
  servertest::SharedStore::Place place_ = sharedStore().freshPlace(folder_.path());
  std::string settings_ = folder_.file("faults.conf");
  Relay database_{sharedStore().postgres().port(), true};
  Relay objects_{sharedStore().swift().port(), false};
};

// ---- the table: a fault put on and taken off under a crowd of players ----

struct Fault {
  const char* what;
  void (*on)(FaultTest& t, Relay& database, Relay& objects);
  void (*off)(Relay& database, Relay& objects);
  // The statuses of uploads begun during the fault: 500 for one that met the fault, 503 for
  // one refused at once while the fault was known.
  std::set<int> uploads;
  std::set<int> downloads;  // the same for downloads
};

std::vector<pid_t> swiftProxy() {
  return servertest::processesWithArgument(sharedStore().swift().folder() + "/proxy.conf");
}

const Fault kFaults[] = {
    {"the commit's answer lost",
     [](FaultTest&, Relay& db, Relay&) { db.loseNextCommitAnswer(); },
     [](Relay&, Relay&) {},
     {200},
     {200}},
    {"the database frozen",
     [](FaultTest&, Relay&, Relay&) { sharedStore().postgres().freeze(true); },
     [](Relay&, Relay&) { sharedStore().postgres().freeze(false); },
     {500, 503},
     {503}},
    {"the store frozen",
     [](FaultTest&, Relay&, Relay&) { servertest::freeze(swiftProxy(), true); },
     [](Relay&, Relay&) { servertest::freeze(swiftProxy(), false); },
     {500, 503},
     {503}},
    {"the database stopped",
     [](FaultTest&, Relay& db, Relay&) { db.setDown(true); },
     [](Relay& db, Relay&) { db.setDown(false); },
     {500, 503},
     {503}},
    {"the store stopped",
     [](FaultTest&, Relay&, Relay& objects) { objects.setDown(true); },
     [](Relay&, Relay& objects) { objects.setDown(false); },
     {500, 503},
     {503}},
};

class FaultTableTest : public FaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultTableTest, ClientsGetTheirAnswersAndNothingIsLostMixedOrStranded) {
  const Fault& fault = GetParam();
  const auto a = startServer("a");
  const auto b = startServer("b", {"--downloads", "stream"});
  ASSERT_TRUE(a->running() && b->running());
  const std::vector<std::uint16_t> ports = {a->port(), b->port()};

  std::map<std::int32_t, std::string> answered;
  const servertest::UploadRound first = servertest::uploadAtOnce(ports, 4, 4, "Before");
  std::vector<std::int32_t> known;
  for (std::size_t k = 0; k < first.replies.size(); ++k) {
    const std::optional<std::string> code = servertest::codeOfReply(first.replies[k].body);
    ASSERT_TRUE(code) << first.replies[k].body;
    known.push_back(*decodeLevelCode(*code));
    answered[known.back()] = first.archives[k];
  }

  Crowd crowd(ports, known, 6, 4);
  ASSERT_TRUE(waitFor([&] { return crowd.codes() >= 8; }));
  fault.on(*this, database_, objects_);
  crowd.setPhase(1);
  // Every player's requests come back while the fault lasts: two each at least.
  const bool answered_during = waitFor([&] {
    return crowd.answeredDuringFault(true) >= 12 && crowd.answeredDuringFault(false) >= 8 &&
           (fault.on != kFaults[0].on || database_.commitAnswersLost() == 1);
  });
  crowd.setPhase(2);
  fault.off(database_, objects_);
  EXPECT_TRUE(answered_during) << fault.what;
  // Back to work once it is over.
  const std::size_t before = crowd.codes();
  EXPECT_TRUE(waitFor([&] { return crowd.codes() >= before + 6; })) << fault.what;
  crowd.stop();
  EXPECT_TRUE(database_.waitUntilDrained() && objects_.waitUntilDrained());

  std::map<int, int> uploadStatuses, downloadStatuses;
  for (const Crowd::Reply& r : crowd.replies()) {
    if (r.duringFault) ++(r.upload ? uploadStatuses : downloadStatuses)[r.answer.status];
    if (const std::optional<std::string> code = servertest::codeOfReply(r.answer.body)) {
      EXPECT_TRUE(answered.emplace(*decodeLevelCode(*code), r.archive).second) << "code given twice: " << *code;
    }
  }
  for (const auto& [status, count] : uploadStatuses) {
    EXPECT_TRUE(fault.uploads.count(status)) << fault.what << ": " << count << " uploads answered " << status;
  }
  for (const auto& [status, count] : downloadStatuses) {
    EXPECT_TRUE(fault.downloads.count(status)) << fault.what << ": " << count << " downloads answered " << status;
  }
  expectWhole(answered, ports);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// ---- what does not fit the crowd ----

TEST_F(FaultTest, AnOutageTurnsHealthzTo503AndTheLogSaysWhatFailedInItsOwnWords) {
  const auto server = startServer("server");
  ASSERT_TRUE(server->running());
  const Answer stored = upload(server->port(), "Told", servertest::levelArchive("Told"));
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.body;
  const std::string level = path(*decodeLevelCode(*code), "zip");
  EXPECT_EQ(servertest::get(server->port(), "/healthz").status, 200);

  // The database stopped, then the store: what a balancer and a player get, and what the
  // operator reads (libpq's words; the store's request and why it got no answer).
  struct Outage {
    Relay& relay;
    std::vector<std::string> words;  // in the failed requests' log lines
  };
  // libpq's and the S3 client's own words, not only ours.
  const Outage outages[] = {{database_, {"cause=\"", "PostgreSQL", "server closed the connection unexpectedly"}},
                            {objects_, {"cause=\"object store: ", "127.0.0.1:", "A connection failure occurred"}}};
  std::vector<std::string> seen;  // the log lines of the requests made during each outage
  for (const Outage& outage : outages) {
    outage.relay.setDown(true);
    // The balancer learns of it within a probe's time; a player is refused at once then,
    // the upload as one to try again later, its level not even checked.
    EXPECT_TRUE(waitFor([&] { return servertest::get(server->port(), "/healthz").status == 503; })) << outage.words[1];
    EXPECT_EQ(servertest::get(server->port(), level).status, 503) << outage.words[1];
    const Answer lost = upload(server->port(), "Lost", servertest::levelArchive("Lost"));
    EXPECT_EQ(lost.status, 503) << outage.words[1];
    EXPECT_EQ(lost.retryAfter, "5");
    outage.relay.setDown(false);
    // Healthy again once it is back (a pooled connection cut by the outage is replaced).
    EXPECT_TRUE(waitFor([&] { return servertest::get(server->port(), "/healthz").status == 200; })) << outage.words[1];
    // Each request is logged as it completes: the outage's lines are all there now.
    const std::vector<std::string> log = server->logLines();
    for (const std::string& request :
         {std::string("GET /healthz 503 "), "GET " + level + " 503 ", std::string("POST /rvlup 503 ")}) {
      const auto line = std::find_if(log.rbegin(), log.rend(),
                                     [&](const std::string& l) { return l.find(request) != std::string::npos; });
      seen.push_back(line == log.rend() ? request : *line);
    }
  }
  for (std::size_t k = 0; k < seen.size(); ++k) {
    for (const std::string& words : outages[k / 3].words) {
      EXPECT_NE(seen[k].find(words), std::string::npos) << words << " in " << seen[k];
    }
  }
}

TEST_F(FaultTest, ASweepDuringAStoreOutageKeepsTheNoteAndFinishesOnceTheStoreIsBack) {
  const auto server = startServer("server", {"--sweep-interval", "1", "--orphan-grace", "600"});
  ASSERT_TRUE(server->running());
  // The store goes away; then an upload abandoned long ago is found, its note and both
  // files (written behind the server's back).
  objects_.setDown(true);
  for (const char* extension : {"zip", "jpg"}) {
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, "levels" + path(2100, extension), "abandoned"));
  }
  query("INSERT INTO pending_uploads (id, started) VALUES (2100, now() - interval '1 hour') RETURNING id");
  // Sweeps come and go during the outage (the store turns away a probe a second, and any
  // delete a sweep tries before the outage is known)...
  ASSERT_TRUE(waitFor([&] { return objects_.refused() >= 4; }));
  // ...and the note and the files are still there: nothing is left without a note.
  EXPECT_EQ(query("SELECT count(*) FROM pending_uploads"), "1");
  EXPECT_EQ(objectNames(), (std::set<std::string>{"levels/2100.jpg", "levels/2100.zip"}));
  objects_.setDown(false);
  EXPECT_TRUE(waitFor([&] { return query("SELECT count(*) FROM pending_uploads") == "0"; }));
  EXPECT_EQ(objectNames(), std::set<std::string>{});
  EXPECT_EQ(servertest::get(server->port(), "/2100.zip").status, 404);
}

// A store that takes an upload's PUT and answers nothing until the client has given up, and
// writes it only after the upload's note was swept and its id taken again by a level whose
// code was answered: the late write lands under the failed upload's own key, and the level
// that took the id downloads whole.
TEST_F(FaultTest, APutTheStoreWritesLateNeverOverwritesTheLevelThatTookItsId) {
  // Short time-outs where the upload fails: the held PUT fails within seconds, and the
  // upload's deadline passes soon. Another process sweeps and takes the next upload.
  const auto a = startServer("a", {"--db-timeout", "2", "--s3-timeout", "2"});
  const auto b = startServer("b", {"--sweep-interval", "1"});
  ASSERT_TRUE(a->running() && b->running());
  objects_.holdNextPut(".zip");
  const Answer failed = upload(a->port(), "Written late", servertest::levelArchive("Written late"));
  EXPECT_EQ(failed.status, 500) << failed.body;
  ASSERT_TRUE(waitFor([&] { return objects_.holding(); }));
  const std::set<std::int32_t> noted = ids("SELECT string_agg(id::text, ' ') FROM pending_uploads");
  ASSERT_EQ(noted.size(), 1u);
  const std::int32_t id = *noted.begin();
  const std::string lateKey =
      "levels/" + std::to_string(id) + "/" + query("SELECT token FROM pending_uploads") + ".zip";
  // Every code taken but the ones given back; the failed upload's grace time is over, and
  // its note is swept once its deadline has passed too.
  query("SELECT setval('level_ids', 1185920)");
  query("UPDATE pending_uploads SET started = started - interval '1 day'");
  ASSERT_TRUE(waitFor([&] { return ids("SELECT string_agg(id::text, ' ') FROM free_level_ids").count(id) == 1; }));
  const std::string archive = servertest::levelArchive("Taken again");
  const Answer stored = upload(b->port(), "Taken again", archive);
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  ASSERT_EQ(decodeLevelCode(*code), id);

  // The store writes the old PUT now.
  objects_.releaseHeld();
  ASSERT_TRUE(waitFor([&] { return objects_.releasedStatus() != 0; }));
  EXPECT_EQ(objects_.releasedStatus(), 200);
  for (const std::uint16_t port : {a->port(), b->port()}) {
    EXPECT_EQ(servertest::getPatiently(port, path(id, "zip"), 5).body, archive) << port;
    EXPECT_EQ(servertest::getPatiently(port, path(id, "jpg"), 5).body, servertest::thumbnail()) << port;
  }
  // What it wrote is an object of its own, which no level names: never served.
  EXPECT_TRUE(sharedStore().hasObject(place_.bucket, lateKey)) << lateKey;
  const std::set<std::string> keys = sharedStore().levelKeys(place_);
  EXPECT_EQ(keys.count(lateKey), 0u);
  for (const std::string& key : keys) EXPECT_TRUE(sharedStore().hasObject(place_.bucket, key)) << key;
}

// An upload that fails once its files are written deletes them itself before its player is
// answered: asked of the store (HEAD) under the keys its note names, right after the answer
// and long before any sweep could come (its note is minutes from stale), they are gone. A
// cleanup that named other keys would leave them for the sweep, which deletes the same keys
// later; only a look before it tells the two apart.
TEST_F(FaultTest, AFailedUploadsFilesAreGoneWhenItsAnswerIsSent) {
  const auto server = startServer("server");
  ASSERT_TRUE(server->running());
  struct Case {
    const char* what;
    const char* refusal;       // SQL that makes the database refuse the row, or nullptr
    const char* storeRefuses;  // what the store turns away, or nullptr
    int status;
    const char* cause;  // in the upload's log line
  };
  const Case cases[] = {
      {"the database refuses the row", "RAISE EXCEPTION 'levels are closed for an audit'", nullptr, 500,
       "levels are closed for an audit"},
      {"the database refuses a value",
       "RAISE EXCEPTION 'no such letters here' USING ERRCODE = 'character_not_in_repertoire'", nullptr, 400,
       "no such letters here"},
      // The archive is stored first: the thumbnail's refusal leaves it to be deleted.
      {"the store refuses the thumbnail", nullptr, ".jpg", 500, "status 503"},
  };
  for (const Case& c : cases) {
    if (c.refusal) {
      query(std::string("CREATE OR REPLACE FUNCTION refuse_levels() RETURNS trigger AS $$ BEGIN ") + c.refusal +
            "; END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse_levels BEFORE INSERT ON levels FOR EACH ROW"
            " EXECUTE FUNCTION refuse_levels()");
    }
    if (c.storeRefuses) objects_.refuseNextPut(c.storeRefuses);
    const int refusedBefore = objects_.putsRefused();
    const Answer failed = upload(server->port(), "Refused", servertest::levelArchive("Refused"));
    // Asked at once, before anything else can happen.
    std::istringstream note(query("SELECT id || ' ' || token || ' ' || token_keys FROM pending_uploads"));
    ASSERT_FALSE(note.str().empty()) << c.what << ": no note left";
    std::string id, token, tokenKeys;
    note >> id >> token >> tokenKeys;
    std::vector<std::string> left;
    for (const char* extension : {".zip", ".jpg"}) {
      const std::string key = "levels/" + id + "/" + token + extension;
      if (sharedStore().hasObject(place_.bucket, key)) left.push_back(key);
    }
    EXPECT_EQ(failed.status, c.status) << c.what << ": " << failed.body;
    // The note names the upload's keys, and stays for the sweep.
    EXPECT_EQ(tokenKeys, "true") << c.what << ": the note " << note.str();
    EXPECT_EQ(left, std::vector<std::string>{}) << c.what;
    // Its files were written: the database saw the row only after both were stored; the
    // store refused the thumbnail only after it took the archive.
    const std::vector<std::string> log = server->logLines();
    const auto line = std::find_if(log.rbegin(), log.rend(),
                                   [](const std::string& l) { return l.find(" POST /rvlup ") != std::string::npos; });
    ASSERT_NE(line, log.rend()) << c.what;
    EXPECT_NE(line->find(" POST /rvlup " + std::to_string(c.status) + " "), std::string::npos)
        << c.what << ": " << *line;
    EXPECT_NE(line->find(c.cause), std::string::npos) << c.what << ": " << *line;
    EXPECT_EQ(objects_.putsRefused(), refusedBefore + (c.storeRefuses ? 1 : 0)) << c.what;
    if (c.refusal) query("DROP TRIGGER refuse_levels ON levels");
    query("DELETE FROM pending_uploads");
  }
  EXPECT_EQ(rows(), std::set<std::int32_t>{});
}

// An upload under way whose note looks older than any grace time (a note aged by hand here;
// a clock set back would do the same): no sweep fences it while its upload's deadline is to
// come, and the upload, once its store answers, is stored and served.
TEST_F(FaultTest, ASweepNeverFencesAnUploadUnderWay) {
  // A patient store: the upload waits on its held PUT while another process sweeps.
  const auto a = startServer("a", {"--s3-timeout", "60"});
  ASSERT_TRUE(a->running());
  objects_.holdNextPut(".zip");
  const std::string archive = servertest::levelArchive("Under way");
  std::thread player;
  Answer stored;
  player = std::thread([&] { stored = upload(a->port(), "Under way", archive); });
  const bool held = waitFor([&] { return objects_.holding(); });
  // Its note made as old as an abandoned one, and beside it one truly abandoned.
  query("UPDATE pending_uploads SET started = started - interval '1 day'");
  query("INSERT INTO pending_uploads (id, started) VALUES (2700, now() - interval '1 day') RETURNING id");
  {
    const auto sweeper = startServer("sweeper");
    EXPECT_TRUE(sweeper->running());
    EXPECT_TRUE(waitFor([&] { return ids("SELECT string_agg(id::text, ' ') FROM free_level_ids").count(2700) == 1; }));
  }
  const std::string untouched =
      query("SELECT bool_and(sweeper IS NULL AND deadline > now()) FROM pending_uploads WHERE id <> 2700");
  objects_.releaseHeld();
  player.join();
  ASSERT_TRUE(held);
  EXPECT_EQ(untouched, "t");
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  EXPECT_EQ(servertest::get(a->port(), path(*decodeLevelCode(*code), "zip")).body, archive);
}

TEST_F(FaultTest, AnUploadToldItFailedIsNeverServedOnceItsServerWasKilled) {
  // The commit lands, its answer is lost and the database goes out of reach before the
  // server can ask how it ended: the player is told the upload failed. Killed at that
  // instant, the server has had no chance to take the row back; started again on its data
  // folder, it does so before it serves, and one sweep leaves nothing of the level.
  auto a = startServer("a");
  ASSERT_TRUE(a->running());
  std::map<std::int32_t, std::string> answered;
  const std::string kept = servertest::levelArchive("Kept");
  const Answer stored = upload(a->port(), "Kept", kept);
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  answered[*decodeLevelCode(*code)] = kept;

  database_.loseNextCommitAnswer(true);
  const Answer failed = upload(a->port(), "Withdrawn", servertest::levelArchive("Withdrawn"));
  EXPECT_EQ(failed.status, 500) << failed.body;
  ASSERT_EQ(database_.commitAnswersLost(), 1);
  a->kill9();
  database_.setDown(false);
  // The row did land: a level its player was told is not there.
  std::set<std::int32_t> landed = rows();
  landed.erase(answered.begin()->first);
  ASSERT_EQ(landed.size(), 1u) << ::testing::PrintToString(rows());
  const std::int32_t withdrawn = *landed.begin();

  a = startServer("a");
  const auto other = startServer("other");
  ASSERT_TRUE(a->running() && other->running());
  for (std::uint16_t port : {a->port(), other->port()}) {
    EXPECT_EQ(servertest::get(port, path(withdrawn, "zip")).status, 404) << port;
  }
  expectWhole(answered, {a->port(), other->port()});
}

TEST_F(FaultTest, TwoSharedProcessesOnOneDataFolderKeepToTheirOwnScratch) {
  // Both on one --data (the default when it is left out); one killed and started again,
  // three times, while players keep uploading to the other.
  const auto a = startServer("same");
  auto b = startServer("same");
  ASSERT_TRUE(a->running() && b->running());
  const servertest::UploadRound round = servertest::uploadAtOnce({a->port(), b->port()}, 40, 8, "Same");
  std::map<std::int32_t, std::string> answered;
  for (std::size_t k = 0; k < round.replies.size(); ++k) {
    const std::optional<std::string> code = servertest::codeOfReply(round.replies[k].body);
    ASSERT_TRUE(code) << round.replies[k].status << " " << round.replies[k].body;
    answered[*decodeLevelCode(*code)] = round.archives[k];
  }
  Crowd crowd({a->port()}, {answered.begin()->first}, 6, 0);
  for (int restart = 0; restart < 3; ++restart) {
    const std::size_t before = crowd.codes();
    ASSERT_TRUE(waitFor([&] { return crowd.codes() >= before + 5; }));
    b->kill9();
    b = startServer("same");
    ASSERT_TRUE(b->running());
  }
  crowd.stop();
  // Not one upload to the survivor failed, and its levels are whole on both.
  for (const Crowd::Reply& r : crowd.replies()) {
    const std::optional<std::string> code = servertest::codeOfReply(r.answer.body);
    ASSERT_TRUE(code) << r.answer.status << " " << r.answer.body;
    answered[*decodeLevelCode(*code)] = r.archive;
  }
  expectWhole(answered, {a->port(), b->port()});
}

TEST_F(FaultTest, TheStoreOnAnIpAddressIsNamedInThePathAndAWrongChoiceSaysWhy) {
  // Every other test reaches the store at 127.0.0.1 (path addressing chosen by itself);
  // told to name the bucket in the host there, the start stops and names the request.
  const std::string err = folder_.file("err.txt");
  const std::string command = std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " + folder_.file("d") +
                              " --config " + settings_ + " --s3-addressing host > /dev/null 2> " + err;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string text = fileText(err);
  EXPECT_NE(text.find("bucket named in the host"), std::string::npos) << text;
  EXPECT_NE(text.find("http://" + place_.bucket + ".127.0.0.1:"), std::string::npos) << text;
  const auto server = startServer("ip");
  ASSERT_TRUE(server->running());
  const Answer up = upload(server->port(), "On an address", servertest::levelArchive("On an address"));
  ASSERT_TRUE(servertest::codeOfReply(up.body)) << up.body;
}

// ---- a hang under a crowd of players, and a start on a backlog ----

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST_F(FaultTest, AHangCostsADownloadNoMoreThanItsDeadlineAndHealthzAnswersAtOnceThroughout) {
  // The levels, stored before the crowd comes.
  std::vector<std::int32_t> known;
  {
    const auto loader = startServer("loader");
    ASSERT_TRUE(loader->running());
    const servertest::UploadRound round = servertest::uploadAtOnce({loader->port()}, 8, 4, "Hang");
    for (const Answer& reply : round.replies) {
      const std::optional<std::string> code = servertest::codeOfReply(reply.body);
      ASSERT_TRUE(code) << reply.status << " " << reply.body;
      known.push_back(*decodeLevelCode(*code));
    }
  }
  // A request's deadline well below the database's and the store's time-outs: an answer
  // later than it could only come from a request left waiting, never from a call giving up.
  // The players come from many addresses, through a balancer the servers trust to name
  // them, so that each request's log line is found by its client.
  constexpr int kDeadline = 3;
  constexpr int kCallTimeout = 8;
  std::vector<std::string> quick = {"--db-timeout",
                                    std::to_string(kCallTimeout),
                                    "--s3-timeout",
                                    std::to_string(kCallTimeout),
                                    "--connections-per-address",
                                    "0",
                                    "--trusted-proxies",
                                    "127.0.0.1"};
  quick.insert(quick.end(), {"--request-deadline", std::to_string(kDeadline)});
  const auto a = startServer("a", quick);
  const auto b = startServer("b", quick);
  ASSERT_TRUE(a->running() && b->running());
  const std::vector<std::uint16_t> ports = {a->port(), b->port()};

  // Two hundred players downloading, each waiting as a 503 asks, and a balancer's checks.
  Crowd crowd(ports, known, 0, 200, true);
  HealthChecks balancer(ports);
  // Both servers serve downloads and say they are healthy, as asked after `since`.
  const auto serving = [&](Clock::time_point since) {
    std::set<std::size_t> served;
    for (const Crowd::Reply& r : crowd.replies()) {
      if (r.began >= since && r.answer.status == 200) served.insert(r.server);
    }
    return served.size() == ports.size() && balancer.allAnswered(200, since, ports.size());
  };
  struct Hang {
    const char* what;
    void (*freeze)(bool);
    Clock::time_point from, to;
  };
  Hang hangs[] = {{"the store", [](bool on) { servertest::freeze(swiftProxy(), on); }, {}, {}},
                  {"the database", [](bool on) { sharedStore().postgres().freeze(on); }, {}, {}}};
  for (Hang& hang : hangs) {
    const Clock::time_point before = Clock::now();
    ASSERT_TRUE(waitFor([&] { return serving(before); })) << hang.what;
    // What began after it was frozen and was answered before it was let go met the hang.
    hang.freeze(true);
    hang.from = Clock::now();
    // Frozen for thirty seconds, and until the balancer has heard 503 from both.
    const bool noticed = waitFor([&] {
      return Clock::now() - hang.from >= std::chrono::seconds(30) && balancer.allAnswered(503, hang.from, ports.size());
    });
    hang.to = Clock::now();
    hang.freeze(false);
    EXPECT_TRUE(noticed) << hang.what << ": the balancer never heard 503 from both servers";
    EXPECT_TRUE(waitFor([&] { return serving(hang.to); })) << hang.what << ": not serving again after it";
  }
  crowd.stop();
  balancer.stop();
  const std::vector<Crowd::Reply> downloads = crowd.replies();
  const std::vector<HealthChecks::Check> checks = balancer.checks();

  // The servers' own time for each request, from its log line. A line is written as its
  // answer goes out: every request answered has its line once the log has caught up.
  std::vector<std::map<std::string, Served>> served(ports.size());
  std::vector<std::string> unlogged;
  const auto readLogs = [&] {
    served = {servedByClient(a->logLines()), servedByClient(b->logLines())};
    unlogged.clear();
    for (const Crowd::Reply& r : downloads) {
      if (r.answer.status > 0 && !served[r.server].count(r.client)) unlogged.push_back(r.client);
    }
    for (const HealthChecks::Check& c : checks) {
      for (const std::string& client : {c.client, c.referenceClient}) {
        if (c.status > 0 && !served[c.server].count(client)) unlogged.push_back(client);
      }
    }
    return unlogged.empty();
  };
  EXPECT_TRUE(waitFor(readLogs)) << unlogged.size() << " requests answered without a log line, among them "
                                 << unlogged.front();
  const auto serverSeconds = [&](std::size_t server, const std::string& client) {
    const auto s = served[server].find(client);
    return s == served[server].end() ? 0.0 : s->second.seconds;
  };

  // What "at once" takes in a server at this load: the slowest of the requests the servers
  // answered without asking anything (404), asked beside the health checks. The servers'
  // own time is the promise: a download waits on the hung store no longer than its deadline
  // (the answer then goes out at once), a health check and a refusal wait on nothing. The
  // client's time is bounded only loosely: its threads, two hundred in this process, run
  // late on a starved machine however fast the server answered; but no answer may take two
  // calls' time-outs.
  double atOnce = 0, atOnceSeen = 0;
  for (const HealthChecks::Check& c : checks) {
    atOnce = std::max(atOnce, serverSeconds(c.server, c.referenceClient));
    atOnceSeen = std::max(atOnceSeen, c.reference);
  }
  const auto beyond = [&](double serverSecs, double clientSecs, double allowed) {
    return serverSecs > allowed + atOnce + 1.5 || clientSecs >= 2 * kCallTimeout;
  };
  // Whatever the store did, no download waited beyond its deadline, and every health check
  // was answered at once.
  double longestDownload = 0, longestCheck = 0, longestSeen = 0;
  std::size_t late = 0, slowChecks = 0;
  for (const Crowd::Reply& r : downloads) {
    const double seconds = serverSeconds(r.server, r.client);
    longestDownload = std::max(longestDownload, seconds);
    longestSeen = std::max(longestSeen, r.seconds());
    late += beyond(seconds, r.seconds(), kDeadline);
  }
  for (const HealthChecks::Check& c : checks) {
    const double seconds = serverSeconds(c.server, c.client);
    longestCheck = std::max(longestCheck, seconds);
    slowChecks += beyond(seconds, c.seconds(), 0) || (c.status != 200 && c.status != 503);
  }
  EXPECT_EQ(late, 0u) << "of " << downloads.size() << " downloads; the longest took " << longestDownload
                      << " s in its server (" << longestSeen << " s for its client), an answer at once up to " << atOnce
                      << " s";
  EXPECT_EQ(slowChecks, 0u) << "of " << checks.size() << " health checks; the longest took " << longestCheck
                            << " s in its server, an answer at once up to " << atOnce << " s";
  std::printf(
      "%zu downloads, the longest %.2f s in its server (%.2f s for the slowest client); %zu health checks, the"
      " longest %.2f s in its server; answers at once up to %.2f s in the servers (%.2f s for their clients)\n",
      downloads.size(), longestDownload, longestSeen, checks.size(), longestCheck, atOnce, atOnceSeen);

  for (const Hang& hang : hangs) {
    for (std::size_t k = 0; k < ports.size(); ++k) {
      // The balancer hears of it within a probe's time-out of its start...
      std::optional<HealthChecks::Check> first;
      for (const HealthChecks::Check& c : checks) {
        if (c.server == k && c.began >= hang.from && c.status == 503 && (!first || c.answered < first->answered)) {
          first = c;
        }
      }
      ASSERT_TRUE(first) << hang.what << " on server " << k;
      const double heard = std::chrono::duration<double>(first->answered - hang.from).count();
      // The probes, a second apart, wait a call's time-out for an answer: the balancer hears
      // of it within that thrice over, plus what an answer at once took for a client.
      EXPECT_LT(heard, 3 * (kCallTimeout + 1) + atOnceSeen) << hang.what << " on server " << k;
      // ...and from then until it is over, every check says 503, every download is refused at
      // once with a time to come back, and nothing is served.
      std::size_t refused = 0, wrong = 0;
      double longest = 0, longestClient = 0;
      for (const HealthChecks::Check& c : checks) {
        wrong += c.server == k && c.began >= first->answered && c.answered < hang.to && c.status != 503;
      }
      for (const Crowd::Reply& r : downloads) {
        if (r.server != k || r.began < hang.from || r.answered >= hang.to) continue;
        wrong += r.answer.status != 503 || r.answer.retryAfter != "5";
        if (r.began < first->answered) continue;
        ++refused;
        longest = std::max(longest, serverSeconds(k, r.client));
        longestClient = std::max(longestClient, r.seconds());
      }
      EXPECT_EQ(wrong, 0u) << hang.what << " on server " << k;
      EXPECT_GE(refused, 20u) << hang.what << " on server " << k;
      EXPECT_FALSE(beyond(longest, longestClient, 0))
          << hang.what << " on server " << k << ": not refused at once (" << longest << " s in the server, "
          << longestClient << " s for its client)";
      std::printf(
          "%s frozen: server %zu heard of it after %.1f s; %zu downloads refused after that, the longest %.2f s in the"
          " server (%.2f s for its client)\n",
          hang.what, k, heard, refused, longest, longestClient);
    }
  }
}

TEST_F(FaultTest, AServerOnABacklogOfAbandonedUploadsListensAtOnceAndStopsInTheMiddleOfItsSweep) {
  {
    // The first start makes the schema and the bucket.
    const auto first = startServer("first");
    ASSERT_TRUE(first->running());
  }
  // How long a start and a stop take on this machine now, with nothing to sweep: the
  // backlog may add two seconds to neither.
  const auto startAndStop = [&](std::unique_ptr<LevelServerProcess>& server, const std::function<void()>& between) {
    const Clock::time_point starting = Clock::now();
    server = startServer("server");
    const double listening = secondsSince(starting);
    EXPECT_TRUE(server->running());
    between();
    const Clock::time_point stopping = Clock::now();
    EXPECT_EQ(server->stop(), 0);
    return std::make_pair(listening, secondsSince(stopping));
  };
  std::unique_ptr<LevelServerProcess> server;
  const auto [usualStart, usualStop] = startAndStop(server, [] {});
  // The backlog an outage leaves: a thousand uploads abandoned an hour ago.
  query(
      "INSERT INTO pending_uploads (id, started) SELECT id, now() - interval '1 hour'"
      " FROM generate_series(3000, 3999) AS id RETURNING id");
  ASSERT_EQ(notes(), 1000);
  // Stopped while it sweeps.
  const auto [listening, stopped] = startAndStop(server, [&] { EXPECT_TRUE(waitFor([&] { return notes() < 1000; })); });
  EXPECT_LT(listening, usualStart + 2) << "seconds before it listened";
  EXPECT_LT(stopped, usualStop + 2) << "seconds before it stopped";
  const int left = notes();
  EXPECT_GT(left, 0) << "the sweep was over before the stop came";
  std::printf(
      "listening after %.2f s (%.2f s without a backlog), stopped %.2f s after SIGTERM (%.2f s) with %d notes"
      " left\n",
      listening, usualStart, stopped, usualStop, left);
  // The next start takes the sweep up where it was left; every id swept is free again.
  server = startServer("server");
  ASSERT_TRUE(server->running());
  EXPECT_TRUE(waitFor([&] { return notes() < left; })) << notes();
  server->stop();
  EXPECT_EQ(std::atoi(query("SELECT count(*) FROM free_level_ids").c_str()), 1000 - notes());
}

// ---- a start on a database or a store that does not answer, or that refuses ----

// The server binary as a child that nobody waits for to listen (its start may never get
// that far), its output in files: its pid.
pid_t spawnServer(std::vector<std::string> args, const std::string& out, const std::string& err) {
  args.insert(args.begin(), {RV_LEVELSERVER_BINARY, "--port", "0"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Its store is on 127.0.0.1: a machine's own proxy must not stand between them.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

// Waits for a child to end (two minutes at most, then it is killed): its exit status, or -1
// when it was killed or ended by a signal.
int exitStatus(pid_t pid) {
  const Clock::time_point end = Clock::now() + std::chrono::minutes(2);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SIGTERM, then the seconds until the process ended and its exit status.
std::pair<double, int> stopTimed(pid_t pid) {
  const Clock::time_point stopping = Clock::now();
  ::kill(pid, SIGTERM);
  const int status = exitStatus(pid);
  return {secondsSince(stopping), status};
}

// What is frozen at the start: the database (all of PostgreSQL) or the store (Swift's proxy).
struct FrozenAtStart {
  const char* what;
  bool database;
  void (*freeze)(bool on);
};
const FrozenAtStart kFrozenAtStart[] = {
    {"database", true, [](bool on) { sharedStore().postgres().freeze(on); }},
    {"store", false, [](bool on) { servertest::freeze(swiftProxy(), on); }},
};

class FrozenStartTest : public FaultTest, public ::testing::WithParamInterface<FrozenAtStart> {
 protected:
  Relay& relayOf(const FrozenAtStart& frozen) { return frozen.database ? database_ : objects_; }
};

TEST_P(FrozenStartTest, AStopWhileTheStartWaitsOnItEndsTheProcessAtOnce) {
  const FrozenAtStart& frozen = GetParam();
  // The schema and the bucket are made, as for any start but the first; then how long a
  // stop takes on this machine now, with everything answering.
  double usualStop = 0;
  {
    const auto first = startServer("first");
    ASSERT_TRUE(first->running());
    const Clock::time_point stopping = Clock::now();
    EXPECT_EQ(first->stop(), 0);
    usualStop = secondsSince(stopping);
  }
  Relay& relay = relayOf(frozen);
  const int before = relay.accepted();
  frozen.freeze(true);
  // Time-outs far beyond the test's: the start still waits on what is frozen when the stop
  // comes, once the server has reached it.
  const pid_t server = spawnServer(
      {"--config", settings_, "--data", folder_.file("server"), "--db-timeout", "300", "--s3-timeout", "300"},
      folder_.file("out.txt"), folder_.file("err.txt"));
  const bool reached = waitFor([&] { return relay.accepted() > before; });
  const auto [stopped, status] = stopTimed(server);
  frozen.freeze(false);
  EXPECT_TRUE(reached) << frozen.what;
  EXPECT_EQ(status, 0) << frozen.what << ": " << fileText(folder_.file("err.txt"));
  EXPECT_LT(stopped, usualStop + 2) << frozen.what << " frozen: seconds from SIGTERM to the end of the process";
  EXPECT_EQ(fileText(folder_.file("out.txt")).find("listening"), std::string::npos) << "the start was over";
  std::printf("%s frozen at the start: ended %.2f s after SIGTERM (%.2f s with nothing frozen)\n", frozen.what, stopped,
              usualStop);
}

TEST_P(FrozenStartTest, AStartOnItListensAnswers503AtOnceAndFinishesOnceItThaws) {
  const FrozenAtStart& frozen = GetParam();
  // The first start of this database and bucket: once it thaws, the schema and the bucket
  // are made then.
  frozen.freeze(true);
  const auto server = startServer("server");
  const auto other = startServer("other");
  const bool listening = server->running() && other->running();
  std::vector<Answer> whileFrozen;
  double frozenStop = 0;
  if (listening) {
    whileFrozen = {servertest::get(server->port(), "/healthz"), servertest::get(server->port(), "/2000.zip"),
                   upload(server->port(), "Early", servertest::levelArchive("Early"))};
    // A stop while the start is still to be finished ends it at once too.
    const Clock::time_point stopping = Clock::now();
    EXPECT_EQ(other->stop(), 0);
    frozenStop = secondsSince(stopping);
  }
  frozen.freeze(false);
  ASSERT_TRUE(listening) << frozen.what << " frozen: never listened";
  for (const Answer& answer : whileFrozen) {
    EXPECT_EQ(answer.status, 503) << frozen.what << ": " << answer.body;
    EXPECT_EQ(answer.retryAfter, "5") << frozen.what;
  }
  // Answered from what the start knows, never by waiting on what is frozen.
  const std::vector<std::string> log = server->logLines();
  for (const char* request : {"GET /healthz 503 ", "GET /2000.zip 503 ", "POST /rvlup 503 "}) {
    EXPECT_NE(servertest::lineWith(log, request).find("at the start"), std::string::npos)
        << request << " in " << ::testing::PrintToString(log);
  }

  // Once it answers, the start is finished and the server serves.
  EXPECT_TRUE(waitFor([&] { return servertest::get(server->port(), "/healthz").status == 200; })) << frozen.what;
  const std::string archive = servertest::levelArchive("Thawed");
  const Answer stored = upload(server->port(), "Thawed", archive);
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  const std::int32_t id = *decodeLevelCode(*code);
  EXPECT_EQ(servertest::get(server->port(), path(id, "zip")).body, archive);
  EXPECT_EQ(rows(), std::set<std::int32_t>{id});
  EXPECT_EQ(objectNames(), sharedStore().levelKeys(place_));
  const Clock::time_point stopping = Clock::now();
  EXPECT_EQ(server->stop(), 0);
  const double usualStop = secondsSince(stopping);
  EXPECT_LT(frozenStop, usualStop + 2) << frozen.what << " frozen: seconds from SIGTERM to the end of the process";
  std::printf("%s frozen at the start: stopped %.2f s after SIGTERM once listening (%.2f s once thawed)\n", frozen.what,
              frozenStop, usualStop);
}

INSTANTIATE_TEST_SUITE_P(Frozen, FrozenStartTest, ::testing::ValuesIn(kFrozenAtStart),
                         [](const ::testing::TestParamInfo<FrozenAtStart>& info) { return info.param.what; });

TEST_F(FaultTest, ADatabaseOrStoreThatRefusesStopsTheStartWithItsReasonAlsoWhenItAnswersLate) {
  const std::string missingDatabase = "host=127.0.0.1 port=" + std::to_string(database_.port()) +
                                      " dbname=nosuch user=rv sslmode=disable gssencmode=disable";
  struct Refusal {
    const char* what;
    std::vector<std::string> args;
    const char* words;  // in the reason on stderr
  };
  const Refusal refusals[] = {
      {"a database it does not have", {"--postgresql", missingDatabase}, "database \"nosuch\" does not exist"},
      {"keys the store does not know", {"--s3-secret-key", "wrong"}, "status 403"},
  };
  for (const Refusal& refusal : refusals) {
    std::vector<std::string> args = {"--config", settings_, "--data", folder_.file("refused")};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    const pid_t server = spawnServer(args, folder_.file("out.txt"), folder_.file("err.txt"));
    EXPECT_EQ(exitStatus(server), 1) << refusal.what;
    EXPECT_NE(fileText(folder_.file("err.txt")).find(refusal.words), std::string::npos)
        << refusal.what << ": " << fileText(folder_.file("err.txt"));
    EXPECT_EQ(fileText(folder_.file("out.txt")).find("listening"), std::string::npos) << refusal.what;
  }
  // Out of reach at the start, the database refuses once it is reached: the server, which
  // listened meanwhile, stops with the reason.
  database_.setDown(true);
  const pid_t server =
      spawnServer({"--config", settings_, "--data", folder_.file("late"), "--postgresql", missingDatabase},
                  folder_.file("out.txt"), folder_.file("err.txt"));
  EXPECT_TRUE(waitFor([&] { return fileText(folder_.file("out.txt")).find("listening") != std::string::npos; }));
  database_.setDown(false);
  EXPECT_EQ(exitStatus(server), 1);
  EXPECT_NE(fileText(folder_.file("err.txt")).find("database \"nosuch\" does not exist"), std::string::npos)
      << fileText(folder_.file("err.txt"));
}

TEST_F(FaultTest, TheCodeOfAFailedUploadIsGivenAgainOnlyOnceNoProcessCanCommitIt) {
  const auto a = startServer("a");
  ASSERT_TRUE(a->running());
  // An upload told it failed whose commit landed, and whose server cannot take it back yet:
  // the database is out of its reach.
  database_.loseNextCommitAnswer(true);
  const Answer failed = upload(a->port(), "Withdrawn", servertest::levelArchive("Withdrawn"));
  EXPECT_EQ(failed.status, 500) << failed.body;
  ASSERT_EQ(database_.commitAnswersLost(), 1);
  const std::set<std::int32_t> landed = rows();
  ASSERT_EQ(landed.size(), 1u);
  const std::int32_t withdrawn = *landed.begin();
  // Behind the server's back: an upload abandoned two hours ago, and one under way now,
  // whose commit may still come.
  query(
      "INSERT INTO pending_uploads (id, token, started, deadline) VALUES"
      " (2500, 'abandoned', now() - interval '2 hours', now() - interval '2 hours'),"
      " (2501, 'under way', now(), now() + interval '1 hour') RETURNING id");
  const auto freeIds = [&] { return ids("SELECT string_agg(id::text, ' ') FROM free_level_ids"); };
  const auto sweep = [&](const std::set<std::int32_t>& free) {
    // On the database itself, not through the relay, and with a grace time of ten minutes.
    const auto sweeper = startServer(
        "sweeper", {"--orphan-grace", "600", "--postgresql", sharedStore().postgres().conninfo(place_.database)});
    ASSERT_TRUE(sweeper->running());
    EXPECT_TRUE(waitFor([&] { return freeIds() == free; })) << ::testing::PrintToString(freeIds());
  };
  // While the withdrawn upload's row stands, only the abandoned upload's id is free.
  sweep({2500});
  EXPECT_EQ(rows(), std::set<std::int32_t>{withdrawn});
  // Once its server reaches the database and takes it back, its id is free too.
  database_.setDown(false);
  EXPECT_TRUE(waitFor([&] { return rows().empty(); }));
  sweep({2500, withdrawn});
  EXPECT_EQ(ids("SELECT string_agg(id::text, ' ') FROM pending_uploads"), std::set<std::int32_t>{2501});

  // New levels take them, the one free the longest first, then the sequence's next; never
  // the one under way. Each is whole: nothing of the level that failed is left under its id.
  ASSERT_TRUE(waitFor([&] { return servertest::get(a->port(), "/healthz").status == 200; }));
  std::vector<std::int32_t> given;
  std::map<std::int32_t, std::string> answered;
  for (const char* name : {"Again 1", "Again 2", "Fresh"}) {
    const std::string archive = servertest::levelArchive(name);
    const Answer stored = upload(a->port(), name, archive);
    const std::optional<std::string> code = servertest::codeOfReply(stored.body);
    ASSERT_TRUE(code) << stored.status << " " << stored.body;
    given.push_back(*decodeLevelCode(*code));
    answered[given.back()] = archive;
  }
  EXPECT_EQ(given[0], 2500);
  EXPECT_EQ(given[1], withdrawn);
  EXPECT_GT(given[2], withdrawn);
  EXPECT_NE(given[2], 2501);
  EXPECT_TRUE(freeIds().empty());
  for (const auto& [id, archive] : answered) {
    EXPECT_EQ(servertest::get(a->port(), path(id, "zip")).body, archive) << id;
    EXPECT_EQ(servertest::get(a->port(), path(id, "jpg")).body, servertest::thumbnail()) << id;
  }
}

TEST(FolderFaults, ASecondProcessOnTheSameFolderStopsAndTheFirstLosesNothing) {
  TempFolder folder("levelserver-folder-twice");
  const std::string data = folder.file("data");
  LevelServerProcess first(RV_LEVELSERVER_BINARY, data);
  ASSERT_TRUE(first.running());
  const std::string err = folder.file("err.txt");
  const int status =
      // Bounded: a second server that did start would serve until stopped.
      std::system(
          ("timeout 120 " + std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " + data + " > /dev/null 2> " + err)
              .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(fileText(err).find("is in use by another level server"), std::string::npos) << fileText(err);
  const servertest::UploadRound round = servertest::uploadAtOnce({first.port()}, 40, 8, "Once");
  for (std::size_t k = 0; k < round.replies.size(); ++k) {
    const std::optional<std::string> code = servertest::codeOfReply(round.replies[k].body);
    ASSERT_TRUE(code) << round.replies[k].body;
    EXPECT_EQ(servertest::get(first.port(), path(*decodeLevelCode(*code), "zip")).body, round.archives[k]);
  }
  // Its scratch is its own: what an ended run left is cleared, a running one's is not.
  first.kill9();
  LevelServerProcess again(RV_LEVELSERVER_BINARY, data);
  ASSERT_TRUE(again.running());
  EXPECT_TRUE(std::filesystem::is_empty(data + "/tmp"));
}

}  // namespace
