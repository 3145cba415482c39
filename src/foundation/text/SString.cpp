/*
 * Implements a shared, immutable UTF-16 text value together with its formatting, number parsing,
 * encoding conversions, searches and edits. An edit reads the current string, builds the result in
 * a local and hands it to Refer, which points m_Text at the new string or at the common empty one.
 * Values that still hold the old string are therefore unaffected, and arguments may alias the
 * value being changed. Printing numbers and formatting text both run through sformat::Format,
 * which pulls its arguments from one of three adapters: a C argument list, text values or numbers.
 * The conversions that return raw pointers write into caches owned by the object, separate from
 * m_Text.
 */
#include "foundation/text/SString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "JuceHeader.h"
#include "foundation/text/SFormatter.h"
#include "foundation/text/STextCodec.h"

namespace
{
// The placeholders of the number conversions, so integers print without grouping and
// doubles always with ten decimals. Plain arrays: they must be usable during static
// initialisation of other files.
constexpr unichar sDecimalPlaceholder[] = u"%d";
constexpr unichar sUnsignedPlaceholder[] = u"%u";
constexpr unichar sUnsignedUInt64Placeholder[] = u"%qu";
constexpr unichar sDoublePlaceholder[] = u"%.10f";

/**
    The one empty string every empty value refers to. It is shared without a count (an aliasing
    pointer with no owner): an empty value is made, copied and dropped without the atomic
    update of a shared count, which every default-constructed string would otherwise make on
    one counter. Neither is ever destroyed, so values that outlive the others at the program's
    end still refer to it.
*/
const SStringRef& EmptyRef()
{
    // Members of an anonymous union are not destroyed automatically. Together with the empty
    // destructor this leaves both the string and the pointer usable while other static objects are
    // being torn down.
    struct Immortal
    {
        union
        {
            const std::u16string text;
        };
        union
        {
            const SStringRef ref;
        };
        // Aliasing an empty SStringRef stores the address of text without a control block. The
        // result still tests as true, so the null checks in the constructor and in AssignStringRef
        // accept it as a real string.
        Immortal() : text(), ref(SStringRef(), &text) {}
        ~Immortal() {}
    };
    // A function-local static is built on first use, so a static SString in another file can be
    // constructed before this file's own statics.
    static const Immortal empty;
    return empty.ref;
}

std::size_t UnitLength(const unichar* text)
{
    return text == nullptr ? 0 : std::char_traits<char16_t>::length(text);
}

bool IsSpace(unichar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || u_isUWhiteSpace(c);
}

/** A double truncated toward zero into the 64-bit signed range; NaN gives 0. */
long long TruncateToInt64(double v)
{
    // NaN fails both range comparisons below and would reach the cast, where converting it is
    // undefined.
    if (std::isnan(v))
        return 0;
    // This literal rounds to 2^63 as a double, so the test also catches 2^63 itself, the first
    // value the cast could not represent.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

/** The leading decimal number of a text (optional sign, fraction and exponent); 0 when none. */
double ParseDouble(std::u16string_view s)
{
    // For "  -1.5e2kg" the spaces are skipped, the minus is remembered, "1.5e2" is copied up to
    // the k, and the result is -150. Words such as "inf" or "nan" copy nothing and give 0.
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    // The sign is taken here because from_chars accepts a leading minus but no leading plus.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    // Copy the longest run that can belong to a number; from_chars finds where it ends.
    std::string ascii;
    // The copy stops after 400 characters, which bounds the work on a very long run of digits. It
    // may pick up too much, as in "12em", where "12e" is copied and from_chars still reads 12.
    for (; i < s.size() && ascii.size() < 400; ++i)
    {
        const unichar c = s[i];
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')
            ascii += static_cast<char>(c);
        else
            break;
    }
    // A second sign means there is no number. Without this test "--5" would pass "-5" to
    // from_chars and come out as 5.
    if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-')
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone on overflow or underflow: tell them apart by the exponent.
        const auto e = ascii.find_first_of("eE");
        // "1e-999" has a minus after the e and becomes 0, while "1e999" becomes infinity, which
        // the integer getters then saturate.
        const bool tiny = e != std::string::npos && e + 1 < ascii.size() && ascii[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

/** Arguments from a C variable argument list, read with the types the directives name. */
class VarArguments : public sformat::Arguments
{
public:
    // The adapter walks its own copy of the list, so the caller still owns and ends the original.
    // The copy must be ended exactly once, which is why copying the adapter is deleted.
    explicit VarArguments(va_list args) { va_copy(m_Args, args); }
    ~VarArguments() override { va_end(m_Args); }
    VarArguments(const VarArguments&) = delete;
    VarArguments& operator=(const VarArguments&) = delete;

    int NextInt() override { return va_arg(m_Args, int); }
    long long NextSigned(sformat::Size size) override
    {
        // The type read must match the type the caller passed, otherwise this and the following
        // arguments are misread. Smaller integers arrive promoted to int, hence the default.
        switch (size)
        {
        case sformat::Size::LongLong: return va_arg(m_Args, long long);
        case sformat::Size::Long: return va_arg(m_Args, long);
        default: return va_arg(m_Args, int);
        }
    }
    unsigned long long NextUnsigned(sformat::Size size) override
    {
        switch (size)
        {
        case sformat::Size::LongLong: return va_arg(m_Args, unsigned long long);
        case sformat::Size::Long: return va_arg(m_Args, unsigned long);
        default: return va_arg(m_Args, unsigned int);
        }
    }
    double NextDouble(bool longDouble) override
    {
        return longDouble ? static_cast<double>(va_arg(m_Args, long double)) : va_arg(m_Args, double);
    }
    char16_t NextChar(bool wide) override
    {
        // Both char and char16_t are promoted to int when passed through an ellipsis, so int is
        // the type to read in either case.
        const int value = va_arg(m_Args, int);
        if (wide)
            return static_cast<char16_t>(value);
        const char byte = static_cast<char>(value);
        const auto decoded = textcodec::MacRomanToUTF16(std::string_view(&byte, 1));
        return decoded && decoded->size() == 1 ? (*decoded)[0] : u'\0';
    }
    std::optional<std::u16string> NextText(sformat::TextKind kind) override
    {
        if (kind == sformat::TextKind::Object)
        {
            // The text is copied out at once, so the formatter holds no reference into the
            // argument. A null pointer is reported as nullopt rather than as empty text.
            const SString* text = va_arg(m_Args, const SString*);
            return text == nullptr ? std::nullopt : std::optional<std::u16string>(text->GetStringRef());
        }
        const unichar* units = va_arg(m_Args, const unichar*);
        return units == nullptr ? std::nullopt : std::optional<std::u16string>(units);
    }
    const void* NextPointer() override { return va_arg(m_Args, const void*); }

private:
    va_list m_Args;
};

/** The fifteen text arguments of Format; a numeric directive reads its text as a number. */
class TextArguments : public sformat::Arguments
{
public:
    // Only the addresses are kept, so the texts must outlive the adapter. Format meets this
    // because its arguments, defaults and temporaries included, live until the call returns.
    explicit TextArguments(std::initializer_list<const SString*> args) : m_Args(args) {}

    // The cast to int loses nothing, since GetLongValue already clamps to 32 bits.
    int NextInt() override { return static_cast<int>(Next().GetLongValue()); }
    long long NextSigned(sformat::Size) override { return Next().GetLongValue(); }
    unsigned long long NextUnsigned(sformat::Size size) override
    {
        const SString& text = Next();
        // The size decides how much survives: "5000000000" stays whole as LongLong, but gives
        // 705032704 otherwise, its low 32 bits.
        return size == sformat::Size::LongLong ? text.GetUInt64Value() : text.GetUnsignedLongValue();
    }
    double NextDouble(bool) override { return Next().GetDoubleValue(); }
    char16_t NextChar(bool) override { return Next().GetCharAtIndex(0); }
    std::optional<std::u16string> NextText(sformat::TextKind) override { return Next().GetStringRef(); }
    const void* NextPointer() override
    {
        // The argument is consumed although its value is unused, so that later directives still
        // line up with their own arguments.
        Next();
        return nullptr;
    }

private:
    const SString& Next()
    {
        // Once the arguments run out, further directives read the blank text, which gives 0 when
        // taken as a number.
        if (m_Index >= m_Args.size())
            return SString::s_BlankString;
        return *m_Args[m_Index++];
    }

    std::vector<const SString*> m_Args;
    std::size_t m_Index = 0;
};

/** The five numbers of a numeric Format; every directive reads the next one as its type. */
template <typename T>
class NumberArguments : public sformat::Arguments
{
public:
    explicit NumberArguments(std::initializer_list<T> args) : m_Args(args) {}

    // Out-of-range numbers are clamped rather than wrapped: 3000000000 becomes 2147483647.
    int NextInt() override { return static_cast<int>(std::clamp<long long>(AsInt(Next()), INT32_MIN, INT32_MAX)); }
    long long NextSigned(sformat::Size) override { return AsInt(Next()); }
    // Negative numbers wrap modulo 2^64. AssignUInt64 relies on this to get back large values it
    // passed in as signed.
    unsigned long long NextUnsigned(sformat::Size) override { return static_cast<unsigned long long>(AsInt(Next())); }
    double NextDouble(bool) override { return static_cast<double>(Next()); }
    char16_t NextChar(bool) override { return static_cast<char16_t>(AsInt(Next())); }
    std::optional<std::u16string> NextText(sformat::TextKind) override
    {
        // A text directive gets the number as the SString constructors print it. That nested
        // conversion uses a numeric directive, so it does not come back to this method.
        if constexpr (std::is_floating_point_v<T>)
            return SString(static_cast<double>(Next())).GetStringRef();
        else
            return SString(static_cast<long>(Next())).GetStringRef();
    }
    const void* NextPointer() override
    {
        Next();
        return nullptr;
    }

private:
    static long long AsInt(T v)
    {
        if constexpr (std::is_floating_point_v<T>)
            return TruncateToInt64(static_cast<double>(v));
        else
            return v;
    }
    // Reading past the last number gives 0, so a list shorter than the format's directives is
    // allowed.
    T Next() { return m_Index < m_Args.size() ? m_Args[m_Index++] : T(0); }

    std::vector<T> m_Args;
    std::size_t m_Index = 0;
};
} // namespace

// ---------------------------------------------------------------------------------------
// SStringBase

SStringBase::~SStringBase() = default;

// The old buffer is freed first, so a pointer handed out earlier is dead even if the allocation
// then throws. Callers ask for one byte more than they copy and rely on the zero fill for the
// terminator.
char* SStringBase::ResetByteCache(std::size_t bytes) const
{
    m_ByteCache.reset();
    m_ByteCache = std::make_unique<char[]>(bytes); // value-initialised: zero-filled
    return m_ByteCache.get();
}

SString SStringBase::TrimUniqueSuffix() const
{
    // Left(0) returns the whole text, which is how the base class obtains a copy of itself as an
    // SString.
    SString copy(Left(0));
    const long length = static_cast<long>(copy.Length());
    // The shortest text with something to strip has four units, such as "a(1)".
    if (length < 4 || copy.GetCharAtIndex(static_cast<unsigned long>(length - 1)) != u')')
        return copy;
    const long p = copy.ReverseFind(u'(');
    // The parenthesis needs a name before it and at least one digit after it. "Name()" has length
    // 6 and p = 4, which exceeds 3, so it comes back unchanged.
    if (p == -1 || p == 0 || p > length - 3)
        return copy;
    for (long i = p + 1; i <= length - 2; ++i)
    {
        const unichar c = copy.GetCharAtIndex(static_cast<unsigned long>(i));
        if (c < u'0' || c > u'9')
            return copy;
    }
    // In "Name (12)" p is 5 and the unit before it is a space, so k is 4 and "Name" remains. At
    // most one space is dropped. For " (1)" k becomes 0, and since Left(0) means everything, the
    // text comes back whole.
    const long k = copy.GetCharAtIndex(static_cast<unsigned long>(p - 1)) == u' ' ? p - 1 : p;
    return copy.Left(static_cast<unsigned long>(k));
}

// ---------------------------------------------------------------------------------------
// SString: construction

const SString SString::s_BlankString;

SString::SString() noexcept : m_Text(EmptyRef()) {}

SString::SString(const SString& other) noexcept : SStringBase(other), m_Text(other.m_Text) {}

// The base is copied rather than moved, so the 8-bit cache stays with other and this object starts
// without one.
SString::SString(SString&& other) noexcept : SStringBase(other), m_Text(std::move(other.m_Text))
{
    // Moving from a shared_ptr leaves it null, and the other methods dereference m_Text unchecked,
    // so the source must refer to a string again.
    other.m_Text = EmptyRef();
}

SString::SString(const unichar* text) : m_Text(EmptyRef())
{
    AssignCTString(text);
}

SString::SString(unichar c) : m_Text(EmptyRef())
{
    AssignChar(c);
}

SString::SString(long value) : m_Text(EmptyRef())
{
    AssignLong(value);
}

SString::SString(unsigned long value) : m_Text(EmptyRef())
{
    AssignUnsignedLong(value);
}

SString::SString(double value) : m_Text(EmptyRef())
{
    // The double arguments select the double overload, and the zeros only fill its fixed five
    // places.
    Format(SString(sDoublePlaceholder), value, 0.0, 0.0, 0.0, 0.0);
}

SString::SString(SStringRef ref) noexcept : m_Text(ref ? std::move(ref) : EmptyRef()) {}

SString::SString(std::u16string text) : m_Text(EmptyRef())
{
    Refer(std::move(text));
}

SString::SString(const juce::String& text) : m_Text(EmptyRef())
{
    AssignJuceString(text);
}

SString::~SString() = default;

// Installs a finished result. Empty text is mapped to the common empty string, which avoids an
// allocation. The previous string may be freed here, so a reference into *m_Text must not be used
// after this call.
void SString::Refer(std::u16string&& text)
{
    m_Text = text.empty() ? EmptyRef() : std::make_shared<const std::u16string>(std::move(text));
}

// ---------------------------------------------------------------------------------------
// Platform members

void SString::AssignStringRef(SStringRef ref) noexcept
{
    // The string is shared, not copied, so whoever created it must not modify it afterwards.
    // AssignMutableString is the choice for a string that may still change.
    m_Text = ref ? std::move(ref) : EmptyRef();
}

void SString::AssignMutableString(const std::u16string& text)
{
    Refer(std::u16string(text));
}

void SString::AssignUnsignedLong(unsigned long value)
{
    // The value travels as a signed long to fit the integer overload, and NumberArguments turns it
    // back into an unsigned number when the directive reads it.
    Format(SString(sUnsignedPlaceholder), static_cast<long>(value), 0L, 0L, 0L, 0L);
}

void SString::AssignHFSUniStr255(const HFSUniStr255& name)
{
    // The length field is not relied on beyond the array: a record claiming 300 units yields 255.
    const std::size_t count = std::min<std::size_t>(name.length, std::size(name.unicode));
    Refer(std::u16string(name.unicode, count));
}

// ---------------------------------------------------------------------------------------
// Size and assignment

unsigned long SString::Length() const
{
    return m_Text->size();
}

bool SString::IsEmpty() const
{
    return m_Text->empty();
}

void SString::Clear()
{
    m_Text = EmptyRef();
}

bool SString::IsValid() const
{
    return !m_Text->empty();
}

void SString::AssignCString(const char* text, long length)
{
    if (text == nullptr)
    {
        Clear();
        return;
    }
    // A negative length means the text is NUL-terminated. Otherwise length is an upper limit and
    // an earlier NUL still ends the text, so a buffer of exactly length bytes needs no terminator.
    const std::size_t bytes = length < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(length));
    auto units = textcodec::MacRomanToUTF16(std::string_view(text, bytes));
    Refer(units ? std::move(*units) : std::u16string());
}

void SString::AssignCTString(const unichar* text)
{
    // The units are copied before Refer releases the old string, so text may point into this
    // value's own string or cache.
    Refer(std::u16string(text == nullptr ? u"" : text, UnitLength(text)));
}

void SString::AssignPtr(const void* units, unsigned long count)
{
    if (units == nullptr || count == 0)
    {
        Clear();
        return;
    }
    // The count is in units, so 3 units copy 6 bytes. Zero units inside the range are kept, and
    // memcpy places no alignment demand on the source.
    std::u16string text(count, u'\0');
    std::memcpy(text.data(), units, count * sizeof(unichar));
    Refer(std::move(text));
}

void SString::AssignChar(unichar c)
{
    // A zero unit gives a text of length 1, not the empty text.
    Refer(std::u16string(1, c));
}

void SString::AssignLong(long value)
{
    Format(SString(sDecimalPlaceholder), value, 0L, 0L, 0L, 0L);
}

void SString::AssignMultiByteString(const char* utf8)
{
    if (utf8 == nullptr)
    {
        Clear();
        return;
    }
    auto units = textcodec::UTF8ToUTF16(utf8);
    Refer(units ? std::move(*units) : std::u16string());
}

void SString::AssignUInt64(unsigned long long value)
{
    std::u16string format(sUnsignedUInt64Placeholder);
    // The cast keeps the bit pattern: 18446744073709551615 goes in as -1, and NextUnsigned
    // converts it back to the same value.
    NumberArguments<long long> args({static_cast<long long>(value)});
    auto text = sformat::Format(format, args);
    Refer(text ? std::move(*text) : std::u16string());
}

// ---------------------------------------------------------------------------------------
// Formatting

void SString::FormatNative(const unichar* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatNativeV(format, args);
    va_end(args);
}

void SString::FormatNativeV(const unichar* format, va_list args)
{
    if (format == nullptr)
    {
        Clear();
        return;
    }
    VarArguments source(args);
    // The result is complete before Refer changes anything, so an argument may be this very value
    // or a pointer from its c_str.
    auto text = sformat::Format(format, source);
    Refer(text ? std::move(*text) : std::u16string());
}

void SString::Format(const SString& format, const SString& a1, const SString& a2, const SString& a3,
                     const SString& a4, const SString& a5, const SString& a6, const SString& a7, const SString& a8,
                     const SString& a9, const SString& a10, const SString& a11, const SString& a12,
                     const SString& a13, const SString& a14, const SString& a15)
{
    // The format is read before anything is assigned: it may be this value itself.
    const SStringRef f = format.m_Text;
    // The adapter reads the arguments while formatting, and this value changes only in Refer, so
    // it may also be one of its own arguments.
    TextArguments args({&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11, &a12, &a13, &a14, &a15});
    auto text = sformat::Format(*f, args);
    Refer(text ? std::move(*text) : std::u16string());
}

void SString::Format(const SString& format, long a1, long a2, long a3, long a4, long a5)
{
    const SStringRef f = format.m_Text;
    // Using long long gives the adapter the same range whether the platform's long has 32 or 64
    // bits.
    NumberArguments<long long> args({a1, a2, a3, a4, a5});
    auto text = sformat::Format(*f, args);
    Refer(text ? std::move(*text) : std::u16string());
}

void SString::Format(const SString& format, double a1, double a2, double a3, double a4, double a5)
{
    const SStringRef f = format.m_Text;
    NumberArguments<double> args({a1, a2, a3, a4, a5});
    auto text = sformat::Format(*f, args);
    Refer(text ? std::move(*text) : std::u16string());
}

void SString::Format(const SString& format, float a1, float a2, float a3, float a4, float a5)
{
    Format(format, static_cast<double>(a1), static_cast<double>(a2), static_cast<double>(a3),
           static_cast<double>(a4), static_cast<double>(a5));
}

// ---------------------------------------------------------------------------------------
// Case

namespace
{
using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

/** Full case mapping with the root locale; nullopt when ICU fails. */
std::optional<std::u16string> MapCase(const std::u16string& s, CaseMapper mapper)
{
    const auto* src = reinterpret_cast<const UChar*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    UErrorCode status = U_ZERO_ERROR;
    // The first call has no buffer and just measures: ICU returns the needed length and reports an
    // overflow, which is expected here. For "ß" in upper case it returns 2.
    const int32_t needed = mapper(nullptr, 0, src, length, "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    // ICU functions return at once when the status already holds an error, so the overflow from
    // measuring must be cleared.
    status = U_ZERO_ERROR;
    // The extra unit of capacity is the string's own terminator slot, into which ICU writes a
    // zero.
    mapper(reinterpret_cast<UChar*>(out.data()), needed + 1, src, length, "", &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}
} // namespace

void SString::MakeUpper()
{
    if (IsEmpty())
        return;
    // When the mapping fails the text is left as it was.
    if (auto mapped = MapCase(*m_Text, &u_strToUpper))
        Refer(std::move(*mapped));
}

void SString::MakeLower()
{
    if (IsEmpty())
        return;
    if (auto mapped = MapCase(*m_Text, &u_strToLower))
        Refer(std::move(*mapped));
}

// ---------------------------------------------------------------------------------------
// Numbers

long SString::GetLongValue() const
{
    // Only plain digits are read here, so "1e3" gives 1, while the getters built on GetDoubleValue
    // give 1000.
    const std::u16string& s = *m_Text;
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    {
        value = value * 10 + (s[i] - u'0');
        // Capping after each digit keeps the next multiplication far from overflow, however many
        // digits follow. The cap is 2147483648, one above the positive limit, so that
        // "-2147483648" stays exact, while "9999999999" ends as 2147483647.
        if (value > 2147483648LL)
            value = 2147483648LL; // saturate: the result is clamped to 32 bits below
    }
    if (negative)
        value = -value;
    return static_cast<long>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

unsigned long SString::GetUnsignedLongValue() const
{
    // Values beyond the signed 64-bit range saturate before the mask is applied, so "1e30" gives
    // 4294967295 and "-1e30" gives 0.
    const long long truncated = TruncateToInt64(GetDoubleValue());
    return static_cast<unsigned long>(static_cast<unsigned long long>(truncated) & 0xFFFFFFFFULL);
}

unsigned long long SString::GetUInt64Value() const
{
    // Going through a double limits exactness to 53 bits: "9007199254740993" comes back as
    // 9007199254740992.
    const double value = GetDoubleValue();
    // From 2^63 upward TruncateToInt64 would saturate, so these values are cast directly. The
    // upper literal rounds to 2^64, the first value the cast cannot hold.
    if (value >= 9223372036854775808.0)
        return value >= 18446744073709551615.0 ? std::numeric_limits<unsigned long long>::max()
                                               : static_cast<unsigned long long>(value);
    // Negative values wrap as the 64-bit integer they truncate to ("-1" gives 2^64 - 1).
    return static_cast<unsigned long long>(TruncateToInt64(value));
}

double SString::GetDoubleValue() const
{
    return ParseDouble(*m_Text);
}

// ---------------------------------------------------------------------------------------
// Conversions

const unichar* SString::c_str() const
{
    const std::size_t length = m_Text->size();
    m_UniCache.reset();
    // The buffer is zero-filled, so the unit after the copy is the terminator. It is a snapshot: a
    // later edit of the value does not update it.
    m_UniCache = std::make_unique<unichar[]>(length + 1);
    std::copy(m_Text->begin(), m_Text->end(), m_UniCache.get());
    return m_UniCache.get();
}

const char* SString::GetCString() const
{
    char* buffer = ResetByteCache(m_Text->size() + 1);
    // The buffer has one byte per unit plus the terminator, and the size check keeps the copy
    // within it. If the conversion fails, the zero-filled buffer already reads as an empty string.
    if (auto bytes = textcodec::UTF16ToMacRoman(*m_Text); bytes && bytes->size() <= m_Text->size())
        std::memcpy(buffer, bytes->data(), bytes->size());
    return buffer;
}

const char* SString::GetMultiByteString() const
{
    auto bytes = textcodec::UTF16ToUTF8(*m_Text);
    if (!bytes)
    {
        // The cache is dropped on failure too, so a pointer from an earlier GetCString or
        // GetMultiByteString call is no longer valid.
        FreeByteCache();
        return nullptr;
    }
    char* buffer = ResetByteCache(bytes->size() + 1);
    std::memcpy(buffer, bytes->data(), bytes->size());
    return buffer;
}

void SString::AssignJuceString(const juce::String& text)
{
    std::u16string units;
    units.reserve(static_cast<std::size_t>(text.length()));
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = static_cast<char32_t>(p.getAndAdvance());
        // Code points above U+FFFF need two units. For U+1F600 the remainder is 0xF600: its upper
        // bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            units += static_cast<char16_t>(c);
        }
    }
    Refer(std::move(units));
}

juce::String SString::GetJuceString() const
{
    if (IsEmpty())
        return {};
    using Unit = juce::CharPointer_UTF16::CharType;
    const auto* begin = reinterpret_cast<const Unit*>(m_Text->data());
    // Both ends are passed, so the length comes from the string and not from a search for a
    // terminator.
    return juce::String(juce::CharPointer_UTF16(begin), juce::CharPointer_UTF16(begin + m_Text->size()));
}

// ---------------------------------------------------------------------------------------
// Units, searches and edits

unichar SString::GetCharAtIndex(unsigned long index) const
{
    return index < m_Text->size() ? (*m_Text)[index] : u'\0';
}

void SString::SetCharAtIndex(unsigned long index, unichar c)
{
    if (index >= m_Text->size())
        return;
    // The change is made on a copy because other values may share the current string.
    std::u16string changed(*m_Text);
    changed[index] = c;
    Refer(std::move(changed));
}

bool SString::IsFound(const SString& text) const
{
    return Find(text) != -1;
}

long SString::Find(const SString& text) const
{
    // The library search would report an empty text as found at 0. Returning -1 also makes IsFound
    // false for it.
    if (text.IsEmpty())
        return -1;
    const auto at = m_Text->find(*text.m_Text);
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

long SString::FindOneOf(const SString& set) const
{
    if (set.IsEmpty())
        return -1;
    const auto at = m_Text->find_first_of(*set.m_Text);
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

long SString::ReverseFind(unichar c) const
{
    const auto at = m_Text->rfind(c);
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

void SString::Replace(unsigned long index, const SString& text)
{
    if (index >= m_Text->size())
        return;
    // The overwritten range is clipped at the end; the whole of text goes in.
    std::u16string changed(*m_Text);
    // Replacing at 3 in "abcd" with "XY" overwrites just the d and gives "abcXY", so the text can
    // grow.
    changed.replace(index, text.Length(), *text.m_Text);
    Refer(std::move(changed));
}

void SString::ReplaceChar(unsigned long index, unichar c)
{
    Replace(index, SString(c));
}

void SString::ReplaceAll(const SString& what, const SString& with)
{
    // An empty pattern would match at the same place forever in the loop below.
    if (what.IsEmpty())
        return;
    // This reference, like the one to the replacement, may point into this value's own string.
    // Both stay valid because m_Text is not changed until the final Refer.
    const std::u16string& from = *what.m_Text;
    std::size_t at = m_Text->find(from);
    if (at == std::u16string::npos)
        return;
    const std::u16string& to = *with.m_Text;
    std::u16string changed;
    changed.reserve(m_Text->size());
    std::size_t done = 0;
    // Replacing "aa" with "b" in "aaa" matches at 0, appends "b" and sets done to 2. No match
    // follows, so the tail "a" is added and the result is "ba".
    while (at != std::u16string::npos)
    {
        changed.append(*m_Text, done, at - done);
        changed.append(to);
        done = at + from.size();
        at = m_Text->find(from, done);
    }
    changed.append(*m_Text, done, std::u16string::npos);
    Refer(std::move(changed));
}

SString SString::Left(unsigned long count) const
{
    return Middle(0, count);
}

SString SString::Middle(unsigned long start, unsigned long count) const
{
    const std::size_t length = m_Text->size();
    if (start >= length)
        return SString();
    if (start == 0 && (count == 0 || count >= length))
        return *this; // shares the string
    // Comparing count with the remaining length avoids the overflow that start + count could
    // cause. For "abcdef", start 4 and count 10 leave 2 units, "ef".
    const std::size_t n = (count == 0 || count > length - start) ? length - start : count;
    return SString(m_Text->substr(start, n));
}

unsigned long SString::Delete(unsigned long start, unsigned long count)
{
    if (start < m_Text->size() && count > 0)
    {
        std::u16string changed(*m_Text);
        changed.erase(start, count);
        Refer(std::move(changed));
    }
    return start;
}

void SString::Trim(const unichar* set)
{
    Trim(SString(set));
}

void SString::Trim(const SString& set)
{
    if (set.IsEmpty() || IsEmpty())
        return;
    const std::u16string& s = *m_Text;
    const std::size_t first = s.find_first_not_of(*set.m_Text);
    // Every unit belongs to the set, so nothing remains. Past this point a kept unit exists, and
    // the search for last must succeed.
    if (first == std::u16string::npos)
    {
        Clear();
        return;
    }
    const std::size_t last = s.find_last_not_of(*set.m_Text);
    if (first == 0 && last == s.size() - 1)
        return;
    // For "  ab " and a set of one space, first is 2 and last is 3, so two units are taken from
    // index 2.
    Refer(s.substr(first, last - first + 1));
}

// ---------------------------------------------------------------------------------------
// Operators and comparison

SString& SString::operator=(const SString& other)
{
    m_Text = other.m_Text; // shared_ptr assignment takes the new reference first
    return *this;
}

SString& SString::operator=(SString&& other) noexcept
{
    // Without this test a self-move would end by pointing the value at the empty string and lose
    // its text.
    if (this != &other)
    {
        m_Text = std::move(other.m_Text);
        other.m_Text = EmptyRef();
    }
    return *this;
}

SString& SString::operator=(const unichar* text)
{
    AssignCTString(text);
    return *this;
}

SString& SString::operator+=(const SString& other)
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
    {
        // Appending to an empty value just shares the other string, with no copy of the units.
        m_Text = other.m_Text;
        return *this;
    }
    // The parts are joined in a separate string, so appending a value to itself works.
    std::u16string joined;
    joined.reserve(m_Text->size() + other.m_Text->size());
    joined.append(*m_Text).append(*other.m_Text);
    Refer(std::move(joined));
    return *this;
}

SString& SString::operator+=(const unichar* text)
{
    return *this += SString(text);
}

bool SString::operator==(const SString& other) const
{
    // Values sharing one string are equal without looking at the units.
    return m_Text == other.m_Text || *m_Text == *other.m_Text;
}

bool SString::operator==(const unichar* text) const
{
    // The array ends at its first zero unit, so a value that contains a zero unit cannot equal it.
    return *m_Text == std::u16string_view(text == nullptr ? u"" : text);
}

bool SString::operator!=(const SString& other) const
{
    return !(*this == other);
}

SString SString::operator+(const SString& other) const
{
    SString joined(*this);
    joined += other;
    return joined;
}

bool SString::operator<(const SString& other) const
{
    return Compare(other) < 0;
}

bool SString::operator>(const SString& other) const
{
    return Compare(other) > 0;
}

long SString::Compare(const SString& other) const
{
    // Units are compared, not code points: U+1F600 starts with 0xD83D and so sorts before U+FF01.
    // The library result can have any magnitude and is reduced to its sign.
    const int c = m_Text->compare(*other.m_Text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

long SString::CompareIgnoreCase(const SString& other) const
{
    UErrorCode status = U_ZERO_ERROR;
    // Full folding can change lengths, so "Straße" and "STRASSE" compare equal here although
    // Compare tells them apart.
    const int32_t c = u_strCaseCompare(reinterpret_cast<const UChar*>(m_Text->data()),
                                       static_cast<int32_t>(m_Text->size()),
                                       reinterpret_cast<const UChar*>(other.m_Text->data()),
                                       static_cast<int32_t>(other.m_Text->size()), U_FOLD_CASE_DEFAULT, &status);
    // If ICU reports an error, the case-sensitive order is used so that the caller still gets an
    // answer.
    if (U_FAILURE(status))
        return Compare(other);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::ostream& operator<<(std::ostream& out, const SString& text)
{
    return out << textcodec::UTF16ToUTF8Lossy(text.View());
}

std::string Utf8(const SString& text)
{
    // This call replaces the 8-bit cache of text, which ends the life of pointers obtained from it
    // earlier. The returned std::string is an independent copy that stops at the first zero byte.
    const char* bytes = text.GetMultiByteString();
    return bytes ? std::string(bytes) : std::string();
}

SString FromUtf8(const char* bytes)
{
    SString text;
    if (bytes)
        text.AssignMultiByteString(bytes);
    return text;
}
