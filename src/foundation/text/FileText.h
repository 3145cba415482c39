#pragma once

#include <string>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

/** Conversions between SString and the UTF-8 text that file-system calls take. */
namespace FileText
{
inline std::string ToUTF8(const SString& text)
{
    return text.GetJuceString().toStdString();
}

inline SString FromUTF8(const std::string& text)
{
    return SString(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

/** The number of UTF-16 units of UTF-8 text (lengths of names count UTF-16 units). */
inline size_t UTF16Length(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text)
    {
        if ((c & 0xC0) != 0x80)
            ++units;
        if (c >= 0xF0)
            ++units; // a character outside the basic plane takes two units
    }
    return units;
}

/** A name that can stand as one path component: not empty, ".", ".." and without "/" or NUL. */
inline bool IsUsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace FileText
