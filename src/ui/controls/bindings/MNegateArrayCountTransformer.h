#pragma once
// A one-way value transformer for bound controls: whether an array is empty (a note shown
// while a list has no entries). A value source over another value, like its sibling.

#include "JuceHeader.h"
#include "ui/controls/bindings/MArrayCountToBoolTransformer.h"

class MNegateArrayCountTransformer : public MArrayCountToBoolTransformer
{
public:
    /** The name bindings know it by. */
    static constexpr const char* kName = "MNegateArrayCountTransformer";

    using MArrayCountToBoolTransformer::MArrayCountToBoolTransformer;
    /** A value that reads the source through this transformer. */
    static juce::Value MakeValue(const juce::Value& source);

    /** Void stays void; an array gives whether it is empty; any other kind throws std::logic_error. */
    static juce::var Transform(const juce::var& value);

    juce::var getValue() const override;
};
