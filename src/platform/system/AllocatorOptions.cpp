/*
 * Sets glibc's size limit for fast-bin blocks to zero, disabling them.
 */
#include "platform/system/AllocatorOptions.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace platform
{
void SetAllocatorOptions() noexcept
{
#if defined(__GLIBC__) && defined(M_MXFAST)
    mallopt(M_MXFAST, 0);
#endif
}
} // namespace platform
