#pragma once
// Decibel text for a volume slider's position: the gain is the position squared, and a position
// within 2 % of unity reads as unity. For display only (Slider::textFromValueFunction, the
// key-note window).

#include "ui/controls/formatters/MFormatter.h"

class MDecibelFormatter : public MFormatter
{
public:
    /** The slider position counted as unity: x itself, or 1 when 0.98 < x < 1.02. */
    static double SnapToUnity(double position);
    /** The decibel text of the gain SnapToUnity(position)². */
    static juce::String DecibelText(double position);

    /** A number, or a text read as a number, gives its decibel text; anything else is empty. */
    juce::String StringForObjectValue(const juce::var& value) override;
    /** Never: the text is for display only. */
    bool GetObjectValue(juce::var& value, const juce::String& text, juce::String* error) override;
    /** Everything may be typed; the text is never read back. */
    bool IsPartialStringValid(const juce::String&, juce::String*) override { return true; }
};
