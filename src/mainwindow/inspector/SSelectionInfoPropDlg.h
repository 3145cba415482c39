#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/time/STime.h"
#include "ui/controls/text/STimeEdit.h"

class SElementBase;
class SParamBase;
class SQVRProjectController;

/**
    The properties strip at the bottom of the selection inspector: the fades, start and length of
    the one selected element or mix point. Every edit goes to the project's command controller as
    one undo step; the strip never changes the model. A typed time above its maximum is limited
    to it; text that is no time brings the shown time back and edits nothing. Main thread.
*/
class SSelectionInfoPropDlg : public juce::Component, public juce::Slider::Listener, public STimeLabel::Listener
{
public:
    SSelectionInfoPropDlg();
    ~SSelectionInfoPropDlg() override;

    /** Shows an element; editable says whether Start and Length take typed times. */
    void Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller, bool editable);
    /** Shows a mix point (its start in project time, no maxima). */
    void Populate(const std::shared_ptr<const SParamBase>& point, SQVRProjectController* controller, bool editable);
    /** Both times, editable on a single click or read-only. */
    void SetTimes(const STime& start, const STime& length, bool editable);
    void ShowFaders(bool show);
    void ResetData();

    STimeLabel& GetStartLabel() { return m_StartTime; }
    STimeLabel& GetLengthLabel() { return m_LengthTime; }
    STimeLabel& GetFadeInLabel() { return m_FadeInTime; }
    STimeLabel& GetFadeOutLabel() { return m_FadeOutTime; }
    juce::Slider& GetFadeInSlider() { return m_FadeIn; }
    juce::Slider& GetFadeOutSlider() { return m_FadeOut; }
    bool AreFadersShown() const { return m_FadeIn.isVisible(); }
    STime GetStartMaximum() const { return m_StartMaximum; }
    STime GetLengthMaximum() const { return m_LengthMaximum; }

    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void TimeChanged(STimeLabel* label, const STime& time) override;

private:
    SQVRProjectController* m_pController = nullptr;
    std::shared_ptr<SElementBase> m_pElement;
    std::shared_ptr<const SParamBase> m_pPoint;
    STime m_StartMaximum{0.0};
    STime m_LengthMaximum{0.0};

    juce::Label m_FadeInTitle{{}, "Fade In"};
    juce::Slider m_FadeIn;
    STimeLabel m_FadeInTime;
    juce::Label m_FadeOutTitle{{}, "Fade Out"};
    juce::Slider m_FadeOut;
    STimeLabel m_FadeOutTime;
    juce::Label m_StartTitle{{}, "Start"};
    STimeLabel m_StartTime;
    juce::Label m_LengthTitle{{}, "Length"};
    STimeLabel m_LengthTime;
};
