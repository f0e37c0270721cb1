/*
 * Runs the helper servers of the network tests as child processes. becomeServerChild and
 * stopServerGroup give each child a process group of its own that dies with the test and is
 * stopped with SIGTERM, then SIGKILL. ServerProcess starts a program and waits for its port, and
 * ServerUser starts one as another user. Around them are folder and file helpers, the shared
 * openssl-made certificates, and KitServer with its lighttpd, tinyproxy and dante subclasses, each
 * writing a configuration into its own folder and starting through process_.
 */
#include "tests/net/kit/ServerProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "tests/net/kit/FaultServer.h"

extern char** environ;

namespace nettest {

// Runs in the child between fork and exec. A group of its own lets a signal to -pid reach what the
// server starts, and the death signal kills it if the test dies; 125 means the parent had already
// gone.
void becomeServerChild(pid_t parent) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the signal was asked for.
  if (::getppid() != parent) std::_Exit(125);
}

// Does nothing for pid ≤ 0, so an unstarted or failed server costs nothing to stop.
void stopServerGroup(pid_t pid, double seconds) {
  if (pid <= 0) return;
  // The child itself too, in case it had not yet made its group when the stop came.
  ::kill(-pid, SIGTERM);
  ::kill(pid, SIGTERM);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  pid_t reaped = 0;
  // Polls every 10 ms until the child is reaped or the deadline passes.
  while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (reaped == 0) {
    std::fprintf(stderr, "server %d did not stop on SIGTERM within %.0f s: killed\n", static_cast<int>(pid), seconds);
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // What the server started and left behind goes with it.
  ::kill(-pid, SIGKILL);
}

ServerProcess::~ServerProcess() { stop(); }

// True only once something accepts on port; false after an early exit (its output printed) or
// about 30 s without a listener, in which case the child is stopped.
bool ServerProcess::start(const std::vector<std::string>& argv, const std::string& folder, std::uint16_t port) {
  // Everything the child needs is made before the fork: another thread may hold the
  // allocator's lock at that moment, and the child would wait for it for ever.
  const std::string output = folder + "/output.txt";
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    becomeServerChild(parent);
    if (::chdir(folder.c_str()) != 0) std::_Exit(126);
    // stdout and stderr go to output.txt, emptied on each start; this is what is printed when the
    // child ends early. Exit codes 126 and 127 tell a failed chdir from a failed exec.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execvp(args[0], args.data());
    std::_Exit(127);
  }
  if (pid_ > 0) ::setpgid(pid_, pid_);  // made before either side goes on
  // Generous: a loaded machine may take a while to start it.
  for (int i = 0; i < 600 && !acceptsOnLoopback(port); ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      std::fprintf(stderr, "%s ended at start; see %s/output.txt:\n%s\n", argv[0].c_str(), folder.c_str(),
                   readFile(folder + "/output.txt").c_str());
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!acceptsOnLoopback(port)) {
    std::fprintf(stderr, "%s never listened on %u\n", argv[0].c_str(), port);
    stop();
    return false;
  }
  return true;
}

void ServerProcess::stop() {
  if (pid_ <= 0) return;
  stopServerGroup(pid_);
  pid_ = -1;
}

// Only root drops privileges: the first existing name in names is taken. Without root nothing
// changes; as root with none of the names found, available_ is false.
ServerUser::ServerUser(const std::vector<std::string>& names) {
  if (::geteuid() != 0) return;
  for (const std::string& name : names) {
    if (const passwd* user = ::getpwnam(name.c_str())) {
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      drop_ = true;
      return;
    }
  }
  available_ = false;
}

// Changes the owner of the folder and everything below it so the dropped user can write there.
// lchown changes links themselves, not their targets, and errors are ignored.
void ServerUser::handOver(const std::string& folder) const {
  if (!drop_) return;
  std::error_code ec;
  (void)::chown(folder.c_str(), uid_, gid_);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    (void)::lchown(entry.path().c_str(), uid_, gid_);
  }
}

pid_t ServerUser::spawn(const std::vector<std::string>& argv, const std::string& log,
                        const std::vector<std::pair<std::string, std::string>>& env, int deathSignal) const {
  // Made before the fork (see ServerProcess::start): the arguments, and the environment
  // with `env` on top of the test's own.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The env entries come first, then the inherited ones they do not replace. With env {PATH=/x},
  // "PATH=/usr/bin" is dropped but "PATHEXT=..." is kept, since the character after the name must
  // be "=".
  std::vector<std::string> settings;
  for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
  std::vector<char*> environment;
  // The pointers into settings stay valid through exec because the vector is not changed after
  // this.
  for (std::string& setting : settings) environment.push_back(setting.data());
  for (char** e = environ; *e; ++e) {
    const std::string_view kept(*e);
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const auto& pair) {
      return kept.size() > pair.first.size() && kept.starts_with(pair.first) && kept[pair.first.size()] == '=';
    });
    if (!replaced) environment.push_back(*e);
  }
  environment.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  // The parent also sets the group and returns the child's pid, or -1 when fork fails.
  if (pid > 0) ::setpgid(pid, pid);
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  // The log is appended to, not truncated; stdin comes from /dev/null.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) ::dup2(null, 0);
  // Groups are cleared and the gid set before setuid, which would leave no right to change them
  // afterwards; 126 marks a failed change.
  if (drop_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) std::_Exit(126);
  // Set after the change of user, which clears it; the parent may have died before.
  ::prctl(PR_SET_PDEATHSIG, deathSignal);
  if (::getppid() != parent) std::_Exit(125);
  ::execvpe(args[0], args.data(), environment.data());
  std::_Exit(127);
}

// mkdtemp fills in the XXXXXX; failure gives an empty string, which removeFolder ignores.
std::string makeTempFolder(const std::string& stem) {
  std::string pattern = "/tmp/rv-" + stem + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

void removeFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(folder, ec);
}

// A missing file reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- certificates ----

namespace {

bool run(const std::string& command) {
  // Runs through the shell with all output discarded; only a failing command is reported, by its
  // text.
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  if (status != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return status == 0;
}

TestCertificates makeCertificates() {
  TestCertificates c;
  c.folder = makeTempFolder("certs");
  const std::string& d = c.folder;
  c.ca = d + "/ca.pem";
  c.server_cert = d + "/server.pem";
  c.server_key = d + "/server.key";
  c.self_signed_cert = d + "/self.pem";
  c.self_signed_key = d + "/self.key";
  c.client_cert = d + "/client.pem";
  c.client_key = d + "/client.key";
  // Every key is a P-256 EC key, stored without a passphrase (-nodes).
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  writeFile(d + "/server.ext", "subjectAltName=IP:127.0.0.1,DNS:rv.test\nextendedKeyUsage=serverAuth\n");
  writeFile(d + "/client.ext", "extendedKeyUsage=clientAuth\n");
  c.ok = run("openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + c.ca +
             " -days 30 -subj '/CN=Rallyvane Test Authority'"
             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
         run("openssl req" + key + " -keyout " + c.server_key + " -out " + d + "/server.csr -subj /CN=127.0.0.1") &&
         run("openssl x509 -req -in " + d + "/server.csr -CA " + c.ca + " -CAkey " + d +
             "/ca.key -CAcreateserial -days 30 -extfile " + d + "/server.ext -out " + c.server_cert) &&
         run("openssl req -x509" + key + " -keyout " + c.self_signed_key + " -out " + c.self_signed_cert +
             " -days 30 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1") &&
         run("openssl req" + key + " -keyout " + c.client_key + " -out " + d + "/client.csr -subj /CN=rider") &&
         run("openssl x509 -req -in " + d + "/client.csr -CA " + c.ca + " -CAkey " + d +
             "/ca.key -CAcreateserial -days 30 -extfile " + d + "/client.ext -out " + c.client_cert);
  return c;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
  // Made once, on the first call. Remover is built after certificates, so at exit it is destroyed
  // first and removes the folder while certificates still exists.
  static const TestCertificates certificates = makeCertificates();
  static const struct Remover {
    ~Remover() { removeFolder(certificates.folder); }
  } remover;
  return certificates;
}

// ---- the servers ----

KitServer::KitServer(const std::string& stem, std::string logName)
    : folder_(makeTempFolder(stem)), port_(refusedPort()), log_name_(std::move(logName)) {}

KitServer::~KitServer() {
  // The server is stopped before its folder is removed, so it no longer writes there.
  process_.stop();
  removeFolder(folder_);
}

// Reads the whole log anew on each call.
std::string KitServer::log() const { return readFile(folder_ + "/" + log_name_); }

LighttpdServer::LighttpdServer() : KitServer("lighttpd", "error.log") {
  const std::string& d = folder_;
  writeFile(d + "/www/index.txt", "open\n");
  // htdigest lines: user, realm and MD5 of "user:realm:password" ("u:rv:p").
  writeFile(d + "/digest.users", "u:rv:d2b4f45e24e9714ff921af3a8cbf3280\n");
  writeFile(d + "/lighttpd.conf",
            "server.document-root = \"" + d + "/www\"\nserver.bind = \"127.0.0.1\"\nserver.port = " +
                std::to_string(port_) + "\nserver.errorlog = \"" + d + "/error.log\"\n" +
                "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
                "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" +
                d + "/digest.users\"\n" +
                "auth.require = (\"/private/\" => (\"method\" => \"digest\", \"realm\" => \"rv\", "
                "\"require\" => \"valid-user\"))\n");
  process_.start({"lighttpd", "-D", "-f", d + "/lighttpd.conf"}, d, port_);
}

std::string LighttpdServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// ---- tinyproxy ----

TinyproxyServer::TinyproxyServer(const std::string& user, const std::string& password)
    : KitServer("tinyproxy", "tinyproxy.log") {
  const std::string& d = folder_;
  std::string conf = "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nTimeout 600\nLogFile \"" + d +
                     "/tinyproxy.log\"\nLogLevel Connect\nMaxClients 50\nPidFile \"" + d + "/tinyproxy.pid\"\n";
  // Basic authentication is required only when a user name is given.
  if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
  writeFile(d + "/tinyproxy.conf", conf);
  process_.start({"tinyproxy", "-d", "-c", d + "/tinyproxy.conf"}, d, port_);
}

// ---- dante ----

DanteServer::DanteServer() : KitServer("dante", "danted.log") {
  const std::string& d = folder_;
  // Started as root, dante drops to "nobody" for its work.
  writeFile(d + "/danted.conf", "logoutput: " + d + "/danted.log\ninternal: 127.0.0.1 port = " + std::to_string(port_) +
                                    "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                    "user.privileged: root\nuser.unprivileged: nobody\n"
                                    "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                    "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: connect }\n");
  // The pid file goes into the folder, so nothing outside it is written.
  process_.start({"danted", "-f", d + "/danted.conf", "-p", d + "/danted.pid"}, d, port_);
}

}  // namespace nettest
