#pragma once
// What a file of /proc holds, read without the C++ streams.

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace testsupport
{
/**
    The whole of a file of /proc (a process's status, stat or command line); empty when it cannot
    be read. A process may end while its files are read: the read then fails with ESRCH, which a
    file stream turns into an exception thrown from inside its buffer whatever its exception mask
    says, so these files are read here with the system's own calls.
*/
inline std::string ReadProcFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}
} // namespace testsupport
