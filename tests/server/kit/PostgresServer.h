#pragma once
// A throwaway PostgreSQL cluster for the level server's tests and benchmark: initdb into a
// folder of its own in /tmp, the server on a free port of 127.0.0.1 (no Unix socket
// elsewhere than that folder), trust authentication for the user "rv". Started as root it
// runs as the unprivileged "postgres" user (or "nobody"), since PostgreSQL refuses root.
// The programs are found on the PATH or in Debian's /usr/lib/postgresql/<version>/bin.
// Stopped and deleted with the object.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/net/kit/ServerProcess.h"

namespace servertest {

class PostgresServer {
 public:
  // `durable`: flushes as a production server does; off, commits are not flushed to disk
  // (tests kill the level server, never the database, so nothing they check depends on it).
  explicit PostgresServer(bool durable = false);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& problem() const { return problem_; }
  std::uint16_t port() const { return port_; }
  // Holds the server still (SIGSTOP on the postmaster and every backend and worker), as a
  // hung machine would, or lets it go on.
  void freeze(bool frozen) const;

  // Makes an empty database; false on failure.
  bool createDatabase(const std::string& name);
  // The libpq connection string of a database.
  std::string conninfo(const std::string& database) const;
  // The first value of the first row of a query, "" when it answers none (or NULL). A query
  // that fails throws std::runtime_error with the database's words: a test never reads a
  // database it could not ask as an empty one.
  std::string queryValue(const std::string& database, const std::string& sql) const;

 private:
  bool start(bool durable);
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log);

  std::string folder_;
  std::string bin_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  nettest::ServerUser user_{{"postgres", "nobody"}};
  std::string problem_;
};

}  // namespace servertest
