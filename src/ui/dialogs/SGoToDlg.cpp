/*
 * Asks for a time in a modal box and refuses one beyond the maximum. Show copies the stored texts
 * and time into the controls and runs the box; edits come back through TimeChanged into m_Time.
 * Return and the OK button both end in OnOkay, which checks m_Time and closes with 1, while Cancel
 * closes with 0.
 */
#include "ui/dialogs/SGoToDlg.h"

#include "foundation/time/STimeParser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"

SGoToDlg::SGoToDlg(juce::Component* owner) : SGoToDlgBase(owner)
{
    setSize(kWidth, kHeight);
    AddLabel(m_MessageLabel, {20, 15, 260, 16}, "Move playhead to time:", juce::Justification::centredLeft);
    AddLabel(m_PrefixLabel, {20, 51, 80, 18}, "Prefix:", juce::Justification::centredRight);
    m_TimeEdit.setBounds(100, 50, 85, 20);
    m_TimeEdit.SetTime(STime(0.0));
    m_TimeEdit.setSelectAllWhenFocused(true);
    m_TimeEdit.SetListener(this);
    addAndMakeVisible(m_TimeEdit);
    AddButton(m_Cancel, {100, 90, 80, 25}, "Cancel");
    AddButton(m_Ok, {200, 90, 80, 25}, "OK");
    // Return is OK; Escape does not end the dialog. Typing goes to the time at once.
    SetKeyButtons(&m_Ok, nullptr);
    SetFocusField(&m_TimeEdit);
}

// The field and the buttons are destroyed after this body, so they let go of the dialog first.
SGoToDlg::~SGoToDlg()
{
    m_TimeEdit.SetListener(nullptr);
    m_Cancel.removeListener(this);
    m_Ok.removeListener(this);
}

void SGoToDlg::ConfigureDialog()
{
    m_MessageLabel.setText(m_Message.GetJuceString(), juce::dontSendNotification);
    m_PrefixLabel.setText(m_Prefix.GetJuceString(), juce::dontSendNotification);
    m_TimeEdit.SetTime(m_Time, true);
    m_Cancel.setVisible(m_bShowCancel);
}

bool SGoToDlg::Show(juce::Component* /*parent*/, juce::Component** /*sheet*/)
{
    ConfigureDialog();
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // The box goes over the first desktop window, or over none when the desktop has no window.
    juce::Component* over = desktop.getNumComponents() > 0 ? desktop.getComponent(0) : nullptr;
    return RunModal(*this, m_Title.GetJuceString(), over) > 0;
}

void SGoToDlg::TimeChanged(STimeEdit* /*field*/, const STime& time, bool returnPressed)
{
    // The time is stored before it is checked, so a refused or cancelled entry stays in m_Time
    // too; callers go by the result of Show.
    m_Time = time;
    if (returnPressed)
        OnOkay();
}

void SGoToDlg::OnOkay()
{
    // The maximum itself is accepted: with 60 s, 60 passes and 75 is refused.
    if (m_MaxTime > STime(0.0) && m_Time > m_MaxTime)
    {
        const SString limit = STimeParser::GetString(m_MaxTime, eTimeParserConvActualFrameRate, true, false);
        const juce::String text = "Time entered exceeded the permitted maximum " + limit.GetJuceString();
        SMessageDialog::Get()->ShowMessage(text, "OK", juce::String());
        return;
    }
    EndWith(1);
}

void SGoToDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Cancel)
        EndWith(0);
    else if (button == &m_Ok)
    {
        // What was typed counts even when the click did not take the focus from the field.
        m_TimeEdit.CommitEdit(false);
        OnOkay();
    }
}
