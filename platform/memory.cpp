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

} // namespace platform
