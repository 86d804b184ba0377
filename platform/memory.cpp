#include "platform/memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void returnLargeBlocksToSystem()
{
#ifdef __GLIBC__
    // A fixed threshold also ends its raising.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
