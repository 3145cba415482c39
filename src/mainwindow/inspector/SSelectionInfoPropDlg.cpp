/*
 * Shows and edits the start, length and quick fades of one element, or the start and length of one
 * automation point. Each Populate overload sets one of m_pElement and m_pPoint and clears the
 * other, and TimeChanged picks its commands by which is set. A fade slider only previews its time
 * while it moves and sends the command when the drag ends; a typed time goes out through
 * TimeChanged. Commands can cause the page to be filled again while they run, so the edit handlers
 * hold their own reference to the target.
 */
#include "mainwindow/inspector/SSelectionInfoPropDlg.h"

#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/elements/SElementBase.h"
#include "ui/look/SColorMgr.h"

namespace
{
// In seconds. An element's time that differs from its present value by no more than this counts as
// unchanged and makes no command.
constexpr double kPropTimeTolerance = 1e-5;

// Gives null for a missing controller as well as for a command controller of another type.
SQVRCommandController* PropCommands(SQVRProjectController* controller)
{
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}

void SetupPropFadeSlider(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // A starting range only; Populate replaces it with the element's own fade limit.
    slider.setRange(0.0, 10.0, 0.0);
}
} // namespace

SSelectionInfoPropDlg::SSelectionInfoPropDlg()
{
    for (juce::Label* title : {&m_FadeInTitle, &m_FadeOutTitle, &m_StartTitle, &m_LengthTitle})
    {
        title->setColour(juce::Label::textColourId, kBrightTextColor);
        addAndMakeVisible(*title);
    }
    SetupPropFadeSlider(m_FadeIn);
    SetupPropFadeSlider(m_FadeOut);
    for (juce::Slider* slider : {&m_FadeIn, &m_FadeOut})
    {
        slider->addListener(this);
        addAndMakeVisible(*slider);
    }
    // The fade times are made editable once, here, because SetTimes switches only the start and
    // length labels.
    for (STimeLabel* label : {&m_FadeInTime, &m_FadeOutTime})
    {
        label->SetUseHours(false);
        label->SetEditable(STimeLabel::kEditOnSingleClick);
    }
    for (STimeLabel* label : {&m_FadeInTime, &m_FadeOutTime, &m_StartTime, &m_LengthTime})
    {
        label->SetListener(this);
        addAndMakeVisible(*label);
    }
    SetTimes(STime(0.0), STime(0.0), false);
}

SSelectionInfoPropDlg::~SSelectionInfoPropDlg()
{
    m_FadeIn.removeListener(this);
    m_FadeOut.removeListener(this);
}

void SSelectionInfoPropDlg::Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller,
                                     bool editable)
{
    if (element == nullptr)
    {
        ResetData();
        return;
    }
    // Setting one target clears the other, so an edit can never reach a point shown earlier.
    m_pElement = element;
    m_pPoint.reset();
    m_pController = controller;
    SetTimes(element->GetStart(), element->GetDuration(), editable);

    const STime maxProject = SProjectData::s_tMaxProjectLength;
    // The latest start at which the whole element still fits: with a project limit of 3600 s and a
    // length of 10 s it is 3590 s.
    m_StartMaximum = STime(maxProject.GetSeconds() - element->GetLength().GetSeconds());
    const double room = maxProject.GetSeconds() - element->GetStart().GetSeconds();
    const double maxElement = SProjectData::s_tMaxElementLength.GetSeconds();
    // Takes the smaller of the element limit and the room left in the project: with a limit of 600
    // s, room of 400 s gives 400 and room of 1000 s gives 600. Room short of the limit by no more
    // than the tolerance still gives the limit.
    m_LengthMaximum = STime(maxElement - room > kPropTimeTolerance ? room : maxElement);
    m_StartTime.SetMaximum(m_StartMaximum);
    m_LengthTime.SetMaximum(m_LengthMaximum);
    // Must follow SetTimes, which would otherwise make a marker's length editable again.
    if (element->GetType() == SElementBase::eElementMarker)
        m_LengthTime.SetEditable(STimeLabel::kReadOnly);

    // Without quick fades the six fade widgets are hidden and keep their old values and ranges.
    if (!element->UserMayControlQuickFades())
    {
        ShowFaders(false);
        return;
    }
    const STime maxFade = element->SuggestedMaxFadeLength();
    // A slider range needs an end above its start, so a fade limit of 0 is widened to a
    // microsecond. The range is set before the value, because the slider clamps a value to the
    // range it has at that moment.
    m_FadeIn.setRange(0.0, std::max(maxFade.GetSeconds(), 1e-6), 0.0);
    m_FadeIn.setValue(element->GetLeftFadeLength().GetSeconds(), juce::dontSendNotification);
    m_FadeInTime.SetTime(element->GetLeftFadeLength());
    m_FadeInTime.SetMaximum(maxFade);
    m_FadeOut.setRange(0.0, std::max(maxFade.GetSeconds(), 1e-6), 0.0);
    m_FadeOut.setValue(element->GetRightFadeLength().GetSeconds(), juce::dontSendNotification);
    m_FadeOutTime.SetTime(element->GetRightFadeLength());
    m_FadeOutTime.SetMaximum(maxFade);
    ShowFaders(true);
}

void SSelectionInfoPropDlg::Populate(const std::shared_ptr<const SParamBase>& point, SQVRProjectController* controller,
                                     bool editable)
{
    if (point == nullptr)
    {
        ResetData();
        return;
    }
    m_pPoint = point;
    m_pElement.reset();
    m_pController = controller;
    SetTimes(point->GetStart(false), point->GetLength(), editable);
    m_StartMaximum = STime(0.0);
    m_LengthMaximum = STime(0.0);
    m_StartTime.SetMaximum(m_StartMaximum);
    m_LengthTime.SetMaximum(m_LengthMaximum);
    const SParamTrackBase* track = point->GetParentTrack();
    const bool hasNext = track != nullptr && track->GetNextParam(*point) != nullptr;
    // Replaces the state SetTimes gave the length label: a point's length can be edited only when
    // another point follows it on its track. The last point, or one without a track, is read-only.
    m_LengthTime.SetEditable(hasNext ? STimeLabel::kEditOnSingleClick : STimeLabel::kReadOnly);
    ShowFaders(false);
}

// Touches only the two labels; the remembered target and the maximum times stay as they were.
void SSelectionInfoPropDlg::SetTimes(const STime& start, const STime& length, bool editable)
{
    const STimeLabel::EEditableState state = editable ? STimeLabel::kEditOnSingleClick : STimeLabel::kReadOnly;
    m_StartTime.SetEditable(state);
    m_LengthTime.SetEditable(state);
    m_StartTime.SetTime(start);
    m_LengthTime.SetTime(length);
}

void SSelectionInfoPropDlg::ShowFaders(bool show)
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_FadeInTitle, &m_FadeIn, &m_FadeInTime,
                                                                      &m_FadeOutTitle, &m_FadeOut, &m_FadeOutTime})
        c->setVisible(show);
}

// Keeps the controller and the visibility of the faders. With both targets null, edits find
// nothing to act on and send no command.
void SSelectionInfoPropDlg::ResetData()
{
    m_pElement.reset();
    m_pPoint.reset();
    SetTimes(STime(0.0), STime(0.0), false);
}

void SSelectionInfoPropDlg::resized()
{
    const int w = getWidth();
    m_FadeInTitle.setBounds(10, 5, 70, 18);
    // The slider runs from 75 to w - 80, just where its time label begins.
    m_FadeIn.setBounds(75, 5, w - 155, 18);
    m_FadeInTime.setBounds(w - 80, 5, 70, 18);
    m_FadeOutTitle.setBounds(10, 28, 70, 18);
    m_FadeOut.setBounds(75, 28, w - 155, 18);
    m_FadeOutTime.setBounds(w - 80, 28, 70, 18);
    m_StartTitle.setBounds(10, 65, 40, 18);
    m_StartTime.setBounds(50, 65, 90, 18);
    m_LengthTitle.setBounds(w / 2, 65, 50, 18);
    m_LengthTime.setBounds(w / 2 + 50, 65, 90, 18);
}

void SSelectionInfoPropDlg::sliderValueChanged(juce::Slider* slider)
{
    // Any slider but the first is taken as the fade-out, which holds because the page listens to
    // these two alone.
    STimeLabel& label = slider == &m_FadeIn ? m_FadeInTime : m_FadeOutTime;
    label.SetTime(STime(slider->getValue()));
}

// Sends the final value once per drag, so the positions passed on the way make no commands of
// their own.
void SSelectionInfoPropDlg::sliderDragEnded(juce::Slider* slider)
{
    SQVRCommandController* commands = PropCommands(m_pController);
    if (m_pElement == nullptr || commands == nullptr)
        return;
    // Keep the element: the edit's change messages repopulate the strip.
    const std::shared_ptr<SElementBase> element = m_pElement;
    if (slider == &m_FadeIn)
        commands->SetLeftFade(element.get(), STime(slider->getValue()));
    else
        commands->SetRightFade(element.get(), STime(slider->getValue()));
}

void SSelectionInfoPropDlg::TimeChanged(STimeLabel* label, const STime& time)
{
    SQVRCommandController* commands = PropCommands(m_pController);
    if (commands == nullptr)
        return;
    if (m_pElement != nullptr)
    {
        const std::shared_ptr<SElementBase> element = m_pElement;
        const double t = time.GetSeconds();
        if (label == &m_FadeInTime)
        {
            // Confirming the time already shown sends nothing; the other element times below are
            // guarded the same way.
            if (std::abs(t - element->GetLeftFadeLength().GetSeconds()) > kPropTimeTolerance)
                commands->SetLeftFade(element.get(), time);
        }
        else if (label == &m_FadeOutTime)
        {
            if (std::abs(t - element->GetRightFadeLength().GetSeconds()) > kPropTimeTolerance)
                commands->SetRightFade(element.get(), time);
        }
        else if (label == &m_StartTime)
        {
            const double start = element->GetStart().GetSeconds();
            if (std::abs(t - start) <= kPropTimeTolerance)
                return;
            // Both commands take an offset and no element: a start of 10 s changed to 12.5 s sends
            // +2.5. Markers have a command of their own.
            if (element->GetType() == SElementBase::eElementMarker)
                commands->MoveMarkersBy(STime(t - start));
            else
                commands->SlideSelectedElements(STime(t - start));
        }
        else if (label == &m_LengthTime)
        {
            const double length = element->GetLength().GetSeconds();
            // The start stays and the right edge moves by the difference: a length of 4 s changed
            // to 3 s sends -1.
            if (std::abs(t - length) > kPropTimeTolerance)
                commands->ElementExtendRight(element, STime(t - length));
        }
        return;
    }
    if (m_pPoint != nullptr)
    {
        // The page keeps the point as const because it only reads it, while the commands need one
        // they can change. The copy also keeps the point alive during the command.
        const std::shared_ptr<SParamBase> point = std::const_pointer_cast<SParamBase>(m_pPoint);
        if (label == &m_StartTime)
            commands->SetMixStartPosition(point, time);
        else if (label == &m_LengthTime)
            commands->SetMixLength(point, time);
    }
}
