/*
 * Checks how MWidthFormatter limits text, first by calling it directly and then as the input
 * filter of a JUCE text editor. Values are shortened to fit, while text being typed is refused
 * whole once it would exceed the limit, with the reason left in an error string.
 */
#include <gtest/gtest.h>

#include "ui/controls/formatters/MWidthFormatter.h"

namespace
{
TEST(MWidthFormatter, ShowsNumbersByTheirLastCharactersAndTextsByTheirFirst)
{
    // A number keeps its end: 12.75 cut to four characters gives "2.75", the point counting as
    // one. A maximum of 0 means no limit.
    const struct { unsigned max; juce::var value; const char* shown; } cases[] = {
        {3, 12345, "345"},
        {3, juce::var(static_cast<juce::int64>(9876543210LL)), "210"},
        {3, "abcdef", "abc"},
        {3, "ab", "ab"},
        {3, 12, "12"},
        {3, 1234.0, "234"},
        {4, 12.75, "2.75"},
        {0, "abcdef", "abcdef"},
        {0, 12345, "12345"},
    };
    for (const auto& c : cases)
    {
        MWidthFormatter formatter(c.max);
        EXPECT_EQ(formatter.StringForObjectValue(c.value), c.shown) << c.max << " " << c.value.toString();
    }
}

TEST(MWidthFormatter, CutsTypedTextAndRefusesTooMuch)
{
    MWidthFormatter formatter(3);
    juce::var value;
    juce::String error;
    EXPECT_TRUE(formatter.GetObjectValue(value, "abcdef", &error));
    EXPECT_EQ(value.toString(), "abc");
    EXPECT_TRUE(formatter.IsPartialStringValid("abc", &error));
    EXPECT_TRUE(formatter.IsPartialStringValid("", &error));
    EXPECT_FALSE(formatter.IsPartialStringValid("abcd", &error));
    EXPECT_EQ(error, "Exceeded maximum number of characters");
    formatter.SetMaxFieldWidth(0);
    EXPECT_TRUE(formatter.IsPartialStringValid(juce::String::repeatedString("x", 500), nullptr));
}

TEST(MWidthFormatter, InstalledOnAFieldItRefusesTheFourthCharacter)
{
    MWidthFormatter formatter(3);
    juce::TextEditor field;
    // Passing false leaves ownership with the test, as the formatter lives on the stack.
    field.setInputFilter(&formatter, false);
    field.insertTextAtCaret("ab");
    field.insertTextAtCaret("c");
    EXPECT_EQ(field.getText(), "abc");
    EXPECT_TRUE(formatter.GetLastError().isEmpty());
    field.insertTextAtCaret("d");
    EXPECT_EQ(field.getText(), "abc");
    EXPECT_EQ(formatter.GetLastError(), MWidthFormatter::kExceededText);

    // Typing over a selection judges the text that would result.
    field.setHighlightedRegion({1, 3});
    // Replacing "bc" by "XY" leaves three characters, so the limit of 3 holds.
    field.insertTextAtCaret("XY");
    EXPECT_EQ(field.getText(), "aXY");
}
} // namespace
