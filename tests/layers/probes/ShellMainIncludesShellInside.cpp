// Must build: a program of the shell's own folder sees the shell's own headers.
#include "app/GameShell.h"
