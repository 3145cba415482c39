/*
 * Turns a linear gain into decibel text as 20 times its base-10 logarithm, so 0.5 reads as -6.0.
 * Both public methods share one test for silence.
 */
#include "foundation/types/SVolumeConv.h"

#include <cmath>
#include <optional>

#include "JuceHeader.h"

namespace
{
/** The level in dB, or nullopt for silence (also for a gain that is not a number). */
std::optional<double> Level(float gain)
{
    // Written as a negation because comparisons with NaN are false; zero and negative gains also
    // stop here, before the logarithm.
    if (!(gain >= 1e-5f))
        return std::nullopt;
    const double level = 20.0 * std::log10(static_cast<double>(gain));
    // The float 1e-5f lies just under 1e-5, so it passes the first test and is caught here.
    if (level <= -100.0)
        return std::nullopt;
    return level;
}
} // namespace

SString SVolumeConv::GetDBStringFromActualScale(float gain)
{
    const auto level = Level(gain);
    if (!level)
        return SString(u"-∞ dB");
    SString text;
    text.Format(SString(u"%1.1f dB"), *level, 0.0, 0.0, 0.0, 0.0);
    return text;
}

juce::String SVolumeConv::GetDBJuceStringFromActualScale(float gain, bool withUnit)
{
    const auto level = Level(gain);
    SString text;
    if (level)
        text.Format(SString(u"%1.1f"), *level, 0.0, 0.0, 0.0, 0.0);
    else
        text = u"-∞";
    if (withUnit)
        text += u" dB";
    return text.GetJuceString();
}
