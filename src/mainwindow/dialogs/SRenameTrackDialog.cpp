/*
 * Asks for a track name in a modal box and hands it back through Prompt. Prompt fills a temporary
 * dialog with the current name, runs it and writes to the caller's string only after a confirmed,
 * non-empty answer. OK and Return in the field both end the modal state with 1, Cancel with 0, and
 * Show turns a positive result into true.
 */
#include "mainwindow/dialogs/SRenameTrackDialog.h"

#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

SRenameTrackDialog::SRenameTrackDialog()
{
    m_Label.setText("Please provide a new name for the selected track.", juce::dontSendNotification);
    m_Label.setBounds(20, 15, 360, 16);
    addAndMakeVisible(m_Label);

    m_Name.setName("Track Name");
    m_Name.setInputRestrictions(kMaxNameLength);
    m_Name.setBounds(20, 50, 360, 20);
    m_Name.addListener(this);
    addAndMakeVisible(m_Name);

    m_Cancel.setBounds(160, 90, 100, 25);
    m_Cancel.addListener(this);
    addAndMakeVisible(m_Cancel);
    m_Keys.SetButtons(&m_OK, &m_Cancel);
    m_OK.setBounds(280, 90, 100, 25);
    m_OK.addListener(this);
    addAndMakeVisible(m_OK);

    setSize(400, 130);
}

SRenameTrackDialog::~SRenameTrackDialog()
{
    m_Name.removeListener(this);
}

void SRenameTrackDialog::SetTrackName(const juce::String& name)
{
    m_Name.setText(name, true);
}

bool SRenameTrackDialog::Show()
{
    if (!SModalBox::CanShow())
        return false;
    // Posted rather than called, because the field isn't showing until Run has put up the window;
    // the message is handled inside the modal loop.
    juce::Component::SafePointer<juce::TextEditor> field(&m_Name);
    juce::MessageManager::callAsync([field] {
        if (field != nullptr && field->isShowing())
            field->grabKeyboardFocus();
    });
    return SModalBox::Run(*this, "Rename Track", nullptr, SCrossPlatformDlg::AnswerFor(*this)) > 0;
}

bool SRenameTrackDialog::Prompt(juce::String& name)
{
    SRenameTrackDialog dialog;
    dialog.SetTrackName(name);
    if (!dialog.Show())
        return false;
    // Cut here as well, so the limit holds for text the field didn't restrict: 120 characters come
    // back as the first 100. Nothing is trimmed, so a single space counts as a name.
    const juce::String typed = dialog.GetTrackName().substring(0, kMaxNameLength);
    if (typed.isEmpty())
        return false;
    name = typed;
    return true;
}

void SRenameTrackDialog::EndWith(int result)
{
    if (juce::DialogWindow* window = SModalBox::WindowOf(*this))
        window->exitModalState(result);
}

void SRenameTrackDialog::buttonClicked(juce::Button* button)
{
    if (button == &m_OK)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
}

void SRenameTrackDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &m_Name)
        EndWith(1);
}
