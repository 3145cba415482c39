#pragma once
// Decibel text for a linear gain.

#include "foundation/text/SString.h"

namespace juce
{
class String;
}

class SVolumeConv
{
public:
    /** "-∞ dB" for silence (below 1e-5 or -100 dB and lower), else the level as "%1.1f dB". */
    static SString GetDBStringFromActualScale(float gain);
    /** "-∞" for silence, else the level with one decimal; " dB" appended when withUnit is set. */
    static juce::String GetDBJuceStringFromActualScale(float gain, bool withUnit);
};
