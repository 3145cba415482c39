/*
 * Puts a dialog in front of the report: ShowReport in the base class calls ShowProjectPropsDlg,
 * whose return value selects the report type. The project's text is copied into the editor before
 * the dialog runs and copied back only after Report. buttonClicked ends the modal run with the
 * number that ShowProjectPropsDlg then tests.
 */
#include "project/report/SReportController.h"

#include "project/document/SProjectData.h"

SReportController::SReportController() : m_StringPak(SText::Get()->GetStringPak("Common Strings"))
{
    AddLabel(m_Label, {20, 15, 460, 20}, "Optional Information (included in report):",
             juce::Justification::centredLeft);
    m_Editor.setMultiLine(true, true);
    m_Editor.setReturnKeyStartsNewLine(true);
    m_Editor.setBounds(20, 50, 460, 160);
    addAndMakeVisible(m_Editor);
    AddButton(m_Cancel, {265, 225, 100, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    // The button's right edge, 380 + 100 = 480, lines up with the editor's, 20 + 460.
    AddButton(m_Report, {380, 225, 100, 25}, "Report");
    SetKeyButtons(&m_Report, &m_Cancel);
    setSize(500, 265);
}

SReportController::~SReportController() = default;

void SReportController::SetAdditionalInfo(const SString& text)
{
    m_Editor.setText(text.GetJuceString(), juce::dontSendNotification);
}

SString SReportController::AdditionalInfo() const
{
    SString text;
    text.AssignJuceString(m_Editor.getText());
    return text;
}

int SReportController::ShowProjectPropsDlg(SProjectData* project)
{
    if (project == nullptr)
        return kReportNone;
    // Refilling the editor on each run keeps text typed in a cancelled run from reaching the
    // project later.
    SetAdditionalInfo(project->GetAdditionalInfo1());
    ClearEndResult();
    juce::Component* centre = juce::Desktop::getInstance().getNumComponents() > 0
                                  ? juce::Desktop::getInstance().getComponent(0)
                                  : nullptr;
    if (SCrossPlatformDlg::RunModal(*this, "Cue Sheet Report", centre) != 1)
        return kReportNone;
    project->SetAdditionalInfo1(AdditionalInfo());
    return kReportCueSheet;
}

void SReportController::buttonClicked(juce::Button* button)
{
    if (button == &m_Report)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
}
