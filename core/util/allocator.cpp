#include "core/util/allocator.h"

#include <malloc.h>

namespace parcelo {

namespace {
// Blocks smaller than this come from the heap, not from a mapping of their own...
constexpr int kMmapThresholdBytes = 32 * 1024 * 1024;
// ...and the heap keeps this much free memory at its top before it shrinks.
constexpr int kTrimThresholdBytes = 64 * 1024 * 1024;
} // namespace

void keepFreedBuffersForReuse()
{
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
}

} // namespace parcelo
