/*
 * Asks for the disc that a cue must be copied from and reports whether to look for it again. Show
 * moves the copy-at-mount flag into the check box, runs the content modally and moves the box back
 * into the flag, so a second Show on the same object starts with the last choice.
 */
#include "library/dialogs/SRequestMediaDlg.h"

#include "library/records/SCueInfo.h"

SRequestMediaDlg::SRequestMediaDlg(juce::Component* parent) : SRequestMediaDlgBase(parent)
{
}

bool SRequestMediaDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryRequestMediaDlg content;
    // Without a cue both names are empty strings, so the request can still be shown and a null
    // m_pCue is not dereferenced.
    content.SetNames(m_pCue != nullptr ? m_pCue->GetLibraryName() : SString(),
                     m_pCue != nullptr ? m_pCue->GetCueName() : SString());
    content.GetCheckbox().setToggleState(m_bCopyAtMount, juce::dontSendNotification);
    const int result = RunModal(content, juce::String(), parent);
    m_bCopyAtMount = content.GetCheckbox().getToggleState();
    return result != 0;
}

SQueryRequestMediaDlg::SQueryRequestMediaDlg() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    AddIcon(m_Icon, {20, 15, 64, 64});
    AddLabel(m_MainLabel, {99, 15, 381, 40}, "Main text here", juce::Justification::centredLeft, 0.9f);
    AddCheckbox(m_Checkbox, {100, 83, 16, 16});
    // The caption is a label of its own beside the box: the box starts at x 100 and is 16 wide, so
    // the label begins at 116. Move the two together.
    AddLabel(m_SecondaryLabel, {116, 70, 364, 40}, "Secondary text here", juce::Justification::centredLeft, 0.9f);
    m_SecondaryLabel.setFont(juce::Font(14.0f));
    AddButton(m_Button, {380, 125, 100, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    // With a single button in the dialog, the same one fills both key roles.
    SetKeyButtons(&m_Button, &m_Button);
    setSize(500, 165);
}

SQueryRequestMediaDlg::~SQueryRequestMediaDlg() = default;

void SQueryRequestMediaDlg::SetNames(const SString& libraryName, const SString& cueName)
{
    m_MainLabel.setText(FillIn(m_StringPak->GetString("TEXT_INSERT_CD_INTO_DRIVE"), libraryName),
                        juce::dontSendNotification);
    m_SecondaryLabel.setText(FillIn(m_StringPak->GetString("TEXT_COPY_CUE_FROM_CD"), cueName),
                             juce::dontSendNotification);
}

void SQueryRequestMediaDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Button)
        EndWith(m_Checkbox.getToggleState() ? 1 : 0);
}
