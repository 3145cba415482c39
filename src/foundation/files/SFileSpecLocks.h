#pragma once

#include <string>

/**
    The files whose exclusive use (SFileSpec::SetExclusiveUse) this process holds, by device and
    inode: a lock found on a file is this process's own, or another process's, such as another
    copy of the program that has the project open.
*/
class SFileSpecLocks
{
public:
    /** Records the lock held through the descriptor. */
    static void Add(int fd);
    /** Forgets the lock held through the descriptor, before it is let go. */
    static void Remove(int fd);
    /** Whether this process holds the lock on the file at the path. */
    static bool HeldHere(const std::string& path);
};
