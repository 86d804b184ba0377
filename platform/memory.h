#pragma once

namespace platform {

// What a long job freed goes back to the system. The C library keeps freed blocks in the heap
// of the thread that freed them, and after the first large block is freed it keeps frames
// there too: measured on a long animation's export, the program stayed 150 MB larger after a
// GIF sticker and 250 MB after a video sticker. (Sending every block of half a megabyte or
// more straight back to the system instead made that export's GIF search over three times
// slower, in the kernel.) Any thread, after the job.
void returnFreedMemory();

} // namespace platform
