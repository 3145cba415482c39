#pragma once
// The printf-style formatter of the text values. A format is read directive by directive;
// each directive asks an argument source for a value of the type it needs, so one parser
// serves C variable arguments and the typed argument lists of SString::Format.

#include <optional>
#include <string>
#include <string_view>

namespace sformat
{
/** The length modifier of a numeric directive. */
enum class Size
{
    Default, ///< int, unsigned int, double
    Char,    ///< hh
    Short,   ///< h
    Long,    ///< l
    LongLong ///< ll, q, j
};

/** Where a text directive's argument comes from. */
enum class TextKind
{
    Units,    ///< %s, %ls, %S: a UTF-16 array (or the next text argument)
    Object    ///< %@: a text value
};

/** Supplies the arguments of one formatting run, in order. */
class Arguments
{
public:
    virtual ~Arguments() = default;
    /** A '*' width or precision. */
    virtual int NextInt() = 0;
    virtual long long NextSigned(Size size) = 0;
    virtual unsigned long long NextUnsigned(Size size) = 0;
    virtual double NextDouble(bool longDouble) = 0;
    /** %c (8-bit Mac Roman character, false) or %C (one UTF-16 unit, true). */
    virtual char16_t NextChar(bool wide) = 0;
    /** A text; nullopt prints "(null)". */
    virtual std::optional<std::u16string> NextText(TextKind kind) = 0;
    virtual const void* NextPointer() = 0;
};

/** Formats; nullopt when the format is malformed (a '%' that ends it). */
std::optional<std::u16string> Format(std::u16string_view format, Arguments& args);
} // namespace sformat
