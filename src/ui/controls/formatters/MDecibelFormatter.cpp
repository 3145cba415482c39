/*
 * Turns a slider position into decibel text in one direction only: the position is snapped,
 * squared into a gain and then formatted.
 */
#include "ui/controls/formatters/MDecibelFormatter.h"

#include "foundation/types/SVolumeConv.h"

double MDecibelFormatter::SnapToUnity(double position)
{
    // Both bounds are exclusive: 0.99 becomes 1, while 0.98 and 1.02 stay as they are.
    return position > 0.98 && position < 1.02 ? 1.0 : position;
}

juce::String MDecibelFormatter::DecibelText(double position)
{
    const double x = SnapToUnity(position);
    // Snapping comes before squaring, so 1.01 gives a gain of exactly 1; 0.5 gives 0.25.
    return SVolumeConv::GetDBStringFromActualScale(static_cast<float>(x * x)).GetJuceString();
}

juce::String MDecibelFormatter::StringForObjectValue(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return DecibelText(static_cast<double>(value));
    if (value.isString())
    {
        const juce::String text = value.toString().trim();
        // Without this test a word would be read as 0 and shown as a level.
        if (text.isNotEmpty() && text.containsOnly("0123456789.-+eE"))
            return DecibelText(text.getDoubleValue());
    }
    return {};
}

bool MDecibelFormatter::GetObjectValue(juce::var& value, const juce::String&, juce::String*)
{
    value = juce::var();
    return false;
}
