#pragma once
// A field for a file name: "\", "/" and ":" are replaced by "-" as they are typed, and the
// field says why.

#include "ui/controls/formatters/MFormatter.h"

class MFileNameFormatter : public MFormatter
{
public:
    static constexpr const char* kBadNameText = "Bad file name using characters \\, /, or :";

    /** Whether the valid-file-name conversion changes the text. */
    static bool HasBadFileNameChar(const juce::String& text);
    /** The text with each "\", "/" and ":" as "-". */
    static juce::String Corrected(const juce::String& text);

    /** The corrected text of a string; empty for anything else. */
    juce::String StringForObjectValue(const juce::var& value) override;
    /** A bad name is refused with kBadNameText; a good one is the value. */
    bool GetObjectValue(juce::var& value, const juce::String& text, juce::String* error) override;
    /** An empty text or a good name may stand; a bad one is refused with kBadNameText. */
    bool IsPartialStringValid(const juce::String& text, juce::String* error) override;
    /** Inserts the typed text corrected, so the field shows "a-b" at once for a typed "a/b". */
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
};
