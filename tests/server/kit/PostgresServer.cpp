/*
 * Starts a throwaway PostgreSQL cluster for the tests and stops it again. start() finds the server
 * programs, makes a temporary folder and hands it to an unprivileged user, runs initdb, launches
 * postgres on a fresh port, then polls until the server answers or exits. Any failure is recorded
 * in problem_. The destructor sends SIGINT, reaps the process and deletes the folder.
 * createDatabase and queryValue each open a connection of their own, which ConnDeleter closes when
 * they return.
 */
#include "tests/server/kit/PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/net/kit/FaultServer.h"
#include "tests/server/kit/Freeze.h"

namespace servertest {

namespace {

constexpr const char* kUser = "rv";

bool isProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// The folder of initdb, pg_ctl and postgres: the PATH's (a link is followed to the real
// folder), else the newest of Debian's versioned folders.
std::string serverBinFolder() {
  // PATH is split at ':' with `at <= size` so the last entry is examined too. Empty entries are
  // skipped: "a::b" yields "a", "", "b".
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t end = std::min(list.find(':', at), list.size());
      const std::string dir = list.substr(at, end - at);
      if (!dir.empty() && isProgram(dir + "/initdb") && isProgram(dir + "/postgres")) {
        std::error_code ec;
        // When initdb on the PATH is a link, its real folder is preferred, but only if postgres
        // sits beside it there; otherwise the PATH folder itself is used.
        const auto real = std::filesystem::canonical(dir + "/initdb", ec);
        if (!ec && isProgram(real.parent_path().string() + "/postgres")) return real.parent_path().string();
        return dir;
      }
      at = end + 1;
    }
  }
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = e.path().string() + "/bin";
    // The folder name is read as a number ("15" gives 15, a non-numeric name gives 0), so the
    // highest version with an initdb wins. With no /usr/lib/postgresql, ec is set, nothing is
    // iterated and "" is returned.
    const int version = std::atoi(e.path().filename().c_str());
    if (isProgram(bin + "/initdb") && version > bestVersion) {
      best = bin;
      bestVersion = version;
    }
  }
  return best;
}

// libpq asks for PQfinish even on a connection that failed, so the unique_ptr frees the object on
// every path.
struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};

}  // namespace

PostgresServer::PostgresServer(bool durable) {
  if (!start(durable)) std::fprintf(stderr, "postgres: %s (logs in %s)\n", problem_.c_str(), folder_.c_str());
}

PostgresServer::~PostgresServer() {
  if (pid_ > 0) {
    // Fast shutdown: sessions are ended, nothing is kept anyway.
    ::kill(pid_, SIGINT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // After a failure the folder is kept so the logs named by the constructor's message can still be
  // read.
  if (!folder_.empty() && problem_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

pid_t PostgresServer::spawn(const std::vector<std::string>& argv, const std::string& log) {
  // A test program that dies takes the database with it.
  return user_.spawn(argv, log, {{"HOME", folder_}, {"LC_ALL", "C"}}, SIGINT);
}

bool PostgresServer::start(bool durable) {
  folder_ = nettest::makeTempFolder("pg");
  if (folder_.empty()) {
    problem_ = "no temporary folder";
    return false;
  }
  bin_ = serverBinFolder();
  if (bin_.empty()) {
    problem_ = "no initdb (is postgresql-15 installed?)";
    return false;
  }
  if (!user_.available()) {
    problem_ = "no unprivileged user to run PostgreSQL as";
    return false;
  }
  user_.handOver(folder_);
  const std::string data = folder_ + "/data";
  const pid_t init = spawn({bin_ + "/initdb", "-D", data, "-U", kUser, "-A", "trust", "-E", "UTF8", "--locale=C",
                            "--no-sync", "--no-instructions"},
                           folder_ + "/initdb.log");
  int status = 0;
  // A failed spawn, a signal or any non-zero exit all count as initdb failing.
  if (init <= 0 || ::waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problem_ = "initdb failed";
    return false;
  }
  port_ = nettest::refusedPort();
  std::vector<std::string> argv = {bin_ + "/postgres",
                                   "-D",
                                   data,
                                   "-p",
                                   std::to_string(port_),
                                   "-c",
                                   "listen_addresses=127.0.0.1",
                                   "-c",
                                   "unix_socket_directories=" + folder_,
                                   "-c",
                                   "max_connections=300"};
  // These settings trade crash safety for speed, which matters only when the database itself is
  // killed.
  if (!durable) {
    for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
      argv.insert(argv.end(), {"-c", setting});
    }
  }
  pid_ = spawn(argv, folder_ + "/postgres.log");
  // Generous: a loaded machine takes its time.
  const std::string probe = conninfo("postgres") + " connect_timeout=5";
  // The loop runs for up to 2400 × 50 ms, about two minutes, plus each ping's own timeout. The
  // exit check comes first, so a server that dies is reported at once instead of being waited out.
  for (int i = 0; i < 2400; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem_ = "postgres ended at start";
      return false;
    }
    if (PQping(probe.c_str()) == PQPING_OK) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  problem_ = "postgres did not answer";
  return false;
}

void PostgresServer::freeze(bool frozen) const {
  if (pid_ > 0) freezeTree(pid_, frozen);
}

std::string PostgresServer::conninfo(const std::string& database) const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database + " user=" + kUser;
}

bool PostgresServer::createDatabase(const std::string& name) {
  const std::unique_ptr<PGconn, ConnDeleter> c(PQconnectdb(conninfo("postgres").c_str()));
  if (PQstatus(c.get()) != CONNECTION_OK) return false;
  // The name is quoted, so a mixed-case name is kept exactly as given.
  PGresult* r = PQexec(c.get(), ("CREATE DATABASE \"" + name + "\"").c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  return ok;
}

std::string PostgresServer::queryValue(const std::string& database, const std::string& sql) const {
  const std::unique_ptr<PGconn, ConnDeleter> c(PQconnectdb(conninfo(database).c_str()));
  if (PQstatus(c.get()) != CONNECTION_OK) {
    throw std::runtime_error("cannot reach the test's PostgreSQL: " + std::string(PQerrorMessage(c.get())));
  }
  PGresult* r = PQexec(c.get(), sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  std::string value;
  // Only row 0, column 0 is read. For NULL, PQgetvalue gives an empty string, so the result is "".
  if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
  // The message is copied before PQclear because it points into the result.
  const std::string error = PQresultErrorMessage(r);
  PQclear(r);
  // COMMAND_OK is accepted as well, so a statement that returns no rows yields "" instead of
  // throwing.
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw std::runtime_error("the test's PostgreSQL refused \"" + sql + "\": " + error);
  }
  return value;
}

}  // namespace servertest
