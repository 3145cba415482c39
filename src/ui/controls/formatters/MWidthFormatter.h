#pragma once

#include "ui/controls/formatters/MFormatter.h"

/**
    Limits a field's text to a maximum number of characters (0 = no limit). A number that is
    too long shows its last characters (the low-order digits), any other value its first.
*/
class MWidthFormatter : public MFormatter
{
public:
    /** The refusal text of a string that is too long. */
    static constexpr const char* kExceededText = "Exceeded maximum number of characters";

    explicit MWidthFormatter(unsigned maxFieldWidth = 0) : m_MaxFieldWidth(maxFieldWidth) {}

    unsigned GetMaxFieldWidth() const { return m_MaxFieldWidth; }
    void SetMaxFieldWidth(unsigned width) { m_MaxFieldWidth = width; }

    juce::String StringForObjectValue(const juce::var& value) override;

    /** The text, cut to its first maximum characters; always true. */
    bool GetObjectValue(juce::var& value, const juce::String& text, juce::String* error) override;

    /** Refuses a text longer than the maximum with kExceededText. */
    bool IsPartialStringValid(const juce::String& text, juce::String* error) override;

private:
    unsigned m_MaxFieldWidth;
};
