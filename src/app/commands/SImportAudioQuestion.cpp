/*
 * Shows a box with three buttons about an audio file that already exists and returns the choice. A
 * click ends the modal run with the answer's value, which Ask then maps back to an eAnswer.
 */
#include "app/commands/SImportAudioQuestion.h"

#include "ui/dialogs/SModalBox.h"

SImportAudioQuestion::SImportAudioQuestion(const SString& path)
{
    setSize(520, 140);
    AddIcon(m_Icon, {20, 20, 64, 64});
    const juce::String text = "'" + path.GetJuceString() + "' already exists. Use existing audio file or overwrite?";
    AddLabel(m_Message, {105, 20, 395, 64}, text, juce::Justification::topLeft, 0.9f);
    AddButton(m_Cancel, {20, 100, 100, 25}, "Cancel");
    AddButton(m_UseExisting, {240, 100, 120, 25}, "Use existing File");
    AddButton(m_Overwrite, {370, 100, 130, 25}, "Overwrite existing File");
    // Return keeps the file there; overwriting it takes a click.
    SetKeyButtons(&m_UseExisting, &m_Cancel);
}

SImportAudioQuestion::eAnswer SImportAudioQuestion::Ask()
{
    // Clears the result of an earlier run before asking.
    ClearEndResult();
    switch (SCrossPlatformDlg::RunModal(*this, kTitle, SModalBox::FrontWindow()))
    {
    case kOverwrite: return kOverwrite;
    case kUseExisting: return kUseExisting;
    // A result other than the two file choices counts as Cancel, so the file is not overwritten.
    default: return kCancel;
    }
}

void SImportAudioQuestion::buttonClicked(juce::Button* button)
{
    if (button == &m_Overwrite)
        EndWith(kOverwrite);
    else if (button == &m_UseExisting)
        EndWith(kUseExisting);
    else if (button == &m_Cancel)
        EndWith(kCancel);
}
