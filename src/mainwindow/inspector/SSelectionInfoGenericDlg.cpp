/*
 * Shows the names of a selection in a title label and a body label, and renames a marker when its
 * body text is edited. Of the three Populate overloads only the one for a single element keeps
 * that element, so text from a list has nothing to act on. Body text passes through SetBodyText,
 * which sets edit mode, colour and text together, and a finished edit comes back through
 * labelTextChanged to the command controller. The overload for several elements also sends their
 * time span to the owner's properties strip.
 */
#include "mainwindow/inspector/SSelectionInfoGenericDlg.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "mainwindow/inspector/SInspectorTimelineComponent.h"
#include "mainwindow/inspector/SSelectionInfoPropDlg.h"
#include "project/document/SProjectData.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Doubles as a sentinel: labelTextChanged compares the body with it to tell the placeholder from a
// typed name.
const juce::String kGenericUnnamedMarker("(Unnamed Marker)");
const juce::String kGenericMore(". . . .");

juce::String GenericItemName(const SElementBase& element)
{
    const juce::String name = element.GetName(false).GetJuceString();
    if (name.isEmpty() && element.GetType() == SElementBase::eElementMarker)
        return kGenericUnnamedMarker;
    return name;
}
} // namespace

SSelectionInfoGenericDlg::SSelectionInfoGenericDlg(SInspectorTimelineComponent& owner) : m_Owner(owner)
{
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    m_Body.setJustificationType(juce::Justification::topLeft);
    m_Body.addListener(this);
    addAndMakeVisible(m_Title);
    addAndMakeVisible(m_Body);
    SetBodyText({}, false);
}

// Counts whole lines of 18 pixels: a body 100 high gives 100 / 18 = 5. Before the first layout the
// height is 0, so a list then shows only the closing dots.
int SSelectionInfoGenericDlg::BodyLines() const
{
    return m_Body.getHeight() / 18;
}

void SSelectionInfoGenericDlg::Populate(const std::vector<std::shared_ptr<SElementBase>>& items,
                                        SQVRProjectController* controller)
{
    m_pController = controller;
    m_pElement.reset();
    if (items.empty())
        return;
    // The first item decides the wording and the source of the times for the whole list.
    const bool markers = items.front()->GetType() == SElementBase::eElementMarker;
    m_Title.setText(juce::String(static_cast<int>(items.size())) +
                        (markers ? " markers in selection" : " blocks in selection"),
                    juce::dontSendNotification);
    const int lines = BodyLines();
    juce::String body;
    int written = 0;
    for (const std::shared_ptr<SElementBase>& item : items)
    {
        // Tested before each write, so the dots appear only if a name is left over: with room for
        // 5, five items give just their names, and a sixth brings the dots.
        if (written == lines)
        {
            body << kGenericMore;
            break;
        }
        body << GenericItemName(*item) << "\n";
        ++written;
    }
    SetBodyText(body, false);

    SProjectData* project = controller != nullptr ? controller->GetProjectData() : nullptr;
    if (markers)
    {
        // The length runs from the first marker's start to the last one's, so the items must come
        // in time order: starts of 2.0 and 7.5 s give 5.5 s.
        const STime first = items.front()->GetStart();
        m_Owner.GetPropertiesStrip().SetTimes(first, STime(items.back()->GetStart().GetSeconds() - first.GetSeconds()),
                                              false);
    }
    else if (project != nullptr)
    {
        const STime start = project->GetSelectionStart();
        m_Owner.GetPropertiesStrip().SetTimes(start,
                                              STime(project->GetSelectionEnd().GetSeconds() - start.GetSeconds()), false);
    }
}

void SSelectionInfoGenericDlg::Populate(const std::vector<std::shared_ptr<const SParamBase>>& points,
                                        SQVRProjectController* controller)
{
    m_pController = controller;
    m_pElement.reset();
    m_Title.setText(juce::String(static_cast<int>(points.size())) + " moods in selection", juce::dontSendNotification);
    const int lines = BodyLines();
    juce::String body;
    int written = 0;
    for (const std::shared_ptr<const SParamBase>& point : points)
    {
        if (written == lines)
        {
            body << kGenericMore;
            break;
        }
        // A null point or one of another type yields an empty line, which still counts towards the
        // limit.
        const auto* mix = dynamic_cast<const SMixParam*>(point.get());
        body << (mix != nullptr ? mix->GetName().GetJuceString() : juce::String()) << "\n";
        ++written;
    }
    SetBodyText(body, false);
}

void SSelectionInfoGenericDlg::Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller)
{
    m_pController = controller;
    m_pElement = element;
    if (element == nullptr)
        return;
    const bool marker = element->GetType() == SElementBase::eElementMarker;
    SetBodyText(GenericItemName(*element), marker);
    if (const SSoundFile* file = element->GetSourceFile())
        m_Title.setText(file->GetDisplayName().GetJuceString(), juce::dontSendNotification);
    else
        m_Title.setText(marker ? "Marker Name:" : "", juce::dontSendNotification);
}

void SSelectionInfoGenericDlg::SetBodyText(const juce::String& text, bool editable)
{
    // The last argument is false so that clicking away from the editor keeps the typed text.
    m_Body.setEditable(editable, false, false);
    m_Body.setColour(juce::Label::textColourId, editable ? kHyperlinkColor : kTextColor);
    // Silent, or filling the page would come back through labelTextChanged as a rename.
    m_Body.setText(text, juce::dontSendNotification);
}

void SSelectionInfoGenericDlg::ResetData()
{
    m_pController = nullptr;
    m_pElement.reset();
    m_Title.setText("No selection", juce::dontSendNotification);
    SetBodyText({}, false);
}

void SSelectionInfoGenericDlg::resized()
{
    m_Title.setBounds(10, 5, getWidth() - 20, 18);
    m_Body.setBounds(10, 28, getWidth() - 20, getHeight() - 33);
}

void SSelectionInfoGenericDlg::labelTextChanged(juce::Label* label)
{
    // The element may have been replaced since Populate; the lock then gives null and the edit is
    // dropped.
    const std::shared_ptr<SElementBase> element = m_pElement.lock();
    if (label != &m_Body || m_pController == nullptr || element == nullptr ||
        element->GetType() != SElementBase::eElementMarker)
        return;
    const juce::String text = m_Body.getText();
    // Leaving the placeholder as it stands must not turn it into the marker's real name.
    if (text == kGenericUnnamedMarker)
        return;
    if (auto* commands = dynamic_cast<SQVRCommandController*>(m_pController->GetCommandController()))
        commands->RenameMarker(SString(text));
}
