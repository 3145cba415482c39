#pragma once
// A growable byte buffer of the file and download code.

#include <cstddef>

class SDataBlock
{
public:
    /** Empty: no buffer. */
    SDataBlock() noexcept = default;
    /** n bytes, all set to fill. */
    explicit SDataBlock(unsigned long n, int fill = 0);
    /** A copy of n bytes from src (n fill bytes when src is null). */
    SDataBlock(const void* src, unsigned long n, int fill = 0);
    /** Copies the allocated bytes, both sizes and the fill. */
    SDataBlock(const SDataBlock& other);
    SDataBlock(SDataBlock&& other) noexcept;
    virtual ~SDataBlock();

    SDataBlock& operator=(const SDataBlock& other);
    SDataBlock& operator=(SDataBlock&& other) noexcept;

    /** Replaces the buffer by a copy of n bytes from src (fill bytes when src is null). */
    void LoadFromPtr(const void* src, unsigned long n);
    /** The buffer; null when empty. */
    void* GetPtr() const noexcept { return m_pData; }
    /** Replaces the buffer by n new bytes set to fill and returns it. */
    void* GetPtr(unsigned long n);
    /** The valid size in bytes. */
    unsigned long GetSize() const noexcept { return m_Size; }
    /** Bytes in the buffer (at least the valid size). */
    unsigned long GetAllocatedSize() const noexcept { return m_Allocated; }
    int GetFill() const noexcept { return m_Fill; }
    /**
        Sets the valid size. Growing reallocates to exactly n bytes with the new bytes set to
        fill; shrinking sets the released bytes to fill and keeps the buffer.
    */
    void SetValidDataSize(unsigned long n);
    /** Copies n bytes to offset, growing the block to offset + n when needed (a gap is filled). */
    void CopyData(const void* src, unsigned long offset, unsigned long n);
    /** Frees the buffer: no buffer, both sizes 0. */
    void Clear() noexcept;

private:
    /** Reallocates to exactly n bytes (allocated = n); throws std::bad_alloc on failure. */
    void Reallocate(unsigned long n);

    unsigned char* m_pData = nullptr;
    unsigned long m_Allocated = 0;
    unsigned long m_Size = 0;
    int m_Fill = 0;
};
