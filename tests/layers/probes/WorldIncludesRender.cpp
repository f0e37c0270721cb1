// Must not build: the level world cannot see the drawing.
#include "render/RenderQueue.h"
