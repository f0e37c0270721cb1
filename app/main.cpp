// Entry point of the game. A player's game has no command line: everything it needs it finds
// in its folders. A test build takes "--test-channel <folder>", the whole-game tests' way in.
#include <cstdio>
#include <string>

#include "app/GameShell.h"
#include "app/TestChannel.h"

int main(int argc, char** argv) {
  const std::string channel = testChannelFolder(argc, argv);
#ifdef RV_TEST_CHANNEL
  return runGame(channel);
#else
  if (!channel.empty()) {
    std::fprintf(stderr, "[ERROR] This build takes no --test-channel.\n");
    return 2;
  }
  return runGame();
#endif
}
