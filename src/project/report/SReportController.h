#pragma once

#include <memory>

#include "foundation/text/SText.h"
#include "project/report/SReportControllerBase.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The cue-sheet report with its dialog: the user adds optional information, which the
    project keeps and the report includes, and asks for the report (always the cue-sheet HTML
    report) or cancels.
*/
class SReportController : public SReportControllerBase, public SQueryDlgBase
{
public:
    SReportController();
    ~SReportController() override;

    /** Runs the dialog "Cue Sheet Report"; 2 after Report (the text kept by the project), 0 after Cancel. */
    int ShowProjectPropsDlg(SProjectData* project) override;
    /** Report ends the dialog with 1, Cancel with 0. */
    void buttonClicked(juce::Button* button) override;

    void SetAdditionalInfo(const SString& text);
    SString AdditionalInfo() const;

    juce::Label& GetLabel() { return m_Label; }
    juce::TextEditor& GetEditor() { return m_Editor; }
    juce::TextButton& GetReportButton() { return m_Report; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::Label m_Label;
    juce::TextEditor m_Editor;
    juce::TextButton m_Report;
    juce::TextButton m_Cancel;
};
