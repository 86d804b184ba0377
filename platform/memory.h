#pragma once

namespace platform {

// Frames, painted stickers and the like (every block of half a megabyte or more) go back to the
// system as soon as they are freed. The C library otherwise raises its bound for that each time
// such a block is freed, and keeps later ones in the heap of the worker thread that freed them:
// measured on a long animation's export, the program stayed hundreds of megabytes larger after
// each sticker. Call once, before any thread starts.
void returnLargeBlocksToSystem();

// What a long job freed in smaller blocks (an encoder's buffers) goes back to the system too:
// measured, a video sticker's encoder left the program over 250 MB larger after it ended.
// Any thread, after the job.
void returnFreedMemory();

} // namespace platform
