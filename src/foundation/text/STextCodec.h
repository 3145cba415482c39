#pragma once
// Conversions between UTF-16 and the 8-bit encodings of the program: Mac Roman for C
// strings (through iconv's "MACINTOSH") and UTF-8 for multi-byte strings (through ICU).

#include <optional>
#include <string>
#include <string_view>

namespace textcodec
{
/** The Mac Roman bytes as UTF-16; nullopt when the conversion fails. */
std::optional<std::u16string> MacRomanToUTF16(std::string_view bytes);

/** The units as Mac Roman; nullopt when a unit has no Mac Roman form. */
std::optional<std::string> UTF16ToMacRoman(std::u16string_view units);

/** UTF-8 bytes as UTF-16; nullopt when the bytes are not valid UTF-8. */
std::optional<std::u16string> UTF8ToUTF16(std::string_view bytes);

/** The units as UTF-8; nullopt when they are not valid UTF-16 (an unpaired surrogate). */
std::optional<std::string> UTF16ToUTF8(std::u16string_view units);

/** The units as UTF-8, an unpaired surrogate replaced by U+FFFD. */
std::string UTF16ToUTF8Lossy(std::u16string_view units);
} // namespace textcodec
