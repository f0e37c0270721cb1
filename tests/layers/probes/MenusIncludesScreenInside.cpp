// Must not build: a press on a menu hit-tests the rectangles the screens publish
// (screens/Layout.h), not the drawing code of one screen.
#include "screens/MainMenu.h"
