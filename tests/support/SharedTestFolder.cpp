/*
 * Hands out one folder per name and recipe, made once and then reused by the test processes that
 * share a cache. The finished folder's presence under its final name is the sign that it is
 * complete, so it is filled elsewhere and renamed while a file lock is held.
 */
#include "support/SharedTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/TempTree.h"

namespace
{
/** The folder of the files when no cache is given, as long as the test program runs. */
const TempTree& UncachedTree()
{
    static const TempTree tree;
    return tree;
}
} // namespace

std::string SharedTestFolder(const std::string& name, const std::string& recipe,
                             const std::function<bool(const std::string& folder)>& make)
{
    const char* cache = std::getenv("TW_TEST_CACHE");
    if (cache == nullptr || *cache == '\0')
    {
        const std::string folder = UncachedTree().Path(name);
        std::filesystem::create_directories(folder);
        make(folder);
        return folder;
    }
    std::error_code error;
    std::filesystem::create_directories(cache, error);
    std::ostringstream key;
    // A changed recipe gets a new folder: name "demo" with a recipe hashing to 255 gives
    // "demo-ff".
    key << name << "-" << std::hex << std::hash<std::string>{}(recipe);
    const std::filesystem::path folder = std::filesystem::path(cache) / key.str();
    const int lock = ::open((folder.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    EXPECT_GE(lock, 0) << "the lock of " << folder;
    // Blocks until the holder closes its descriptor or ends, so a killed process leaves no lock
    // behind.
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    // Looked up only under the lock, so a process that waited finds the folder the holder made.
    if (!std::filesystem::is_directory(folder, error))
    {
        const std::filesystem::path making = folder.string() + ".making";
        // A run killed halfway may have left files here.
        std::filesystem::remove_all(making, error);
        std::filesystem::create_directories(making, error);
        if (make(making.string()))
            std::filesystem::rename(making, folder, error);
        EXPECT_FALSE(error) << folder << ": " << error.message();
        std::filesystem::remove_all(making, error);
    }
    if (lock >= 0)
        ::close(lock); // and with it the lock
    return folder.string();
}

std::string TestProgramStamp()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::ostringstream stamp;
    stamp << program.string() << " " << std::filesystem::file_size(program, error) << " "
          << std::filesystem::last_write_time(program, error).time_since_epoch().count();
    return stamp.str();
}
