#pragma once

#include "foundation/text/SString.h"

/**
    How a cue's audio is played: a tempo ratio (1.0 the recorded tempo, 1.25 a quarter faster),
    a rate change in percent and a pitch shift in whole semitones. Travels with every request
    for a cue's audio and describes itself to the user.
*/
class SStretchSettings
{
public:
    SStretchSettings() = default;
    virtual ~SStretchSettings() = default;

    /** Copies the ratio, the rate change and the pitch shift. */
    void CopyStretchSettings(const SStretchSettings& other);
    /** All three fields equal (floats compared exactly). */
    bool operator==(const SStretchSettings& other) const;
    bool operator!=(const SStretchSettings& other) const { return !(*this == other); }

    /** The integer part of ratio × 1000 differs from 1000 (the rate change is not looked at). */
    bool IsStretched() const;
    /** Stretched, or a nonzero pitch shift. */
    bool IsStretchedOrPitched() const;

    /**
        The user text of the settings for a cue heard at the tempo: the original tempo when
        neither stretched nor pitched; else the tempo in BPM (or, with no tempo known, below 1,
        the ratio), followed by the pitch shift when there is one.
    */
    SString GetDescriptionGivenTempo(float tempo) const;
    /** The same for the tempo the listener hears: floor(ratio × original tempo + 0.5). */
    SString GetDescriptionComputeTempo(float originalTempo) const;

    float GetTempoRatio() const { return m_fTempoRatio; }
    /**
        The ratio a stretched copy is rendered at: cut to three decimals (the integer part of
        ratio × 1000, divided by 1000), as the copy's folder is named. Everything that must
        match the copy (its blocking, its tempo) uses this ratio too.
    */
    float GetRenderedTempoRatio() const;
    void SetTempoRatio(float ratio) { m_fTempoRatio = ratio; }
    float GetRateChange() const { return m_fRateChange; }
    void SetRateChange(float percent) { m_fRateChange = percent; }
    long GetPitchShift() const { return m_lPitchShift; }
    void SetPitchShift(long semitones) { m_lPitchShift = semitones; }

protected:
    float m_fTempoRatio = 1.0f;
    float m_fRateChange = 0.0f;
    long m_lPitchShift = 0;
};
