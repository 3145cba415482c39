/*
 * Converts between seconds and time code around a remembered base time. Showing a value stores it
 * as the base, and a later GetObjectValue reads relative entries against it, so the order of these
 * calls matters. While text is typed, IsPartialStringValid either accepts it, refuses it with a
 * beep or ends the edit on a space.
 */
#include "ui/controls/formatters/MTimeCodeFormatter.h"

#include "foundation/time/STimeParser.h"
#include "ui/controls/text/MTimeCodeTextField.h"

juce::String MTimeCodeFormatter::StringForObjectValue(const juce::var& value)
{
    // A bool or void gives empty text and leaves the base time as it was.
    if (!(value.isInt() || value.isInt64() || value.isDouble() || value.isString()))
        return {};
    // A text is read by our own number reader: the toolkit's overflows on a long exponent.
    const double seconds = value.isString() ? SString(value.toString()).GetDoubleValue() : static_cast<double>(value);
    // Formatting has this side effect: after 10 is shown, a typed "+5" counts from 10.
    SetBaseTime(seconds);
    const SString text = STimeParser::GetString(STime(seconds), eTimeParserConvActualFrameRate, m_FormatType == 1, false);
    return text.GetJuceString();
}

juce::AttributedString MTimeCodeFormatter::AttributedStringForObjectValue(const juce::var& value, const juce::Font& font,
                                                                          juce::Colour colour)
{
    juce::AttributedString text;
    // This goes through StringForObjectValue, so asking for styled text moves the base time too.
    text.append(StringForObjectValue(value), font, colour);
    return text;
}

bool MTimeCodeFormatter::GetObjectValue(juce::var& value, const juce::String& text, juce::String*)
{
    STime time;
    // On failure the caller's value stays unchanged and no reason is given.
    if (!STimeParser::GetProperTimeString(SString(text), STime(m_BaseTime), nullptr, &time, eFieldFormatWithHours))
        return false;
    value = time.GetSeconds();
    return true;
}

bool MTimeCodeFormatter::IsPartialStringValid(const juce::String& text, juce::String*)
{
    if (text.isEmpty())
        return true;
    // Tested before the time check, so the space does not beep. Without a parent control it is
    // judged like any other character.
    if (text.containsChar(' ') && m_ParentControl != nullptr)
    {
        m_ParentControl->EndEditingAndPassKey(juce::KeyPress(juce::KeyPress::spaceKey, {}, ' '));
        // Refusing the text keeps the space itself out of the field.
        return false;
    }
    if (STimeParser::IsValidTimeString(SString(text)))
        return true;
    Beep();
    return false;
}

void MTimeCodeFormatter::Beep()
{
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}

juce::AttributedString MTimeCodeWithLinkFormatter::AttributedStringForObjectValue(const juce::var& value, const juce::Font& font,
                                                                                  juce::Colour)
{
    // Without a parent control the text takes the disabled look.
    const bool enabled = GetParentControl() != nullptr && GetParentControl()->isEnabled();
    juce::Font styled(font);
    styled.setUnderline(enabled);
    juce::AttributedString text;
    // The caller's colour is ignored, as the link state alone decides it; the font keeps
    // everything but its underline.
    text.append(StringForObjectValue(value), styled, enabled ? juce::Colours::blue : juce::Colours::black);
    return text;
}
