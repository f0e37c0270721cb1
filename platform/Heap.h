#pragma once

namespace platform {

// Sets the C heap's policy for the game, once at start-up; answers false where the C
// library does not take the settings.
// - Whole decoded pictures (an atlas's 8 MB decoding buffer) get maps of their own and go
//   back to the kernel when freed. glibc would otherwise raise its map threshold each time
//   such a block is freed, serve the next ones from the heap and keep their pages: some
//   70 MB held for nothing while riding.
// - Fixing the map threshold also fixes glibc's trim threshold at 128 KB, so free space at
//   the heap's top is kept up to 64 MB instead. A renderer that draws on the processor takes
//   and frees megabytes every frame; with the top handed back each time, the unmapping
//   stopped every thread of the game to flush its address translations, more than a third
//   of a frame's processor time.
bool tuneHeapForTheGame();

}  // namespace platform
