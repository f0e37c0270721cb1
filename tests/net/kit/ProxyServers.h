#pragma once
// The proxies the proxy tests need beyond tinyproxy and dante: squid with its NTLM helper
// (as a proxy, or as the accelerator in front of a server), and stunnel taking TLS in
// front of a plain proxy, so that the proxy itself is reached over TLS. Each runs from a
// folder of its own on a free port of 127.0.0.1 (configuration, logs, pid file there; no
// system service), and is stopped and removed when it goes.
#include <cstdint>
#include <string>

#include "tests/net/kit/ServerProcess.h"

namespace nettest {

// squid asking for NTLM (its fake helper takes any password and logs the domain and user
// it read) before anything passes. Its access log is log().
class SquidServer : public KitServer {
 public:
  enum class Mode { Proxy, Accelerator };
  // An accelerator forwards every request to the server on 127.0.0.1:`originPort`.
  explicit SquidServer(Mode mode, std::uint16_t originPort = 0);
};

// stunnel: TLS (the test authority's certificate for 127.0.0.1) on port(), passed on in
// plain to 127.0.0.1:`innerPort`.
class StunnelServer : public KitServer {
 public:
  explicit StunnelServer(std::uint16_t innerPort);
};

}  // namespace nettest
