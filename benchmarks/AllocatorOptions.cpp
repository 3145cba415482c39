// Every benchmark program allocates as the program does: its allocator options are set before
// the benchmark's own main runs.

#include "platform/system/AllocatorOptions.h"

namespace
{
const bool kAllocatorSet = [] {
    platform::SetAllocatorOptions();
    return true;
}();
} // namespace
