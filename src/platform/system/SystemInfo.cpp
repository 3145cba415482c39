/*
 * Answers the system's version from an installed source function or, without one, from the
 * os-release file, which is read again on each call. A mutex guards the shared source.
 */
#include "platform/system/SystemInfo.h"

#include <fstream>
#include <mutex>

namespace platform
{
namespace
{
std::mutex s_SourceMutex;
std::function<std::string()> s_Source;

/** A value of os-release: the text after "=", without the quotes around it. */
std::string Unquote(std::string value)
{
    // The length check keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string ReadOsRelease()
{
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"})
    {
        std::ifstream in(file);
        if (!in)
            continue;
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VERSION_ID=", 0) == 0)
                return Unquote(line.substr(11));
        // The first file that opens decides, even when it has no VERSION_ID.
        return {};
    }
    return {};
}
} // namespace

std::string ProductVersion()
{
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> guard(s_SourceMutex);
        // Copied under the lock and called after it, so a source may itself call
        // SetProductVersionSource without deadlock.
        source = s_Source;
    }
    return source ? source() : ReadOsRelease();
}

void SetProductVersionSource(std::function<std::string()> source)
{
    std::lock_guard<std::mutex> guard(s_SourceMutex);
    s_Source = std::move(source);
}
} // namespace platform
