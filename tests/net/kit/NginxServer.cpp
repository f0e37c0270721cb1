/*
 * Starts nginx in a child process from a configuration written into the fixture's prefix folder.
 * It waits until that very process listens on the chosen port, and stops its process group when
 * the object goes. url, hits and putFile then work on the same port, access log and document root.
 * A failed start leaves pid_ at -1, which running() reports.
 */
#include "tests/net/kit/NginxServer.h"

#include <arpa/inet.h>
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
#include <thread>

#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/ServerProcess.h"

namespace nettest {

NginxServer::NginxServer(const NginxOptions& options, const std::string& locations)
    : https_(!options.certificate_file.empty()) {
  // The temp paths named in the configuration lie under /tmp, which must exist before start;
  // /www/dav and /www/gz give the two fixed locations their folders.
  for (const char* sub : {"/www/dav", "/www/gz", "/tmp"}) std::filesystem::create_directories(prefix_ + sub);
  // A port nothing listens on now; nginx takes it a moment later.
  port_ = refusedPort();
  const std::string& d = prefix_;
  std::string extra;
  // HTTPS lines are written only when a certificate is given; a client authority also makes a
  // client certificate mandatory.
  if (https_) {
    extra +=
        "    ssl_certificate " + options.certificate_file + ";\n    ssl_certificate_key " + options.key_file + ";\n";
    if (!options.client_ca_file.empty()) {
      extra += "    ssl_client_certificate " + options.client_ca_file + ";\n    ssl_verify_client on;\n";
    }
  }
  if (!options.basic_user.empty()) {
    // nginx reads plain passwords marked as such.
    std::ofstream(d + "/htpasswd") << options.basic_user << ":{PLAIN}" << options.basic_password << "\n";
    extra += "    location /basic/ { auth_basic \"rv\"; auth_basic_user_file " + d + "/htpasswd; }\n";
  }
  // daemon off and master_process off keep nginx in the forked process itself, so pid_ is the
  // server that listensOn checks and stopServerGroup stops.
  std::ofstream(d + "/nginx.conf")
      << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n  log_format rv '$request_method $request_uri $status';\n  access_log " << d << "/access.log rv;\n"
      << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
      << "  fastcgi_temp_path " << d << "/tmp/fcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
      << "  scgi_temp_path " << d << "/tmp/scgi;\n"
      << "  default_type application/octet-stream;\n  keepalive_requests 1000000;\n  keepalive_timeout 120s;\n"
      << "  server {\n    listen 127.0.0.1:" << port_ << (https_ ? " ssl" : "") << ";\n    root " << d << "/www;\n"
      << extra << "    location /dav/ { dav_methods PUT; create_full_put_path on; client_max_body_size 512m; }\n"
      << "    location /gz/ { gzip on; gzip_types *; gzip_min_length 0; gzip_http_version 1.0; }\n"
      << locations << "\n"

      << "  }\n}\n";
  const std::string conf = d + "/nginx.conf";
  const std::string log = d + "/error.log";
  const pid_t parent = ::getpid();
  // The child ties its life to this process before exec; 127 marks a failed exec.
  pid_ = ::fork();
  if (pid_ == 0) {
    becomeServerChild(parent);
    ::execlp("nginx", "nginx", "-p", d.c_str(), "-c", conf.c_str(), "-e", log.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  // Both sides set the group, so it exists whichever runs first, before anything may signal it.
  if (pid_ > 0) ::setpgid(pid_, pid_);
  // Generous: a loaded machine may take a while to start it. Our nginx listening, not just
  // anything on the port: another program's server may have taken it after it was picked.
  for (int i = 0; i < 600 && !listensOn(pid_, port_); ++i) {
    int status = 0;
    // An early exit is reaped here, and pid_ = -1 makes the destructor do nothing.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      std::fprintf(stderr, "nginx ended at start; see %s/error.log\n", d.c_str());
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last check after the loop; a server that never listened is stopped and marked as not
  // running.
  if (pid_ > 0 && !listensOn(pid_, port_)) {
    std::fprintf(stderr, "nginx never listened on %u; see %s/error.log\n", port_, d.c_str());
    stopServerGroup(pid_);
    pid_ = -1;
  }
}

NginxServer::~NginxServer() { stopServerGroup(pid_); }

std::string NginxServer::url(const std::string& path) const {
  return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

// Counts lines whose second field equals path exactly. With the log format "$request_method
// $request_uri $status", "GET /a 200" counts for "/a", but "GET /a/b 200" and "GET /a?x 200" do
// not.
int NginxServer::hits(const std::string& path) const {
  std::ifstream log(accessLog());
  int count = 0;
  for (std::string line; std::getline(log, line);) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(space + 1, path.size() + 1, path + " ") == 0) ++count;
  }
  return count;
}

void NginxServer::putFile(const std::string& relative, const std::string& bytes) const {
  // relative may name subfolders, which are made first.
  const std::filesystem::path path = root() + "/" + relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace nettest
