#pragma once

#include "JuceHeader.h"

/**
    Turns values into the text a field shows and typed text back into values, and judges text
    while it is typed. Installed on a text editor as its input filter, it refuses an insertion
    whenever the text it would give is not a valid partial string.
*/
class MFormatter : public juce::TextEditor::InputFilter
{
public:
    ~MFormatter() override = default;

    /** The text that shows a value. */
    virtual juce::String StringForObjectValue(const juce::var& value) = 0;

    /** The value typed text stands for; false (with a reason when one is given) when the
        text stands for none. */
    virtual bool GetObjectValue(juce::var& value, const juce::String& text, juce::String* error) = 0;

    /** True when text being typed may stand; otherwise false with a reason when one is given. */
    virtual bool IsPartialStringValid(const juce::String& text, juce::String* error) = 0;

    /** The reason the last insertion was refused; empty when it was accepted. */
    const juce::String& GetLastError() const { return m_LastError; }

    /** The editor's text with `newInput` in place of its selection, judged as a whole. */
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

private:
    juce::String m_LastError;
};
