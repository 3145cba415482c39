#pragma once
// A one-way value transformer for bound controls: whether an array holds anything. It is a
// value source over another value, so a control's value can refer to it (a button enabled while
// a list has entries) and follows every change of the source.

#include <string>

#include "JuceHeader.h"

class MArrayCountToBoolTransformer : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    /** The name bindings know it by. */
    static constexpr const char* kName = "MArrayCountToBoolTransformer";

    explicit MArrayCountToBoolTransformer(const juce::Value& source);
    /** A value that reads the source through this transformer. */
    static juce::Value MakeValue(const juce::Value& source);
    ~MArrayCountToBoolTransformer() override;

    /**
        Void stays void; an array gives whether it is not empty; a value of any other kind is a
        fault of the binding and throws std::logic_error naming the transformer and the kind.
    */
    static juce::var Transform(const juce::var& value);

    /** The kind of a value as the error names it ("string", "int", "object"…). */
    static std::string KindName(const juce::var& value);

    juce::var getValue() const override;
    /** No reverse transformation: a value set here is ignored. */
    void setValue(const juce::var&) override {}

protected:
    /** Checks the value as Transform does, naming the given transformer; true for an array. */
    static bool IsNonEmptyArray(const juce::var& value, const char* transformer);
    const juce::Value& GetSource() const noexcept { return m_Source; }

private:
    void valueChanged(juce::Value&) override { sendChangeMessage(true); }

    juce::Value m_Source;
};
