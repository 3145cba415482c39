#pragma once

#include "assembly/sound/SStretchSettings.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The model of the tempo-version dialog: the cue's name as title, its tempo and length, and
    the stretch being chosen. The ratio stays within 0.8 to 1.2 and keeps three decimals, cut,
    not rounded, as the stretched copies are named.
*/
class SSoundStretchDlgBase : public SCrossPlatformDlg
{
public:
    static constexpr float kMinRatio = 0.8f;
    static constexpr float kMaxRatio = 1.2f;

    explicit SSoundStretchDlgBase(juce::Component* owner) : SCrossPlatformDlg(owner) {}

    /** Runs the dialog; true when the user saved the new tempo. */
    virtual bool Show() = 0;

    float GetRatioStretch() const { return m_Settings.GetTempoRatio(); }
    /** The stretched tempo rounded to a whole number: floor(original tempo × ratio + 0.5). */
    float GetTempoStretch() const;
    /** Keeps the ratio limited to 0.8..1.2 and cut to three decimals; true when r was within the limits. */
    bool SetRatioStretch(float r);
    /** The ratio of the tempo to the original tempo, as SetRatioStretch. */
    bool SetTempoStretch(float bpm);

    void SetPitch(long semitones) { m_Settings.SetPitchShift(semitones); }
    long GetPitch() const { return m_Settings.GetPitchShift(); }
    void SetTempoOriginal(float bpm) { m_fTempoOriginal = bpm; }
    float GetTempoOriginal() const { return m_fTempoOriginal; }
    void SetLengthOriginal(const STime& length) { m_LengthOriginal = length; }
    const STime& GetLengthOriginal() const { return m_LengthOriginal; }
    void SetTitle(const SString& title) { m_Title = title; }
    const SString& GetTitle() const { return m_Title; }

    /** The chosen stretch, read after the dialog was saved. */
    const SStretchSettings& GetStretchSettings() const { return m_Settings; }

protected:
    SStretchSettings m_Settings;
    float m_fTempoOriginal = 1.0f;
    STime m_LengthOriginal{0.0};
    SString m_Title;
};
