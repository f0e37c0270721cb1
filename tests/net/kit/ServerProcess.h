#pragma once
// The real servers the network tests talk to (lighttpd, tinyproxy, dante), each run by a
// fixture from a folder of its own in /tmp on a free port of 127.0.0.1, in the foreground,
// and stopped (SIGTERM, then waited for) and removed when the object goes. A test's own
// certificate authority and certificates are made here too, with the openssl tool.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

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

// A fresh folder in /tmp named after `stem`, removed by its owner.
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
