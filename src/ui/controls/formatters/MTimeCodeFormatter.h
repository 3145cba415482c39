#pragma once

#include "ui/controls/formatters/MFormatter.h"

class MTimeCodeTextField;

/**
    Shows times as time code at the process-wide frame rate and reads typed time code back.
    Relative entries ("+" or "-" first) count from the value the field showed last.

    While the user types, a space ends the edit and is handed to the window, so the space bar
    keeps its window-wide meaning; anything that cannot become time code beeps and is refused.
*/
class MTimeCodeFormatter : public MFormatter
{
public:
    MTimeCodeFormatter() = default;
    ~MTimeCodeFormatter() override = default;

    /** For a number or a text holding one: stores it as the base time (negative as 0) and gives
        its time code, with hours when the format type is 1. Other values give the empty text. */
    juce::String StringForObjectValue(const juce::var& value) override;

    /** The text of a value in the field's style: the default font and colour here. */
    virtual juce::AttributedString AttributedStringForObjectValue(const juce::var& value, const juce::Font& font,
                                                                  juce::Colour colour);

    /** The seconds the typed text stands for, relative to the base time after "+" or "-". */
    bool GetObjectValue(juce::var& value, const juce::String& text, juce::String* error) override;

    bool IsPartialStringValid(const juce::String& text, juce::String* error) override;

    double GetBaseTime() const { return m_BaseTime; }
    void SetBaseTime(double seconds) { m_BaseTime = seconds < 0.0 ? 0.0 : seconds; }
    int GetFormatType() const { return m_FormatType; }
    void SetFormatType(int type) { m_FormatType = type; }
    /** The field that edits through this formatter; not owned. */
    void SetParentControl(MTimeCodeTextField* control) { m_ParentControl = control; }
    MTimeCodeTextField* GetParentControl() const { return m_ParentControl; }

protected:
    /** Sounds the refusal beep. */
    virtual void Beep();

private:
    double m_BaseTime = 0.0;
    int m_FormatType = 0;
    MTimeCodeTextField* m_ParentControl = nullptr;
};

/** The time-code formatter of link-looking fields: blue and underlined while the field is
    enabled, black without underline otherwise. */
class MTimeCodeWithLinkFormatter : public MTimeCodeFormatter
{
public:
    juce::AttributedString AttributedStringForObjectValue(const juce::var& value, const juce::Font& font,
                                                          juce::Colour colour) override;
};
