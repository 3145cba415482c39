/*
 * Expands a printf-style UTF-16 format into UTF-16 text. Format copies literal text through and,
 * at a '%', lets Parse fill a Directive, whose conversion then decides which kind of value is
 * asked of the Arguments. Numbers and pointers go through snprintf with a rebuilt C directive,
 * while characters and texts are padded here in UTF-16 units. Arguments are drawn strictly in
 * format order, a '*' width or precision before the value itself, so a directive that drew too few
 * or too many would shift the ones after it.
 */
#include "foundation/text/SFormatter.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include "foundation/text/STextCodec.h"

namespace sformat
{
namespace
{
/** One parsed directive. */
struct Directive
{
    std::string flags;
    int width = -1;
    // Negative means not given, which differs from 0: "%.0f" prints no decimals, "%f" prints six.
    int precision = -1;
    Size size = Size::Default;
    bool longDouble = false;
    char16_t conversion = 0;
};

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

/** Numbers print with '.' as the decimal point whatever the process's locale. */
class CNumericLocale
{
public:
    CNumericLocale()
    {
        // Made once and kept for the life of the process. uselocale switches the calling thread
        // only, so other threads keep their locale; if newlocale fails, nothing is switched and
        // the destructor has nothing to restore.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale != static_cast<locale_t>(nullptr))
            m_Previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        if (m_Previous != static_cast<locale_t>(nullptr))
            uselocale(m_Previous);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_Previous = static_cast<locale_t>(nullptr);
};

/** The directive rebuilt as a C printf directive with the given length and conversion. */
std::string CDirective(const Directive& d, const char* length, char conversion)
{
    // Flags "-", width 8, precision 3, length "ll" and conversion 'd' give "%-8.3lld". Negative
    // width or precision is left out.
    std::string out = "%" + d.flags;
    if (d.width >= 0)
        out += std::to_string(d.width);
    if (d.precision >= 0)
        out += "." + std::to_string(d.precision);
    out += length;
    out += conversion;
    return out;
}

template <typename T>
void AppendPrintf(std::u16string& out, const std::string& directive, T value)
{
    char buffer[128];
    CNumericLocale cLocale;
    int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0)
        return;
    // n is the full length without the closing NUL, even when the output was cut. At n = 128 the
    // last character is already lost, so only smaller values fit; longer output is printed again
    // into a buffer of n + 1.
    if (static_cast<std::size_t>(n) < sizeof buffer)
    {
        out.append(buffer, buffer + n);
        return;
    }
    std::string large(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(large.data(), large.size(), directive.c_str(), value);
    out.append(large.begin(), large.begin() + n);
}

/** Pads a text conversion to the directive's width (left-justified with '-'). */
void AppendPadded(std::u16string& out, std::u16string_view text, const Directive& d)
{
    // Precision cuts before the width is applied: "%5.2s" with "abcd" gives three spaces and "ab".
    if (d.precision >= 0 && text.size() > static_cast<std::size_t>(d.precision))
        text = text.substr(0, static_cast<std::size_t>(d.precision));
    const std::size_t width = d.width > 0 ? static_cast<std::size_t>(d.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = d.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, u' ');
    out.append(text);
    if (left)
        out.append(pad, u' ');
}

// Integers are printed with "ll" whatever their modifier, so the cut that h and hh ask for happens
// here: 200 under hh becomes -56.
long long Narrow(long long v, Size size)
{
    switch (size)
    {
    case Size::Char: return static_cast<signed char>(v);
    case Size::Short: return static_cast<short>(v);
    default: return v;
    }
}

// The unsigned counterpart: 300 under hh becomes 44.
unsigned long long NarrowUnsigned(unsigned long long v, Size size)
{
    switch (size)
    {
    case Size::Char: return static_cast<unsigned char>(v);
    case Size::Short: return static_cast<unsigned short>(v);
    default: return v;
    }
}

/** Reads the directive that starts after a '%' at i; returns false when the format ends. */
bool Parse(std::u16string_view f, std::size_t& i, Directive& d, Arguments& args)
{
    while (i < f.size() && std::u16string_view(u"-+ #0'").find(f[i]) != std::u16string_view::npos)
    {
        if (f[i] != u'\'') // grouping is not used: numbers print without separators
            d.flags += static_cast<char>(f[i]);
        ++i;
    }
    if (i < f.size() && f[i] == u'*')
    {
        d.width = args.NextInt();
        // As in C, a negative '*' width means left-justified: -8 becomes the flag '-' and width 8.
        if (d.width < 0)
        {
            d.flags += '-';
            d.width = -d.width;
        }
        ++i;
    }
    else
    {
        while (i < f.size() && IsDigit(f[i]))
            d.width = std::max(d.width, 0) * 10 + (f[i++] - u'0');
    }
    if (i < f.size() && f[i] == u'.')
    {
        ++i;
        // A '.' without digits counts as precision 0.
        d.precision = 0;
        if (i < f.size() && f[i] == u'*')
        {
            // A negative value stays negative and so reads as no precision later on.
            d.precision = args.NextInt();
            ++i;
        }
        else
        {
            while (i < f.size() && IsDigit(f[i]))
                d.precision = d.precision * 10 + (f[i++] - u'0');
        }
    }
    // Bounds the padding one directive can produce; the -1 for "not given" passes through
    // unchanged.
    d.width = std::min(d.width, 4096);
    d.precision = std::min(d.precision, 4096);
    // Modifiers add up as they are read: the first h gives Short and a second Char, the first l
    // gives Long and a second LongLong.
    while (i < f.size())
    {
        const char16_t c = f[i];
        if (c == u'h')
            d.size = d.size == Size::Short ? Size::Char : Size::Short;
        else if (c == u'l')
            d.size = d.size == Size::Long ? Size::LongLong : Size::Long;
        else if (c == u'q' || c == u'j')
            d.size = Size::LongLong;
        else if (c == u'z' || c == u't')
            d.size = Size::Long;
        else if (c == u'L')
            d.longDouble = true;
        else
            break;
        ++i;
    }
    // The format ended before a conversion, as in "%5"; Format then gives up the whole result.
    if (i >= f.size())
        return false;
    d.conversion = f[i++];
    return true;
}
} // namespace

std::optional<std::u16string> Format(std::u16string_view f, Arguments& args)
{
    std::u16string out;
    out.reserve(f.size() + 16);
    std::size_t i = 0;
    while (i < f.size())
    {
        const std::size_t percent = f.find(u'%', i);
        if (percent == std::u16string_view::npos)
        {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, percent - i));
        i = percent + 1;
        // Only an immediate "%%" is the escape. "%5%" goes through Parse and ends in the default
        // case, which keeps it as written.
        if (i < f.size() && f[i] == u'%')
        {
            out += u'%';
            ++i;
            continue;
        }
        Directive d;
        if (!Parse(f, i, d, args))
            return std::nullopt;
        switch (d.conversion)
        {
        case u'd':
        case u'i':
        case u'D':
            AppendPrintf(out, CDirective(d, "ll", 'd'),
                         Narrow(args.NextSigned(d.conversion == u'D' ? Size::Long : d.size), d.size));
            break;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        case u'U':
        case u'O':
        {
            const char conv = d.conversion == u'U' ? 'u' : d.conversion == u'O' ? 'o' : static_cast<char>(d.conversion);
            // U and O imply a long argument, so NarrowUnsigned leaves their value whole.
            const Size size = (d.conversion == u'U' || d.conversion == u'O') ? Size::Long : d.size;
            AppendPrintf(out, CDirective(d, "ll", conv), NarrowUnsigned(args.NextUnsigned(size), size));
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            AppendPrintf(out, CDirective(d, "", static_cast<char>(d.conversion)), args.NextDouble(d.longDouble));
            break;
        case u'c':
        case u'C':
        {
            const char16_t c = args.NextChar(d.conversion == u'C' || d.size == Size::Long);
            // A zero character adds no text, only the padding. Precision is reset to -1 so that
            // "%.0c" still prints its character.
            AppendPadded(out, std::u16string_view(&c, c == 0 ? 0 : 1), Directive{d.flags, d.width, -1});
            break;
        }
        case u's':
        case u'S':
        case u'@':
        {
            auto text = args.NextText(d.conversion == u'@' ? TextKind::Object : TextKind::Units);
            AppendPadded(out, text ? std::u16string_view(*text) : std::u16string_view(u"(null)"), d);
            break;
        }
        case u'p':
        {
            const void* p = args.NextPointer();
            AppendPrintf(out, CDirective(d, "", 'p'), p);
            break;
        }
        case u'n':
            args.NextPointer(); // consumed, never written through
            break;
        // Draws no value for the unknown conversion, though a '*' in it has already taken its
        // argument.
        default:
            // Not a directive: keep the text as written.
            out.append(f.substr(percent, i - percent));
            break;
        }
    }
    return out;
}
} // namespace sformat
