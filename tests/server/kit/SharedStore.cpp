#include "tests/server/kit/SharedStore.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace servertest {

SharedStore::SharedStore(bool durable) : postgres_(durable) {}

SharedStore::Place SharedStore::freshPlace(const std::string& folder, bool redirectDownloads) {
  Place place;
  const int n = ++places_;
  place.database = "levels_" + std::to_string(n);
  place.bucket = "levels-" + std::to_string(n);
  if (!running() || !postgres_.createDatabase(place.database)) return place;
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

httplib::Client swiftClient(std::uint16_t port) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(120, 0);
  c.set_write_timeout(120, 0);
  return c;
}

}  // namespace

std::string SharedStore::token() const {
  httplib::Client c = swiftClient(swift_.port());
  const httplib::Result auth =
      c.Get("/auth/v1.0", {{"X-Auth-User", nettest::SwiftServer::kUser}, {"X-Auth-Key", nettest::SwiftServer::kKey}});
  return auth && auth->status == 200 ? auth->get_header_value("X-Auth-Token") : std::string();
}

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
  if (token.empty()) return names;
  // Pages of at most 10000 names, each after the last of the one before.
  std::string marker;
  for (;;) {
    const httplib::Result list = c.Get("/v1/AUTH_test/" + bucket + "?marker=" + marker, {{"X-Auth-Token", token}});
    if (!list || (list->status != 200 && list->status != 204)) return names;
    std::istringstream lines(list->body);
    std::size_t before = names.size();
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) names.push_back(line);
    }
    if (names.size() == before) return names;
    marker.clear();
    for (char ch : names.back()) marker += ch == '/' ? std::string("%2F") : std::string(1, ch);
  }
}

SharedStore& sharedStore() {
  static SharedStore store;
  return store;
}

}  // namespace servertest
