#include "platform/memory.h"

#include <malloc.h>

namespace elvarin {

void tune_memory_for_images() {
    // 32 MiB is the largest mapping threshold the allocator accepts; a frame
    // of the largest animation is 673 × 673 × 4 bytes, well below it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Freed memory is handed back only beyond 64 MiB of slack, so one
    // animation's buffers are reused by the next instead of being remapped.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace elvarin
