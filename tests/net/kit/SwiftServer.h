#pragma once
// OpenStack Swift from Debian as a one-machine object store for the storage tests: an
// account, a container and an object server, a proxy with tempauth (the v1.0 token
// exchange) and the s3api layer (V2 signatures; buckets in the Host as sub-domains of
// "localhost"), and memcached for the tokens. Everything lives in a folder of its own in
// /tmp (configuration, rings built there, the disk), every server on a free port of
// 127.0.0.1. Started as root, the servers run as the unprivileged "swift" user. Start-up
// takes seconds: a test program starts one and shares it.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/net/kit/ServerProcess.h"

namespace nettest {

class SwiftServer {
 public:
  // The tempauth account "test", user "tester" (also the S3 access key "test:tester").
  static constexpr const char* kUser = "test:tester";
  static constexpr const char* kKey = "testing";

  SwiftServer();
  ~SwiftServer();
  SwiftServer(const SwiftServer&) = delete;
  SwiftServer& operator=(const SwiftServer&) = delete;

  bool running() const { return running_; }
  // Why it is not running, when it is not.
  const std::string& problem() const { return problem_; }
  std::uint16_t port() const { return proxy_port_; }
  std::string url(const std::string& path) const;
  // The storage URL tempauth hands out for the account.
  std::string storageURL() const { return url("/v1/AUTH_test"); }
  const std::string& folder() const { return folder_; }
  void stop();

 private:
  bool start();
  // One try with ports read back free: false with problem_ kPortTaken when a server ended
  // at start, the sign of a port another fixture took first.
  bool startOnFreePorts();
  bool run(const std::vector<std::string>& argv);
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log);
  // Swift's own warnings and errors from this run, on the standard error.
  void showLoggedLines() const;

  std::string folder_;
  std::uint16_t proxy_port_ = 0;
  std::vector<pid_t> pids_;
  bool running_ = false;
  std::string problem_;
  ServerUser user_{{"swift"}};
};

}  // namespace nettest
