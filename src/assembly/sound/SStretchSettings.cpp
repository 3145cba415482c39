/*
 * Compares the stretch settings of a sound and describes them to the user. A ratio counts at three
 * decimals, cut and not rounded, both when deciding whether it is a stretch and when giving the
 * rendered ratio; the descriptions build on that decision.
 */
#include "assembly/sound/SStretchSettings.h"

#include <cmath>

#include "foundation/text/SText.h"

void SStretchSettings::CopyStretchSettings(const SStretchSettings& other)
{
    m_fTempoRatio = other.m_fTempoRatio;
    m_fRateChange = other.m_fRateChange;
    m_lPitchShift = other.m_lPitchShift;
}

bool SStretchSettings::operator==(const SStretchSettings& other) const
{
    return m_fTempoRatio == other.m_fTempoRatio && m_fRateChange == other.m_fRateChange
        && m_lPitchShift == other.m_lPitchShift;
}

float SStretchSettings::GetRenderedTempoRatio() const
{
    // A ratio of 1.2345 becomes 1234, then 1.234.
    return static_cast<float>(static_cast<long>(m_fTempoRatio * 1000.0f)) / 1000.0f;
}

bool SStretchSettings::IsStretched() const
{
    // Cutting makes this uneven around 1: 1.0005 gives 1000 and counts as unstretched, 0.9996
    // gives 999 and counts as stretched.
    return static_cast<long>(m_fTempoRatio * 1000.0f) != 1000;
}

bool SStretchSettings::IsStretchedOrPitched() const
{
    return IsStretched() || m_lPitchShift != 0;
}

SString SStretchSettings::GetDescriptionGivenTempo(float tempo) const
{
    const auto pak = SText::Get()->GetStringPak(__FILE__);
    SString text;
    if (!IsStretchedOrPitched())
    {
        text.Format(pak->GetString("SOUNDSTRETCH_ORIGINAL_TEMPO"), static_cast<long>(tempo), 0L, 0L, 0L, 0L);
        return text;
    }
    SString value;
    if (tempo < 1.0f)
    {
        text = pak->GetString("SOUNDSTRETCH_RATIO");
        value.Format(SString(u"%.3f"), static_cast<double>(m_fTempoRatio), 0.0, 0.0, 0.0, 0.0);
    }
    else
    {
        text = pak->GetString("SOUNDSTRETCH_BPM");
        // Adding 0.5 before the cut rounds to the nearest BPM: 124.6 gives 125.
        value.Format(SString(u"%d"), static_cast<long>(tempo + 0.5f), 0L, 0L, 0L, 0L);
    }
    text += value;
    if (m_lPitchShift != 0)
    {
        text += pak->GetString("SOUNDSTRETCH_PITCH_SUFFIX");
        if (m_lPitchShift > 0)
            text += SString(u"+");
        text += SString(m_lPitchShift);
    }
    return text;
}

SString SStretchSettings::GetDescriptionComputeTempo(float originalTempo) const
{
    // A ratio of 1.25 at 98 BPM is 122.5, rounded to 123; an unknown tempo of 0 stays 0 and, for a
    // stretched sound, selects the ratio text.
    return GetDescriptionGivenTempo(std::floor(m_fTempoRatio * originalTempo + 0.5f));
}
