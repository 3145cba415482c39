#include "foundation/files/SFileDescriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace
{
/** A descriptor kept open because its file was locked when its user was done with it. */
struct Parked
{
    int fd;
    dev_t device;
    ino_t inode;
    int access; ///< O_RDONLY, O_WRONLY or O_RDWR
};

std::mutex& ParkedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Parked>& ParkedList()
{
    static std::vector<Parked> list;
    return list;
}

/** Closes the parked descriptors whose files this process no longer locks. Under the mutex. */
void SweepLocked()
{
    auto& list = ParkedList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Parked& parked) {
                                  if (SFileDescriptors::ProcessHoldsRecordLocks(parked.fd))
                                      return false;
                                  ::close(parked.fd);
                                  return true;
                              }),
               list.end());
}
} // namespace

bool SFileDescriptors::ProcessHoldsRecordLocks(int fd)
{
    // An open-file-description lock request conflicts with every POSIX lock, the process's own
    // included, so a test for one reports them all: walk the file's locks from the start and
    // look for one whose owner is this process.
    off_t start = 0;
    for (int guard = 0; guard < 4096; ++guard)
    {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = 0;
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
            return false;
        if (probe.l_pid == ::getpid())
            return true;
        if (probe.l_len == 0)
            return false;
        start = probe.l_start + probe.l_len;
    }
    return true; // so many locks that the walk gave up: keep the descriptor to be safe
}

int SFileDescriptors::Open(const std::string& path, int flags, mode_t mode)
{
    if ((flags & O_CREAT) == 0)
    {
        struct stat st {};
        const bool follow = (flags & O_NOFOLLOW) == 0;
        if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0 && S_ISREG(st.st_mode))
        {
            std::lock_guard<std::mutex> lock(ParkedMutex());
            auto& list = ParkedList();
            const int access = flags & O_ACCMODE;
            const auto found = std::find_if(list.begin(), list.end(), [&](const Parked& parked) {
                return parked.device == st.st_dev && parked.inode == st.st_ino && parked.access == access;
            });
            if (found != list.end())
            {
                const int fd = found->fd;
                list.erase(found);
                const int status = ::fcntl(fd, F_GETFL);
                if (status >= 0)
                    ::fcntl(fd, F_SETFL, (status & ~O_NONBLOCK) | (flags & O_NONBLOCK));
                ::lseek(fd, 0, SEEK_SET);
                return fd;
            }
        }
    }
    return ::open(path.c_str(), flags, mode);
}

int SFileDescriptors::OpenRegularFile(const std::string& path, int flags)
{
    struct stat named {};
    if ((flags & O_CREAT) != 0 || path.empty())
    {
        errno = EINVAL;
        return -1;
    }
    if (::stat(path.c_str(), &named) != 0)
        return -1;
    if (!S_ISREG(named.st_mode))
    {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0)
    {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

int SFileDescriptors::Close(int fd)
{
    if (fd < 0)
        return 0;
    std::lock_guard<std::mutex> lock(ParkedMutex());
    SweepLocked();
    struct stat st {};
    if (ProcessHoldsRecordLocks(fd) && ::fstat(fd, &st) == 0)
    {
        const int status = ::fcntl(fd, F_GETFL);
        ParkedList().push_back({fd, st.st_dev, st.st_ino, status >= 0 ? (status & O_ACCMODE) : O_RDONLY});
        return 0;
    }
    return ::close(fd);
}

std::size_t SFileDescriptors::Sweep()
{
    std::lock_guard<std::mutex> lock(ParkedMutex());
    SweepLocked();
    return ParkedList().size();
}
