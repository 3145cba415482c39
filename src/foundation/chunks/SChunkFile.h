#pragma once

#include <cstdint>

#include "foundation/files/SRawFile.h"

class SDataBlock;
class SString;

/**
    An exported WAVE (RIFF) or AIFF/AIFC (FORM) file to which chunks are appended: the project
    document, an XMP packet, markers. A chunk whose id is already present is never written
    again, and the container's form size is kept right.

    Numbers are little-endian in WAVE files and big-endian in AIFF files; ids are four 8-bit
    characters. Every chunk written gets its pad byte at once when its size is odd, as both
    formats require, so the file stays well formed after every append.
*/
class SChunkFile : private SRawFile
{
public:
    /** The container kinds. */
    enum eKind : int32_t
    {
        kNotOpen = 0,
        kWave = 1,
        kAiff = 2,
    };

    SChunkFile() = default;
    /** Closes the file, writing the form size back. */
    ~SChunkFile() override;

    /** Opens an existing WAVE or AIFF/AIFC file in binary mode (write is widened to read and
        write); false, leaving it closed, for a missing file or any other content. */
    bool Open(eFilePermission permission, const SFileSpec& file);

    /** Writes the form size back when chunks were added, then closes. False when the size
        could not be written (the file stays open) or the file was not open. */
    bool Close() override;

    /** The file's size in bytes. */
    int64_t GetFileSize() const override;

    /** Fills `data` with the data of the first chunk with this id; false when there is none,
        the file is not open for reading, or the chunk runs past the end (`data` is emptied). */
    bool ReadChunk(const SString& id, SDataBlock& data);

    /** Appends a chunk unless one with this id exists; true when it was written. Needs read and
        write permission; the id must be four characters. */
    bool WriteChunk(const SString& id, const SDataBlock& data);

    /** Appends the XMP packet: "_PMX" holding the packet in a WAVE file, "APPL" holding "XMP "
        and the packet in an AIFF file. False when a chunk of that id exists. */
    bool WriteXMPChunk(const SDataBlock& packet);

    eKind GetKind() const { return m_Kind; }
    uint32_t GetFormSize() const { return m_FormSize; }
    bool IsDirty() const { return m_Dirty; }

    using SRawFile::GetFileSpec;
    using SRawFile::HasFileRef;

private:
    bool ReadWAVorAIFFChunk(const char id[4], SDataBlock& data);
    bool WriteWAVorAIFFChunk(const char id[4], const SDataBlock& data);
    bool PadWithByte();
    bool CanWriteChunks() const;
    void PutNumber(unsigned char* at, uint32_t value) const;
    uint32_t GetNumber(const unsigned char* at) const;

    eKind m_Kind = kNotOpen;
    uint32_t m_FormSize = 0;
    bool m_Dirty = false;
};
