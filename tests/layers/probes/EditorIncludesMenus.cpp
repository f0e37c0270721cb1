// Must not build: the editor sits below the menus, whose touch frame hands it the pointer.
#include "menus/MenuTouches.h"
