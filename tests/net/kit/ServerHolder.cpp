// A fixture's server in a process of its own, for the test of what happens to the server
// when its test program is killed: it starts nginx, writes nginx's process id on its
// standard output and waits until it is killed.
//   net_server_holder
#include <unistd.h>

#include <cstdio>

#include "tests/net/kit/NginxServer.h"

int main() {
  nettest::NginxServer nginx;
  if (!nginx.running()) return 1;
  std::printf("%d\n", static_cast<int>(nginx.pid()));
  std::fflush(stdout);
  for (;;) ::pause();
}
