/*
 * Presents an array-valued source as a bool that bound controls can read. Nothing is cached:
 * getValue transforms the source's present value at each call, and a change of the source is
 * passed on to this object's own listeners. Transform and the checks are static, so they also work
 * without a bound source.
 */
#include "ui/controls/bindings/MArrayCountToBoolTransformer.h"

#include <stdexcept>

MArrayCountToBoolTransformer::MArrayCountToBoolTransformer(const juce::Value& source) : m_Source(source)
{
    // The copied Value shares the underlying source, and listening to it is what lets changes
    // reach the bound controls.
    m_Source.addListener(this);
}

MArrayCountToBoolTransformer::~MArrayCountToBoolTransformer()
{
    m_Source.removeListener(this);
}

juce::Value MArrayCountToBoolTransformer::MakeValue(const juce::Value& source)
{
    return juce::Value(new MArrayCountToBoolTransformer(source)); // NOLINT: the value holds its reference-counted source
}

std::string MArrayCountToBoolTransformer::KindName(const juce::var& value)
{
    if (value.isBool())
        return "bool";
    if (value.isInt())
        return "int";
    if (value.isInt64())
        return "int64";
    if (value.isDouble())
        return "double";
    if (value.isString())
        return "string";
    if (value.isBinaryData())
        return "binary data";
    if (value.isMethod())
        return "method";
    if (value.isObject())
        return "object";
    if (value.isUndefined())
        return "undefined";
    if (value.isArray())
        return "array";
    // Void is the kind left once the tests above have failed.
    return "void";
}

bool MArrayCountToBoolTransformer::IsNonEmptyArray(const juce::var& value, const char* transformer)
{
    if (const juce::Array<juce::var>* array = value.getArray())
        return !array->isEmpty();
    // Only a value without an array gets here; the caller's name shows which transformer the
    // binding used.
    throw std::logic_error(std::string(transformer) + " does not understand values of the kind " + KindName(value));
}

juce::var MArrayCountToBoolTransformer::Transform(const juce::var& value)
{
    // A source with no value yet passes through as void instead of throwing.
    if (value.isVoid())
        return {};
    return IsNonEmptyArray(value, kName);
}

juce::var MArrayCountToBoolTransformer::getValue() const
{
    return Transform(m_Source.getValue());
}
