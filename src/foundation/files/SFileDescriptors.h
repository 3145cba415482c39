#pragma once
// Opening and closing file descriptors without dropping the record locks other code of the
// process holds on the same file.

#include <sys/types.h>

#include <cstddef>
#include <string>

/**
    On Linux, closing any descriptor of a file drops every POSIX record lock the process holds
    on that file, whichever descriptor took it. SQLite keeps its database locks that way, so a
    probe, copy or lock test that opens and closes a database file another connection of the
    process has locked would silently unlock it.

    Descriptors opened here for a short look at a file are closed through Close: when the
    process holds record locks on the file, the descriptor is kept open instead (parked) and
    closed later, once those locks are gone; the next Open of the same file with the same
    access mode takes the parked descriptor back instead of opening another. Thread-safe.
*/
class SFileDescriptors
{
public:
    /**
        A descriptor of the file, as ::open(path, flags, mode) gives it (-1 and errno on
        failure); a parked descriptor of the same file and access mode is reused, at offset 0.
    */
    static int Open(const std::string& path, int flags, mode_t mode = 0);
    /**
        A descriptor of the existing regular file (following links), as ::open(path, flags)
        gives it, without ever waiting: a FIFO, socket or device is refused before it is opened
        (-1, errno EINVAL), and one put in the file's place meanwhile is opened without waiting
        and refused too. O_CLOEXEC and O_NOCTTY are added; O_CREAT is not allowed. The
        descriptor blocks as usual unless the flags hold O_NONBLOCK. Close it with ::close.
    */
    static int OpenRegularFile(const std::string& path, int flags);
    /** Closes the descriptor, or parks it while the process holds record locks on its file; 0 or close's -1. */
    static int Close(int fd);
    /**
        Whether this process holds a POSIX record lock on the descriptor's file (through any of
        its descriptors). Asks without taking or dropping a lock.
    */
    static bool ProcessHoldsRecordLocks(int fd);
    /** Closes the parked descriptors whose files are no longer locked; the number still parked. */
    static std::size_t Sweep();
};
