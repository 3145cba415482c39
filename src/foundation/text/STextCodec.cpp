/*
 * Converts text between UTF-16 and two 8-bit encodings, with iconv handling Mac Roman and ICU
 * handling UTF-8. The iconv side keeps converters per thread and sizes the output before it runs.
 * The ICU side calls its function twice, first without a buffer to learn the length, then to fill
 * a string of that length. Empty input is answered before either library is called. A failed
 * conversion comes back as nullopt, except in the lossy form, which falls back to an empty string.
 */
#include "foundation/text/STextCodec.h"

#include <bit>
#include <cerrno>
#include <iconv.h>
#include <unicode/ustring.h>

namespace textcodec
{
namespace
{
// Naming the byte order lets char16_t memory go to iconv as it stands; plain "UTF-16" may bring a
// byte order mark into the output.
constexpr const char* kNativeUTF16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

/** One iconv descriptor per thread and direction: descriptors are not safe to share. */
class Converter
{
public:
    Converter(const char* to, const char* from) : m_Handle(iconv_open(to, from)) {}
    ~Converter()
    {
        // A failed iconv_open returns -1, which is no descriptor and must not be closed.
        if (Valid())
            iconv_close(m_Handle);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_Handle != reinterpret_cast<iconv_t>(-1); }

    /** Converts the whole input into out (which must be large enough); false on any failure. */
    bool Run(const char* in, std::size_t inBytes, char* out, std::size_t outBytes)
    {
        if (!Valid())
            return false;
        // The descriptor is reused by later calls, so any state left by an earlier or failed run
        // is reset first.
        iconv(m_Handle, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        while (inBytes > 0)
        {
            if (iconv(m_Handle, &inPtr, &inBytes, &out, &outBytes) == static_cast<std::size_t>(-1))
                return false;
        }
        // A null input flushes whatever the encoder still holds back.
        return iconv(m_Handle, nullptr, nullptr, &out, &outBytes) != static_cast<std::size_t>(-1);
    }

private:
    iconv_t m_Handle;
};
} // namespace

std::optional<std::u16string> MacRomanToUTF16(std::string_view bytes)
{
    if (bytes.empty())
        return std::u16string();
    // Opened at the thread's first non-empty call; if that open fails, later calls on the thread
    // fail too.
    thread_local Converter converter(kNativeUTF16, "MACINTOSH");
    // Every Mac Roman byte is one character of the Basic Multilingual Plane.
    std::u16string out(bytes.size(), u'\0');
    const std::size_t outBytes = out.size() * sizeof(char16_t);
    if (!converter.Run(bytes.data(), bytes.size(), reinterpret_cast<char*>(out.data()), outBytes))
        return std::nullopt;
    return out;
}

std::optional<std::string> UTF16ToMacRoman(std::u16string_view units)
{
    if (units.empty())
        return std::string();
    thread_local Converter converter("MACINTOSH", kNativeUTF16);
    // Mac Roman has one byte per character; a unit without a form fails the conversion,
    // and a surrogate pair (two units) has none, so the units' count bounds the output.
    std::string out(units.size() + 4, '\0');
    char* start = out.data();
    if (!converter.Run(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t), start,
                       out.size()))
        return std::nullopt;
    out.resize(std::char_traits<char>::length(start));
    return out;
}

std::optional<std::u16string> UTF8ToUTF16(std::string_view bytes)
{
    if (bytes.empty())
        return std::u16string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8(nullptr, 0, &needed, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // The measuring call has no room to write, so the overflow status is its normal outcome,
    // though U_FAILURE counts it as an error.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    // ICU functions return at once when handed a failed status, so the overflow must be cleared.
    status = U_ZERO_ERROR;
    // The extra unit is the terminator std::u16string keeps past its end, where ICU writes its own
    // zero.
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), needed + 1, nullptr, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

namespace
{
std::optional<std::string> ToUTF8(std::u16string_view units, bool lossy)
{
    if (units.empty())
        return std::string();
    const auto* src = reinterpret_cast<const UChar*>(units.data());
    const auto length = static_cast<int32_t>(units.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // With -1 ICU fails on an unpaired surrogate; with U+FFFD it writes that character's three
    // bytes instead.
    const UChar32 substitute = lossy ? 0xFFFD : -1;
    u_strToUTF8WithSub(nullptr, 0, &needed, src, length, substitute, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed + 1, nullptr, src, length, substitute, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}
} // namespace

std::optional<std::string> UTF16ToUTF8(std::u16string_view units)
{
    return ToUTF8(units, false);
}

std::string UTF16ToUTF8Lossy(std::u16string_view units)
{
    return ToUTF8(units, true).value_or(std::string());
}
} // namespace textcodec
