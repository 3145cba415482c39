#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"

class SElementBase;
class SSeqElementSmart;
class SQVRProjectController;

/**
    The selection inspector's page of one assembled cue: its variation, its mood over its whole
    length, timing control with the section of the focused slot and its protection, or, for an
    element without music, the way to the Curator. Every edit goes to the project's command
    controller; timing control and protection change the element without an undo step (they
    still mark the document modified). The page holds the element weakly: a populate or an
    empty inspector replaces it. Main thread.
*/
class SSelectionInfoSmartBlockDlg : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    SSelectionInfoSmartBlockDlg();
    ~SSelectionInfoSmartBlockDlg() override;

    /** Fills the page; an element that is no assembled cue, or no controller, shows nothing new. */
    void Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller);
    /** Forgets the element. */
    void ResetData() { m_pElement.reset(); }
    /** Refills the timing area from the element. */
    void CustomizedChanged();

    void OnVariationChanged();
    void OnMoodChanged();
    void OnKeyframeChanged();
    void OnTimingClicked();
    void OnProtectClicked();

    juce::Label& GetCueName() { return m_CueName; }
    juce::Label& GetCaption() { return m_Caption; }
    juce::ComboBox& GetVariations() { return m_Variation; }
    juce::ComboBox& GetMoods() { return m_Mood; }
    juce::ComboBox& GetSections() { return m_Section; }
    juce::DrawableButton& GetTimingBox() { return m_Timing; }
    juce::DrawableButton& GetProtectBox() { return m_Protect; }
    juce::Label& GetProtectLabel() { return m_ProtectLabel; }
    juce::TextButton& GetSelectMusic() { return m_SelectMusic; }
    int GetExtraMoodId() const { return m_iExtraMoodId; }

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::shared_ptr<SSeqElementSmart> Element() const;

    std::unique_ptr<SStringPak> m_pStrings;
    std::weak_ptr<SElementBase> m_pElement;
    SQVRProjectController* m_pController = nullptr;
    int m_iExtraMoodId = -1;
    int m_iLastMoodId = 0;
    bool m_bTimingAreaShown = true;

    juce::Label m_Caption{{}, "Timeline Cue:"};
    juce::Label m_CueName{{}, "Cue name here"};
    juce::Label m_VariationLabel{{}, "Variation"};
    juce::ComboBox m_Variation;
    std::unique_ptr<juce::Drawable> m_pMoodIcon;
    juce::Label m_MoodLabel{{}, "Mood"};
    juce::ComboBox m_Mood;
    juce::TextButton m_SelectMusic{"Select Music"};
    juce::DrawableButton m_Timing{"timing", juce::DrawableButton::ImageFitted};
    juce::Label m_TimingLabel{{}, "Timing Control"};
    juce::Label m_SectionLabel{{}, "Section Keyframe"};
    juce::ComboBox m_Section;
    juce::DrawableButton m_Protect{"protect", juce::DrawableButton::ImageFitted};
    juce::Label m_ProtectLabel{{}, "Protect"};
};
