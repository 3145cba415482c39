#pragma once
// The text value of every interface: an immutable, shared string of UTF-16 code units.

#include <cstdarg>
#include <iosfwd>
#include <memory>
#include <string>

namespace juce
{
class String;
}

/** One UTF-16 code unit. */
using unichar = char16_t;

/** The shared, immutable string a value refers to. Never null inside an SString. */
using SStringRef = std::shared_ptr<const std::u16string>;

/** A file name record of the file system layer: a count of UTF-16 units and the units. */
struct HFSUniStr255
{
    unsigned short length = 0;
    unichar unicode[255] = {};
};

class SString;

/**
    The operations of a text value. Holds the 8-bit cache shared by GetCString and
    GetMultiByteString; implements TrimUniqueSuffix on top of the other operations.
*/
class SStringBase
{
public:
    SStringBase() = default;
    /** A copy starts with an empty cache. */
    SStringBase(const SStringBase&) noexcept {}
    /** Assignment keeps this object's cache: returned pointers stay valid until the next call. */
    SStringBase& operator=(const SStringBase&) noexcept { return *this; }
    virtual ~SStringBase();

    virtual unsigned long Length() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;
    virtual bool IsValid() const = 0;
    virtual void AssignCString(const char* text, long length = -1) = 0;
    virtual void AssignCTString(const unichar* text) = 0;
    virtual void AssignPtr(const void* units, unsigned long count) = 0;
    virtual void AssignChar(unichar c) = 0;
    virtual void AssignLong(long value) = 0;
    virtual void AssignMultiByteString(const char* utf8) = 0;
    virtual void AssignUInt64(unsigned long long value) = 0;
    virtual void FormatNative(const unichar* format, ...) = 0;
    virtual void Format(const SString& format, const SString& a1, const SString& a2, const SString& a3,
                        const SString& a4, const SString& a5, const SString& a6, const SString& a7,
                        const SString& a8, const SString& a9, const SString& a10, const SString& a11,
                        const SString& a12, const SString& a13, const SString& a14, const SString& a15) = 0;
    virtual void Format(const SString& format, long a1, long a2, long a3, long a4, long a5) = 0;
    virtual void Format(const SString& format, double a1, double a2, double a3, double a4, double a5) = 0;
    virtual void Format(const SString& format, float a1, float a2, float a3, float a4, float a5) = 0;
    virtual void MakeUpper() = 0;
    virtual void MakeLower() = 0;
    virtual long GetLongValue() const = 0;
    virtual unsigned long GetUnsignedLongValue() const = 0;
    virtual unsigned long long GetUInt64Value() const = 0;
    virtual double GetDoubleValue() const = 0;
    virtual const unichar* c_str() const = 0;
    virtual const char* GetCString() const = 0;
    virtual const char* GetMultiByteString() const = 0;
    virtual unichar GetCharAtIndex(unsigned long index) const = 0;
    virtual void SetCharAtIndex(unsigned long index, unichar c) = 0;
    virtual bool IsFound(const SString& text) const = 0;
    virtual long Find(const SString& text) const = 0;
    virtual long FindOneOf(const SString& set) const = 0;
    virtual long ReverseFind(unichar c) const = 0;
    virtual void Replace(unsigned long index, const SString& text) = 0;
    virtual void ReplaceChar(unsigned long index, unichar c) = 0;
    virtual void ReplaceAll(const SString& what, const SString& with) = 0;
    virtual SString Left(unsigned long count) const = 0;
    virtual SString Middle(unsigned long start, unsigned long count) const = 0;
    virtual unsigned long Delete(unsigned long start, unsigned long count) = 0;
    virtual void Trim(const unichar* set) = 0;

    /**
        A copy without the counter that makes a name unique: "Name (12)" and "Name(3)" give
        "Name"; anything else, including a text that is only " (n)", comes back unchanged.
    */
    SString TrimUniqueSuffix() const;

    virtual void AssignJuceString(const juce::String& text) = 0;
    virtual juce::String GetJuceString() const = 0;
    virtual SString& operator=(const SString& other) = 0;
    virtual SString& operator=(const unichar* text) = 0;
    virtual SString& operator+=(const SString& other) = 0;
    virtual SString& operator+=(const unichar* text) = 0;
    virtual bool operator==(const SString& other) const = 0;
    virtual bool operator==(const unichar* text) const = 0;
    virtual bool operator!=(const SString& other) const = 0;
    virtual SString operator+(const SString& other) const = 0;
    virtual bool operator<(const SString& other) const = 0;
    virtual bool operator>(const SString& other) const = 0;
    virtual long Compare(const SString& other) const = 0;
    virtual long CompareIgnoreCase(const SString& other) const = 0;
    virtual void Trim(const SString& set) = 0;

protected:
    /** Replaces the 8-bit cache by a zero-filled buffer of the given size and returns it. */
    char* ResetByteCache(std::size_t bytes) const;
    /** Frees the 8-bit cache. */
    void FreeByteCache() const noexcept { m_ByteCache.reset(); }

private:
    mutable std::unique_ptr<char[]> m_ByteCache;
};

/**
    A text value: lengths and indexes count UTF-16 code units, a failed search gives -1,
    C strings are Mac Roman and multi-byte strings UTF-8.

    Copies share one immutable string; every change builds a new one, so a change to one value
    never shows in another. The pointers from c_str, GetCString and GetMultiByteString live in
    per-object caches until the next such call on the same object (GetCString and
    GetMultiByteString share one cache). One value must not be used by two threads at once;
    distinct values may, even when they share a string.
*/
class SString : public SStringBase
{
public:
    /** The shared empty value; the default of every text argument of Format left out. */
    static const SString s_BlankString;

    SString() noexcept;
    SString(const SString& other) noexcept;
    SString(SString&& other) noexcept;
    /** A NUL-terminated UTF-16 array; null gives the empty text. */
    SString(const unichar* text);
    /** A text of one code unit. */
    SString(unichar c);
    /** The number printed with "%d". */
    SString(long value);
    SString(int value) : SString(static_cast<long>(value)) {}
    /** The number printed with "%u". */
    SString(unsigned long value);
    SString(unsigned int value) : SString(static_cast<unsigned long>(value)) {}
    /** The number printed with "%.10f" (1.5 gives "1.5000000000"). */
    SString(double value);
    /** Shares the given string; null gives the empty text. */
    SString(SStringRef ref) noexcept;
    /** Takes the given units. */
    explicit SString(std::u16string text);
    /** The toolkit string's text. */
    SString(const juce::String& text);
    ~SString() override;

    // Platform members.
    /** The shared string itself. */
    const std::u16string& GetStringRef() const noexcept { return *m_Text; }
    /** Another reference to the shared string. */
    SStringRef GetNSString() const noexcept { return m_Text; }
    /** Refers to the given string; null means the empty text. */
    void AssignStringRef(SStringRef ref) noexcept;
    /** Refers to an immutable copy of a string that may still change. */
    void AssignMutableString(const std::u16string& text);
    /** The number printed with "%u". */
    void AssignUnsignedLong(unsigned long value);
    /** The record's units (at most 255). */
    void AssignHFSUniStr255(const HFSUniStr255& name);
    /** The units as a view, valid while this value is not changed. */
    std::u16string_view View() const noexcept { return *m_Text; }

    unsigned long Length() const override;
    bool IsEmpty() const override;
    void Clear() override;
    bool IsValid() const override;
    void AssignCString(const char* text, long length = -1) override;
    void AssignCTString(const unichar* text) override;
    void AssignPtr(const void* units, unsigned long count) override;
    void AssignChar(unichar c) override;
    void AssignLong(long value) override;
    void AssignMultiByteString(const char* utf8) override;
    void AssignUInt64(unsigned long long value) override;

    /**
        printf-style formatting with a UTF-16 format. "%s", "%ls" and "%S" take NUL-terminated
        UTF-16 arrays (const unichar*), "%@" takes a const SString*, "%c" an 8-bit Mac Roman
        character and "%C" a unichar; numbers as printf ("%d" int, "%ld" long, "%qu" unsigned
        long long, "%f" double, ...). A bad format leaves the empty text.
    */
    void FormatNative(const unichar* format, ...) override;
    /** FormatNative with an argument list. */
    void FormatNativeV(const unichar* format, va_list args);

    /**
        Formats with up to fifteen text arguments: every text directive ("%s", "%ls", "%S",
        "%@") takes the next argument in order; a numeric directive reads the next argument as
        a number.
    */
    void Format(const SString& format, const SString& a1 = s_BlankString, const SString& a2 = s_BlankString,
                const SString& a3 = s_BlankString, const SString& a4 = s_BlankString,
                const SString& a5 = s_BlankString, const SString& a6 = s_BlankString,
                const SString& a7 = s_BlankString, const SString& a8 = s_BlankString,
                const SString& a9 = s_BlankString, const SString& a10 = s_BlankString,
                const SString& a11 = s_BlankString, const SString& a12 = s_BlankString,
                const SString& a13 = s_BlankString, const SString& a14 = s_BlankString,
                const SString& a15 = s_BlankString) override;
    /** Formats with five integers (pass 0 for those the format does not use). */
    void Format(const SString& format, long a1, long a2, long a3, long a4, long a5) override;
    /** Formats with five doubles. */
    void Format(const SString& format, double a1, double a2, double a3, double a4, double a5) override;
    /** Formats with five floats, passed on as doubles. */
    void Format(const SString& format, float a1, float a2, float a3, float a4, float a5) override;

    /** Full (the same in every locale) upper-case mapping; may change the length ("ß" gives "SS"). */
    void MakeUpper() override;
    /** Full (the same in every locale) lower-case mapping. */
    void MakeLower() override;

    /** Leading white space, optional sign, decimal digits, as a 32-bit integer; 0 when none. */
    long GetLongValue() const override;
    /** GetDoubleValue truncated toward zero to 64 bits, of which the low 32 ("-1" gives 4294967295). */
    unsigned long GetUnsignedLongValue() const override;
    /** GetDoubleValue truncated toward zero to an unsigned 64-bit integer (negatives wrap). */
    unsigned long long GetUInt64Value() const override;
    /** A leading decimal number ('.' as the point whatever the locale); 0 when none. */
    double GetDoubleValue() const override;

    /** NUL-terminated UTF-16 copy in this object's UTF-16 cache. */
    const unichar* c_str() const override;
    /** NUL-terminated Mac Roman copy in the 8-bit cache; empty when a unit has no Mac Roman form. */
    const char* GetCString() const override;
    /** NUL-terminated UTF-8 copy in the 8-bit cache; null when the text is not valid UTF-16. */
    const char* GetMultiByteString() const override;

    /** The unit at the index; 0 past the end. */
    unichar GetCharAtIndex(unsigned long index) const override;
    /** Replaces one unit; nothing past the end. */
    void SetCharAtIndex(unsigned long index, unichar c) override;
    bool IsFound(const SString& text) const override;
    /** Index of the first literal occurrence; -1 when absent or when text is empty. */
    long Find(const SString& text) const override;
    /** Index of the first unit that occurs in set; -1 when none. */
    long FindOneOf(const SString& set) const override;
    /** Index of the last occurrence of the unit; -1 when absent. */
    long ReverseFind(unichar c) const override;
    /** Overwrites text's length in units from index (the range clipped at the end, all of text going in); nothing past the end. */
    void Replace(unsigned long index, const SString& text) override;
    void ReplaceChar(unsigned long index, unichar c) override;
    /** Replaces every occurrence left to right; inserted text is never searched again. */
    void ReplaceAll(const SString& what, const SString& with) override;
    /** Middle(0, count): Left(0) is the whole text. */
    SString Left(unsigned long count) const override;
    /** The units from start; a count of 0 or past the end takes the rest; empty past the end. */
    SString Middle(unsigned long start, unsigned long count) const override;
    /** Removes units (count clipped to the end); nothing past the end; returns start. */
    unsigned long Delete(unsigned long start, unsigned long count) override;
    /** Removes leading and trailing units that occur in the NUL-terminated set. */
    void Trim(const unichar* set) override;

    void AssignJuceString(const juce::String& text) override;
    juce::String GetJuceString() const override;

    SString& operator=(const SString& other) override;
    SString& operator=(SString&& other) noexcept;
    SString& operator=(const unichar* text) override;
    SString& operator+=(const SString& other) override;
    SString& operator+=(const unichar* text) override;
    bool operator==(const SString& other) const override;
    bool operator==(const unichar* text) const override;
    bool operator!=(const SString& other) const override;
    SString operator+(const SString& other) const override;
    bool operator<(const SString& other) const override;
    bool operator>(const SString& other) const override;
    /** -1, 0 or 1 by UTF-16 units in order; a prefix sorts first. */
    long Compare(const SString& other) const override;
    /** Compare after full case folding. */
    long CompareIgnoreCase(const SString& other) const override;
    /** Removes leading and trailing units that occur in set. */
    void Trim(const SString& set) override;

private:
    void Refer(std::u16string&& text);

    SStringRef m_Text;
    mutable std::unique_ptr<unichar[]> m_UniCache;
};

/** The text as UTF-8 bytes, empty when it has no UTF-8 form; for the C libraries. */
std::string Utf8(const SString& text);
/** Text from UTF-8 bytes; null gives empty text. */
SString FromUtf8(const char* bytes);
inline SString FromUtf8(const std::string& bytes) { return FromUtf8(bytes.c_str()); }

/** Writes the text as UTF-8 (for logs and test output). */
std::ostream& operator<<(std::ostream& out, const SString& text);

template <>
struct std::hash<SString>
{
    std::size_t operator()(const SString& s) const noexcept { return std::hash<std::u16string_view>()(s.View()); }
};
