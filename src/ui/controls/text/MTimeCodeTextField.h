#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/time/STime.h"
#include "ui/controls/formatters/MTimeCodeFormatter.h"

/**
    A field that shows a time as time code and takes typed time code, through its own
    time-code formatter. A click selects the whole text; Return or leaving the field takes the
    typed value, and text that is no time code gives way to the value shown before.
*/
class MTimeCodeTextField : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    explicit MTimeCodeTextField(const juce::String& name = {});
    ~MTimeCodeTextField() override;

    /** Shows a time. */
    void SetTime(const STime& time);
    /** The time shown. */
    STime GetTime() const { return STime(m_Value); }

    void SetDoubleValue(double seconds);
    double GetDoubleValue() const { return m_Value; }

    MTimeCodeFormatter& GetFormatter() { return *m_Formatter; }

    /** Takes the typed value, gives up the keyboard focus and hands `key` to the window, later
        on the message thread (the formatter calls this while the field is inserting text). */
    void EndEditingAndPassKey(const juce::KeyPress& key);

    /** Takes the typed value now; false, showing the previous value again, when the text is
        no time code. */
    bool CommitEdit();

    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

protected:
    MTimeCodeTextField(const juce::String& name, std::unique_ptr<MTimeCodeFormatter> formatter);

private:
    void Show();
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    std::unique_ptr<MTimeCodeFormatter> m_Formatter;
    double m_Value = 0.0;
};

/** The link-looking time-code field: blue and underlined while enabled. */
class MTimeCodeWithLinkTextField : public MTimeCodeTextField
{
public:
    explicit MTimeCodeWithLinkTextField(const juce::String& name = {});
};
