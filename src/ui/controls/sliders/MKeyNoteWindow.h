#pragma once

#include "JuceHeader.h"

class MFormatter;

/**
    A small floating note that shows a value next to the mouse: pale yellow, slightly
    transparent, with a shadow, above other windows, and never taking mouse events. Its only
    content is a label in the small label font.
*/
class MKeyNoteWindow : public juce::Component
{
public:
    MKeyNoteWindow();
    ~MKeyNoteWindow() override;

    /** The formatter that turns numbers into the note's text; not owned, null for plain text. */
    void SetFormatter(MFormatter* formatter) { m_Formatter = formatter; }

    /** Shows a number (through the formatter when one is set) centred above `point`. */
    void SetKeyNote(double value, juce::Point<int> point);

    /** Shows a text centred above `point`. */
    void SetKeyNote(const juce::String& text, juce::Point<int> point);

    /** Sizes the note to its text (plus 5 pixels of width when not empty) and places it with its
        bottom edge at `point` and centred on it horizontally, in screen coordinates. */
    void ResizeToFit(juce::Point<int> point);

    /** Puts the note on the screen above other windows, or takes it away. */
    void OrderFront();
    void OrderOut();

    /** "KeyNoteWindow with text = " and the text in quotation marks. */
    juce::String GetDescription() const;

    const juce::Label& GetTextField() const { return m_TextField; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The note's background colour. */
    static juce::Colour BackgroundColour();

private:
    juce::Label m_TextField;
    MFormatter* m_Formatter = nullptr;
};
