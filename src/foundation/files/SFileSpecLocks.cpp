/*
 * Keeps one process-wide table of locked files, guarded by a mutex and keyed by device and inode,
 * so different paths to one file match. Add and Remove read the key from a descriptor, which must
 * still be open; HeldHere reads it from a path, following symbolic links.
 */
#include "foundation/files/SFileSpecLocks.h"

#include <sys/stat.h>

#include <mutex>
#include <set>
#include <utility>

namespace
{
struct FileSpecLocksHeld
{
    std::mutex mutex;
    // A multiset: a file added twice stays held until it is removed twice.
    std::multiset<std::pair<dev_t, ino_t>> files;
};

FileSpecLocksHeld& FileSpecLocksTable()
{
    static FileSpecLocksHeld held;
    return held;
}
} // namespace

void SFileSpecLocks::Add(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return;
    FileSpecLocksHeld& held = FileSpecLocksTable();
    const std::lock_guard<std::mutex> hold(held.mutex);
    held.files.insert({status.st_dev, status.st_ino});
}

void SFileSpecLocks::Remove(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return;
    FileSpecLocksHeld& held = FileSpecLocksTable();
    const std::lock_guard<std::mutex> hold(held.mutex);
    // Erasing by iterator drops one entry; erasing by value would drop every equal one.
    if (const auto found = held.files.find({status.st_dev, status.st_ino}); found != held.files.end())
        held.files.erase(found);
}

bool SFileSpecLocks::HeldHere(const std::string& path)
{
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    FileSpecLocksHeld& held = FileSpecLocksTable();
    const std::lock_guard<std::mutex> hold(held.mutex);
    return held.files.count({status.st_dev, status.st_ino}) != 0;
}
