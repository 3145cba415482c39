#pragma once
// A text written out in another encoding by the system's converter (iconv), not the parser's:
// the tests that give the XML readers documents in EBCDIC, UTF-7 or UCS-4 write them this way.

#include <iconv.h>

#include <cstddef>
#include <string>

namespace test_support
{
/** The UTF-8 text in the given encoding; empty when the system cannot convert it. */
inline std::string ConvertedText(const std::string& text, const char* encoding)
{
    iconv_t converter = ::iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(text.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = ::iconv(converter, &in, &inLeft, &next, &outLeft);
    ::iconv(converter, nullptr, nullptr, &next, &outLeft);
    ::iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace test_support
