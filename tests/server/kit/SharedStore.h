#pragma once
// What a level server with the shared store runs on, for tests and the benchmark: one
// throwaway PostgreSQL and one OpenStack Swift with its S3 layer, started once and shared by
// every server of the program; each user gets a database and a bucket of its own, written
// into a settings file for the server's --config.
#include <memory>
#include <set>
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

  // Every call to Swift or PostgreSQL below that fails throws std::runtime_error with what
  // failed: a store the test could not ask never reads as an empty one.
  //
  // The names of the objects in a bucket as Swift's own interface lists them. Swift updates
  // a container's listing after the writes and deletes of its objects, so a listing may lag
  // them: what a test counts, it asks of each object (hasObject, levelObjects).
  std::vector<std::string> objectNames(const std::string& bucket) const;
  // Whether the object is there, asked of it alone (HEAD).
  bool hasObject(const std::string& bucket, const std::string& name) const;
  // The level files a place's bucket holds, each asked of the store on its own: those of
  // every id the database gave out or holds ("levels/<id>.zip" and ".jpg", where earlier
  // versions kept them), of every upload token its rows and notes hold or any note was ever
  // written with, swept since or not (the database keeps each in upload_tokens_seen as the
  // note is written: "levels/<id>/<token>.zip" and ".jpg"), and of every name the listing
  // shows. (A test that set the sequence far ahead asks of the objects it knows instead:
  // hasObject.)
  std::set<std::string> levelObjects(const Place& place) const;
  // Every note of a place's index as it is a day later: its upload's start and deadline a
  // day ago, so that a sweep under any grace time takes it at once. Only for notes no upload
  // can commit any more (the process killed, or every client answered): a test that wants
  // the abandoned uploads swept does not wait out a grace time, and never sets one below an
  // upload's budget.
  void ageNotes(const Place& place) const;
  // Where the files of every level of a place's index are kept, as its rows say.
  std::set<std::string> levelKeys(const Place& place) const;
  // Makes a bucket through Swift's own interface, as a server's first start would have.
  bool makeBucket(const std::string& bucket) const;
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
