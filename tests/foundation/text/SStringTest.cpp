/*
 * Pins down the behaviour of SString, a text value counted in UTF-16 units, from construction
 * through searching, editing, comparing and formatting to its conversions. Most tests are tables
 * of inputs and expected results, so a new edge case is usually one more row. Copies share storage
 * until one is changed, and the C-style getters hand out pointers into caches held by each object,
 * which gives those pointers a limited life. Bad input generally yields an empty text, -1 or an
 * unchanged value, and the tests fix which one applies where.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

namespace
{
TEST(SString, EmptyValues)
{
    SString cleared(u"abc");
    cleared.Clear();
    // Four routes to the empty text must be indistinguishable: default construction, clearing, a
    // null pointer and an empty literal. The getters still return a readable, terminated string.
    for (const SString& s : {SString(), cleared, SString(static_cast<const unichar*>(nullptr)), SString(u"")})
    {
        EXPECT_EQ(s.Length(), 0u);
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_FALSE(s.IsValid());
        EXPECT_STREQ(s.GetCString(), "");
        EXPECT_EQ(s.c_str()[0], u'\0');
    }
}

TEST(SString, CopiesShareAndChangesDoNotLeak)
{
    SString a(u"shared");
    SString b(a);
    // Equal addresses show that the copy shares the original's storage. The edits to b below must
    // therefore detach it first, or a would change too.
    EXPECT_EQ(&a.GetStringRef(), &b.GetStringRef());
    b += u"!";
    b.SetCharAtIndex(0, u'S');
    EXPECT_EQ(a, u"shared");
    EXPECT_EQ(b, u"Shared!");
    a = a; // self-assignment keeps the text
    EXPECT_EQ(a, u"shared");
    SString moved(std::move(b));
    EXPECT_EQ(moved, u"Shared!");
    EXPECT_TRUE(b.IsEmpty()); // NOLINT: a moved-from value is the empty text
}

TEST(SString, NumberConstructors)
{
    EXPECT_EQ(SString(42L), u"42");
    EXPECT_EQ(SString(-7), u"-7");
    EXPECT_EQ(SString(4000000000UL), u"4000000000");
    EXPECT_EQ(SString(1234567L), u"1234567"); // no grouping
    // Doubles are written with ten decimals, trailing zeros included.
    EXPECT_EQ(SString(0.25), u"0.2500000000");
    EXPECT_EQ(SString(1.5), u"1.5000000000");
    EXPECT_EQ(SString(u'x'), u"x");
    SString s;
    s.AssignUInt64(18446744073709551615ULL);
    EXPECT_EQ(s, u"18446744073709551615");
    s.AssignUnsignedLong(7);
    EXPECT_EQ(s, u"7");
}

TEST(SString, NumberReading)
{
    // The three readers differ on purpose in these rows. The signed one stops at the point and
    // clamps to 32 bits; the unsigned one honours fraction and exponent, then wraps modulo 2^32.
    // So "+3.75e2x" reads as 3 but 375, and 99999999999 as 2147483647 but 1215752191, the
    // remainder after 23 times 4294967296. A sign must touch its digits, so "- 5" reads as 0.
    struct Case
    {
        const unichar* text;
        long asLong;
        unsigned long asUnsigned;
        double asDouble;
    };
    const Case cases[] = {
        {u"  42abc", 42, 42, 42.0},
        {u"-1", -1, 4294967295UL, -1.0},
        {u"+3.75e2x", 3, 375, 375.0},
        {u"abc", 0, 0, 0.0},
        {u"", 0, 0, 0.0},
        {u"\t-0.5", 0, 0, -0.5},
        {u"99999999999", 2147483647, 1215752191UL, 99999999999.0},
        {u"-99999999999", -2147483647 - 1, 3079215105UL, -99999999999.0},
        {u"1.", 1, 1, 1.0},
        {u".5", 0, 0, 0.5},
        {u"- 5", 0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        const SString s(c.text);
        SCOPED_TRACE(s);
        EXPECT_EQ(s.GetLongValue(), c.asLong);
        EXPECT_EQ(s.GetUnsignedLongValue(), c.asUnsigned);
        EXPECT_DOUBLE_EQ(s.GetDoubleValue(), c.asDouble);
    }
    // The largest 64-bit value must come back exactly, which reading through a double could not
    // do.
    EXPECT_EQ(SString(u"18446744073709551615").GetUInt64Value(), 18446744073709551615ULL);
    EXPECT_EQ(SString(u"123456789012").GetUInt64Value(), 123456789012ULL);
    EXPECT_EQ(SString(u"-1").GetUInt64Value(), 18446744073709551615ULL);
}

TEST(SString, Searches)
{
    const SString s(u"one two one");
    EXPECT_EQ(s.Find(u"one"), 0);
    EXPECT_EQ(s.Find(u"two"), 4);
    EXPECT_EQ(s.Find(u"One"), -1);
    // An empty search text is not found, unlike std::u16string::find, which would return 0.
    EXPECT_EQ(s.Find(SString()), -1);
    EXPECT_FALSE(s.IsFound(SString()));
    EXPECT_TRUE(s.IsFound(u"two"));
    // The earliest match in the text wins, not the order of the set: t is at 4, w at 5.
    EXPECT_EQ(s.FindOneOf(u"wt"), 4);
    EXPECT_EQ(s.FindOneOf(u"xyz"), -1);
    EXPECT_EQ(s.FindOneOf(SString()), -1);
    EXPECT_EQ(s.ReverseFind(u'o'), 8);
    EXPECT_EQ(s.ReverseFind(u'z'), -1);
    EXPECT_EQ(s.GetCharAtIndex(4), u't');
    // Index 11 is one past the last unit and reads as NUL.
    EXPECT_EQ(s.GetCharAtIndex(11), u'\0');
}

TEST(SString, Slices)
{
    const SString s(u"abcdef");
    struct Case
    {
        unsigned long start, count;
        const unichar* expected;
    };
    // A count of 0 means "to the end" for Middle, and likewise for Left below. Counts that run too
    // far are clipped, and a start at or past the end gives the empty text.
    const Case middles[] = {
        {0, 0, u"abcdef"}, {2, 0, u"cdef"}, {2, 2, u"cd"}, {4, 10, u"ef"}, {6, 1, u""}, {9, 0, u""},
    };
    for (const Case& c : middles)
        EXPECT_EQ(s.Middle(c.start, c.count), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(s.Left(0), u"abcdef");
    EXPECT_EQ(s.Left(3), u"abc");
    EXPECT_EQ(s.Left(30), u"abcdef");

    // For Delete, by contrast, a count of 0 removes nothing. The return value is the start passed
    // in, even when nothing was there to delete.
    const Case deletes[] = {{1, 2, u"adef"}, {3, 100, u"abc"}, {6, 1, u"abcdef"}, {0, 0, u"abcdef"}};
    for (const Case& c : deletes)
    {
        SString d(s);
        EXPECT_EQ(d.Delete(c.start, c.count), c.start);
        EXPECT_EQ(d, c.expected) << c.start << "," << c.count;
    }
}

TEST(SString, Edits)
{
    SString s(u"abcdef");
    // Replace overwrites in place: XY takes the places of b and c, and the length stays 6.
    s.Replace(1, u"XY");
    EXPECT_EQ(s, u"aXYdef");
    s.Replace(6, u"Z"); // past the end: nothing
    EXPECT_EQ(s, u"aXYdef");
    s.ReplaceChar(5, u'!');
    EXPECT_EQ(s, u"aXYde!");
    s.SetCharAtIndex(99, u'?');
    EXPECT_EQ(s, u"aXYde!");

    SString t(u"  \txx  ");
    // The argument is a set of characters to strip from both ends, in any order, not a prefix or
    // suffix to match.
    t.Trim(u" \t");
    EXPECT_EQ(t, u"xx");
    SString all(u"....");
    all.Trim(SString(u"."));
    EXPECT_TRUE(all.IsEmpty());
    SString none(u"keep");
    none.Trim(SString());
    EXPECT_EQ(none, u"keep");
}

TEST(SString, ReplaceAll)
{
    struct Case
    {
        const unichar *text, *what, *with, *expected;
    };
    // The search resumes after each match, so "aaaa" matches at 0 and 2 but not at 1. An empty
    // search text leaves the value alone.
    const Case cases[] = {
        {u"a%sb%sc", u"%s", u"%s%s", u"a%s%sb%s%sc"}, // inserted text is not searched again
        {u"aaaa", u"aa", u"b", u"bb"},                 // non-overlapping, left to right
        {u"abc", u"x", u"y", u"abc"},
        {u"abc", u"", u"y", u"abc"},
        {u"abcabc", u"bc", u"", u"aa"},
        {u"xx", u"xx", u"yyy", u"yyy"},
    };
    for (const Case& c : cases)
    {
        SString s(c.text);
        s.ReplaceAll(c.what, c.with);
        EXPECT_EQ(s, c.expected) << SString(c.text) << " / " << SString(c.what);
    }
}

TEST(SString, TrimUniqueSuffix)
{
    struct Case
    {
        const unichar *text, *expected;
    };
    // A suffix is digits in brackets at the very end, with or without a space before it, and only
    // the last one goes. It stays when nothing would be left in front, as in " (5)".
    const Case cases[] = {
        {u"Name (12)", u"Name"}, {u"Name(3)", u"Name"},   {u"Name (1a)", u"Name (1a)"}, {u"Name ()", u"Name ()"},
        {u" (5)", u" (5)"},      {u"(5)", u"(5)"},        {u"Name", u"Name"},           {u"a) (1)x", u"a) (1)x"},
        {u"A (1) (2)", u"A (1)"}, {u"(12)", u"(12)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SString(c.text).TrimUniqueSuffix(), c.expected) << SString(c.text);
}

TEST(SString, Comparison)
{
    struct Case
    {
        const unichar *a, *b;
        long literal, ignoringCase;
    };
    // Literal order goes by unit value, so B (0x42) sorts before a (0x61), while ignoring case
    // reverses that. Ignoring case also folds ß to ss, which makes Straße equal STRASSE.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},   {u"abc", u"abd", -1, -1}, {u"ab", u"abc", -1, -1}, {u"B", u"a", -1, 1},
        {u"Straße", u"STRASSE", 1, 0}, {u"", u"", 0, 0},    {u"", u"a", -1, -1},
    };
    for (const Case& c : cases)
    {
        const SString a(c.a), b(c.b);
        SCOPED_TRACE(a + u" vs " + b);
        EXPECT_EQ(a.Compare(b), c.literal);
        EXPECT_EQ(b.Compare(a), -c.literal);
        EXPECT_EQ(a.CompareIgnoreCase(b), c.ignoringCase);
        EXPECT_EQ(a == b, c.literal == 0);
        EXPECT_EQ(a != b, c.literal != 0);
        EXPECT_EQ(a < b, c.literal < 0);
        EXPECT_EQ(a > b, c.literal > 0);
    }
}

TEST(SString, CaseMapping)
{
    SString s(u"Straße ǅ ﬁ");
    s.MakeUpper();
    EXPECT_EQ(s, u"STRASSE Ǆ FI"); // full mapping changes the length
    // Lowering starts from the upper-cased text, so the ß and the ligature do not come back.
    s.MakeLower();
    EXPECT_EQ(s, u"strasse ǆ fi");
    SString turkish(u"I");
    // Turkish locale rules would give a dotless ı here.
    turkish.MakeLower();
    EXPECT_EQ(turkish, u"i"); // the same in every locale
}

TEST(SString, MacRoman)
{
    SString s;
    s.AssignCString("caf\x8E ok"); // 0x8E is é in Mac Roman
    EXPECT_EQ(s, u"café ok");
    EXPECT_STREQ(s.GetCString(), "caf\x8E ok");
    s.AssignCString("abcdef", 3);
    EXPECT_EQ(s, u"abc");
    // The NUL ends the text even though the count reaches past it.
    s.AssignCString("ab\0cd", 5);
    EXPECT_EQ(s, u"ab");
    s.AssignCString(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    // A unit without a Mac Roman form makes the whole C string empty.
    EXPECT_STREQ(SString(u"a€b\u4E2D").GetCString(), "");
}

TEST(SString, UTF8)
{
    SString s;
    s.AssignMultiByteString("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"); // three three-byte characters
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_STREQ(s.GetMultiByteString(), "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    // U+1F3B5 becomes the surrogate pair D83C DFB5, and Length counts units, not characters.
    s.AssignMultiByteString("\xF0\x9F\x8E\xB5"); // outside the BMP: two units
    EXPECT_EQ(s.Length(), 2u);
    // C3 opens a two-byte sequence that never finishes; the whole text is refused, including the
    // valid part before it.
    s.AssignMultiByteString("bad \xC3");
    EXPECT_TRUE(s.IsEmpty());
    const unichar lone[] = {u'a', 0xD800, 0};
    // A lone surrogate has no UTF-8 form, and the result is null, whereas GetCString answers an
    // unconvertible text with an empty string.
    EXPECT_EQ(SString(lone).GetMultiByteString(), nullptr);
}

TEST(SString, CachesLiveUntilTheNextCall)
{
    SString s(u"first");
    const unichar* units = s.c_str();
    const char* bytes = s.GetCString();
    // The assignment must not disturb pointers already handed out. The old ones are read before
    // the getters run again, because the next call may replace what they point to.
    s = SString(u"second");
    EXPECT_EQ(std::u16string_view(units), u"first");
    EXPECT_STREQ(bytes, "first");
    EXPECT_EQ(std::u16string_view(s.c_str()), u"second");
    EXPECT_STREQ(s.GetMultiByteString(), "second");
    const SString copy(s);
    EXPECT_STREQ(copy.GetCString(), "second"); // a copy has its own caches
}

TEST(SString, PlatformForms)
{
    HFSUniStr255 name;
    name.length = 3;
    // Four units are copied but the length says 3, so the d must not appear.
    std::memcpy(name.unicode, u"abcd", 4 * sizeof(unichar));
    SString s;
    s.AssignHFSUniStr255(name);
    EXPECT_EQ(s, u"abc");
    s.AssignStringRef(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    const unichar raw[] = {u'x', u'\0', u'y'};
    s.AssignPtr(raw, 3);
    EXPECT_EQ(s.Length(), 3u); // counted units may hold a NUL
    s.AssignPtr(nullptr, 3);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(SString(SString(u"ref").GetNSString()), u"ref");
}

TEST(SString, JuceRoundTrip)
{
    // The e is written as \x65 because a plain e after \x9F would be read as another digit of that
    // escape.
    const juce::String j = juce::String::fromUTF8("Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x8E\xB5");
    const SString s(j);
    EXPECT_EQ(s, u"Grüße 🎵");
    EXPECT_EQ(s.GetJuceString(), j);
    EXPECT_TRUE(SString().GetJuceString().isEmpty());
}

TEST(SString, FormatDirectives)
{
    struct Case
    {
        const unichar* format;
        const unichar* expected;
    };
    const SString obj(u"obj");
    const unichar units[] = u"units";
    SString s;
    // The arguments are variadic, so each must have the type its directive expects. Width counts
    // the sign: %05d turns -12 into -0012.
    s.FormatNative(u"%d|%5d|%-4d|%05d|%x|%08X|%ld|%qu|%lu", 42, 7, 3, -12, 255, 0xBEEFu, -5L, 18446744073709551615ULL,
                   4000000000UL);
    EXPECT_EQ(s, u"42|    7|3   |-0012|ff|0000BEEF|-5|18446744073709551615|4000000000");
    // %s, %ls and %S all take UTF-16 pointers here, while %@ takes a pointer to an SString.
    s.FormatNative(u"%s-%ls-%S-%@-%6s-%-6S|%.2s", units, units, units, &obj, u"ab", u"cd", u"xyz");
    EXPECT_EQ(s, u"units-units-units-obj-    ab-cd    |xy");
    // 2.5 lies exactly between two results and rounds to the even one, 2. The pair %% is consumed
    // first, so the s after it is plain text.
    s.FormatNative(u"%.10f %1.3f sec %e %g %.0f %%s 100%%", 0.25, 1.23456, 1500.0, 0.0001, 2.5);
    EXPECT_EQ(s, u"0.2500000000 1.235 sec 1.500000e+03 0.0001 2 %s 100%");
    // %c takes a Mac Roman byte, so 0x8E prints é, and %C takes a UTF-16 unit. Each * consumes an
    // argument: width 4 for the 9, then precision 1 for 2.25.
    s.FormatNative(u"%c%C%*d|%.*f", 0x8E, u'€', 4, 9, 1, 2.25);
    EXPECT_EQ(s, u"é€   9|2.2");
    s.FormatNative(u"%s and %@", static_cast<const unichar*>(nullptr), static_cast<const SString*>(nullptr));
    EXPECT_EQ(s, u"(null) and (null)");
    s.FormatNative(u"trailing %");
    EXPECT_TRUE(s.IsEmpty()); // a malformed format leaves the empty text
    // An unknown directive is copied through unchanged, unlike the unfinished one above.
    s.FormatNative(u"%k stays");
    EXPECT_EQ(s, u"%k stays");
}

TEST(SString, FormatWithValues)
{
    SString s;
    s.Format(SString(u"%s has %ls of %@ (%s)"), SString(u"Cue"), SString(u"3 blocks"), SString(u"10"));
    EXPECT_EQ(s, u"Cue has 3 blocks of 10 ()"); // arguments left out are the blank text
    s.Format(SString(u"%s=%d"), SString(u"n"), SString(u"12"));
    EXPECT_EQ(s, u"n=12"); // a numeric directive reads its text argument as a number
    // The numeric overloads are given five values; those without a directive are ignored.
    s.Format(SString(u"%02d:%02d:%02d"), 1L, 2L, 3L, 0L, 0L);
    EXPECT_EQ(s, u"01:02:03");
    s.Format(SString(u"%ld %d"), 9000000000L, -1L, 0L, 0L, 0L);
    EXPECT_EQ(s, u"9000000000 -1");
    // 1.005 has no exact binary form and is stored slightly below it, so two decimals give 1.00,
    // not 1.01.
    s.Format(SString(u"%0.2f/%1.1f dB"), 1.005, -6.02, 0.0, 0.0, 0.0);
    EXPECT_EQ(s, u"1.00/-6.0 dB");
    s.Format(SString(u"%.1f"), 0.25f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(s, u"0.2");
    SString self(u"<%s>");
    // The target is also the format, so the format must be read before the result overwrites it.
    self.Format(self, SString(u"x"));
    EXPECT_EQ(self, u"<x>");
}

TEST(SString, Operators)
{
    SString s(u"ab");
    s += SString(u"cd");
    s += u"ef";
    EXPECT_EQ(s + SString(u"g"), u"abcdefg");
    EXPECT_EQ(s, u"abcdef");
    s = u"new";
    EXPECT_EQ(s, u"new");
    EXPECT_TRUE(u"new" == s);
    // Equal texts must hash alike however they were built, or lookups in unordered containers
    // would miss.
    EXPECT_EQ(std::hash<SString>()(SString(u"k")), std::hash<SString>()(SString(std::u16string(u"k"))));
    EXPECT_EQ(SString::s_BlankString.Length(), 0u);
}
} // namespace
