// A level server that takes every request and answers it slower than anyone waits, for the
// journeys that quit while a download or an upload is on its way. Its answer's head comes a
// byte every two seconds: each byte is progress to the game's request, so its time-out
// never fires and the wait box stays up for as long as the journey needs (the whole head
// would take a quarter of an hour, and is a 503 should anything ever wait for it).
// Listens on 127.0.0.1 on a free port and prints "listening on http://127.0.0.1:PORT" once
// it does, then "request METHOD PATH (N bytes)" for each request it has read whole (the
// journey waits on that line before it quits). Stops on SIGTERM or SIGINT, or once the
// journey's shell that started it is gone.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "tests/net/kit/FaultServer.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void askStop(int) { stopAsked = 1; }

std::mutex printing;

}  // namespace

int main() {
  const pid_t parent = getppid();
  struct sigaction stop {};
  stop.sa_handler = askStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  nettest::FaultServer server([](nettest::FaultConnection& c) {
    const auto request = c.readRequest();
    if (!request) return;
    {
      const std::lock_guard<std::mutex> lock(printing);
      std::printf("request %s %s (%zu bytes)\n", request->method.c_str(), request->path.c_str(), request->body.size());
      std::fflush(stdout);
    }
    const std::string slowHead = "HTTP/1.1 503 Service Unavailable\r\nX-Held: " + std::string(420, 'z') +
                                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (c.drip(slowHead, 2.0)) c.close();
  });
  std::printf("listening on %s\n", server.url("").c_str());
  std::fflush(stdout);

  // A shell killed outright (a test time-out) sends no signal: its going is seen as a new
  // parent, so the server never outlives the journey.
  const timespec tick{0, 200 * 1000 * 1000};
  while (!stopAsked && getppid() == parent) nanosleep(&tick, nullptr);
  server.stop();
  return 0;
}
