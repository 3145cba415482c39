#include "foundation/xml/SXMLAttributeScan.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>

#include <libxml/encoding.h>
#include <libxml/tree.h>

namespace
{
/** How an encoding writes its characters, for those whose ASCII characters stand as code units. */
struct XMLAttributeScanLayout
{
    std::size_t width = 1;
    bool bigEndian = false;
};

/** The document as characters: its code units of 1, 2 or 4 bytes, big- or little-endian. */
class XMLAttributeScanUnits
{
public:
    XMLAttributeScanUnits(const unsigned char* bytes, std::size_t size, XMLAttributeScanLayout layout)
        : m_pBytes(bytes), m_Width(layout.width), m_bBigEndian(layout.bigEndian), m_Count(size / layout.width)
    {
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

    /** Whether the characters from i are the ASCII text. */
    bool Starts(std::size_t i, const char* text) const
    {
        for (; *text != '\0'; ++text, ++i)
            if (i >= m_Count || (*this)[i] != static_cast<char32_t>(*text))
                return false;
        return true;
    }

private:
    const unsigned char* m_pBytes;
    std::size_t m_Width;
    bool m_bBigEndian;
    std::size_t m_Count;
};

bool XMLAttributeScanIsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class XMLAttributeScanner
{
public:
    XMLAttributeScanner(const XMLAttributeScanUnits& units, std::size_t limit) : m_Units(units), m_Limit(limit) {}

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
            else if (Starts("<!DOCTYPE"))
            {
                if (DocumentTypeIsPastLimit())
                    return true;
            }
            else if (Starts("<!"))
                SkipDeclaration(m_Next + 2);
            else if (Starts("</"))
                SkipPast(m_Next + 2, ">");
            else if (StartTagIsPastLimit())
                return true;
        }
        return false;
    }

private:
    bool Starts(const char* text) const { return m_Units.Starts(m_Next, text); }

    /** Moves past the first end at or after from, or to the end of the document. */
    void SkipPast(std::size_t from, const char* end)
    {
        m_Next = from;
        while (m_Next < m_Units.Count() && !Starts(end))
            ++m_Next;
        for (const char* c = end; *c != '\0' && m_Next < m_Units.Count(); ++c)
            ++m_Next;
    }

    /** Moves past a declaration whose text starts at from: to its '>' outside quotes. */
    void SkipDeclaration(std::size_t from)
    {
        m_Next = from;
        while (m_Next < m_Units.Count())
        {
            const char32_t c = m_Units[m_Next];
            if (c == '"' || c == '\'')
                SkipPast(m_Next + 1, c == '"' ? "\"" : "'");
            else if (++m_Next; c == '>')
                return;
        }
    }

    /**
        The document type, with its internal subset in brackets. Each attribute list declared
        there adds its attributes to its element's count; true when some element's declared
        attributes alone pass the limit.
    */
    bool DocumentTypeIsPastLimit()
    {
        m_Next += 9;
        bool inSubset = false;
        while (m_Next < m_Units.Count())
        {
            const char32_t c = m_Units[m_Next];
            if (c == '"' || c == '\'')
                SkipPast(m_Next + 1, c == '"' ? "\"" : "'");
            else if (!inSubset)
            {
                ++m_Next;
                if (c == '[')
                    inSubset = true;
                else if (c == '>')
                    return false;
            }
            else if (Starts("<!--"))
                SkipPast(m_Next + 4, "-->");
            else if (Starts("<?"))
                SkipPast(m_Next + 2, "?>");
            else if (Starts("<!ATTLIST"))
            {
                if (AttributeListIsPastLimit())
                    return true;
            }
            else if (Starts("<!"))
                SkipDeclaration(m_Next + 2);
            else
            {
                ++m_Next;
                if (c == ']')
                    inSubset = false;
            }
        }
        return false;
    }

    /** A name from m_Next, as far as the characters this look tells apart go. */
    std::string ReadName()
    {
        std::string name;
        while (m_Next < m_Units.Count())
        {
            const char32_t c = m_Units[m_Next];
            if (XMLAttributeScanIsSpace(c) || c == '>' || c == '/' || c == '<' || c == '=' || c == '"' || c == '\'' || c == '[' ||
                c == '(')
                break;
            name += static_cast<char>(c);
            ++m_Next;
        }
        return name;
    }

    void SkipSpaces()
    {
        while (m_Next < m_Units.Count() && XMLAttributeScanIsSpace(m_Units[m_Next]))
            ++m_Next;
    }

    /**
        Counts the attributes an attribute list declares: each definition ends in exactly one
        default (#REQUIRED, #IMPLIED or a quoted value, after #FIXED or not), and the types
        before it hold no quotes.
    */
    bool AttributeListIsPastLimit()
    {
        m_Next += 9;
        SkipSpaces();
        std::size_t& count = m_Declared[ReadName()];
        while (m_Next < m_Units.Count())
        {
            const char32_t c = m_Units[m_Next];
            if (c == '>' || c == '<')
            {
                m_Next += c == '>' ? 1 : 0;
                break;
            }
            if (c == '"' || c == '\'')
            {
                SkipPast(m_Next + 1, c == '"' ? "\"" : "'");
                ++count;
            }
            else if (Starts("#REQUIRED") || Starts("#IMPLIED"))
            {
                ++count;
                ++m_Next;
            }
            else
                ++m_Next;
            if (count > m_Limit)
                return true;
        }
        return false;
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

    /**
        Counts the attributes of the start tag at m_Next, with those its element's declared
        list adds; true as soon as they pass the limit.
    */
    bool StartTagIsPastLimit()
    {
        const std::size_t n = m_Units.Count();
        ++m_Next;
        const auto endsName = [](char32_t c) {
            return XMLAttributeScanIsSpace(c) || c == '>' || c == '/' || c == '<' || c == '=';
        };
        std::size_t count = 0;
        if (m_Declared.empty())
        {
            while (m_Next < n && !endsName(m_Units[m_Next]))
                ++m_Next;
        }
        else if (const auto declared = m_Declared.find(ReadName()); declared != m_Declared.end())
            count = declared->second;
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

    const XMLAttributeScanUnits& m_Units;
    const std::size_t m_Limit;
    std::size_t m_Next = 0;
    /** The attributes the document type declares, by element name. */
    std::unordered_map<std::string, std::size_t> m_Declared;
};

std::string XMLAttributeScanUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

/** The layout of an encoding whose ASCII characters stand as single code units, as the parser reads it. */
std::optional<XMLAttributeScanLayout> XMLAttributeScanLayoutOf(const std::string& encoding)
{
    const std::string name = XMLAttributeScanUpper(encoding);
    if (name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII")
        return XMLAttributeScanLayout{1, false};
    if (name.rfind("ISO-8859-", 0) == 0)
    {
        const std::string part = name.substr(9);
        for (int i = 1; i <= 16; ++i)
            if (part == std::to_string(i))
                return XMLAttributeScanLayout{1, false};
    }
    if (name == "UTF-16LE")
        return XMLAttributeScanLayout{2, false};
    if (name == "UTF-16BE")
        return XMLAttributeScanLayout{2, true};
    if (name == "UCS-4LE")
        return XMLAttributeScanLayout{4, false};
    if (name == "UCS-4BE")
        return XMLAttributeScanLayout{4, true};
    return std::nullopt;
}

/** The encoding the declaration at the start of the characters names; empty when none does. */
std::string XMLAttributeScanDeclaredEncoding(const XMLAttributeScanUnits& units)
{
    std::size_t i = 5;
    if (!units.Starts(0, "<?xml") || units.Count() <= i || !XMLAttributeScanIsSpace(units[i]))
        return {};
    const auto skipSpaces = [&] {
        while (i < units.Count() && XMLAttributeScanIsSpace(units[i]))
            ++i;
    };
    while (true)
    {
        skipSpaces();
        std::string name;
        while (i < units.Count() && ((units[i] >= 'a' && units[i] <= 'z') || (units[i] >= 'A' && units[i] <= 'Z')))
            name += static_cast<char>(units[i++]);
        if (name.empty())
            return {};
        skipSpaces();
        if (i >= units.Count() || units[i] != '=')
            return {};
        ++i;
        skipSpaces();
        if (i >= units.Count() || (units[i] != '"' && units[i] != '\''))
            return {};
        const char32_t quote = units[i++];
        std::string value;
        while (i < units.Count() && units[i] != quote && value.size() < 64)
            value += static_cast<char>(units[i++]);
        if (i >= units.Count() || units[i] != quote)
            return {};
        ++i;
        if (name == "encoding")
            return value;
    }
}

/** The characters of the document in UTF-8, through the parser's own converter for the encoding. */
std::optional<std::string> XMLAttributeScanToUtf8(const void* bytes, std::size_t size, const std::string& encoding)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (handler == nullptr)
        return std::nullopt;
    std::string text;
    xmlBufferPtr in = xmlBufferCreate();
    xmlBufferPtr out = xmlBufferCreate();
    constexpr std::size_t kChunk = 1 << 20;
    const auto* next = static_cast<const unsigned char*>(bytes);
    std::size_t left = size;
    bool failed = in == nullptr || out == nullptr;
    while (!failed && (left > 0 || xmlBufferLength(in) > 0))
    {
        const std::size_t chunk = left < kChunk ? left : kChunk;
        if (chunk > 0 && xmlBufferAdd(in, next, static_cast<int>(chunk)) != 0)
            break;
        next += chunk;
        left -= chunk;
        const int before = xmlBufferLength(in);
        const int written = xmlCharEncInFunc(handler, out, in);
        if (xmlBufferLength(out) > 0)
            text.append(reinterpret_cast<const char*>(xmlBufferContent(out)), static_cast<std::size_t>(xmlBufferLength(out)));
        xmlBufferEmpty(out);
        // The parser stops where its converter stops: at bytes it cannot read, or at the end.
        failed = written < 0 || (left == 0 && xmlBufferLength(in) == before);
    }
    if (in != nullptr)
        xmlBufferFree(in);
    if (out != nullptr)
        xmlBufferFree(out);
    xmlCharEncCloseFunc(handler);
    return text;
}
} // namespace

std::string SXMLAttributeScan::EncodingOf(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto starts = [&](std::initializer_list<unsigned char> prefix) {
        if (bytes == nullptr || size < prefix.size())
            return false;
        std::size_t i = 0;
        for (unsigned char b : prefix)
            if (bytes[i++] != b)
                return false;
        return true;
    };
    // As the parser tells them apart: a byte order mark, else the first '<' (or "<?").
    if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
        return "UCS-4BE";
    if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
        return "UCS-4LE";
    if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C, 0x00, 0x3F}))
        return "UTF-16BE";
    if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00, 0x3F, 0x00}))
        return "UTF-16LE";
    if (starts({0xEF, 0xBB, 0xBF}))
        return "UTF-8";
    if (starts({0x4C, 0x6F, 0xA7, 0x94}))
    {
        // "<?xm" in EBCDIC: the declaration, read in EBCDIC, names the code page.
        constexpr const char* kEBCDIC = "IBM037";
        std::string declared;
        if (const auto head = XMLAttributeScanToUtf8(bytes, size < 512 ? size : 512, kEBCDIC))
            declared = XMLAttributeScanDeclaredEncoding(XMLAttributeScanUnits(reinterpret_cast<const unsigned char*>(head->data()), head->size(), {}));
        return declared.empty() ? kEBCDIC : declared;
    }
    const std::string declared = bytes != nullptr ? XMLAttributeScanDeclaredEncoding(XMLAttributeScanUnits(bytes, size, {})) : std::string();
    return declared.empty() ? "UTF-8" : declared;
}

bool SXMLAttributeScan::HasElementPastLimit(const void* bytes, std::size_t size, const std::string& encoding,
                                            std::size_t limit)
{
    if (bytes == nullptr || size == 0)
        return false;
    if (const auto layout = XMLAttributeScanLayoutOf(encoding))
        return XMLAttributeScanner(XMLAttributeScanUnits(static_cast<const unsigned char*>(bytes), size, *layout), limit).HasElementPastLimit();
    // Any other encoding is read as the parser reads it. One the parser does not know leaves
    // the parser reading the bytes as UTF-8, and so they are looked at.
    const auto text = XMLAttributeScanToUtf8(bytes, size, encoding);
    if (!text)
        return XMLAttributeScanner(XMLAttributeScanUnits(static_cast<const unsigned char*>(bytes), size, {}), limit).HasElementPastLimit();
    return XMLAttributeScanner(XMLAttributeScanUnits(reinterpret_cast<const unsigned char*>(text->data()), text->size(), {}), limit)
        .HasElementPastLimit();
}
