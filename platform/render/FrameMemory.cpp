#include "FrameMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace orvane::platform {

void keepFrameMemoryMapped() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Blocks up to 32 MiB (the largest threshold the library accepts) come from the heap rather
    // than from mappings of their own that a free unmaps. Setting either value explicitly also
    // stops the library from adjusting the mapping threshold on its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(retainedFrameMemoryBytes));
#endif
}

}  // namespace orvane::platform
