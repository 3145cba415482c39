#include "foundation/xml/SXMLAttributeScan.h"

#include <cstdint>
#include <initializer_list>

namespace
{
/** The document as characters: its code units of 1, 2 or 4 bytes, big- or little-endian. */
class Units
{
public:
    Units(const unsigned char* bytes, std::size_t size) : m_pBytes(bytes)
    {
        const auto starts = [&](std::initializer_list<unsigned char> prefix) {
            if (size < prefix.size())
                return false;
            std::size_t i = 0;
            for (unsigned char b : prefix)
                if (bytes[i++] != b)
                    return false;
            return true;
        };
        // As the parser tells them apart: a byte order mark, else the first '<' (or "<?").
        if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
            SetUnits(4, true);
        else if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
            SetUnits(4, false);
        else if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C, 0x00, 0x3F}))
            SetUnits(2, true);
        else if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00, 0x3F, 0x00}))
            SetUnits(2, false);
        m_Count = size / m_Width;
    }

    std::size_t Count() const { return m_Count; }

    /** The character at i: its ASCII value, or 0x80 for any other. */
    char32_t operator[](std::size_t i) const
    {
        const unsigned char* unit = m_pBytes + i * m_Width;
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < m_Width; ++b)
            value |= static_cast<std::uint32_t>(unit[m_bBigEndian ? b : m_Width - 1 - b]) << (8 * (m_Width - 1 - b));
        return value < 0x80 ? value : 0x80;
    }

private:
    void SetUnits(std::size_t width, bool bigEndian)
    {
        m_Width = width;
        m_bBigEndian = bigEndian;
    }

    const unsigned char* m_pBytes;
    std::size_t m_Width = 1;
    bool m_bBigEndian = false;
    std::size_t m_Count = 0;
};

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Scan
{
public:
    Scan(const Units& units, std::size_t limit) : m_Units(units), m_Limit(limit) {}

    bool HasElementPastLimit()
    {
        const std::size_t n = m_Units.Count();
        while (m_Next < n)
        {
            if (m_Units[m_Next] != '<')
            {
                ++m_Next;
                continue;
            }
            if (Starts("<!--"))
                SkipPast(m_Next + 4, "-->");
            else if (Starts("<![CDATA["))
                SkipPast(m_Next + 9, "]]>");
            else if (Starts("<?"))
                SkipPast(m_Next + 2, "?>");
            else if (Starts("<!"))
                SkipDeclaration();
            else if (Starts("</"))
                SkipPast(m_Next + 2, ">");
            else if (StartTagIsPastLimit())
                return true;
        }
        return false;
    }

private:
    bool Starts(const char* text) const
    {
        std::size_t i = m_Next;
        for (; *text != '\0'; ++text, ++i)
            if (i >= m_Units.Count() || m_Units[i] != static_cast<char32_t>(*text))
                return false;
        return true;
    }

    /** Moves past the first end at or after from, or to the end of the document. */
    void SkipPast(std::size_t from, const char* end)
    {
        m_Next = from;
        while (m_Next < m_Units.Count() && !Starts(end))
            ++m_Next;
        for (const char* c = end; *c != '\0' && m_Next < m_Units.Count(); ++c)
            ++m_Next;
    }

    /** A declaration such as the document type, with its internal subset in brackets. */
    void SkipDeclaration()
    {
        m_Next += 2;
        int depth = 0;
        while (m_Next < m_Units.Count())
        {
            const char32_t c = m_Units[m_Next];
            if (c == '"' || c == '\'')
                SkipPast(m_Next + 1, c == '"' ? "\"" : "'");
            else if (Starts("<!--"))
                SkipPast(m_Next + 4, "-->");
            else if (Starts("<?"))
                SkipPast(m_Next + 2, "?>");
            else
            {
                ++m_Next;
                if (c == '[')
                    ++depth;
                else if (c == ']' && depth > 0)
                    --depth;
                else if (c == '>' && depth == 0)
                    return;
            }
        }
    }

    /** Skips a quoted value; a '<' in it ends the tag, as the parser ends it there. False then. */
    bool SkipValue(char32_t quote)
    {
        for (++m_Next; m_Next < m_Units.Count(); ++m_Next)
        {
            const char32_t c = m_Units[m_Next];
            if (c == '<')
                return false;
            if (c == quote)
            {
                ++m_Next;
                return true;
            }
        }
        return false;
    }

    void SkipSpaces()
    {
        while (m_Next < m_Units.Count() && IsSpace(m_Units[m_Next]))
            ++m_Next;
    }

    /** Counts the attributes of the start tag at m_Next; true as soon as they pass the limit. */
    bool StartTagIsPastLimit()
    {
        const std::size_t n = m_Units.Count();
        ++m_Next;
        const auto endsName = [](char32_t c) { return IsSpace(c) || c == '>' || c == '/' || c == '<' || c == '='; };
        while (m_Next < n && !endsName(m_Units[m_Next]))
            ++m_Next;
        std::size_t count = 0;
        while (true)
        {
            SkipSpaces();
            if (m_Next >= n)
                return false;
            const char32_t c = m_Units[m_Next];
            if (c == '>')
            {
                ++m_Next;
                return false;
            }
            if (c == '<')
                return false; // a broken tag: the next one starts here
            if (c == '/' || c == '=')
            {
                ++m_Next;
                continue;
            }
            if (c == '"' || c == '\'')
            {
                if (!SkipValue(c))
                    return false;
                continue;
            }
            if (++count > m_Limit)
                return true;
            while (m_Next < n && !endsName(m_Units[m_Next]) && m_Units[m_Next] != '"' && m_Units[m_Next] != '\'')
                ++m_Next;
            SkipSpaces();
            if (m_Next < n && m_Units[m_Next] == '=')
            {
                ++m_Next;
                SkipSpaces();
                if (m_Next < n && (m_Units[m_Next] == '"' || m_Units[m_Next] == '\'') && !SkipValue(m_Units[m_Next]))
                    return false;
            }
        }
    }

    const Units& m_Units;
    const std::size_t m_Limit;
    std::size_t m_Next = 0;
};
} // namespace

bool SXMLAttributeScan::HasElementPastLimit(const void* bytes, std::size_t size, std::size_t limit)
{
    if (bytes == nullptr || size == 0)
        return false;
    const Units units(static_cast<const unsigned char*>(bytes), size);
    return Scan(units, limit).HasElementPastLimit();
}
