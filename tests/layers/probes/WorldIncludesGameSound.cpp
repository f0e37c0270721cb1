// Must not build: the level world plays through the sound's interface, never its device.
#include "sound/GameSound.h"
