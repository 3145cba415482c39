/*
 * Gives the opposite answer to its base class while reusing its source, change messages and kind
 * check.
 */
#include "ui/controls/bindings/MNegateArrayCountTransformer.h"

juce::Value MNegateArrayCountTransformer::MakeValue(const juce::Value& source)
{
    return juce::Value(new MNegateArrayCountTransformer(source)); // NOLINT: the value holds its reference-counted source
}

juce::var MNegateArrayCountTransformer::Transform(const juce::var& value)
{
    if (value.isVoid())
        return {};
    // This class's kName hides the base's, so an error names this transformer.
    return !IsNonEmptyArray(value, kName);
}

juce::var MNegateArrayCountTransformer::getValue() const
{
    // Transform is static, so this override is needed to reach the negated one.
    return Transform(GetSource().getValue());
}
