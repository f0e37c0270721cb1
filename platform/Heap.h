#pragma once

namespace platform {

// Keeps memory freed to the C heap there for the next allocation instead of handing it back
// to the kernel at once (up to 64 MB at the heap's top). A renderer that draws on the processor takes and frees
// megabytes for every frame; each time the heap's top was given back, unmapping it stopped every thread of the game to
// flush its address translations, which cost more than a third of a frame's processor time. Answers false where the C
// library does not take the settings.
bool keepFreedHeap();

}  // namespace platform
