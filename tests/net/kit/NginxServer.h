#pragma once
// nginx from Debian, run by a test without root configuration: its own prefix folder in
// /tmp (configuration, pid, logs, temp folders, document root), one process, a free port on
// 127.0.0.1. Files under /dav/ accept PUT; files under /gz/ are sent gzip-encoded (chunked).
// Stopped and removed when the object goes.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tests/TempFolder.h"

namespace nettest {

// HTTPS and Basic credentials, for the tests that need them.
struct NginxOptions {
  std::string certificate_file;  // with its key: the server speaks https only
  std::string key_file;
  std::string client_ca_file;  // clients must show a certificate this authority signed
  // Files under /basic/ need Basic credentials of this user and password.
  std::string basic_user;
  std::string basic_password;
};

class NginxServer {
 public:
  NginxServer() : NginxServer(NginxOptions{}) {}
  // `locations` is more of the server block ("location /x/ { ... }"). Every request is
  // logged, one line each, to accessLog().
  explicit NginxServer(const NginxOptions& options, const std::string& locations = {});
  // `locations` is more of the server block ("location /x/ { ... }").
  explicit NginxServer(const std::string& locations) : NginxServer(NginxOptions{}, locations) {}
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  // The document root: files put here are served.
  std::string root() const { return prefix_ + "/www"; }
  // Writes a file under the document root.
  void putFile(const std::string& relative, const std::string& bytes) const;
  const std::string& prefix() const { return prefix_; }
  std::string accessLog() const { return prefix_ + "/access.log"; }
  // How many requests for `path` (the request line's target) the log holds.
  int hits(const std::string& path) const;

 private:
  TempFolder folder_{"nginx"};  // removed once nginx has stopped
  std::string prefix_ = folder_.path();
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  bool https_ = false;
};

}  // namespace nettest
