/*
 * Names a missing folder and asks the user to mount it. Show fills the content, runs it modally
 * and copies the cancelled flag out while the content still exists. The button ends the dialog
 * with 0, so pressing it makes Show return false; a caller has to test the folder itself to learn
 * whether it came back.
 */
#include "library/dialogs/SRequestSupportFolderDlg.h"

bool SRequestSupportFolderDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryRequestSupportFolderDlg content;
    content.SetFolderPath(m_Folder.IsValid() ? m_Folder.GetPath() : SString());
    const int result = RunModal(content, juce::String(), parent);
    m_bCancelled = content.IsCancelled();
    return result > 0;
}

SQueryRequestSupportFolderDlg::SQueryRequestSupportFolderDlg() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    AddIcon(m_Icon, {20, 15, 64, 64});
    AddLabel(m_Label, {99, 15, 381, 90}, "Main text here", juce::Justification::topLeft);
    AddButton(m_Cancel, {380, 110, 100, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    SetKeyButtons(&m_Cancel, &m_Cancel);
    setSize(500, 150);
}

SQueryRequestSupportFolderDlg::~SQueryRequestSupportFolderDlg() = default;

void SQueryRequestSupportFolderDlg::SetFolderPath(const SString& path)
{
    m_Label.setText(FillIn(m_StringPak->GetString("TEXT_MOUNT_FOLDER"), path), juce::dontSendNotification);
}

void SQueryRequestSupportFolderDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Cancel)
    {
        // Set before EndWith, so the flag already holds when the modal run returns to Show.
        m_bCancelled = true;
        EndWith(0);
    }
}
