/*
 * Asks the user to accept a library's licence agreement in a modal window. Show builds the content
 * as a local object, hands it the name and text the caller stored through the setters, and turns
 * the modal result into a bool. The content's two buttons supply that result through EndWith, so
 * both strings have to be set before Show is called.
 */
#include "library/dialogs/SLicenseAgreementDlg.h"

#include "library/dialogs/SLibraryMgrDlgs.h"

bool SLicenseAgreementDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryLicenseAgreementDlg content;
    content.SetLibraryName(m_LibraryName);
    content.SetAgreementText(m_AgreementText);
    // A positive result is needed for acceptance: Accept ends with 1 and gives true, Decline ends
    // with 0 and gives false.
    return RunModal(content, content.GetTitle(), parent) > 0;
}

SQueryLicenseAgreementDlg::SQueryLicenseAgreementDlg() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    // The placeholder stays on screen until SetLibraryName replaces it.
    AddLabel(m_HeaderLabel, {20, 15, 460, 20}, "Main text here", juce::Justification::centredLeft);
    m_HeaderLabel.setFont(m_HeaderLabel.getFont().boldened());
    AddLabel(m_BodyLabel, {30, 50, 460, 35}, m_StringPak->GetJuceString("TEXT_BODY"),
             juce::Justification::centredLeft, 1.0f);

    m_Agreement.setBounds(30, 105, 440, 200);
    m_Agreement.setMultiLine(true, true);
    m_Agreement.setReadOnly(true);
    m_Agreement.setScrollbarsShown(true);
    m_Agreement.setCaretVisible(false);
    addAndMakeVisible(m_Agreement);

    AddLabel(m_BottomLabel, {30, 320, 460, 20}, m_StringPak->GetJuceString("TEXT_BOTTOMTEXT"),
             juce::Justification::centredLeft);
    AddButton(m_Decline, {265, 355, 100, 25}, m_StringPak->GetJuceString("BUTTON_DECLINE"));
    AddButton(m_Accept, {380, 355, 100, 25}, m_StringPak->GetJuceString("BUTTON_ACCEPT"));
    SetKeyButtons(&m_Accept, &m_Decline);
    setSize(500, 396);
}

SQueryLicenseAgreementDlg::~SQueryLicenseAgreementDlg() = default;

void SQueryLicenseAgreementDlg::SetLibraryName(const SString& name)
{
    m_HeaderLabel.setText(SLibraryMgrDlgs::GetLibraryHeader(name).GetJuceString(), juce::dontSendNotification);
}

void SQueryLicenseAgreementDlg::SetAgreementText(const SString& text)
{
    // The false argument keeps the editor from sending a text-change message for text that the
    // user did not type.
    m_Agreement.setText(text.GetJuceString(), false);
}

juce::String SQueryLicenseAgreementDlg::GetTitle() const
{
    return m_StringPak->GetJuceString("TITLE_TEXT");
}

void SQueryLicenseAgreementDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Decline)
        EndWith(0);
    else if (button == &m_Accept)
        EndWith(1);
}
