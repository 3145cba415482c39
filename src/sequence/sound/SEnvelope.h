#pragma once

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

/**
    The fade and gain shape of a playable clip: a ramp from the start level up to the first
    middle level over the fade-in, a line between the two middle levels, and a ramp from the
    second middle level down to the end level over the fade-out. Levels are linear gains. An
    inactive envelope leaves the sound alone (every value 1.0). The range is where the envelope
    lies on the timeline.
*/
class SEnvelope
{
public:
    /** The defaults, over the range 0 to 0. */
    SEnvelope();
    SEnvelope(const SEnvelope& other) = default;
    /** Copies the range, the marks, both fade lengths and all four levels. */
    SEnvelope& operator=(const SEnvelope& other) = default;

    /** Fades 0, start and end levels 0, middle levels 1.0, inactive, no crossfade; the range stays. */
    void SetDefaults();

    /** Stores the fade-in length; one longer than 1e-5 s makes the envelope active. */
    void SetFadeIn(const STime& length);
    /** Stores the fade-out length; one longer than 1e-5 s makes the envelope active. */
    void SetFadeOut(const STime& length);
    /** Sets both middle levels and makes the envelope active. */
    void SetMidLevel(float level);
    void SetCrossfade(bool crossfade) { m_bCrossfade = crossfade; }
    void SetRange(const STime& start, const STime& end) { m_Range = SRangeTime(start, end); }

    /** The gain at a timeline time; times outside the range count as its nearer end. */
    float GetValueAtTime(STime t) const;

    /**
        Shapes sub, whose range the caller has set, as the part of this envelope over sub's
        range; nothing happens unless this range holds sub's. A piece cut from the middle of a
        ramp carries the exact ramp between the two values at its ends.
    */
    void GetSubEnvelope(SEnvelope& sub) const;

    const STime& GetFadeIn() const { return m_FadeIn; }
    const STime& GetFadeOut() const { return m_FadeOut; }
    float GetStartLevel() const { return m_fStartLevel; }
    float GetFirstMidLevel() const { return m_fMidLevel1; }
    float GetSecondMidLevel() const { return m_fMidLevel2; }
    float GetEndLevel() const { return m_fEndLevel; }
    bool IsActive() const { return m_bActive; }
    /** Whether the fades are crossfades between two clips of one element. */
    bool IsCrossfade() const { return m_bCrossfade; }
    const SRangeTime& GetRange() const { return m_Range; }

private:
    STime m_FadeIn = 0.0;
    STime m_FadeOut = 0.0;
    float m_fStartLevel = 0.0f;
    float m_fMidLevel1 = 1.0f;
    float m_fMidLevel2 = 1.0f;
    float m_fEndLevel = 0.0f;
    bool m_bActive = false;
    bool m_bCrossfade = false;
    SRangeTime m_Range;
};
