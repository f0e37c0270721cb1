#include "tests/net/kit/SwiftServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/net/kit/FaultServer.h"

namespace nettest {

namespace {

// How long one Swift server waits to connect to another and for its answer.
constexpr const char* kStarvedMachineTimeouts = "conn_timeout = 5\nnode_timeout = 60\n";

// The proxy's memcached client is made for a quiet data centre too: two connections, 0.3 s
// to connect and 2 s for an answer, and a server that misses ten of those in a minute is
// left alone for the next minute. On a starved machine a burst of requests misses them at
// once; tempauth then can neither hand out a token (503) nor find one it handed out (401)
// for that minute, and every request the tests make with a token fails. Each store has one
// memcached and one server of each kind, so shutting one out helps nothing: the proxy
// never does here (an interval of 0 forgets every error at once).
constexpr const char* kStarvedMachineMemcache =
    "memcache_max_connections = 16\nconnect_timeout = 5\npool_timeout = 30\nio_timeout = 30\n"
    "error_suppression_interval = 0\n";

// Debian 12's Swift keeps a request's transaction id and client address for its log lines in
// an eventlet green local. On a busy machine that local can say it holds the field and then
// raise AttributeError when it is read. The request being served then fails with 500 (seen in
// the object server's update of a listing after a PUT). Read with a default, the field is
// None for that log line, and the request goes on. Loaded into Swift's servers only, through
// their PYTHONPATH; the distribution's own sitecustomize does nothing on Debian.
constexpr const char* kGreenLocalMend =
    "import swift.common.utils as utils\n"
    "def _field(name):\n"
    "    def get(self):\n"
    "        return getattr(self._cls_thread_local, name, None)\n"
    "    def put(self, value):\n"
    "        setattr(self._cls_thread_local, name, value)\n"
    "    return property(get, put)\n"
    "utils.LogAdapter.txn_id = _field('txn_id')\n"
    "utils.LogAdapter.client_ip = _field('client_ip')\n";

// What Swift's servers log (warnings and errors, nothing of a request that went well) is
// kept in their log files; those lines are shown when the store stops, at most this many
// of each file's last, so a test that failed on a store answering 500 says why it did.
constexpr std::size_t kLogLinesShown = 30;

std::string httpGet(std::uint16_t port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopbackAddress(port);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[512];
      ssize_t n;
      while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return answer;
}

}  // namespace

SwiftServer::SwiftServer() {
  if (!start()) {
    std::fprintf(stderr, "swift: %s (logs in %s)\n", problem_.c_str(), folder_.c_str());
    stop();
  }
}

namespace {

constexpr const char* kPortTaken = "a server ended at start (another may have taken its port first)";

}  // namespace

SwiftServer::~SwiftServer() {
  stop();
  if (!folder_.empty() && problem_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::string SwiftServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(proxy_port_) + path;
}

bool SwiftServer::run(const std::vector<std::string>& argv) {
  const pid_t pid = spawn(argv, folder_ + "/setup.log");
  if (pid <= 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t SwiftServer::spawn(const std::vector<std::string>& argv, const std::string& log) {
  // A test program that dies takes its servers with it.
  return user_.spawn(argv, log, {{"HOME", folder_}, {"PYTHONPATH", folder_ + "/python"}}, SIGTERM);
}

bool SwiftServer::start() {
  folder_ = makeTempFolder("swift");
  if (folder_.empty()) {
    problem_ = "no temporary folder";
    return false;
  }
  // The servers never run as root: they get the swift user's identity for good.
  if (!user_.available()) {
    problem_ = "no swift user (is the swift package installed?)";
    return false;
  }
  const std::string& d = folder_;
  std::filesystem::create_directories(d + "/srv/d1");
  std::filesystem::create_directories(d + "/python");
  std::ofstream(d + "/python/sitecustomize.py") << kGreenLocalMend;
  user_.handOver(d);
  // A port read back free may be handed to another fixture before this one's server binds
  // it; that server then never comes up on its own port, and the whole set starts again on
  // new ones.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (startOnFreePorts()) return true;
    stop();
    if (problem_ != kPortTaken) return false;
  }
  return false;
}

bool SwiftServer::startOnFreePorts() {
  const std::string& d = folder_;
  const std::uint16_t account = refusedPort(), container = refusedPort(), object = refusedPort();
  const std::uint16_t memcache = refusedPort();
  proxy_port_ = refusedPort();

  std::ofstream(d + "/swift.conf") << "[swift-hash]\nswift_hash_path_suffix = rallyvane\n"
                                   << "swift_hash_path_prefix = rallyvane\n"
                                   << "[storage-policy:0]\nname = Policy-0\ndefault = yes\n";
  const std::pair<const char*, std::uint16_t> servers[] = {
      {"account", account}, {"container", container}, {"object", object}};
  // The three rings in one Python run: one device each, one replica (the ring builder's
  // command line would take a Python start per step).
  const std::string rings =
      "import sys\n"
      "from swift.common.ring import RingBuilder\n"
      "for kind, port in zip(('account', 'container', 'object'), sys.argv[2:5]):\n"
      "    b = RingBuilder(6, 1, 1)\n"
      "    b.add_dev({'id': 0, 'region': 1, 'zone': 1, 'ip': '127.0.0.1', 'port': int(port),\n"
      "               'device': 'd1', 'weight': 100})\n"
      "    b.rebalance()\n"
      "    b.get_ring().save(sys.argv[1] + '/' + kind + '.ring.gz')\n";
  if (!run({"python3", "-c", rings, d, std::to_string(account), std::to_string(container), std::to_string(object)})) {
    problem_ = "could not build the rings (is python3-swift installed?)";
    return false;
  }
  for (const auto& [kind, port] : servers) {
    std::ofstream(d + "/" + kind + ".conf")
        << "[DEFAULT]\nbind_ip = 127.0.0.1\nbind_port = " << port << "\nworkers = 0\ndevices = " << d
        << "/srv\nmount_check = false\nswift_dir = " << d
        << "\nlog_address = /nonexistent\nlog_level = WARNING\n"
        // No disk reserve: a test's few small objects must not fail on a machine whose disk
        // happens to be nearly full.
        << "fallocate_reserve = 0\n"
        << "[pipeline:main]\npipeline = " << kind << "-server\n[app:" << kind << "-server]\nuse = egg:swift#" << kind
        << "\n"
        // Swift's own time-outs between its servers are made for a quiet data centre (half a
        // second to connect, one for an object's listing update, which the updater these
        // tests never run would otherwise finish): a starved test machine misses them, and an
        // object is then stored but missing from its bucket's listing.
        << kStarvedMachineTimeouts << (std::string(kind) == "object" ? "container_update_timeout = 30\n" : "") << "["
        << kind << "-replicator]\n[" << kind << "-updater]\n[" << kind << "-auditor]\n";
  }
  std::ofstream(d + "/proxy.conf")
      << "[DEFAULT]\nbind_ip = 127.0.0.1\nbind_port = " << proxy_port_ << "\nworkers = 0\nswift_dir = " << d
      << "\nlog_address = /nonexistent\nlog_level = WARNING\n"
      << "[pipeline:main]\npipeline = catch_errors gatekeeper healthcheck proxy-logging cache listing_formats "
         "s3api tempauth copy slo dlo proxy-logging proxy-server\n"
      << "[app:proxy-server]\nuse = egg:swift#proxy\naccount_autocreate = true\n"
      << kStarvedMachineTimeouts << "error_suppression_interval = 0\n"
      << "[filter:tempauth]\nuse = egg:swift#tempauth\nuser_test_tester = " << kKey << " .admin "
      << url("/v1/AUTH_test") << "\n"
      << "[filter:s3api]\nuse = egg:swift#s3api\nstorage_domain = localhost\n"
      << "[filter:cache]\nuse = egg:swift#memcache\nmemcache_servers = 127.0.0.1:" << memcache << "\n"
      << kStarvedMachineMemcache << "[filter:catch_errors]\nuse = egg:swift#catch_errors\n"
      << "[filter:gatekeeper]\nuse = egg:swift#gatekeeper\n"
      << "[filter:healthcheck]\nuse = egg:swift#healthcheck\n"
      << "[filter:proxy-logging]\nuse = egg:swift#proxy_logging\n"
      << "[filter:listing_formats]\nuse = egg:swift#listing_formats\n"
      << "[filter:copy]\nuse = egg:swift#copy\n[filter:slo]\nuse = egg:swift#slo\n[filter:dlo]\nuse = egg:swift#dlo\n";
  user_.handOver(d);

  pids_.push_back(
      spawn({"memcached", "-l", "127.0.0.1", "-p", std::to_string(memcache), "-U", "0"}, d + "/memcached.log"));
  for (const auto& [kind, port] : servers) {
    (void)port;
    pids_.push_back(
        spawn({std::string("swift-") + kind + "-server", d + "/" + kind + ".conf", "-v"}, d + "/" + kind + ".log"));
  }
  // -v: each server logs to its standard error, its log file here (there is no syslog).
  pids_.push_back(spawn({"swift-proxy-server", d + "/proxy.conf", "-v"}, d + "/proxy.log"));

  // pids_: memcached, the account, container and object servers, the proxy, in that order.
  const std::uint16_t ports[] = {memcache, account, container, object, proxy_port_};
  // Generous: Python servers on a loaded machine take their time to come up.
  for (int i = 0; i < 1200; ++i) {
    for (pid_t& pid : pids_) {
      int status = 0;
      if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;  // reaped
        // One that cannot bind its port gives up after a while and ends.
        problem_ = kPortTaken;
        return false;
      }
    }
    // The proxy may answer before the servers behind it listen: wait for all of them, each
    // on its own port.
    bool all = pids_.size() == std::size(ports);
    for (std::size_t k = 0; all && k < pids_.size(); ++k) all = listensOn(pids_[k], ports[k]);
    if (all && httpGet(proxy_port_, "/healthcheck").find(" 200 ") != std::string::npos) {
      running_ = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  problem_ = "the proxy did not answer";
  return false;
}

void SwiftServer::stop() {
  // All asked at once, then each waited for (with a deadline) in turn.
  for (pid_t pid : pids_) {
    if (pid > 0) ::kill(-pid, SIGTERM);
  }
  for (pid_t pid : pids_) stopServerGroup(pid);
  const bool wasRunning = running_;
  pids_.clear();
  running_ = false;
  if (wasRunning) showLoggedLines();
}

void SwiftServer::showLoggedLines() const {
  for (const char* kind : {"proxy", "account", "container", "object"}) {
    std::ifstream in(folder_ + "/" + kind + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // Each server's last words on the stop it was asked for are no news.
      if (line.find("SIGTERM") == std::string::npos && line.find("Exited") == std::string::npos) {
        lines.push_back(line);
      }
    }
    if (lines.empty()) continue;
    const std::size_t first = lines.size() > kLogLinesShown ? lines.size() - kLogLinesShown : 0;
    std::fprintf(stderr, "swift: the %s server logged %zu lines%s:\n", kind, lines.size(),
                 first > 0 ? ", the last of them" : "");
    for (std::size_t k = first; k < lines.size(); ++k) std::fprintf(stderr, "  %s\n", lines[k].c_str());
  }
}

}  // namespace nettest
