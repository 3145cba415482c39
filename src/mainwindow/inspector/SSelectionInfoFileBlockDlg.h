#pragma once

#include <memory>

#include "JuceHeader.h"
#include "ui/controls/text/STimeEdit.h"

class SElementBase;
class SSeqElementFile;
class SQVRProjectController;

/**
    The selection inspector's page of one audio-file clip: how much of the source is trimmed at
    its start (flag 0x10) and end (flag 0x20), and a crossfade by its point and length, which
    can be set only while both ends are trimmed. Every edit goes to the project's command
    controller as one undo step. The page holds the clip weakly. Main thread.
*/
class SSelectionInfoFileBlockDlg : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::Slider::Listener,
                                   public STimeLabel::Listener
{
public:
    static constexpr std::uint32_t kFlagBeginning = 0x10;
    static constexpr std::uint32_t kFlagEnding = 0x20;

    SSelectionInfoFileBlockDlg();
    ~SSelectionInfoFileBlockDlg() override;

    /** Shows a clip; anything else, or no controller, is only recorded and changes no widget. */
    void Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller);
    void ResetData() { m_pElement.reset(); }
    void EnableCrossfade(bool enable);

    juce::DrawableButton& GetBeginningBox() { return m_Beginning; }
    juce::DrawableButton& GetEndingBox() { return m_Ending; }
    STimeLabel& GetBeginningTime() { return m_BeginningTime; }
    STimeLabel& GetEndingTime() { return m_EndingTime; }
    juce::Slider& GetCrossfadePoint() { return m_Point; }
    juce::Slider& GetCrossfadeLength() { return m_Length; }
    STimeLabel& GetCrossfadePointTime() { return m_PointTime; }
    STimeLabel& GetCrossfadeLengthTime() { return m_LengthTime; }

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void TimeChanged(STimeLabel* label, const STime& time) override;
    void resized() override;

private:
    std::shared_ptr<SSeqElementFile> Element() const;

    std::weak_ptr<SElementBase> m_pElement;
    SQVRProjectController* m_pController = nullptr;
    juce::Label m_Title{{}, "File name"};
    juce::DrawableButton m_Beginning{"beginning", juce::DrawableButton::ImageFitted};
    juce::Label m_BeginningLabel{{}, "Beginning"};
    STimeLabel m_BeginningTime;
    juce::DrawableButton m_Ending{"ending", juce::DrawableButton::ImageFitted};
    juce::Label m_EndingLabel{{}, "Ending"};
    STimeLabel m_EndingTime;
    juce::Label m_PointLabel{{}, "Crossfade Point"};
    juce::Slider m_Point;
    STimeLabel m_PointTime;
    juce::Label m_LengthLabel{{}, "Crossfade Length"};
    juce::Slider m_Length;
    STimeLabel m_LengthTime;
};
