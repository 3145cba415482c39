/*
 * Looks only at the environment and the file system, without connecting: an empty variable counts
 * as unset, and a failing existence test answers false instead of throwing.
 */
#include "platform/bus/SessionBus.h"

#include <cstdlib>
#include <filesystem>

namespace platform
{
bool SessionBusConfigured()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
    }
    return false;
}
} // namespace platform
