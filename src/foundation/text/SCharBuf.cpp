/*
 * Keeps heap copies of C strings in numbered slots and frees them together. Begin opens the
 * buffer, Buffer fills the next slot while it is open, and End releases the copies and starts
 * again at slot 0.
 */
#include "foundation/text/SCharBuf.h"

#include <cstring>

std::unique_ptr<SCharBuf> SCharBuf::s_pInstance;

SCharBuf& SCharBuf::Instance()
{
    if (!s_pInstance)
        s_pInstance = std::make_unique<SCharBuf>();
    return *s_pInstance;
}

void SCharBuf::Begin()
{
    Instance().m_bActive = true;
}

const char* SCharBuf::Buffer(const char* text)
{
    SCharBuf& buf = Instance();
    if (!buf.m_bActive || text == nullptr || buf.m_Count >= kSlots)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    const int slot = buf.m_Count++;
    // Taken before the move below, which leaves copy empty.
    buf.m_Slots[static_cast<std::size_t>(slot)] = copy.get();
    buf.m_Copies[static_cast<std::size_t>(slot)] = std::move(copy);
    return buf.m_Slots[static_cast<std::size_t>(slot)];
}

void SCharBuf::End()
{
    SCharBuf& buf = Instance();
    for (int i = 0; i < buf.m_Count; ++i)
    {
        // Pointers handed out earlier dangle from here on; only Slot sees the marker.
        buf.m_Copies[static_cast<std::size_t>(i)].reset();
        buf.m_Slots[static_cast<std::size_t>(i)] = kBadString;
    }
    buf.m_Count = 0;
    buf.m_bActive = false;
}

const char* SCharBuf::Slot(int i)
{
    return i >= 0 && i < kSlots ? Instance().m_Slots[static_cast<std::size_t>(i)] : nullptr;
}
