#pragma once
// A 32-bit flag word: change flags, modifier keys, mouse buttons.

#include <cstdint>

class SBitFlags
{
public:
    constexpr SBitFlags() noexcept = default;
    constexpr explicit SBitFlags(std::uint32_t flags) noexcept : m_Flags(flags) {}
    SBitFlags(const SBitFlags&) = default;
    SBitFlags& operator=(const SBitFlags&) = default;
    virtual ~SBitFlags() = default;

    /** Sets (on) or clears (off) the mask's bits; returns whether the word changed. */
    virtual bool SetFlag(unsigned long mask, bool on)
    {
        const std::uint32_t bits = static_cast<std::uint32_t>(mask);
        const std::uint32_t changed = on ? (m_Flags | bits) : (m_Flags & ~bits);
        if (changed == m_Flags)
            return false;
        m_Flags = changed;
        return true;
    }

    bool operator==(const SBitFlags& other) const noexcept { return m_Flags == other.m_Flags; }

    /** The word; read and tested directly by its users. */
    std::uint32_t m_Flags = 0;
};
