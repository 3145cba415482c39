#pragma once
// The CRC-32 (IEEE 802.3) of a text's Mac Roman bytes, with its hexadecimal forms.

#include <array>
#include <cstdint>

#include "foundation/text/SString.h"

class SCRC
{
public:
    /** The table of the reflected polynomial 0xEDB88320. */
    static const std::array<std::uint32_t, 256> s_arrdwCrc32Table;

    /**
        Runs the CRC over the text's Mac Roman bytes (GetCString) and complements the register;
        a fresh SCRC thus gives the standard CRC-32. An empty text returns false and leaves the
        register unchanged. A text without a Mac Roman form has no bytes.
    */
    bool Calculate(const SString& text);
    /** Eight upper-case hex digits ("%08x"), or when truncated the first three of "%03x". */
    SString GetString(bool truncated) const;
    /** Whether the text has exactly three characters (the truncated form). */
    static bool IsTruncated(const SString& text);

    unsigned long GetRegister() const noexcept { return m_Register; }

private:
    unsigned long m_Register = 0xFFFFFFFFUL;
};
