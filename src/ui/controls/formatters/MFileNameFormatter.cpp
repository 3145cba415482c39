/*
 * Checks and repairs file names with a single conversion: a name is bad exactly when Corrected
 * would change it. Finished text with a bad name is refused, whereas typed text is repaired and
 * let in.
 */
#include "ui/controls/formatters/MFileNameFormatter.h"

#include "foundation/files/SFileSpec.h"

bool MFileNameFormatter::HasBadFileNameChar(const juce::String& text)
{
    return Corrected(text) != text;
}

juce::String MFileNameFormatter::Corrected(const juce::String& text)
{
    return SFileSpecBase::String2ValidFileName(SString(text)).GetJuceString();
}

juce::String MFileNameFormatter::StringForObjectValue(const juce::var& value)
{
    return value.isString() ? Corrected(value.toString()) : juce::String();
}

bool MFileNameFormatter::GetObjectValue(juce::var& value, const juce::String& text, juce::String* error)
{
    if (HasBadFileNameChar(text))
    {
        if (error != nullptr)
            *error = kBadNameText;
        // The value is left untouched on refusal.
        return false;
    }
    value = text;
    return true;
}

bool MFileNameFormatter::IsPartialStringValid(const juce::String& text, juce::String* error)
{
    if (text.isEmpty() || !HasBadFileNameChar(text))
        return true;
    if (error != nullptr)
        *error = kBadNameText;
    return false;
}

juce::String MFileNameFormatter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    // The base judges the whole resulting text and records the reason, which stays readable
    // through GetLastError after the repair.
    const juce::String refused = MFormatter::filterNewText(editor, newInput);
    // An empty error means the base accepted the input, so its result is passed on. Otherwise only
    // the new input is corrected, not the text already in the field.
    return GetLastError().isEmpty() ? refused : Corrected(newInput);
}
