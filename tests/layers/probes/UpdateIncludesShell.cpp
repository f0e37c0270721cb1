// Must not build: the game rules cannot see the shell.
#include "app/OpenGLRenderer.h"
