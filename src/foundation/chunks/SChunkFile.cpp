/*
 * Reads and appends chunks in a RIFF/WAVE or FORM/AIFF file. Open recognises the container from
 * its 12-byte header, and the kind it stores decides the byte order of the numbers read and
 * written after that. Lookups walk the chunk headers from offset 12; appends go to the end of the
 * file, after a lookup for the same id. An append changes the form size only in memory and marks
 * the file dirty, so the size on disk is brought up to date by Close.
 */
#include "foundation/chunks/SChunkFile.h"

#include <cstring>
#include <limits>

#include "foundation/types/SDataBlock.h"
#include "foundation/text/SString.h"
#include "foundation/text/STextCodec.h"

namespace
{
constexpr int64_t kHeaderBytes = 12;
constexpr long kChunkHeaderBytes = 8;

// A chunk id as its four bytes; false unless the text is four Mac Roman characters.
bool IdBytes(const SString& text, char id[4])
{
    const auto bytes = textcodec::UTF16ToMacRoman(text.GetStringRef());
    if (!bytes || bytes->size() != 4)
        return false;
    std::memcpy(id, bytes->data(), 4);
    return true;
}

uint32_t LittleEndian(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t BigEndian(const unsigned char* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}
} // namespace

SChunkFile::~SChunkFile()
{
    if (HasFileRef())
        Close();
}

uint32_t SChunkFile::GetNumber(const unsigned char* at) const
{
    return m_Kind == kAiff ? BigEndian(at) : LittleEndian(at);
}

void SChunkFile::PutNumber(unsigned char* at, uint32_t value) const
{
    // The number 258 becomes the bytes 2, 1, 0, 0 in a WAVE file and 0, 0, 1, 2 in an AIFF file.
    for (int i = 0; i < 4; ++i)
    {
        const int shift = m_Kind == kAiff ? 24 - 8 * i : 8 * i;
        at[i] = static_cast<unsigned char>(value >> shift);
    }
}

bool SChunkFile::Open(eFilePermission permission, const SFileSpec& file)
{
    m_Dirty = false;
    m_Kind = kNotOpen;
    if (HasFileRef())
        SRawFile::Close();
    // Opening for writing would create a missing file; only existing sound files are opened.
    if (!file.Exists() || !file.IsFile())
        return false;
    if (permission == kFilePermWrite)
        permission = kFilePermReadWrite;
    if (!SRawFile::Open(permission, true, file))
        return false;

    SDataBlock header;
    if (!Rewind() || Read(header, kHeaderBytes) != kHeaderBytes)
    {
        SRawFile::Close();
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(header.GetPtr());
    const auto is = [bytes](int offset, const char* id) { return std::memcmp(bytes + offset, id, 4) == 0; };
    if (is(0, "RIFF") && is(8, "WAVE"))
        m_Kind = kWave;
    else if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
        m_Kind = kAiff;
    else
    {
        SRawFile::Close();
        return false;
    }
    // GetNumber picks the byte order from m_Kind, so the size can be decoded only once the kind is
    // set.
    m_FormSize = GetNumber(bytes + 4);
    return true;
}

bool SChunkFile::Close()
{
    if (!HasFileRef())
    {
        m_Kind = kNotOpen;
        return false;
    }
    if (m_Dirty)
    {
        unsigned char size[4];
        PutNumber(size, m_FormSize);
        // On failure the file stays open and dirty, so a later Close tries the write again.
        if (!SetPos(4) || Write(SDataBlock(size, 4)) != 4)
            return false;
    }
    m_Kind = kNotOpen;
    return SRawFile::Close();
}

int64_t SChunkFile::GetFileSize() const
{
    return SRawFile::GetFileSize();
}

bool SChunkFile::ReadChunk(const SString& id, SDataBlock& data)
{
    char bytes[4];
    return IdBytes(id, bytes) && ReadWAVorAIFFChunk(bytes, data);
}

bool SChunkFile::WriteChunk(const SString& id, const SDataBlock& data)
{
    char bytes[4];
    return IdBytes(id, bytes) && WriteWAVorAIFFChunk(bytes, data);
}

bool SChunkFile::WriteXMPChunk(const SDataBlock& packet)
{
    if (m_Kind == kWave)
        return WriteWAVorAIFFChunk("_PMX", packet);
    if (m_Kind != kAiff)
        return false;
    // The lookup compares only the chunk id, so an APPL chunk with another signature also stops
    // the packet from being written.
    SDataBlock data("XMP ", 4);
    if (packet.GetSize() > 0)
        data.CopyData(packet.GetPtr(), 4, packet.GetSize());
    return WriteWAVorAIFFChunk("APPL", data);
}

bool SChunkFile::ReadWAVorAIFFChunk(const char id[4], SDataBlock& data)
{
    if (m_Kind == kNotOpen || !HasFileRef() || !CanRead())
        return false;
    const int64_t fileSize = GetFileSize();
    int64_t position = kHeaderBytes;
    SDataBlock header;
    while (SetPos(position) && Read(header, kChunkHeaderBytes) == kChunkHeaderBytes)
    {
        const auto* bytes = static_cast<const unsigned char*>(header.GetPtr());
        const uint32_t size = GetNumber(bytes + 4);
        const int64_t dataStart = position + kChunkHeaderBytes;
        if (std::memcmp(bytes, id, 4) == 0)
        {
            // A size that runs past the end is refused before anything is allocated for it.
            if (dataStart + size > fileSize || (size > 0 && Read(data, static_cast<long>(size)) != static_cast<long>(size)))
            {
                data.Clear();
                return false;
            }
            if (size == 0)
                data.Clear();
            return true;
        }
        // Chunk data is padded to an even length that the size field does not count: a chunk at 12
        // with size 5 has its data at 20 and the next header at 26. The 64-bit position keeps
        // sizes near 4 GiB from wrapping.
        position = dataStart + size + (size & 1);
    }
    return false;
}

bool SChunkFile::CanWriteChunks() const
{
    // Write permission alone is not enough, because the duplicate check has to read the file.
    return m_Kind != kNotOpen && HasFileRef() && GetPermission() == kFilePermReadWrite;
}

bool SChunkFile::PadWithByte()
{
    const unsigned char zero = 0;
    // A form size already at its 32-bit maximum would wrap to 0 with one more byte.
    if (m_FormSize == std::numeric_limits<uint32_t>::max() || !SetPos(GetFileSize()) || Write(SDataBlock(&zero, 1)) != 1)
        return false;
    m_FormSize += 1;
    m_Dirty = true;
    return true;
}

bool SChunkFile::WriteWAVorAIFFChunk(const char id[4], const SDataBlock& data)
{
    if (!CanWriteChunks())
        return false;
    // The duplicate check comes before any padding, so an id refused here leaves the file
    // unchanged.
    SDataBlock existing;
    if (ReadWAVorAIFFChunk(id, existing))
        return false;

    // The last chunk of a file written elsewhere may lack its pad byte.
    if ((GetFileSize() & 1) != 0 && !PadWithByte())
        return false;

    const uint64_t size = data.GetSize();
    const uint64_t pad = size & 1;
    // Five data bytes give pad 1 and total 14: 8 header bytes, the data and the pad. The size
    // field still says 5, while the form size grows by 14.
    const uint64_t total = kChunkHeaderBytes + size + pad;
    // The sum is taken in 64 bits so that it can exceed the 32-bit limit and be refused instead of
    // wrapping.
    if (uint64_t(m_FormSize) + total > std::numeric_limits<uint32_t>::max())
        return false;

    SDataBlock chunk(static_cast<unsigned long>(total), 0);
    auto* bytes = static_cast<unsigned char*>(chunk.GetPtr());
    std::memcpy(bytes, id, 4);
    PutNumber(bytes + 4, static_cast<uint32_t>(size));
    if (size > 0)
        std::memcpy(bytes + kChunkHeaderBytes, data.GetPtr(), size);
    if (!SetPos(GetFileSize()) || Write(chunk) != static_cast<long>(total))
        return false;
    m_FormSize += static_cast<uint32_t>(total);
    m_Dirty = true;
    return true;
}
