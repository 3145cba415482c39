/*
 * Offers the formats of a library as a group of radio-style boxes and reports the index of the
 * ticked one. SetFormats first narrows the list, Show passes the result to the content as labelled
 * entries, and the content tracks the choice while the dialog runs. Show copies that index back
 * before the content is destroyed.
 */
#include "library/dialogs/SLibraryFormatDlg.h"

#include <algorithm>

void SLibraryFormatDlgBase::SetFormats(const std::vector<SString>& formats)
{
    m_Formats = formats;
    if (formats.size() < 2)
        return;
    // The order of this list sets the preference: {"44k", "48k"} leaves only "48k", and {"44k",
    // "96k"} only "44k". The chosen index then refers to the shortened list, so look it up through
    // GetFormats, not in the list passed in.
    for (const char16_t* preferred : {u"48k", u"44k"})
        if (std::find(formats.begin(), formats.end(), SString(preferred)) != formats.end())
        {
            m_Formats.assign(1, SString(preferred));
            return;
        }
}

bool SLibraryFormatDlg::Show(juce::Component* parent, juce::Component** /*sheet*/)
{
    SQueryLibraryFormatDlg content;
    content.SetEntries(m_LabelPrefix, m_Formats);
    const int result = RunModal(content, content.GetTitle(), parent);
    // Stored after Cancel as well, so the index counts as a choice only when Show returns true.
    m_lChosenIndex = content.GetChosenIndex();
    return result != 0;
}

SQueryLibraryFormatDlg::SQueryLibraryFormatDlg() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    AddLabel(m_BodyLabel, {20, 15, 460, 40}, m_StringPak->GetJuceString("TEXT_BODY"),
             juce::Justification::centredLeft);
    // Rows are 23 apart: the fourth label starts at 60 + 69 = 129 and ends at 154, just above the
    // buttons at 164.
    for (int i = 0; i < kMaxEntries; ++i)
    {
        AddCheckbox(m_Checkboxes[i], {55, 65 + 23 * i, 16, 16});
        m_Checkboxes[i].setRadioGroupId(kRadioGroup);
        AddLabel(m_EntryLabels[i], {71, 60 + 23 * i, i == 0 ? 260 : 400, 25}, "Main text here",
                 juce::Justification::centredLeft);
        // Only the first choice shows until entries fill the others.
        m_Checkboxes[i].setVisible(i == 0);
        m_EntryLabels[i].setVisible(i == 0);
    }
    // Matches the initial m_lChosenIndex of 0, so Add without any click picks the first entry.
    m_Checkboxes[0].setToggleState(true, juce::dontSendNotification);
    AddButton(m_Add, {380, 164, 100, 25}, m_StringPak->GetJuceString("BUTTON_ADD_TEXT"));
    AddButton(m_Cancel, {265, 164, 100, 25}, m_StringPak->GetJuceString("BUTTON_CANCEL"));
    SetKeyButtons(&m_Add, &m_Cancel);
    setSize(500, 204);
}

SQueryLibraryFormatDlg::~SQueryLibraryFormatDlg() = default;

void SQueryLibraryFormatDlg::SetEntries(const SString& prefix, const std::vector<SString>& formats)
{
    // Clamped to the fixed arrays: five formats fill four rows, and the fifth cannot be chosen.
    const int shown = static_cast<int>(std::min<size_t>(formats.size(), kMaxEntries));
    for (int i = 0; i < shown; ++i)
    {
        m_EntryLabels[i].setText(prefix.GetJuceString() + ": " + formats[static_cast<size_t>(i)].GetJuceString(),
                                 juce::dontSendNotification);
        m_EntryLabels[i].setVisible(true);
        m_Checkboxes[i].setVisible(true);
    }
}

juce::String SQueryLibraryFormatDlg::GetTitle() const
{
    return m_StringPak->GetJuceString("TITLE_TEXT");
}

void SQueryLibraryFormatDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Add)
    {
        EndWith(1);
        return;
    }
    if (button == &m_Cancel)
    {
        EndWith(0);
        return;
    }
    // Ticking one box of the group unticks the others, which report here too: only the ticked
    // one chooses.
    for (int i = 0; i < kMaxEntries; ++i)
        if (button == &m_Checkboxes[i] && button->getToggleState())
            m_lChosenIndex = i;
}
