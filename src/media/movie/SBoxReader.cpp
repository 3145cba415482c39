/*
 * Gives random-access reads over a memory buffer or an open file, and splits a byte range of
 * either into a flat list of boxes. ReadBoxes looks at headers only, so a large box costs a few
 * bytes to step over. Its contents are read later, by ReadData or by walking the box's own range.
 * The readers keep no position, so calls may come in any order.
 */
#include "media/movie/SBoxReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/files/SFileDescriptors.h"
#include "media/movie/SByteOrder.h"

bool SMemoryBoxSource::Read(uint64_t offset, void* to, std::size_t n) const
{
    // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 90 and
    // n 20, 20 exceeds the 10 left and the read is refused.
    if (offset > m_Size || n > m_Size - offset)
        return false;
    // An empty buffer may have a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0)
        std::memcpy(to, m_Bytes + offset, n);
    return true;
}

SFileBoxSource::SFileBoxSource(const std::string& path)
{
    // Only a regular file: a FIFO or device named as a movie would hold the open for ever.
    m_Fd = SFileDescriptors::OpenRegularFile(path, O_RDONLY);
    if (m_Fd < 0)
        return;
    struct stat info{};
    if (::fstat(m_Fd, &info) != 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
        return;
    }
    m_Size = static_cast<uint64_t>(info.st_size);
}

SFileBoxSource::~SFileBoxSource()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool SFileBoxSource::Read(uint64_t offset, void* to, std::size_t n) const
{
    if (m_Fd < 0 || offset > m_Size || n > m_Size - offset)
        return false;
    auto* at = static_cast<unsigned char*>(to);
    while (n > 0)
    {
        // pread may return fewer bytes than asked, so the loop continues from where it stopped,
        // and a signal only repeats the call.
        const ssize_t got = ::pread(m_Fd, at, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file has become shorter than the size taken at opening; the destination
        // may then be partly filled.
        if (got <= 0)
            return false;
        at += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

int SBoxReader::ReadBoxes(uint64_t start, uint64_t end, std::vector<SBox>& boxes, bool zeroTailEnds) const
{
    if (start > end || end > m_Source.Size())
        return kInvalidMovie;
    uint64_t at = start;
    while (at < end)
    {
        const uint64_t left = end - at;
        unsigned char header[16];
        if (left < 8)
        {
            // A short run of zeros ends a list (QuickTime's 32-bit terminator); anything else is damage.
            if (!zeroTailEnds || !m_Source.Read(at, header, static_cast<std::size_t>(left)))
                return kInvalidMovie;
            for (uint64_t i = 0; i < left; ++i)
                if (header[i] != 0)
                    return kInvalidMovie;
            return 0;
        }
        if (!m_Source.Read(at, header, 8))
            return kInvalidMovie;
        SBox box;
        box.offset = at;
        box.type = bigendian::Get32(header + 4);
        const uint32_t size32 = bigendian::Get32(header);
        if (size32 == 1)
        {
            if (left < 16 || !m_Source.Read(at + 8, header + 8, 8))
                return kInvalidMovie;
            box.headerSize = 16;
            box.size = bigendian::Get64(header + 8);
        }
        else if (size32 == 0)
            box.size = left;
        else
            box.size = size32;
        // This also keeps the walk moving: an accepted box is at least 8 bytes long and ends at or
        // before end. With 32 bytes left, a size of 28 leaves 4 for the tail check, while 40 is
        // refused.
        if (box.size < box.headerSize || box.size > left)
            return kInvalidMovie;
        boxes.push_back(box);
        at += box.size;
    }
    return 0;
}

int SBoxReader::ReadData(const SBox& box, std::vector<unsigned char>& data, uint64_t limit) const
{
    data.clear();
    // The size test comes first because DataSize would wrap for a box smaller than its header. The
    // limit is applied before the buffer is allocated.
    if (box.size < box.headerSize || box.DataSize() > limit || box.End() > m_Source.Size())
        return kInvalidMovie;
    data.resize(static_cast<std::size_t>(box.DataSize()));
    if (!m_Source.Read(box.DataOffset(), data.data(), data.size()))
    {
        data.clear();
        return kInvalidMovie;
    }
    return 0;
}

// The pointer refers into the vector, so it is good only until the vector changes.
const SBox* SBoxReader::Find(const std::vector<SBox>& boxes, uint32_t type)
{
    for (const SBox& box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}
