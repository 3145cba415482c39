/*
 * Holds a byte buffer from the C heap with an allocated size and a valid size that never exceeds
 * it. Operations that set or grow the contents go through Reallocate, which leaves the valid size
 * to its callers, and new bytes without source data get the fill. Moves pass on the buffer and
 * leave the source empty.
 */
#include "foundation/types/SDataBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

SDataBlock::SDataBlock(unsigned long n, int fill) : m_Fill(fill)
{
    GetPtr(n);
}

SDataBlock::SDataBlock(const void* src, unsigned long n, int fill) : m_Fill(fill)
{
    LoadFromPtr(src, n);
}

SDataBlock::SDataBlock(const SDataBlock& other) : m_Fill(other.m_Fill)
{
    Reallocate(other.m_Allocated);
    if (other.m_Allocated > 0)
        std::memcpy(m_pData, other.m_pData, other.m_Allocated);
    m_Size = other.m_Size;
}

SDataBlock::SDataBlock(SDataBlock&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_Allocated(std::exchange(other.m_Allocated, 0)),
      m_Size(std::exchange(other.m_Size, 0)), m_Fill(other.m_Fill)
{
}

SDataBlock::~SDataBlock()
{
    std::free(m_pData);
}

SDataBlock& SDataBlock::operator=(const SDataBlock& other)
{
    if (this != &other)
    {
        // The copy is made first, so a failed allocation leaves this block as it was.
        SDataBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SDataBlock& SDataBlock::operator=(SDataBlock&& other) noexcept
{
    if (this != &other)
    {
        std::free(m_pData);
        m_pData = std::exchange(other.m_pData, nullptr);
        m_Allocated = std::exchange(other.m_Allocated, 0);
        m_Size = std::exchange(other.m_Size, 0);
        m_Fill = other.m_Fill;
    }
    return *this;
}

void SDataBlock::LoadFromPtr(const void* src, unsigned long n)
{
    // This frees the old buffer, so src must not point into this block.
    GetPtr(n);
    if (src != nullptr && n > 0)
        std::memcpy(m_pData, src, n);
}

void* SDataBlock::GetPtr(unsigned long n)
{
    Clear();
    Reallocate(n);
    if (n > 0)
        std::memset(m_pData, m_Fill, n);
    m_Size = n;
    return m_pData;
}

void SDataBlock::SetValidDataSize(unsigned long n)
{
    if (n > m_Size)
    {
        const unsigned long old = m_Size;
        // Exactly n, even if more was allocated: 100 allocated and 10 valid, grown to 20, leaves
        // 20 allocated.
        Reallocate(n);
        std::memset(m_pData + old, m_Fill, n - old);
    }
    else if (n < m_Size)
    {
        std::memset(m_pData + n, m_Fill, m_Size - n);
    }
    m_Size = n;
}

void SDataBlock::CopyData(const void* src, unsigned long offset, unsigned long n)
{
    if (n > 0 && offset + n < offset)
        throw std::bad_alloc(); // the end does not fit in the size type
    // With 4 valid bytes, writing 2 at offset 6 grows the block to 8 and fills bytes 4 and 5.
    if (offset + n > m_Size)
    {
        const unsigned long old = m_Size;
        Reallocate(offset + n);
        // Bytes between the old end and the offset would otherwise be uninitialised memory.
        if (offset > old)
            std::memset(m_pData + old, m_Fill, offset - old);
        m_Size = offset + n;
    }
    if (src != nullptr && n > 0)
        std::memcpy(m_pData + offset, src, n);
}

void SDataBlock::Clear() noexcept
{
    std::free(m_pData);
    m_pData = nullptr;
    m_Allocated = 0;
    m_Size = 0;
}

void SDataBlock::Reallocate(unsigned long n)
{
    if (n == 0)
    {
        Clear();
        return;
    }
    void* grown = std::realloc(m_pData, n);
    // A failed realloc keeps the old buffer, so m_pData is replaced only after this test.
    if (grown == nullptr)
        throw std::bad_alloc();
    m_pData = static_cast<unsigned char*>(grown);
    m_Allocated = n;
}
