// Entry point of the game.
#include <cstdio>

int main() {
  std::puts("Rallyvane: the engine foundation is being built; there is no playable game yet.");
  std::puts("Run 'bash scripts/test' to build and run the test suite.");
  return 0;
}
