// Entry point of the game.
#include <cstdio>

int main() {
  // Until the window and the game loop exist, say plainly what this build can and cannot do.
  std::puts("Rallyvane: not playable yet. The engine, the models and saved progress are built;");
  std::puts("the window, riding and sound are still to come.");
  std::puts("Run 'bash scripts/test' to build and run the test suite.");
  return 0;
}
