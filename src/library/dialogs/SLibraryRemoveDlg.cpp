#include "library/dialogs/SLibraryRemoveDlg.h"

bool SLibraryRemoveDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryRemoveLibrary content;
    content.SetLibraryName(m_LibraryName);
    content.SetFileRemovalOffered(m_bHasLocalCues);
    const bool confirmed = content.ShowModal(parent);
    // The box's state, also when it was hidden (then still ticked): the library manager then
    // runs its cue-file removal, which finds no local file but takes the stretched copies.
    m_bDeleteLocalFiles = content.GetCheckbox().getToggleState();
    return confirmed;
}

SQueryRemoveLibrary::SQueryRemoveLibrary() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    AddIcon(m_Icon, {20, 20, 64, 64});
    AddLabel(m_MainLabel, {100, 20, 380, 48}, "Main text here", juce::Justification::centredLeft, 1.0f);
    AddCheckbox(m_Checkbox, {100, 88, 16, 16});
    m_Checkbox.setToggleState(true, juce::dontSendNotification);
    AddLabel(m_SecondaryLabel, {116, 75, 354, 42}, "Secondary text here", juce::Justification::centredLeft, 0.9f);
    m_SecondaryLabel.setFont(juce::Font(14.0f));
    AddButton(m_Remove, {360, 127, 120, 25}, m_StringPak->GetJuceString("BUTTON_REMOVE"));
    AddButton(m_Cancel, {215, 127, 120, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    // Removing is never one key away: Return and Escape both keep the album.
    SetKeyButtons(&m_Cancel, &m_Cancel);
    setSize(500, 172);
}

SQueryRemoveLibrary::~SQueryRemoveLibrary() = default;

void SQueryRemoveLibrary::SetLibraryName(const SString& name)
{
    m_MainLabel.setText(FillIn(m_StringPak->GetString("TEXT_REMOVE_LIBRARY_REQUEST"), name),
                        juce::dontSendNotification);
    m_SecondaryLabel.setText(FillIn(m_StringPak->GetString("TEXT_REMOVE_CUE_FILES_REQUEST"), name),
                             juce::dontSendNotification);
}

void SQueryRemoveLibrary::SetFileRemovalOffered(bool offered)
{
    m_Checkbox.setVisible(offered);
    m_SecondaryLabel.setVisible(offered);
}

bool SQueryRemoveLibrary::ShowModal(juce::Component* centreAround)
{
    m_Checkbox.setToggleState(true, juce::dontSendNotification);
    return SCrossPlatformDlg::RunModal(*this, m_StringPak->GetJuceString("Remove Album"), centreAround) > 0;
}

void SQueryRemoveLibrary::buttonClicked(juce::Button* button)
{
    if (button == &m_Remove)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
}
