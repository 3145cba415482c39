#pragma once

#include <functional>
#include <string>

namespace platform
{
/**
    The version text of the operating system: the VERSION_ID of /etc/os-release (for example
    "12" on Debian 12); empty when the file or the field is missing.
*/
std::string ProductVersion();

/** Makes ProductVersion answer from `source` (tests); an empty function restores the file. */
void SetProductVersionSource(std::function<std::string()> source);
} // namespace platform
