// Entry point of the game. There is no command line: everything the game needs it finds in
// its folders.
#include "app/GameShell.h"

int main() { return runGame(); }
