#pragma once
// The level server's listening socket.
#include <string>

namespace levelserver {

// The listening socket on `host`:`port` (0: any free port, the one taken in `boundPort`),
// bound exclusively: a port another process listens on stops the server with its reason
// (no SO_REUSEPORT, which would let two servers share the port). Its descriptor, or -1 with
// the reason in `error`; `ipv6` says whether the address is one.
int listenOn(const std::string& host, int port, int& boundPort, bool& ipv6, std::string& error);

}  // namespace levelserver
