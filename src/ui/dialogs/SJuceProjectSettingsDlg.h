#pragma once
// The Project Settings dialog: the project start offset, the time code the project's time 0
// shows as, so that the timeline can match the time code of a video.

#include <memory>

#include "foundation/text/SText.h"
#include "foundation/time/STime.h"
#include "ui/controls/text/STimeEdit.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The dialog and its content: a heading, the explanation, the start time field, Cancel and
    OK. Return in the field confirms as OK does. A start later than the maximum (when one is
    set) is refused with a message and the dialog stays open.
*/
class SJuceProjectSettingsDlg : public SCrossPlatformDlg, public SQueryDlgBase, private STimeEdit::Listener
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 190;

    SJuceProjectSettingsDlg();
    ~SJuceProjectSettingsDlg() override;

    /** Runs the dialog modally centred over parent (the first desktop window when null); true for OK. */
    bool Show(juce::Component* parent);

    void SetOffsetTime(const STime& offset) { m_TimeEdit.SetTime(offset, false); }
    /** The time the field holds. */
    STime GetOffsetTime() const { return m_TimeEdit.GetTime(); }
    /** The latest start accepted; the no-time value (-1 s, the default) means no limit. */
    void SetMaximum(const STime& maximum) { m_Maximum = maximum; }
    const STime& GetMaximum() const { return m_Maximum; }

    /** The OK check: ends the run with 1 unless the start is beyond the maximum. */
    void CompareTime();

    STimeEdit& GetTimeEdit() { return m_TimeEdit; }
    juce::Label& GetHeadingLabel() { return m_Heading; }
    juce::Label& GetExplanationLabel() { return m_Explanation; }
    juce::Label& GetFieldLabel() { return m_FieldLabel; }
    juce::TextButton& GetOkButton() { return m_Ok; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    /** OK takes the field's text first, then checks; Cancel ends with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) override;

    std::unique_ptr<SStringPak> m_StringPak;
    juce::String m_Title;
    STime m_Maximum{-1.0};
    juce::Label m_Heading;
    juce::Label m_Explanation;
    juce::Label m_FieldLabel;
    STimeEdit m_TimeEdit;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;
};
