/*
 * Creates a database and bucket for each test on the shared PostgreSQL and Swift, then answers
 * what a test's level storage holds. freshPlace numbers each place from a counter, makes its
 * database, installs a watch that records every upload token, and writes the settings file. The
 * query helpers read ids and tokens from that database and ask Swift about objects. Each Swift
 * helper fetches a new auth token first, and any failure to reach Swift or PostgreSQL becomes
 * std::runtime_error.
 */
#include "tests/server/kit/SharedStore.h"

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace servertest {

// Only the PostgreSQL server receives `durable`; Swift is built with its defaults.
SharedStore::SharedStore(bool durable) : postgres_(durable) {}

SharedStore::Place SharedStore::freshPlace(const std::string& folder, bool redirectDownloads) {
  Place place;
  // The first call gives database "levels_1" and bucket "levels-1", the second "levels_2" and
  // "levels-2"; the two names differ only in their separator.
  const int n = ++places_;
  place.database = "levels_" + std::to_string(n);
  place.bucket = "levels-" + std::to_string(n);
  // On this early return settingsFile stays empty, which is how a caller tells that the place
  // could not be made.
  if (!running() || !postgres_.createDatabase(place.database)) return place;
  // Every token a note is written with, kept by the database itself: once an upload's note
  // is swept, nothing else names its keys, and the store's listing, which lags behind its
  // writes and deletes, cannot be trusted to show what is left under them. The notes' table
  // is made by the first server that starts, so the watch is put on it as it is made.
  try {
    // The event trigger runs at the end of every DDL command and attaches the row trigger once
    // pending_uploads exists; the NOT EXISTS test keeps it from being attached twice. Reading the
    // token through to_jsonb(NEW) names the column only as a key, and a row without one yields
    // NULL and is skipped.
    postgres_.queryValue(
        place.database,
        "CREATE TABLE upload_tokens_seen (id integer, token text);"
        " CREATE FUNCTION note_upload_token() RETURNS trigger AS $$ BEGIN"
        " IF to_jsonb(NEW) ->> 'token' IS NOT NULL THEN"
        " INSERT INTO upload_tokens_seen VALUES (NEW.id, to_jsonb(NEW) ->> 'token'); END IF; RETURN NULL; END"
        " $$ LANGUAGE plpgsql;"
        " CREATE FUNCTION watch_upload_tokens() RETURNS event_trigger AS $$ BEGIN"
        " IF to_regclass('pending_uploads') IS NOT NULL AND NOT EXISTS"
        " (SELECT 1 FROM pg_trigger WHERE tgname = 'note_upload_token') THEN"
        " CREATE TRIGGER note_upload_token AFTER INSERT ON pending_uploads FOR EACH ROW"
        " EXECUTE FUNCTION note_upload_token(); END IF; END $$ LANGUAGE plpgsql;"
        " CREATE EVENT TRIGGER watch_upload_tokens ON ddl_command_end EXECUTE FUNCTION watch_upload_tokens()");
  } catch (const std::runtime_error&) {
    // A place whose token watch could not be installed gets no settings file, so no server is
    // started on it.
    return place;
  }
  // The temporary stream is flushed and closed when the statement ends, so the file is complete
  // before the place is returned.
  place.settingsFile = folder + "/levelserver.conf";
  std::ofstream(place.settingsFile) << "# The shared store of one test\n"
                                    << "storage = shared\n"
                                    << "postgresql = " << postgres_.conninfo(place.database) << "\n"
                                    << "s3_endpoint = localhost:" << swift_.port() << "\n"
                                    << "s3_bucket = " << place.bucket << "\n"
                                    << "s3_access_key = " << nettest::SwiftServer::kUser << "\n"
                                    << "s3_secret_key = " << nettest::SwiftServer::kKey << "\n"
                                    << "downloads = " << (redirectDownloads ? "redirect" : "stream")
                                    << "\n"
                                    // Deadlines a starved database or store still meets: these
                                    // tests are of the store working, not of it hanging (the
                                    // fault tests set their own short ones). An object store's
                                    // answer may wait on Swift's own time-outs (60 s between its
                                    // servers), so the store's deadline lies beyond them, and a
                                    // request's beyond the store's and the database's together.
                                    << "db_timeout = 30\ns3_timeout = 90\nrequest_deadline = 240\n";
  return place;
}

namespace {

// With these limits, a call fails only after 120 s without progress in reading or writing.
httplib::Client swiftClient(std::uint16_t port) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(120, 0);
  c.set_write_timeout(120, 0);
  return c;
}

}  // namespace

// Authenticates as the test user. A transport error, a status other than 200, or a 200 without the
// X-Auth-Token header each throws rather than returning an empty token.
std::string SharedStore::token() const {
  httplib::Client c = swiftClient(swift_.port());
  const httplib::Result auth =
      c.Get("/auth/v1.0", {{"X-Auth-User", nettest::SwiftServer::kUser}, {"X-Auth-Key", nettest::SwiftServer::kKey}});
  if (!auth) throw std::runtime_error("Swift gave no token: " + httplib::to_string(auth.error()));
  const std::string token = auth->status == 200 ? auth->get_header_value("X-Auth-Token") : std::string();
  if (token.empty()) throw std::runtime_error("Swift gave no token: status " + std::to_string(auth->status));
  return token;
}

// Swift answers 201 for a new container and 202 for one that already exists, so both count as
// made. A transport failure returns false, but token() may still throw.
bool SharedStore::makeBucket(const std::string& bucket) const {
  httplib::Client c = swiftClient(swift_.port());
  const httplib::Result put = c.Put("/v1/AUTH_test/" + bucket, {{"X-Auth-Token", token()}}, "", "text/plain");
  return put && (put->status == 201 || put->status == 202);
}

// Only 201 Created counts as written.
bool SharedStore::putObject(const std::string& bucket, const std::string& name, const std::string& bytes) const {
  httplib::Client c = swiftClient(swift_.port());
  const httplib::Result put =
      c.Put("/v1/AUTH_test/" + bucket + "/" + name, {{"X-Auth-Token", token()}}, bytes, "application/octet-stream");
  return put && put->status == 201;
}

std::vector<std::string> SharedStore::objectNames(const std::string& bucket) const {
  std::vector<std::string> names;
  httplib::Client c = swiftClient(swift_.port());
  const std::string token = this->token();
  // Pages of at most 10000 names, each after the last of the one before.
  std::string marker;
  for (;;) {
    const std::string path = "/v1/AUTH_test/" + bucket + "?marker=" + marker;
    const httplib::Result list = c.Get(path, {{"X-Auth-Token", token}});
    if (!list) throw std::runtime_error("Swift did not list " + path + ": " + httplib::to_string(list.error()));
    if (list->status != 200 && list->status != 204) {
      throw std::runtime_error("Swift did not list " + path + ": status " + std::to_string(list->status));
    }
    std::istringstream lines(list->body);
    std::size_t before = names.size();
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) names.push_back(line);
    }
    // A page that adds no name ends the loop, whether it is a 204 with no body or a 200 with only
    // blank lines.
    if (names.size() == before) return names;
    marker.clear();
    // The next marker is the last name with each '/' written as %2F and every other character left
    // as it is, e.g. "levels/2001/ab.zip" becomes "levels%2F2001%2Fab.zip".
    for (char ch : names.back()) marker += ch == '/' ? std::string("%2F") : std::string(1, ch);
  }
}

namespace {

// Returns true on 200 and false on 404, and throws on anything else, so an object Swift could not
// report on never reads as absent.
bool headObject(httplib::Client& c, const std::string& token, const std::string& bucket, const std::string& name) {
  const std::string path = "/v1/AUTH_test/" + bucket + "/" + name;
  const httplib::Result head = c.Head(path, {{"X-Auth-Token", token}});
  if (!head) throw std::runtime_error("Swift did not answer HEAD " + path + ": " + httplib::to_string(head.error()));
  if (head->status != 200 && head->status != 404) {
    throw std::runtime_error("Swift answered HEAD " + path + " with status " + std::to_string(head->status));
  }
  return head->status == 200;
}

}  // namespace

bool SharedStore::hasObject(const std::string& bucket, const std::string& name) const {
  httplib::Client c = swiftClient(swift_.port());
  return headObject(c, token(), bucket, name);
}

std::set<std::string> SharedStore::levelObjects(const Place& place) const {
  // Every id the sequence gave, and any the tables hold beyond it (written behind the
  // servers' back by a test).
  const std::string highest =
      postgres_.queryValue(place.database,
                           "SELECT greatest((SELECT last_value FROM level_ids), (SELECT max(id) FROM levels),"
                           " (SELECT max(id) FROM pending_uploads), (SELECT max(id) FROM free_level_ids))");
  std::set<std::string> asked;
  // Candidate names run from id 2000 up to the highest id: with highest "2003" that is
  // levels/2000.zip, levels/2000.jpg and so on up to levels/2003.jpg, eight names in all.
  for (long id = 2000; id <= std::atol(highest.c_str()); ++id) {
    for (const char* extension : {".zip", ".jpg"}) asked.insert("levels/" + std::to_string(id) + extension);
  }
  // UNION drops repeated (id, token) pairs, and string_agg joins the stems with spaces, which the
  // loop below reads one word at a time. For example, id 2001 with token abc gives
  // levels/2001/abc.zip and levels/2001/abc.jpg.
  std::istringstream uploads(postgres_.queryValue(
      place.database,
      "SELECT string_agg('levels/' || id || '/' || token, ' ') FROM (SELECT id, upload_token AS token FROM levels"
      " UNION SELECT id, token FROM pending_uploads UNION SELECT id, token FROM upload_tokens_seen) AS upload"
      " WHERE token IS NOT NULL"));
  for (std::string stem; uploads >> stem;) {
    for (const char* extension : {".zip", ".jpg"}) asked.insert(stem + extension);
  }
  // Listed names join the candidates, and the set merges any that were already asked for.
  for (const std::string& name : objectNames(place.bucket)) asked.insert(name);
  const std::vector<std::string> names(asked.begin(), asked.end());

  const std::string token = this->token();
  std::mutex mutex;
  std::set<std::string> there;
  std::string failure;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  // Eight threads share one token and take names by an atomic index, each thread over its own
  // keep-alive connection, so every name is asked about exactly once.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      httplib::Client c = swiftClient(swift_.port());
      c.set_keep_alive(true);
      for (std::size_t i; (i = next++) < names.size();) {
        try {
          if (headObject(c, token, place.bucket, names[i])) {
            std::lock_guard<std::mutex> lock(mutex);
            there.insert(names[i]);
          }
        } catch (const std::exception& e) {
          // The thread that fails records its error and stops, while the others go on. If several
          // threads fail, the last error recorded is kept.
          std::lock_guard<std::mutex> lock(mutex);
          failure = e.what();
          return;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Throwing only after every thread has joined means a partial set is never returned.
  if (!failure.empty()) throw std::runtime_error(failure);
  return there;
}

// The deadline becomes a day before the earlier of itself and now, so a deadline still in the
// future also ends up in the past. For example, a deadline one hour ahead becomes now minus one
// day.
void SharedStore::ageNotes(const Place& place) const {
  postgres_.queryValue(place.database,
                       "UPDATE pending_uploads SET started = started - interval '1 day',"
                       " deadline = least(deadline, now()) - interval '1 day'");
}

// Each row gives "levels/<id>/<upload_token>" when token_keys is set and "levels/<id>" otherwise,
// and each stem then gets both a .zip and a .jpg name.
std::set<std::string> SharedStore::levelKeys(const Place& place) const {
  std::istringstream stems(postgres_.queryValue(
      place.database,
      "SELECT string_agg('levels/' || id || CASE WHEN token_keys THEN '/' || upload_token ELSE '' END,"
      " ' ') FROM levels"));
  std::set<std::string> keys;
  for (std::string stem; stems >> stem;) keys.insert({stem + ".zip", stem + ".jpg"});
  return keys;
}

// The function-local static is built on the first call, with thread-safe initialization, and
// destroyed at program exit.
SharedStore& sharedStore() {
  static SharedStore store;
  return store;
}

}  // namespace servertest
