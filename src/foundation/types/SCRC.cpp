/*
 * Computes a table-driven CRC-32 of a text's bytes and prints the register as hexadecimal.
 */
#include "foundation/types/SCRC.h"

#include <cstring>

namespace
{
constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
        std::uint32_t c = n;
        // One step for each bit of the index byte.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320U ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}
} // namespace

const std::array<std::uint32_t, 256> SCRC::s_arrdwCrc32Table = MakeTable();

bool SCRC::Calculate(const SString& text)
{
    if (text.IsEmpty())
        return false;
    const char* bytes = text.GetCString();
    std::uint32_t reg = static_cast<std::uint32_t>(m_Register);
    for (const char* p = bytes; *p != '\0'; ++p)
        reg = s_arrdwCrc32Table[(reg ^ static_cast<unsigned char>(*p)) & 0xFF] ^ (reg >> 8);
    // A second call starts from this complemented value, so it does not give the CRC of both texts
    // joined.
    m_Register = ~reg;
    return true;
}

SString SCRC::GetString(bool truncated) const
{
    SString text;
    if (truncated)
    {
        // The 3 is only a minimum width, so the highest digits are kept: 0x1234 gives "123", while
        // the full form is "00001234".
        text.Format(SString(u"%03x"), static_cast<long>(m_Register), 0L, 0L, 0L, 0L);
        text = text.Left(3);
    }
    else
    {
        text.Format(SString(u"%08x"), static_cast<long>(m_Register), 0L, 0L, 0L, 0L);
    }
    text.MakeUpper();
    return text;
}

bool SCRC::IsTruncated(const SString& text)
{
    return text.Length() == 3;
}
