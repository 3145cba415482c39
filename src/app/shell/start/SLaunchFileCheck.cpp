/*
 * Decides whether a launch path can be opened and words the refusal. Check tests the bytes of the
 * name first and then asks the file system; Line joins the readable path and the reason into the
 * text shown. IsUtf8 and Readable walk a string with the same decoder, so a name passes the first
 * exactly when the second copies it unchanged.
 */
#include "app/shell/start/SLaunchFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "foundation/text/FileText.h"

SLaunchFileCheck::Problem SLaunchFileCheck::Check(const std::string& path)
{
    // This comes before the file system is asked, so a badly encoded name gets this reason even
    // when the file exists.
    if (!IsUtf8(path))
        return Problem::notUtf8;
    struct stat status {};
    // stat follows links, so a link to nothing ends as notFound and a circular one as linkLoop.
    if (stat(path.c_str(), &status) != 0)
    {
        if (errno == ELOOP)
            return Problem::linkLoop;
        if (errno == EACCES)
            return Problem::unreadable;
        // Other failures end here too, such as a path that runs through a plain file as if it were
        // a folder.
        return Problem::notFound;
    }
    if (S_ISDIR(status.st_mode))
        return Problem::folder;
    // Only regular files are tested for reading; a fifo or a device passes.
    if (S_ISREG(status.st_mode) && access(path.c_str(), R_OK) != 0)
        return Problem::unreadable;
    return Problem::none;
}

SString SLaunchFileCheck::Reason(Problem problem)
{
    switch (problem)
    {
    case Problem::notUtf8:
        return SString(u"its name is not written in UTF-8 (the letters it shows here are a guess), and the "
                       u"program reads file names as UTF-8 only; give the file a new name, then open it");
    case Problem::notFound: return SString(u"there is no file of that name");
    case Problem::folder: return SString(u"it is a folder, not a file");
    case Problem::linkLoop: return SString(u"it is a symbolic link that leads round in a loop");
    case Problem::unreadable: return SString(u"you are not allowed to read it");
    // There is no default label, so a compiler can warn when a new problem has no reason.
    case Problem::none: break;
    }
    return SString();
}

SString SLaunchFileCheck::Line(const std::string& path, Problem problem)
{
    return SString(u"“") + Readable(path) + SString(u"”: ") + Reason(problem);
}

namespace
{
/** The length of the UTF-8 character at the start of the bytes, 0 when none starts there. */
size_t LaunchFileCheckUtf8Length(const unsigned char* bytes, size_t left)
{
    // Reads a byte before looking at left, so callers must pass at least one; both loops do, as
    // they stop at the end of the text.
    const unsigned char lead = bytes[0];
    size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin over-long forms, and F5 upwards only values past U+10FFFF. A
    // stray continuation byte, 80 to BF, falls through to 0 as well.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 0xE9.
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    // Over-long forms, surrogates and values past the last character are no UTF-8.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // For example, E0 80 AF decodes to 0x2F, below the 0x800 that three bytes need, and ED A0 80
    // to the surrogate 0xD800.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}
} // namespace

bool SLaunchFileCheck::IsUtf8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = LaunchFileCheckUtf8Length(bytes + at, text.size() - at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

SString SLaunchFileCheck::Readable(const std::string& path)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
    std::string text;
    for (size_t at = 0; at < path.size();)
    {
        const size_t length = LaunchFileCheckUtf8Length(bytes + at, path.size() - at);
        if (length != 0)
        {
            text.append(path, at, length);
            at += length;
            continue;
        }
        // The byte as a Latin-1 letter, written in UTF-8; a control character as a question mark.
        const unsigned char byte = bytes[at++];
        // ASCII never gets here, since it decodes with length 1, so the question mark stands for
        // 80 to 9F.
        if (byte < 0xA0)
            text += '?';
        else
        {
            // E9 is written as C3 A9: the top two bits go into the first byte, the low six into
            // the second.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return FileText::FromUTF8(text);
}
