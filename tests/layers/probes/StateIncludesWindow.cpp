// Must not build: the game state cannot see the window (the platform's media half).
#include "platform/Window.h"
