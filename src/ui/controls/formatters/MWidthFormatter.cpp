/*
 * Display and editing share one maximum, counted in characters, with 0 switching the limit off. A
 * value for display goes through Describe and is then cut at the end its type calls for; text
 * coming back is cut but not parsed, so the value handed out is a string.
 */
#include "ui/controls/formatters/MWidthFormatter.h"

#include <cmath>

namespace
{
bool IsNumber(const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

// A number's description: whole numbers without a fraction, as number objects describe them.
juce::String Describe(const juce::var& value)
{
    if (value.isDouble())
    {
        const double number = value;
        // The bound keeps the cast inside the int64 range: 5.0 becomes "5", while 1e20 or an
        // infinity falls through to the var's own text.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
            return juce::String(static_cast<juce::int64>(number));
    }
    return value.toString();
}
} // namespace

juce::String MWidthFormatter::StringForObjectValue(const juce::var& value)
{
    const juce::String text = Describe(value);
    const int width = static_cast<int>(m_MaxFieldWidth);
    if (m_MaxFieldWidth == 0 || text.length() <= width)
        return text;
    // With a maximum of 3, the number 12345 gives "345" and the string "12345" gives "123".
    return IsNumber(value) ? text.getLastCharacters(width) : text.substring(0, width);
}

bool MWidthFormatter::GetObjectValue(juce::var& value, const juce::String& text, juce::String*)
{
    const int width = static_cast<int>(m_MaxFieldWidth);
    value = (m_MaxFieldWidth != 0 && text.length() > width) ? text.substring(0, width) : text;
    return true;
}

bool MWidthFormatter::IsPartialStringValid(const juce::String& text, juce::String* error)
{
    if (m_MaxFieldWidth != 0 && text.length() > static_cast<int>(m_MaxFieldWidth))
    {
        if (error != nullptr)
            *error = kExceededText;
        return false;
    }
    return true;
}
