/*
 * Asks whether to copy a library's music and turns the answer into a bool. Show builds the content
 * on the stack, gives it the library name and runs it modally; the button handler ends the dialog
 * with the number that Show then tests.
 */
#include "library/dialogs/SLibraryCopyCDDlg.h"

bool SLibraryCopyCDDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryLibraryCopyCDDlg content;
    content.SetLibraryName(m_LibraryName);
    // Only a positive result, the 1 from Copy, means yes.
    return RunModal(content, content.GetTitle(), parent) > 0;
}

SQueryLibraryCopyCDDlg::SQueryLibraryCopyCDDlg() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    AddIcon(m_Icon, {20, 15, 64, 64});
    // The placeholder shows until SetLibraryName replaces it, so that call belongs before the
    // dialog runs.
    AddLabel(m_HeaderLabel, {99, 15, 381, 40}, "Main text here", juce::Justification::topLeft, 0.9f);
    // The bold font derives from the label's current one, so this follows AddLabel.
    m_HeaderLabel.setFont(m_HeaderLabel.getFont().boldened());
    AddLabel(m_BodyLabel, {99, 70, 381, 70}, m_StringPak->GetJuceString("EDIT_BODYTEXT"),
             juce::Justification::topLeft);
    AddLabel(m_SizesLabel, {136, 155, 286, 70}, m_StringPak->GetJuceString("EDIT_COPYSIZES"),
             juce::Justification::topLeft);
    m_SizesLabel.setFont(juce::Font(14.0f));
    AddButton(m_Copy, {380, 240, 100, 25}, m_StringPak->GetJuceString("BUTTON_COPY"));
    AddButton(m_DontCopy, {265, 240, 100, 25}, m_StringPak->GetJuceString("BUTTON_DONT_COPY"));
    SetKeyButtons(&m_Copy, &m_DontCopy);
    setSize(500, 280);
}

SQueryLibraryCopyCDDlg::~SQueryLibraryCopyCDDlg() = default;

void SQueryLibraryCopyCDDlg::SetLibraryName(const SString& name)
{
    m_HeaderLabel.setText(FillIn(m_StringPak->GetString("TEXT_LIBRARY_ADDED_SUCCESSFULLY"), name),
                          juce::dontSendNotification);
}

juce::String SQueryLibraryCopyCDDlg::GetTitle() const
{
    return m_StringPak->GetJuceString("TITLE_TEXT");
}

void SQueryLibraryCopyCDDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Copy)
        EndWith(1);
    else if (button == &m_DontCopy)
        EndWith(0);
}
