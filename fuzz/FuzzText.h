#pragma once

// Text of the program's own type made from fuzz input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

namespace fuzz
{
/** The bytes read as UTF-8 (invalid sequences as the toolkit reads them). */
inline SString Utf8(const std::string& bytes)
{
    return SString(juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())));
}

/** The bytes taken two at a time as UTF-16 code units, unpaired surrogates and all. */
inline SString Utf16(const uint8_t* data, std::size_t size)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return SString(std::move(units));
}
} // namespace fuzz
