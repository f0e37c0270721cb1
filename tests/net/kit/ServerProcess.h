#pragma once
// The real servers the network tests talk to (lighttpd, tinyproxy, dante), each run by a
// fixture from a folder of its own in /tmp on a free port of 127.0.0.1, in the foreground,
// and stopped (SIGTERM, then waited for) and removed when the object goes. A test's own
// certificate authority and certificates are made here too, with the openssl tool.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

// A fixture's server ends with the test however the test ends. In the child, just after
// fork: the child leads a process group of its own (so that whatever it starts in turn is
// stopped with it) and is killed should this process die first (a CTest time-out's kill, a
// sanitizer's exit, a crash), which no destructor would see. `parent` is this process's id
// as it was before the fork.
void becomeServerChild(pid_t parent);
// Stops the group a server child leads: SIGTERM, then, should the child not be gone within
// `seconds` (generous), SIGKILL; the child is reaped and nothing of its group is left.
void stopServerGroup(pid_t pid, double seconds = 60.0);

// A child process that serves on a port; `running` once the port accepts connections.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Runs argv (in `folder`, output to folder/"output.txt") and waits, generously, for the
  // port. False, with the reason logged, when the program ends or never listens.
  bool start(const std::vector<std::string>& argv, const std::string& folder, std::uint16_t port);
  void stop();
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Who a fixture's server runs as. Under a test program run as root (a container, a CI
// job) a database or an object store refuses to start or should not be trusted with root,
// so it gets an unprivileged user's identity for good; otherwise it runs as the tests do.
class ServerUser {
 public:
  // As root, the first of `names` that exists (none: `available` is false); else the
  // test's own user, nothing to drop.
  explicit ServerUser(const std::vector<std::string>& names);
  bool available() const { return available_; }
  // Gives `folder` and everything in it to the server's user.
  void handOver(const std::string& folder) const;
  // Starts argv (found on the PATH unless it names a path) as the server's user, stdin
  // from /dev/null, stdout and stderr appended to `log`, `env` set on top of the test's
  // own, `deathSignal` sent to it should the test program die first, in a process group of
  // its own. The child's id, or -1 when fork failed.
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log,
              const std::vector<std::pair<std::string, std::string>>& env, int deathSignal) const;

 private:
  bool available_ = true;
  bool drop_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// A fresh folder in /tmp named after `stem`, removed by its owner. Not under $TMPDIR: the
// servers run as another user must reach their folder through every folder above it, and
// a runner's own temporary folder is often private.
std::string makeTempFolder(const std::string& stem);
void removeFolder(const std::string& folder);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// Certificates for 127.0.0.1, made once per test program.
struct TestCertificates {
  std::string folder;
  std::string ca;           // the test authority (PEM): the anchor a test trusts
  std::string server_cert;  // signed by it, for IP 127.0.0.1 and the name "rv.test"
  std::string server_key;
  std::string self_signed_cert;  // for 127.0.0.1, signed by nobody
  std::string self_signed_key;
  std::string client_cert;  // a client identity signed by the authority
  std::string client_key;
  bool ok = false;

  static const TestCertificates& shared();
};

// A server of the kit run from a folder of its own on a free port, its log kept there;
// stopped and its folder removed when it goes.
class KitServer {
 public:
  ~KitServer();
  KitServer(const KitServer&) = delete;
  KitServer& operator=(const KitServer&) = delete;
  bool running() const { return process_.running(); }
  std::uint16_t port() const { return port_; }
  std::string log() const;

 protected:
  KitServer(const std::string& stem, std::string logName);
  std::string folder_;
  std::uint16_t port_ = 0;
  ServerProcess process_;
  std::string log_name_;
};

// lighttpd with Digest (MD5, qop=auth) over "/private/" for the user "u", password "p",
// realm "rv"; files under root().
class LighttpdServer : public KitServer {
 public:
  LighttpdServer();
  std::string url(const std::string& path) const;
  std::string root() const { return folder_ + "/www"; }
};

// tinyproxy, forwarding http and opening CONNECT tunnels to any port; with `user` set it
// asks for proxy Basic credentials (407). Its log names each request line it received.
class TinyproxyServer : public KitServer {
 public:
  explicit TinyproxyServer(const std::string& user = "", const std::string& password = "");
};

// dante as a SOCKS5 proxy for 127.0.0.1, without authentication; its log names each
// connection it passed.
class DanteServer : public KitServer {
 public:
  DanteServer();
};

}  // namespace nettest
