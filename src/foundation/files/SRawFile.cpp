/*
 * Reads and writes a file through a POSIX descriptor, as raw bytes, data blocks or lines of text.
 * OpenFile sets m_fd from the permission and the path; a negative m_fd means that no file is open.
 * Transfers end in ReadBytes and WriteBytes, which repeat partial or interrupted system calls.
 * WriteBytes does not test the descriptor itself, so its callers do that first. WriteString
 * encodes the text as UTF-16 or Mac Roman, depending on m_binary.
 */
#include "foundation/files/SRawFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/files/SFileDescriptors.h"
#include "foundation/text/FileText.h"
#include "foundation/types/SDataBlock.h"

namespace
{
// Gives -1 for any other permission, which makes OpenFile leave without opening.
int OpenFlags(eFilePermission permission)
{
    switch (permission)
    {
    case kFilePermRead: return O_RDONLY;
    case kFilePermWrite: return O_WRONLY;
    case kFilePermReadWrite: return O_RDWR;
    default: return -1;
    }
}

// Mac Roman bytes of UTF-8 text, one per character; a character without a Mac Roman form
// becomes "?", so that the rest of the text survives.
std::string ToMacRoman(const std::string& utf8)
{
    std::string out;
    iconv_t cd = iconv_open("MACINTOSH", "UTF-8");
    // Without a converter the whole text becomes question marks.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(FileText::UTF16Length(utf8), '?');
    // Large enough from the start: a character takes at least one byte in UTF-8 and one in Mac
    // Roman. "é" reserves two bytes and uses one; the surplus is cut off at the end.
    out.resize(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dest = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0)
    {
        // On failure iconv has moved the pointers and counts past what it converted, so the loop
        // resumes at the character that stopped it.
        if (iconv(cd, &in, &inLeft, &dest, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft == 0)
            break; // cannot happen: no character takes more than one byte
        // Skip the one character that has no Mac Roman form.
        *dest++ = '?';
        --outLeft;
        // Passes the lead byte, then every continuation byte (10xxxxxx), so a three-byte character
        // leaves a single "?".
        do
        {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace

SRawFile::~SRawFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SRawFile::OpenFile()
{
    const int flags = OpenFlags(m_permission);
    const std::string path = m_file.IsLocal() ? m_file.GetNativePath() : std::string();
    if (flags < 0 || path.empty())
        return;

    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
    {
        // Only a regular file is read or written: a FIFO or device would hold the open or the
        // reads for ever.
        m_fd = SFileDescriptors::OpenRegularFile(path, flags);
        return;
    }
    // Reading never creates a file.
    if (m_permission == kFilePermRead)
        return;

    // A new file: the umask decides its mode, but it is never left writable by others.
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    // O_EXCL makes the open fail if something appeared at the path since the stat, or if a
    // dangling link stands there.
    if (fd < 0)
        return;
    struct stat created {};
    // If the mode cannot be checked or tightened, the new file is removed again.
    if (fstat(fd, &created) != 0 ||
        ((created.st_mode & S_IWOTH) != 0 && fchmod(fd, created.st_mode & 07777 & ~S_IWOTH) != 0))
    {
        ::close(fd);
        ::unlink(path.c_str());
        return;
    }
    m_fd = fd;
}

bool SRawFile::Close()
{
    if (m_fd < 0)
        return false;
    const int result = ::close(m_fd);
    // Reset even when close fails, so that the destructor does not close a number the system may
    // have given to another file.
    m_fd = -1;
    return result == 0;
}

int64_t SRawFile::GetFileSize() const
{
    struct stat st {};
    return m_fd >= 0 && fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

int64_t SRawFile::GetPos() const
{
    if (m_fd < 0)
        return 0;
    // Seeking by 0 from the current place reports the position without moving it.
    const off_t pos = lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

bool SRawFile::SetPos(int64_t position)
{
    return m_fd >= 0 && position >= 0 && lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool SRawFile::Rewind()
{
    return SetPos(0);
}

long SRawFile::ReadBytes(void* buffer, long count)
{
    if (m_fd < 0 || count <= 0)
        return m_fd < 0 ? -1 : 0;
    long total = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (total < count)
    {
        const ssize_t n = ::read(m_fd, bytes + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are handed over; -1 is returned only when there are none.
        if (n < 0)
            return total > 0 ? total : -1;
        // End of file: the result is shorter than asked for.
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

bool SRawFile::WriteBytes(const void* data, size_t count)
{
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0)
    {
        const ssize_t n = ::write(m_fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part of the data, so the next one starts after it.
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

long SRawFile::ReadBlocks(SDataBlock& block, long count, bool)
{
    if (count <= 0)
        return 0;
    void* buffer = block.GetPtr(static_cast<unsigned long>(count));
    if (buffer == nullptr)
        return 0;
    const long read = ReadBytes(buffer, count);
    // A failed read gives 0, the same as the end of the file.
    return read < 0 ? 0 : read;
}

long SRawFile::WriteBlocks(const SDataBlock& block)
{
    if (m_fd < 0 || block.GetSize() == 0 || block.GetPtr() == nullptr)
        return 0;
    return WriteBytes(block.GetPtr(), block.GetSize()) ? static_cast<long>(block.GetSize()) : 0;
}

long SRawFile::WriteString(const SString& text)
{
    if (m_fd < 0)
        return 0;
    if (m_binary)
    {
        const auto* units = text.c_str();
        const size_t count = static_cast<size_t>(text.Length());
        std::string bytes;
        bytes.reserve(count * 2 + 2);
        for (size_t i = 0; i < count; ++i)
        {
            // Low byte first: the unit 0x0041 is written as 41 00.
            const auto unit = static_cast<uint16_t>(units[i]);
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        bytes += '\n';
        bytes += '\0';
        // Counts units, not bytes, with the line feed included: "Hi" writes 6 bytes and returns 3.
        return WriteBytes(bytes.data(), bytes.size()) ? static_cast<long>(bytes.size() / 2) : 0;
    }
    // Here the result counts bytes, one per character plus the line feed.
    const std::string bytes = ToMacRoman(FileText::ToUTF8(text)) + "\n";
    return WriteBytes(bytes.data(), bytes.size()) ? static_cast<long>(bytes.size()) : 0;
}
