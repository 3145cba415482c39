/*
 * Supplies a constant platform name that callers must not free.
 */
#include "platform/system/Platform.h"

namespace platform
{
const char* Name() noexcept
{
    return "Linux";
}
} // namespace platform
