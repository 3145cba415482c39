#include "foundation/files/SReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileErrors.h"

namespace
{
constexpr size_t kMostNameBytes = 255;
constexpr int kDigits = 9;
constexpr int kAttempts = 100;

/** The name's first bytes, at most `most`, never cutting a UTF-8 sequence. */
std::string Leading(const std::string& name, size_t most)
{
    if (name.size() <= most)
        return name;
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

/** What every temporary name of the destination's name begins with. */
std::string PrefixFor(const std::string& fileName, SReplacementFile::eNaming naming)
{
    const bool hidden = naming == SReplacementFile::eNaming::eHidden;
    const std::string lead = hidden ? "." : "";
    const std::string suffix = hidden ? ".twpart" : ".tmp";
    return lead + Leading(fileName, kMostNameBytes - lead.size() - suffix.size() - kDigits) + suffix;
}

/** The name is the prefix followed by digits only. */
bool MatchesPattern(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

/**
    Takes a lock of the open file description on the whole file without waiting: a write lock
    for the writer, a read lock for a cleaner that looks whether the writer is gone. These
    locks are neither the whole-file locks (`flock`) that mark a file in exclusive use nor
    POSIX record locks, so they meet neither, and closing another descriptor of the file
    never drops them.
*/
bool TryLock(int fd, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

/** The descriptor's file is the one the path names, itself (no link). */
bool SameFile(int fd, const std::string& path)
{
    struct stat open{};
    struct stat named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

/** Splits a local path into its folder (with the final "/") and its name; false for a root or empty path. */
bool SplitPath(const SFileSpec& file, std::string& folder, std::string& name)
{
    const std::string path = file.IsLocal() ? file.GetNativePath() : std::string();
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos || slash + 1 >= path.size())
        return false;
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    return true;
}
} // namespace

/** The temporary's descriptor and the first failure of a write through it, shared with its streams. */
struct SReplacementFile::State
{
    int fd = -1;
    int writeErrno = 0;

    void Fail(int err)
    {
        if (writeErrno == 0)
            writeErrno = err != 0 ? err : EIO;
    }
};

namespace
{
/**
    A buffered output stream over the temporary's descriptor. Unlike a stream that reopens the
    file by name, it writes every byte or records why not: short writes are continued, a
    failure is kept in the shared state, where Commit finds it.
*/
class SReplacementStream : public juce::OutputStream
{
public:
    SReplacementStream(std::shared_ptr<SReplacementFile::State> state, size_t bufferBytes)
        : m_state(std::move(state)), m_capacity(std::max<size_t>(bufferBytes, 16))
    {
        m_buffer.reserve(m_capacity);
        const off_t at = ::lseek(m_state->fd, 0, SEEK_CUR);
        if (at < 0)
            m_state->Fail(errno);
        m_position = at > 0 ? at : 0;
    }

    ~SReplacementStream() override { FlushBuffer(); }

    void flush() override { FlushBuffer(); }

    bool setPosition(juce::int64 position) override
    {
        if (position == m_position)
            return true;
        // A failed flush is kept for Commit; the seek itself may still work, so that a writer
        // going back to its header does not take the stream for one that cannot seek.
        FlushBuffer();
        if (position < 0 || ::lseek(m_state->fd, static_cast<off_t>(position), SEEK_SET) < 0)
        {
            m_state->Fail(position < 0 ? EINVAL : errno);
            return false;
        }
        m_position = position;
        return true;
    }

    juce::int64 getPosition() override { return m_position; }

    bool write(const void* data, size_t bytes) override
    {
        if (m_state->writeErrno != 0 || m_state->fd < 0)
        {
            m_state->Fail(EBADF);
            return false;
        }
        const auto* from = static_cast<const char*>(data);
        if (m_buffer.size() + bytes > m_capacity && !FlushBuffer())
            return false;
        if (bytes >= m_capacity)
        {
            if (!WriteAll(from, bytes))
                return false;
        }
        else
            m_buffer.insert(m_buffer.end(), from, from + bytes);
        m_position += static_cast<juce::int64>(bytes);
        return true;
    }

private:
    bool FlushBuffer()
    {
        if (m_buffer.empty())
            return m_state->writeErrno == 0;
        const bool written = WriteAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return written;
    }

    bool WriteAll(const char* data, size_t bytes)
    {
        while (bytes > 0)
        {
            const ssize_t count = ::write(m_state->fd, data, bytes);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
            {
                m_state->Fail(count < 0 ? errno : ENOSPC);
                return false;
            }
            data += count;
            bytes -= static_cast<size_t>(count);
        }
        return true;
    }

    std::shared_ptr<SReplacementFile::State> m_state;
    std::vector<char> m_buffer;
    size_t m_capacity;
    juce::int64 m_position = 0;
};
} // namespace

SReplacementFile::SReplacementFile(const SFileSpec& destination, eNaming naming)
    : m_destination(destination), m_state(std::make_shared<State>())
{
    std::string folder;
    std::string name;
    if (!SplitPath(destination, folder, name))
        return;
    RemoveStaleTemporaries(destination, naming);

    thread_local std::mt19937_64 generator{std::random_device{}()};
    const std::string prefix = folder + PrefixFor(name, naming);
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        char digits[kDigits + 1];
        std::snprintf(digits, sizeof digits, "%0*llu", kDigits,
                      static_cast<unsigned long long>(generator() % 1000000000ULL));
        const std::string path = prefix + digits;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return;
        }
        // Locked, and still under its name: a cleaner of another writer that took the file in
        // the moment between its creation and the lock has removed it; take another name.
        if (!TryLock(fd, F_WRLCK) || !SameFile(fd, path))
        {
            ::close(fd);
            continue;
        }
        // The umask decides the mode, but the file is never left writable by others.
        struct stat created{};
        if (::fstat(fd, &created) == 0 && (created.st_mode & S_IWOTH) != 0)
            ::fchmod(fd, created.st_mode & 07777 & ~S_IWOTH);
        m_state->fd = fd;
        m_temporary = SFileSpec::FromNativePath(path);
        return;
    }
}

SReplacementFile::~SReplacementFile()
{
    Discard();
}

int SReplacementFile::GetDescriptor() const
{
    return m_done ? -1 : m_state->fd;
}

std::unique_ptr<juce::OutputStream> SReplacementFile::CreateOutputStream(size_t bufferBytes)
{
    if (GetDescriptor() < 0)
        return nullptr;
    return std::make_unique<SReplacementStream>(m_state, bufferBytes);
}

bool SReplacementFile::Write(const void* data, size_t bytes)
{
    if (GetDescriptor() < 0)
        return false;
    SReplacementStream stream(m_state, 0);
    return stream.write(data, bytes) && m_state->writeErrno == 0;
}

int SReplacementFile::WriteWholeFile(const SFileSpec& destination, const std::string& bytes, eNaming naming)
{
    SReplacementFile replacement(destination, naming);
    if (replacement.GetDescriptor() < 0)
        return SFileError::kBadName;
    replacement.Write(bytes.data(), bytes.size());
    return replacement.Commit();
}

void SReplacementFile::NoteWriteFailure(int errnoValue)
{
    m_state->Fail(errnoValue);
}

int SReplacementFile::GetWriteError() const
{
    return m_state->writeErrno != 0 ? SFileError::FromErrno(m_state->writeErrno) : SFileError::kNoErr;
}

int SReplacementFile::Commit()
{
    if (m_done || m_state->fd < 0)
        return SFileError::kBadParam;
    if (m_state->writeErrno != 0)
        return GetWriteError();
    // On disk before it has the destination's name: a crash never leaves a name on a file
    // whose bytes were still in memory.
    if (::fsync(m_state->fd) != 0)
    {
        m_state->Fail(errno);
        return GetWriteError();
    }
    if (::rename(m_temporary.GetNativePath().c_str(), m_destination.GetNativePath().c_str()) != 0)
        return SFileError::FromErrno(errno);
    m_done = true;
    ::close(m_state->fd); // the lock goes with it, after the rename
    m_state->fd = -1;
    return SFileError::kNoErr;
}

void SReplacementFile::Discard()
{
    if (!m_done && m_temporary.IsValid())
        ::unlink(m_temporary.GetNativePath().c_str());
    if (m_state->fd >= 0)
        ::close(m_state->fd);
    m_state->fd = -1;
    m_done = true;
}

int SReplacementFile::Reopen(bool hold)
{
    if (m_done || !m_temporary.IsValid())
        return SFileError::kBadParam;
    const std::string path = m_temporary.GetNativePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SFileError::FromErrno(errno);
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return SFileError::kBadParam;
    }
    if ((hold && !TryLock(fd, F_WRLCK)) || !SameFile(fd, path))
    {
        ::close(fd);
        return SFileError::kBusy;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (m_state->fd >= 0)
        ::close(m_state->fd);
    m_state->fd = fd;
    m_state->writeErrno = 0;
    return SFileError::kNoErr;
}

int SReplacementFile::RemoveStaleTemporaries(const SFileSpec& destination, eNaming naming)
{
    std::string folder;
    std::string name;
    if (!SplitPath(destination, folder, name))
        return 0;
    const std::string prefix = PrefixFor(name, naming);
    std::vector<std::string> candidates;
    if (DIR* directory = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(directory))
            if (MatchesPattern(entry->d_name, prefix))
                candidates.emplace_back(entry->d_name);
        ::closedir(directory);
    }

    int removed = 0;
    for (const std::string& candidate : candidates)
    {
        const std::string path = folder + candidate;
        // No link is followed and no device or pipe opened: only a regular file of this user.
        struct stat named{};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info{};
        // A live writer holds its temporary locked until it has renamed it; a temporary without
        // a lock is one whose writer has gone. Its name still naming the same file, nobody has
        // taken it since.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            TryLock(fd, F_RDLCK) && SameFile(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
