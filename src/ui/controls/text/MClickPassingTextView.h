#pragma once
// A text view that passes its presses on: a press inside it goes to the component it sits in,
// as if the text were not there, and the view neither takes the keyboard focus nor moves its
// caret. Scrolling, and what the parent does with the press, are as usual.

#include "JuceHeader.h"

class MClickPassingTextView : public juce::TextEditor
{
public:
    explicit MClickPassingTextView(const juce::String& componentName = {});

    /** Hands the press to the parent, in the parent's coordinates, and does nothing else. */
    void mouseDown(const juce::MouseEvent& e) override;
};
