/*
 * Shows one mix point as a mood list, a table of layer gains and a transition time, which Populate
 * fills from the point. User input runs the other way: the listener callbacks collect a new mix or
 * duration and hand it to the command controller along with the point. The mood list's ids tie the
 * parts together: preset i has id i + 1, and the custom entry takes the next free id, kept in
 * m_iCustomId. Populate fills the list and the slider without notifications, so showing a point
 * sends no command. The controller is held as a raw pointer, so ResetData must run before it goes.
 */
#include "mainwindow/mixes/SSelectionInfoMixElementDlg.h"

#include <algorithm>
#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"
#include "mainwindow/panels/SInspectorCaption.h"
#include "ui/look/SImage.h"

namespace
{
/** The shortest range the transition slider can take (the toolkit wants a range that is not empty). */
constexpr double kMixElementMinimumRange = 0.001;

void MixElementStyleLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, kTextColor);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setBorderSize(juce::BorderSize<int>(0, 2, 0, 2));
}
} // namespace

SSelectionInfoMixElementDlg::SSelectionInfoMixElementDlg()
{
    MixElementStyleLabel(m_Caption, "Timeline Cue:");
    addAndMakeVisible(m_Caption);
    MixElementStyleLabel(m_NameLabel, "Current Mood");
    m_NameLabel.setColour(juce::Label::textColourId, kBrightTextColor);
    addAndMakeVisible(m_NameLabel);
    m_pMoodIcon = SImage::GetDrawable(kImageMoodIcon);
    if (m_pMoodIcon != nullptr)
        addAndMakeVisible(*m_pMoodIcon);
    MixElementStyleLabel(m_MoodLabel, "Mood");
    addAndMakeVisible(m_MoodLabel);
    // The placeholder has the same id as the first preset that Populate adds later, which works
    // because Populate clears the list before numbering its own entries.
    m_MoodCombo.addItem("---", kNoMoodId);
    m_MoodCombo.setSelectedId(kNoMoodId, juce::dontSendNotification);
    m_MoodCombo.setWantsKeyboardFocus(false);
    m_MoodCombo.addListener(this);
    addAndMakeVisible(m_MoodCombo);
    addAndMakeVisible(m_Table);
    MixElementStyleLabel(m_TransitionCaption, "Transition Time");
    addAndMakeVisible(m_TransitionCaption);
    m_TransitionSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    m_TransitionSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    m_TransitionSlider.setRange(0.0, kMaxTransitionSeconds, 0.0);
    m_TransitionSlider.setValue(0.0, juce::dontSendNotification);
    m_TransitionSlider.addListener(this);
    addAndMakeVisible(m_TransitionSlider);
    m_TransitionTime.SetEditable(STimeLabel::kEditOnSingleClick);
    m_TransitionTime.SetMaximum(STime(kMaxTransitionSeconds));
    m_TransitionTime.SetUseHours(false);
    m_TransitionTime.SetTime(STime(0.0));
    m_TransitionTime.SetListener(this);
    addAndMakeVisible(m_TransitionTime);
    // Comes last because setSize runs resized() at once, and resized() places the mood icon only
    // if it has been loaded by then.
    setSize(300, 300);
}

SSelectionInfoMixElementDlg::~SSelectionInfoMixElementDlg()
{
    m_MoodCombo.removeListener(this);
    m_TransitionSlider.removeListener(this);
    m_TransitionTime.SetListener(nullptr);
}

SQVRCommandController* SSelectionInfoMixElementDlg::Commands() const
{
    return m_pController != nullptr ? dynamic_cast<SQVRCommandController*>(m_pController->GetCommandController())
                                    : nullptr;
}

std::shared_ptr<SParamBase> SSelectionInfoMixElementDlg::EditablePoint() const
{
    // The page only reads the point; the command controller is the one that changes it.
    return std::const_pointer_cast<SParamBase>(m_pPoint);
}

void SSelectionInfoMixElementDlg::Populate(const std::shared_ptr<const SParamBase>& point,
                                           SQVRProjectController* controller)
{
    // 1. The point and its controller.
    m_pController = controller;
    m_pPoint = point;
    // Null when there is no point or it is of another kind; the mood list then ends up empty and
    // the transition controls disabled. The raw pointer stays valid because m_pPoint shares
    // ownership of the same object, so the two must change together.
    m_pMixPoint = dynamic_cast<const SMixParam*>(point.get());

    // 2. The cue's name from the blocking of the point's source file.
    const SSoundFile* file = m_pMixPoint != nullptr ? m_pMixPoint->GetSourceFile() : nullptr;
    const SCueBlockingInfo* blocking = file != nullptr ? file->GetBlocking() : nullptr;
    m_NameLabel.setText(blocking != nullptr ? blocking->GetName().GetJuceString() : juce::String(),
                        juce::dontSendNotification);

    // 3. The presets, numbered from 1.
    m_Presets.clear();
    if (m_pMixPoint != nullptr)
        m_pMixPoint->GetMixes(m_Presets);
    const int count = static_cast<int>(m_Presets.size());
    m_MoodCombo.clear(juce::dontSendNotification);
    for (int i = 0; i < count; ++i)
        m_MoodCombo.addItem(m_Presets[static_cast<size_t>(i)].GetName().GetJuceString(), i + 1);

    // 4. The custom entry after them: the point's own custom mix, or the one made before.
    const bool custom = m_pMixPoint != nullptr && m_pMixPoint->IsCustom();
    if (custom)
    {
        m_sCustomText = m_pMixPoint->GetName().GetJuceString();
        // The entry stands for this point's mix: choosing it after a preset brings that mix back.
        m_CustomMix = m_pMixPoint->GetMix();
    }
    // A non-negative m_iCustomId means an earlier point had a custom mix, so the entry is offered
    // again with the stored name and mix.
    if (custom || (m_iCustomId >= 0 && m_pMixPoint != nullptr))
    {
        // Renumbered on each fill because the number of presets can differ between points: with 4
        // presets they have ids 1 to 4 and the custom entry gets 5.
        m_iCustomId = count + 1;
        m_MoodCombo.addSeparator();
        m_MoodCombo.addItem(m_sCustomText, m_iCustomId);
    }
    if (custom)
        m_MoodCombo.setSelectedId(m_iCustomId, juce::dontSendNotification);
    else
    {
        const long number = m_pMixPoint != nullptr ? m_pMixPoint->GetMixNumber() : 0;
        // Mix number 2 of 4 presets selects id 3; a negative number or one past the end falls back
        // to id 1.
        m_MoodCombo.setSelectedId(number >= 0 && number < count ? static_cast<int>(number) + 1 : 1,
                                  juce::dontSendNotification);
    }
    m_MoodCombo.setEnabled(m_MoodCombo.getNumItems() > 0);

    // 5. The layers.
    m_Table.Update(m_pMixPoint);

    // 6. The transition toward the next point; the last point has none.
    const SParamTrackBase* track = m_pMixPoint != nullptr ? m_pMixPoint->GetParentTrack() : nullptr;
    const bool hasNext = track != nullptr && track->GetNextParam(*m_pMixPoint) != nullptr;
    if (hasNext)
    {
        const double length = std::max(kMixElementMinimumRange, m_pMixPoint->GetLength().GetSeconds());
        const STime duration = m_pMixPoint->GetTransitionDuration();
        // The range goes in before the value because the slider clamps to the range it has at that
        // moment: 3 s set while the range still ended at 2 s would show as 2 s.
        m_TransitionSlider.setRange(0.0, length, 0.0);
        m_TransitionSlider.setValue(duration.GetSeconds(), juce::dontSendNotification);
        m_TransitionTime.SetMaximum(STime(length));
        m_TransitionTime.SetTime(duration);
        m_TransitionTime.SetEditable(STimeLabel::kEditOnSingleClick);
    }
    else
    {
        m_TransitionSlider.setRange(0.0, kMaxTransitionSeconds, 0.0);
        m_TransitionSlider.setValue(0.0, juce::dontSendNotification);
        m_TransitionTime.SetMaximum(STime(kMaxTransitionSeconds));
        m_TransitionTime.SetTime(STime(0.0));
        m_TransitionTime.SetEditable(STimeLabel::kReadOnly);
    }
    m_TransitionCaption.setEnabled(hasNext);
    m_TransitionSlider.setEnabled(hasNext);
    m_TransitionTime.setEnabled(hasNext);
    repaint();
}

void SSelectionInfoMixElementDlg::ResetData()
{
    // The table shows the point without owning it: it lets go before the point may go.
    m_Table.Update(nullptr);
    m_pPoint.reset();
    m_pController = nullptr;
    m_pMixPoint = nullptr;
    // With -1 the next Populate offers no custom entry unless its point is custom, and such a
    // point overwrites m_CustomMix, so the old mix needs no clearing.
    m_iCustomId = -1;
    m_sCustomText = "Custom";
}

void SSelectionInfoMixElementDlg::OnMoodChanged()
{
    SQVRCommandController* commands = Commands();
    if (m_pMixPoint == nullptr || commands == nullptr)
        return;
    const int chosen = m_MoodCombo.getSelectedId();
    // The custom id lies just past the preset ids, so the two cases cannot overlap: with 4
    // presets, id 3 sends preset index 2 and id 5 sends the custom mix. A custom mix and the first
    // preset both send index 0; the last argument tells them apart. Other ids, such as 0 for no
    // selection, send nothing.
    if (chosen == m_iCustomId)
        commands->SetMixLayer(EditablePoint(), 0, m_CustomMix, true);
    else if (chosen >= 1 && chosen <= static_cast<int>(m_Presets.size()))
        commands->SetMixLayer(EditablePoint(), static_cast<unsigned long>(chosen - 1),
                              m_Presets[static_cast<size_t>(chosen - 1)], false);
    m_Table.Update(m_pMixPoint);
}

void SSelectionInfoMixElementDlg::OnTransitionTimeChanged()
{
    if (SQVRCommandController* commands = Commands(); commands != nullptr && m_pMixPoint != nullptr)
        commands->SetMixTransitionDuration(EditablePoint(), STime(m_TransitionSlider.getValue()));
}

void SSelectionInfoMixElementDlg::SliderReleased(const SLayerMixTable::SMixSlider*)
{
    SQVRCommandController* commands = Commands();
    if (m_pMixPoint == nullptr || commands == nullptr)
        return;
    // The whole mix is read from the table, so it does not matter which slider was let go. The
    // copy is what the custom entry applies when it is chosen after a preset.
    m_CustomMix = m_Table.GetMix();
    commands->SetMixLayer(EditablePoint(), 0, m_CustomMix, true);
}

void SSelectionInfoMixElementDlg::TimeChanged(STimeLabel* label, const STime& time)
{
    if (label != &m_TransitionTime)
        return;
    // Moved silently, since a notification would come back through sliderValueChanged and set the
    // label again. The command gets the label's own time, not the slider's value, which may have
    // been clamped to the range.
    m_TransitionSlider.setValue(time.GetSeconds(), juce::dontSendNotification);
    if (SQVRCommandController* commands = Commands(); commands != nullptr && m_pMixPoint != nullptr)
        commands->SetMixTransitionDuration(EditablePoint(), time);
}

void SSelectionInfoMixElementDlg::sliderValueChanged(juce::Slider* slider)
{
    // During a drag the label alone follows; the command waits for sliderDragEnded, so one drag
    // makes one command and not one per step.
    if (slider == &m_TransitionSlider)
        m_TransitionTime.SetTime(STime(slider->getValue()));
}

void SSelectionInfoMixElementDlg::sliderDragEnded(juce::Slider* slider)
{
    if (slider == &m_TransitionSlider)
        OnTransitionTimeChanged();
}

void SSelectionInfoMixElementDlg::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == &m_MoodCombo)
        OnMoodChanged();
}

void SSelectionInfoMixElementDlg::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    PlaceInspectorCaptionAndName(m_Caption, m_NameLabel, w);
    if (m_pMoodIcon != nullptr)
        m_pMoodIcon->setTransformToFit(juce::Rectangle<float>(10.0f, 34.0f, 18.0f, 20.0f),
                                       juce::RectanglePlacement::centred);
    // The word begins a few pixels right of the picture, the list after the word.
    m_MoodLabel.setBounds(29, 32, 38, 18);
    m_MoodCombo.setBounds(67, 32, 150, 25);
    // The table ends at h - 23, which leaves 5 pixels above the bottom row. In that row the parts
    // meet whatever the width: at w = 300 the slider spans 110 to 220 and the time label 220 to
    // 290.
    m_Table.setBounds(10, 67, w - 20, h - 90);
    m_TransitionCaption.setBounds(10, h - 18, 100, 18);
    m_TransitionSlider.setBounds(110, h - 18, w - 190, 18);
    m_TransitionTime.setBounds(w - 80, h - 18, 70, 18);
}

void SSelectionInfoMixElementDlg::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
}
