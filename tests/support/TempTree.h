#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"

/** A temporary folder for one test, removed with everything in it when the test ends. */
class TempTree
{
public:
    /** Where the folder lies: the system's temporary folder, or memory where the system has a
        writable /dev/shm (for tests that write often, such as database commits, or that need
        a second volume). */
    enum class Backing
    {
        disk,
        memory
    };

    explicit TempTree(Backing backing = Backing::disk)
    {
        std::error_code error;
        const bool inMemory = backing == Backing::memory && std::filesystem::is_directory("/dev/shm", error) &&
                              access("/dev/shm", W_OK) == 0;
        const std::filesystem::path parent = inMemory ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "tw-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder under " + pattern);
        m_root = pattern;
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /** The root folder, for building paths with "/". */
    std::filesystem::path Root() const { return m_root; }

    /** The absolute path of a relative path inside the tree ("" gives the root). */
    std::string Path(const std::string& relative = "") const
    {
        return relative.empty() ? m_root : m_root + "/" + relative;
    }

    /** Writes a file (making its folders), returning its path. */
    std::string Write(const std::string& relative, const std::string& content = "data") const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    /** Makes a folder (and its parents), returning its path. */
    std::string Folder(const std::string& relative) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(path);
        return path;
    }

    /** A file reference to a path inside the tree. */
    SFileSpec Spec(const std::string& relative, bool isFolder = false) const
    {
        return SFileSpec::FromNativePath(Path(relative), isFolder);
    }

    static bool Exists(const std::string& path)
    {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /** The names of what a folder holds, hidden ones too, in byte order. */
    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_root;
};

/** UTF-8 text as an SString, and back. */
inline SString U8(const std::string& text)
{
    return SString(juce::String::fromUTF8(text.c_str()));
}

inline std::string Str(const SString& text)
{
    return text.GetJuceString().toStdString();
}

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

/** Sets or clears the immutable attribute; false where the file system or the user cannot. */
inline bool SetImmutable(const std::string& path, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done)
    {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

/** Clears the immutable attribute of a path when the scope ends. */
struct ImmutableGuard
{
    std::string path;
    bool set = false;
    explicit ImmutableGuard(std::string p) : path(std::move(p)), set(SetImmutable(path, true)) {}
    ~ImmutableGuard()
    {
        if (set)
            SetImmutable(path, false);
    }
};
