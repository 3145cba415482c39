#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/types/SDataBlock.h"
#include "foundation/files/SRawFile.h"

namespace
{
// Text reads take blocks of this many bytes.
constexpr long kTextBlockBytes = 8192;

// The units of a read: bytes in text mode, little-endian UTF-16 units in binary mode.
std::u16string UnitsOf(const char* bytes, long count, bool binary)
{
    std::u16string units;
    if (binary)
    {
        units.resize(static_cast<size_t>(count / 2));
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                             (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    else
    {
        units.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<uint8_t>(bytes[i]);
    }
    return units;
}

bool IsTrimmed(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Decodes units (Mac Roman bytes or UTF-16) from first to last into the text.
void AssignUnits(SString& text, const std::u16string& units, size_t first, size_t last, bool binary)
{
    if (first >= last)
    {
        text.Clear();
        return;
    }
    if (binary)
        text.AssignPtr(units.data() + first, static_cast<unsigned long>(last - first));
    else
    {
        std::string bytes(last - first, '\0');
        for (size_t i = first; i < last; ++i)
            bytes[i - first] = static_cast<char>(units[i]);
        text.AssignCString(bytes.data(), static_cast<long>(bytes.size()));
    }
}

void TrimRange(const std::u16string& units, size_t& first, size_t& last)
{
    while (first < last && IsTrimmed(units[first]))
        ++first;
    while (last > first && IsTrimmed(units[last - 1]))
        --last;
}
} // namespace

bool SRawFileBase::Open(bool binary, const SFileSpec& file)
{
    if (m_permission == kFilePermNone)
        return false;
    m_binary = binary;
    if (file.IsValid())
        m_file = file;
    Close();
    OpenFile();
    return HasFileRef();
}

bool SRawFileBase::Open(eFilePermission permission, bool binary, const SFileSpec& file)
{
    m_permission = permission;
    return Open(binary, file);
}

long SRawFileBase::Read(SDataBlock& block, long count, bool unused)
{
    if (!m_binary || !HasFileRef() || count <= 0 || !CanRead())
        return 0;
    const long read = ReadBlocks(block, count, unused);
    block.SetValidDataSize(static_cast<unsigned long>(read));
    return read;
}

long SRawFileBase::Write(const SDataBlock& block)
{
    if (!HasFileRef() || block.GetSize() == 0 || !CanWrite())
        return 0;
    return WriteBlocks(block);
}

long SRawFileBase::Read(SString& text, bool wholeBlock)
{
    if (!HasFileRef() || !CanRead())
        return 0;
    text.Clear();
    const int64_t start = GetPos();
    std::vector<char> buffer(kTextBlockBytes);
    const long read = ReadBytes(buffer.data(), kTextBlockBytes);
    if (read <= 0)
        return 0;
    const std::u16string units = UnitsOf(buffer.data(), read, m_binary);

    // The text ends at the first zero unit; a line also ends at "\r\n", else "\n", then "\r".
    size_t length = units.find(u'\0');
    size_t consumed = 0; // terminating units after the text
    if (length == std::u16string::npos)
        length = units.size();
    else
        consumed = 1;
    if (!wholeBlock)
    {
        const std::u16string_view view(units.data(), length);
        if (const size_t crlf = view.find(u"\r\n"); crlf != std::u16string_view::npos)
        {
            length = crlf;
            consumed = 2;
        }
        else
        {
            if (const size_t lf = view.find(u'\n'); lf != std::u16string_view::npos)
            {
                length = lf;
                consumed = 1;
            }
            if (const size_t cr = std::u16string_view(units.data(), length).find(u'\r');
                cr != std::u16string_view::npos)
            {
                length = cr;
                consumed = 1;
            }
        }
    }
    // Continue just past the text and its terminator; text without one was read whole.
    if (consumed > 0)
        SetPos(start + static_cast<int64_t>((length + consumed) * (m_binary ? 2 : 1)));

    size_t first = 0, last = length;
    TrimRange(units, first, last);
    AssignUnits(text, units, first, last, m_binary);
    return static_cast<long>(text.Length());
}

long SRawFileBase::ReadWholeFile(SString& text)
{
    if (!HasFileRef() || !CanRead())
        return 0;
    text.Clear();
    // Everything is read before it is decoded and trimmed, so that no whitespace inside the text
    // is lost where one block ends and the next begins.
    std::vector<char> bytes;
    std::vector<char> buffer(kTextBlockBytes);
    while (true)
    {
        const long read = ReadBytes(buffer.data(), kTextBlockBytes);
        if (read <= 0)
            break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + read);
    }
    const std::u16string units = UnitsOf(bytes.data(), static_cast<long>(bytes.size()), m_binary);
    size_t first = 0, last = std::min(units.find(u'\0'), units.size());
    TrimRange(units, first, last);
    AssignUnits(text, units, first, last, m_binary);
    return static_cast<long>(text.Length());
}
