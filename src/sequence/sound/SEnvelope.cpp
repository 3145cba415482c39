/*
 * Evaluates a clip's gain curve piece by piece and cuts smaller envelopes out of it.
 * GetValueAtTime clamps the time to the range, then tries the fade-out, the fade-in and the middle
 * line in that order. GetSubEnvelope samples the same curve at the ends of the smaller range, so
 * that the part keeps the gains of the whole.
 */
#include "sequence/sound/SEnvelope.h"

#include <algorithm>

namespace
{
/** part ÷ whole in single precision, clamped to 0..1; 0 for a whole that is not positive. */
float Ratio(double part, double whole)
{
    // The negated comparison also catches a NaN, which would pass a plain test for zero or less.
    if (!(whole > 0.0))
        return 0.0f;
    const float ratio = static_cast<float>(part) / static_cast<float>(whole);
    return std::clamp(ratio, 0.0f, 1.0f);
}
} // namespace

SEnvelope::SEnvelope()
    : m_Range(0.0, 0.0)
{
}

void SEnvelope::SetDefaults()
{
    m_FadeIn = 0.0;
    m_FadeOut = 0.0;
    m_fStartLevel = 0.0f;
    m_fMidLevel1 = 1.0f;
    m_fMidLevel2 = 1.0f;
    m_fEndLevel = 0.0f;
    m_bActive = false;
    m_bCrossfade = false;
}

void SEnvelope::SetFadeIn(const STime& length)
{
    m_FadeIn = length;
    // A length of 0 does not switch off an envelope that is already active.
    if (length.GetSeconds() > STime::kTolerance)
        m_bActive = true;
}

void SEnvelope::SetFadeOut(const STime& length)
{
    m_FadeOut = length;
    if (length.GetSeconds() > STime::kTolerance)
        m_bActive = true;
}

void SEnvelope::SetMidLevel(float level)
{
    m_fMidLevel1 = level;
    m_fMidLevel2 = level;
    m_bActive = true;
}

float SEnvelope::GetValueAtTime(STime t) const
{
    if (!m_bActive)
        return 1.0f;
    const STime start = m_Range.GetStart();
    const STime end = m_Range.GetEnd();
    if (t < start)
        t = start;
    else if (t > end)
        t = end;

    // The fade-out wins where the two fades overlap.
    const STime fadeOutStart = end - m_FadeOut;
    const STime fadeInEnd = start + m_FadeIn;
    const double fadeOut = m_FadeOut.GetSeconds();
    const double fadeIn = m_FadeIn.GetSeconds();
    if (fadeOut > STime::kTolerance && t > fadeOutStart)
    {
        // For a range of 0 to 10 s with a 2 s fade-out from 1.0 to 0, the time 9 s is 1 s into the
        // fade and gives 0.5.
        const double into = std::min(fadeOut, std::max(0.0, (t - fadeOutStart).GetSeconds()));
        return m_fMidLevel2 + (m_fEndLevel - m_fMidLevel2) * Ratio(into, std::max(0.0, fadeOut));
    }
    if (fadeIn > STime::kTolerance && t < fadeInEnd)
    {
        const double into = std::min(fadeIn, std::max(0.0, (t - start).GetSeconds()));
        return m_fStartLevel + (m_fMidLevel1 - m_fStartLevel) * Ratio(into, fadeIn);
    }
    if (m_fMidLevel1 == m_fMidLevel2)
        return m_fMidLevel1;
    // With middle levels 1.0 and 0.5 between 2 s and 8 s, the time 5 s gives 0.75.
    const float ratio = Ratio((t - fadeInEnd).GetSeconds(), (fadeOutStart - fadeInEnd).GetSeconds());
    return m_fMidLevel1 + (m_fMidLevel2 - m_fMidLevel1) * ratio;
}

void SEnvelope::GetSubEnvelope(SEnvelope& sub) const
{
    if (!m_Range.IsRangeInRange(sub.m_Range))
        return;
    // The range set by the caller survives this reset, but a crossfade mark does not.
    sub.SetDefaults();
    sub.m_bActive = m_bActive;
    if (!m_bActive)
        return;

    const STime subStart = sub.m_Range.GetStart();
    const STime subEnd = sub.m_Range.GetEnd();

    const float startValue = GetValueAtTime(subStart);
    const STime fadeInEnd = m_Range.GetStart() + m_FadeIn;
    // When the ramp ends inside the part, its remainder becomes the part's fade-in: of a 4 s fade
    // from 0 to 1.0, a part from 1 s to 6 s starts at 0.25 and fades for 3 s. A part from 1 s to 3
    // s gets no fade; its middle levels run from 0.25 to 0.75 instead.
    if (sub.m_Range.TimeInRange(fadeInEnd))
    {
        sub.m_fStartLevel = startValue;
        sub.m_FadeIn = fadeInEnd - subStart;
        sub.m_fMidLevel1 = m_fMidLevel1;
    }
    else
    {
        sub.m_fMidLevel1 = startValue;
        sub.m_FadeIn = 0.0;
    }

    const float endValue = GetValueAtTime(subEnd);
    const STime fadeOutStart = m_Range.GetEnd() - m_FadeOut;
    if (sub.m_Range.TimeInRange(fadeOutStart))
    {
        sub.m_fEndLevel = endValue;
        sub.m_FadeOut = subEnd - fadeOutStart;
        sub.m_fMidLevel2 = m_fMidLevel2;
    }
    else
    {
        sub.m_fMidLevel2 = endValue;
        sub.m_FadeOut = 0.0;
    }
}
