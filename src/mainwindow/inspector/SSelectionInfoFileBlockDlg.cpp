/*
 * Shows the trims and the crossfade of one file clip and turns each edit into a command. Populate
 * copies the clip's values into the controls without notifications, so that filling the page does
 * not look like an edit. The handlers for boxes, sliders and time labels look up the clip and the
 * command controller anew, do nothing if either is gone, and otherwise send one command. They do
 * not write to the clip themselves; the page shows a command's result when it is populated again.
 */
#include "mainwindow/inspector/SSelectionInfoFileBlockDlg.h"

#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "sequence/cues/SSeqElementFile.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
// In seconds: a typed time this close to the clip's own counts as unchanged.
constexpr double kFileBlockTimeTolerance = 1e-5;
// In seconds, the upper end of the length slider for every clip, unlike the point slider, whose
// range comes from the clip.
constexpr double kFileBlockMaxCrossfade = 10.0;

// Gives null without a controller or when its command controller is of another type, so callers
// need only one test.
SQVRCommandController* FileBlockCommands(SQVRProjectController* controller)
{
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}
} // namespace

SSelectionInfoFileBlockDlg::SSelectionInfoFileBlockDlg()
{
    setWantsKeyboardFocus(true);
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    addAndMakeVisible(m_Title);
    const juce::String startTip("Trim from the start of the source file");
    const juce::String endTip("Trim from the end of the source file");
    for (juce::DrawableButton* box : {&m_Beginning, &m_Ending})
    {
        SImage::SetupCheckboxImages(*box);
        // With this and the next call a box does not take the keyboard focus, neither by tabbing
        // nor by a click.
        box->setWantsKeyboardFocus(false);
        box->setMouseClickGrabsKeyboardFocus(false);
        box->setTooltip(box == &m_Beginning ? startTip : endTip);
        box->addListener(this);
        addAndMakeVisible(*box);
    }
    m_BeginningLabel.setTooltip(startTip);
    m_BeginningTime.setTooltip(startTip);
    m_EndingLabel.setTooltip(endTip);
    m_EndingTime.setTooltip(endTip);
    for (juce::Label* label : {&m_BeginningLabel, &m_EndingLabel, &m_PointLabel, &m_LengthLabel})
    {
        label->setColour(juce::Label::textColourId, kBrightTextColor);
        addAndMakeVisible(*label);
    }
    m_PointLabel.setFont(juce::Font(14.0f));
    m_LengthLabel.setFont(juce::Font(14.0f));
    for (juce::Slider* slider : {&m_Point, &m_Length})
    {
        slider->setSliderStyle(juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // A starting range only; Populate sets the real ones in seconds. The interval of 0 means
        // the slider does not snap to steps.
        slider->setRange(0.0, 100.0, 0.0);
        slider->addListener(this);
        addAndMakeVisible(*slider);
    }
    for (STimeLabel* label : {&m_BeginningTime, &m_EndingTime, &m_PointTime, &m_LengthTime})
    {
        label->SetUseHours(false);
        label->SetEditable(STimeLabel::kReadOnly);
        label->SetListener(this);
        addAndMakeVisible(*label);
    }
}

SSelectionInfoFileBlockDlg::~SSelectionInfoFileBlockDlg()
{
    m_Point.removeListener(this);
    m_Length.removeListener(this);
}

std::shared_ptr<SSeqElementFile> SSelectionInfoFileBlockDlg::Element() const
{
    // The page holds the clip weakly, so a clip deleted from the project is not kept alive and
    // gives null here.
    return std::dynamic_pointer_cast<SSeqElementFile>(m_pElement.lock());
}

void SSelectionInfoFileBlockDlg::Populate(const std::shared_ptr<SElementBase>& element,
                                          SQVRProjectController* controller)
{
    const std::shared_ptr<SSeqElementFile> clip = std::dynamic_pointer_cast<SSeqElementFile>(element);
    // Stored before the check, so an element of another type clears the old clip. The controls
    // then keep their last values, but edits no longer reach any clip.
    m_pElement = clip;
    m_pController = controller;
    if (clip == nullptr || controller == nullptr)
        return;
    m_Title.setText(clip->GetName(false).GetJuceString(), juce::dontSendNotification);
    const std::uint32_t flags = clip->GetElementFlags();
    const bool beginning = (flags & kFlagBeginning) != 0;
    const bool ending = (flags & kFlagEnding) != 0;
    m_Beginning.setToggleState(beginning, juce::dontSendNotification);
    m_Ending.setToggleState(ending, juce::dontSendNotification);
    m_BeginningTime.SetTime(clip->GetClipStart());
    // A trim time can be edited only while its flag is set on the clip; otherwise it is only
    // displayed.
    m_BeginningTime.SetEditable(beginning ? STimeLabel::kEditOnSingleClick : STimeLabel::kReadOnly);
    m_EndingTime.SetTime(clip->GetClipEnd());
    m_EndingTime.SetEditable(ending ? STimeLabel::kEditOnSingleClick : STimeLabel::kReadOnly);
    // A slider needs a range longer than zero, so a clip whose latest crossfade time is 0 gets a
    // range of 0 to 0.000001. The range is set before the value, which would otherwise be limited
    // to the previous clip's range.
    m_Point.setRange(0.0, std::max(clip->GetCrossfadeTimeMax().GetSeconds(), 1e-6), 0.0);
    m_Point.setValue(clip->GetCrossfadeTime().GetSeconds(), juce::dontSendNotification);
    m_Point.repaint();
    m_PointTime.SetTime(clip->GetCrossfadeTime());
    m_Length.setRange(0.0, kFileBlockMaxCrossfade, 0.0);
    m_Length.setValue(clip->GetCrossfadeLength().GetSeconds(), juce::dontSendNotification);
    m_LengthTime.SetTime(clip->GetCrossfadeLength());
    // The crossfade controls work only when the clip has both its beginning and its ending flag;
    // with just one of them they are greyed out.
    EnableCrossfade(beginning && ending);
}

void SSelectionInfoFileBlockDlg::EnableCrossfade(bool enable)
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_PointLabel, &m_Point, &m_PointTime,
                                                                      &m_LengthLabel, &m_Length, &m_LengthTime})
        c->setEnabled(enable);
}

void SSelectionInfoFileBlockDlg::buttonClicked(juce::Button* button)
{
    const std::shared_ptr<SSeqElementFile> clip = Element();
    SQVRCommandController* commands = FileBlockCommands(m_pController);
    if (clip == nullptr || commands == nullptr)
        return;
    // Passes on the state the box has now as the wanted flag; whether the time beside it can be
    // edited is left to the next Populate.
    if (button == &m_Beginning)
        commands->SetBeginningOnElement(clip.get(), m_Beginning.getToggleState());
    else if (button == &m_Ending)
        commands->SetEndingOnElement(clip.get(), m_Ending.getToggleState());
}

// Only the time beside the slider follows the movement. The clip stays untouched until the drag
// ends, so one drag makes one command and not one for each step.
void SSelectionInfoFileBlockDlg::sliderValueChanged(juce::Slider* slider)
{
    (slider == &m_Point ? m_PointTime : m_LengthTime).SetTime(STime(slider->getValue()));
}

void SSelectionInfoFileBlockDlg::sliderDragEnded(juce::Slider* slider)
{
    const std::shared_ptr<SSeqElementFile> clip = Element();
    SQVRCommandController* commands = FileBlockCommands(m_pController);
    if (clip == nullptr || commands == nullptr)
        return;
    // Only m_Point and m_Length have this page as their listener, so the else branch can only mean
    // the length.
    if (slider == &m_Point)
        commands->SetCrossfadePoint(clip.get(), STime(slider->getValue()));
    else
        commands->SetCrossfadeLength(clip.get(), STime(slider->getValue()));
}

void SSelectionInfoFileBlockDlg::TimeChanged(STimeLabel* label, const STime& time)
{
    const std::shared_ptr<SSeqElementFile> clip = Element();
    SQVRCommandController* commands = FileBlockCommands(m_pController);
    if (clip == nullptr || commands == nullptr)
        return;
    // Skips an entry that leaves the time as it was: with a clip start of 2.0 seconds, 2.000004
    // sends nothing and 2.01 sends a command. Times from the two crossfade labels match neither
    // branch and are ignored.
    if (label == &m_BeginningTime &&
        std::abs(time.GetSeconds() - clip->GetClipStart().GetSeconds()) > kFileBlockTimeTolerance)
        commands->SetClipStartOnFileBlock(clip.get(), time);
    else if (label == &m_EndingTime &&
             std::abs(time.GetSeconds() - clip->GetClipEnd().GetSeconds()) > kFileBlockTimeTolerance)
        commands->SetClipEndOnFileBlock(clip.get(), time);
}

void SSelectionInfoFileBlockDlg::resized()
{
    const int w = getWidth();
    m_Title.setBounds(10, 5, w - 20, 18);
    m_Beginning.setBounds(10, 33, 16, 16);
    m_BeginningLabel.setBounds(26, 32, 80, 18);
    m_BeginningTime.setBounds(110, 32, 70, 18);
    m_Ending.setBounds(10, 53, 16, 16);
    m_EndingLabel.setBounds(26, 52, 80, 18);
    m_EndingTime.setBounds(110, 52, 70, 18);
    m_PointLabel.setBounds(10, 87, 100, 14);
    // The slider takes the width left between the label and the time: at a page width of 300 it
    // runs from 110 to 220, where the time starts, and that ends at 290, 10 short of the edge. The
    // length row below is built the same way.
    m_Point.setBounds(110, 85, w - 190, 18);
    m_PointTime.setBounds(w - 80, 85, 70, 18);
    m_LengthLabel.setBounds(10, 107, 100, 14);
    m_Length.setBounds(110, 105, w - 190, 18);
    m_LengthTime.setBounds(w - 80, 105, 70, 18);
}
