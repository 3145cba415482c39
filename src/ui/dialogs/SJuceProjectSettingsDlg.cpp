/*
 * Asks for the project's start time in a modal box and refuses one later than the maximum. The
 * time lives in the field alone: SetOffsetTime writes it there, and CompareTime and GetOffsetTime
 * read it back. Return in the field and the OK button both lead to CompareTime, which closes the
 * box with 1 or leaves it open after a message. Since Cancel does not put the earlier time back,
 * callers use the field only when Show returned true.
 */
#include "ui/dialogs/SJuceProjectSettingsDlg.h"

#include "foundation/time/STimeParser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"

SJuceProjectSettingsDlg::SJuceProjectSettingsDlg()
    : SCrossPlatformDlg(nullptr), m_StringPak(SText::Get()->GetStringPak("Common Strings"))
{
    setSize(kWidth, kHeight);
    AddLabel(m_Heading, {20, 15, 460, 20}, "Settings", juce::Justification::centredLeft);
    m_Heading.setFont(m_Heading.getFont().boldened());
    AddLabel(m_Explanation, {20, 50, 460, 50},
             "The start time for a project can be set to match the timecode displayed in a video file. The entered "
             "time must be earlier than any elements or markers in the project.",
             juce::Justification::topLeft, 1.0f);
    m_Explanation.setFont(juce::Font(14.0f, juce::Font::plain));
    AddLabel(m_FieldLabel, {20, 115, 150, 20}, "Starting Timecode:", juce::Justification::centredLeft);
    m_TimeEdit.setBounds(170, 115, 85, 20);
    m_TimeEdit.SetTime(STime(0.0));
    m_TimeEdit.setSelectAllWhenFocused(true);
    m_TimeEdit.SetListener(this);
    addAndMakeVisible(m_TimeEdit);
    AddButton(m_Cancel, {265, 150, 100, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    AddButton(m_Ok, {380, 150, 100, 25}, m_StringPak->GetJuceString("BUTTON_OK"));
    // Return is OK; Escape does not end the dialog.
    SetKeyButtons(&m_Ok, nullptr);
}

SJuceProjectSettingsDlg::~SJuceProjectSettingsDlg()
{
    // The controls outlive this body, so they are detached from the dialog before it goes.
    m_TimeEdit.SetListener(nullptr);
    m_Cancel.removeListener(this);
    m_Ok.removeListener(this);
}

bool SJuceProjectSettingsDlg::Show(juce::Component* parent)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    if (parent == nullptr && desktop.getNumComponents() > 0)
        parent = desktop.getComponent(0);
    return RunModal(*this, m_Title, parent) > 0;
}

// The time passed in is not needed, because CompareTime reads the field itself.
void SJuceProjectSettingsDlg::TimeChanged(STimeEdit* /*field*/, const STime& /*time*/, bool returnPressed)
{
    if (returnPressed)
        CompareTime();
}

void SJuceProjectSettingsDlg::CompareTime()
{
    const STime entered = m_TimeEdit.GetTime();
    // A maximum of 0 is a real limit here, and only a negative one such as the default -1 switches
    // the check off. With 0, a start of 1 s is refused; a start equal to the maximum passes.
    if (m_Maximum >= STime(0.0) && entered > m_Maximum)
    {
        const SString limit = STimeParser::GetString(m_Maximum, eTimeParserConvActualFrameRate, true, false);
        const juce::String text = "Time entered exceeded the permitted maximum " + limit.GetJuceString() + ".";
        SMessageDialog::Get()->ShowMessage(text, "OK", juce::String());
        return;
    }
    EndWith(1);
}

void SJuceProjectSettingsDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Cancel)
        EndWith(0);
    else if (button == &m_Ok)
    {
        // Typed text that is still being edited must become the field's time before CompareTime
        // reads it.
        m_TimeEdit.CommitEdit(false);
        CompareTime();
    }
}
