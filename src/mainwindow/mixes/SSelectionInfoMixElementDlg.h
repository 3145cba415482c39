#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/blocking/SLayerMix.h"
#include "mainwindow/mixes/SLayerMixTable.h"
#include "ui/controls/text/STimeEdit.h"

class SMixParam;
class SParamBase;
class SQVRCommandController;
class SQVRProjectController;

/**
    The selection inspector's page of one mix point of a timeline cue: the cue's name, the mood
    (one of the cue's preset mixes, or the custom mix the user made), the layer gains in an
    SLayerMixTable and the transition time toward the next point. Every change goes through
    the project's command controller as one undo step; the page never edits the point. Once the
    user has made a custom mix, the mood list keeps offering it (under its last name) on every
    point it shows until ResetData. The host fills it with Populate and repopulates it when the
    point changes. Main thread.
*/
class SSelectionInfoMixElementDlg : public juce::Component,
                                    public juce::ComboBox::Listener,
                                    public juce::Slider::Listener,
                                    public SLayerMixTable::Listener,
                                    public STimeLabel::Listener
{
public:
    /** The longest transition the slider offers on the last point, and the time label's limit. */
    static constexpr double kMaxTransitionSeconds = 10.0;
    /** The id of the "---" entry the mood list shows before the first Populate. */
    static constexpr int kNoMoodId = 1;

    SSelectionInfoMixElementDlg();
    ~SSelectionInfoMixElementDlg() override;
    SSelectionInfoMixElementDlg(const SSelectionInfoMixElementDlg&) = delete;
    SSelectionInfoMixElementDlg& operator=(const SSelectionInfoMixElementDlg&) = delete;

    /**
        Shows the point of the project (as the project's selection gives it; a point of another
        kind than a mix point shows no layers) with the project's controller.
    */
    void Populate(const std::shared_ptr<const SParamBase>& point, SQVRProjectController* controller);
    /** Forgets point and controller, and the custom entry with its name. */
    void ResetData();
    /** The mood list's choice applied to the point. */
    void OnMoodChanged();
    /** The transition slider's value applied to the point. */
    void OnTransitionTimeChanged();

    // SLayerMixTable::Listener
    /** The table's mix becomes the custom mix and is applied to the point as such. */
    void SliderReleased(const SLayerMixTable::SMixSlider* slider) override;
    // STimeLabel::Listener
    void TimeChanged(STimeLabel* label, const STime& time) override;
    // juce::Slider::Listener
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    // juce::ComboBox::Listener
    void comboBoxChanged(juce::ComboBox* combo) override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    // ----- the parts, for the host and the tests -----
    juce::ComboBox& GetMoodCombo() { return m_MoodCombo; }
    SLayerMixTable& GetTable() { return m_Table; }
    juce::Slider& GetTransitionSlider() { return m_TransitionSlider; }
    STimeLabel& GetTransitionTime() { return m_TransitionTime; }
    juce::Label& GetTransitionCaption() { return m_TransitionCaption; }
    juce::Label& GetNameLabel() { return m_NameLabel; }
    juce::Label& GetCaption() { return m_Caption; }
    int GetCustomEntryId() const { return m_iCustomId; }
    const juce::String& GetCustomEntryText() const { return m_sCustomText; }
    const SLayerMix& GetCustomMix() const { return m_CustomMix; }

private:
    SQVRCommandController* Commands() const;
    /** The point as the command controller takes it. */
    std::shared_ptr<SParamBase> EditablePoint() const;

    std::shared_ptr<const SParamBase> m_pPoint;
    SQVRProjectController* m_pController = nullptr;
    const SMixParam* m_pMixPoint = nullptr;
    std::vector<SLayerMix> m_Presets;
    int m_iCustomId = -1;
    juce::String m_sCustomText{"Custom"};
    SLayerMix m_CustomMix;

    juce::Label m_Caption;
    juce::Label m_NameLabel;
    std::unique_ptr<juce::Drawable> m_pMoodIcon;
    juce::Label m_MoodLabel;
    juce::ComboBox m_MoodCombo;
    SLayerMixTable m_Table{this};
    juce::Label m_TransitionCaption;
    juce::Slider m_TransitionSlider;
    STimeLabel m_TransitionTime;
};
