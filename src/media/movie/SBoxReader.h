#pragma once
// The box (atom) structure of QuickTime and ISO base media files: how the movie layer finds a
// movie's header, tracks and user data without reading the media itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** Bytes a box reader reads from: a file or a buffer. */
class SBoxSource
{
public:
    virtual ~SBoxSource() = default;
    /** The number of bytes. */
    virtual uint64_t Size() const = 0;
    /** Reads n bytes at the offset; false when they are not all there. */
    virtual bool Read(uint64_t offset, void* to, std::size_t n) const = 0;
};

/** The bytes of a buffer, which must outlive the source. */
class SMemoryBoxSource final : public SBoxSource
{
public:
    SMemoryBoxSource(const void* bytes, std::size_t size) : m_Bytes(static_cast<const unsigned char*>(bytes)), m_Size(size) {}
    explicit SMemoryBoxSource(const std::vector<unsigned char>& bytes) : SMemoryBoxSource(bytes.data(), bytes.size()) {}

    uint64_t Size() const override { return m_Size; }
    bool Read(uint64_t offset, void* to, std::size_t n) const override;

private:
    const unsigned char* m_Bytes;
    std::size_t m_Size;
};

/** The bytes of a file, read where they are asked for. */
class SFileBoxSource final : public SBoxSource
{
public:
    /** Opens the file for reading; IsOpen tells whether that worked. */
    explicit SFileBoxSource(const std::string& path);
    ~SFileBoxSource() override;
    SFileBoxSource(const SFileBoxSource&) = delete;
    SFileBoxSource& operator=(const SFileBoxSource&) = delete;

    bool IsOpen() const { return m_Fd >= 0; }
    uint64_t Size() const override { return m_Size; }
    bool Read(uint64_t offset, void* to, std::size_t n) const override;

private:
    int m_Fd = -1;
    uint64_t m_Size = 0;
};

/** One box: where its header starts, its whole size and the size of its header. */
struct SBox
{
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t headerSize = 8;

    uint64_t DataOffset() const { return offset + headerSize; }
    uint64_t DataSize() const { return size - headerSize; }
    uint64_t End() const { return offset + size; }
};

/**
    Reads the boxes of a source. A box header is a 32-bit size (the header included) and a
    four-character type; size 1 means a 64-bit size follows the type, size 0 that the box runs
    to the end of what encloses it. Every size is checked against the bytes left in the
    enclosing box (or the source) before anything is read: a box that would run past them, a
    size smaller than its header or stray bytes after the last box are errors
    (kInvalidMovie), never reads past the end. Inside a box, fewer than eight zero bytes after
    the last box (the terminator QuickTime writes after user data) end the list; at the top
    level of a file they are stray bytes, as a file cut short leaves them.
*/
class SBoxReader
{
public:
    /** The error of a damaged box structure. */
    static constexpr int kInvalidMovie = -2010;

    explicit SBoxReader(const SBoxSource& source) : m_Source(source) {}

    /**
        The boxes that follow each other from start to end; 0 or kInvalidMovie (boxes read so
        far stay in `boxes`). zeroTailEnds lets a run of fewer than eight zero bytes end the list.
    */
    int ReadBoxes(uint64_t start, uint64_t end, std::vector<SBox>& boxes, bool zeroTailEnds = true) const;
    /** The boxes of the whole source, as the top level of a file. */
    int ReadTopLevel(std::vector<SBox>& boxes) const { return ReadBoxes(0, m_Source.Size(), boxes, false); }
    /** The boxes inside a box. */
    int ReadChildren(const SBox& parent, std::vector<SBox>& boxes) const
    {
        return ReadBoxes(parent.DataOffset(), parent.End(), boxes);
    }
    /** The box's data (after its header); kInvalidMovie when it is longer than `limit` or cannot be read. */
    int ReadData(const SBox& box, std::vector<unsigned char>& data, uint64_t limit) const;

    /** The first box of the type, or null. */
    static const SBox* Find(const std::vector<SBox>& boxes, uint32_t type);

    const SBoxSource& GetSource() const { return m_Source; }

private:
    const SBoxSource& m_Source;
};
