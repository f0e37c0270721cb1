#pragma once
// What a level server with the shared store runs on, for tests and the benchmark: one
// throwaway PostgreSQL and one OpenStack Swift with its S3 layer, started once and shared by
// every server of the program; each user gets a database and a bucket of its own, written
// into a settings file for the server's --config.
#include <memory>
#include <string>
#include <vector>

#include "tests/net/kit/SwiftServer.h"
#include "tests/server/kit/PostgresServer.h"

namespace servertest {

class SharedStore {
 public:
  explicit SharedStore(bool durable = false);
  bool running() const { return postgres_.running() && swift_.running(); }
  std::string problem() const { return postgres_.problem() + " " + swift_.problem(); }

  struct Place {
    std::string database;
    std::string bucket;
    std::string settingsFile;
  };
  // A new database and bucket name, and a settings file in `folder` naming them (the bucket
  // is made by the first server that starts); "" for settingsFile on failure.
  Place freshPlace(const std::string& folder, bool redirectDownloads = false);

  // The names of the objects in a bucket, read through Swift's own interface.
  std::vector<std::string> objectNames(const std::string& bucket) const;
  // Writes an object through Swift's own interface, behind the level server's back.
  bool putObject(const std::string& bucket, const std::string& name, const std::string& bytes) const;
  PostgresServer& postgres() { return postgres_; }
  nettest::SwiftServer& swift() { return swift_; }

 private:
  std::string token() const;
  PostgresServer postgres_;
  nettest::SwiftServer swift_;
  int places_ = 0;
};

// The one of this program, started on first use and stopped at its exit.
SharedStore& sharedStore();

}  // namespace servertest
