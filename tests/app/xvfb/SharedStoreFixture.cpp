// What a level server in its shared configuration stands on, for the whole-game sharing
// journey: the tests' throwaway PostgreSQL and Swift with its S3 layer, a database and a
// bucket of their own and a settings file naming them. Prints "ready <settings file>" once
// both answer (or "failed <why>" and exits 1), then holds them until SIGTERM or SIGINT, or
// until the journey's shell that started it is gone, and stops them on the way out.
// Argument: the folder for the settings file.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include "tests/server/kit/SharedStore.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void askStop(int) { stopAsked = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // A handler, not a blocked mask: the servers' programs inherit a blocked mask and would
  // never stop on their own SIGTERM, while a handler goes back to the default in them.
  // Set before they start, so a stop asked during their start still cleans up after it.
  const pid_t parent = getppid();
  struct sigaction stop {};
  stop.sa_handler = askStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  servertest::SharedStore& store = servertest::sharedStore();
  if (!store.running()) {
    std::printf("failed %s\n", store.problem().c_str());
    return 1;
  }
  const servertest::SharedStore::Place place = store.freshPlace(argv[1]);
  if (place.settingsFile.empty()) {
    std::printf("failed no database for the level server\n");
    return 1;
  }
  std::printf("ready %s\n", place.settingsFile.c_str());
  std::fflush(stdout);

  // A shell killed outright (a test time-out) sends no signal: its going is seen as a new
  // parent, so the database and the store never outlive the journey.
  const timespec tick{0, 200 * 1000 * 1000};
  while (!stopAsked && getppid() == parent) nanosleep(&tick, nullptr);
  return 0;  // the store's servers stop with the program's statics
}
