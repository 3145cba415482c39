/*
 * Lets the user choose the markers and audio format for a cut-video export and stores each choice
 * directly in the settings record. Show first fills the controls from the record and the project's
 * selection, then runs the dialog; the listener callbacks write later changes back. Those changes
 * are already in the record when the dialog closes, and Cancel does not undo them. The settings
 * and project pointers are checked before use, so the dialog also works without them. They need to
 * be set before Show, which reads them to fill the controls.
 */
#include "project/exporter/SExportCutVideoDlg.h"

#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportDlg.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
// JUCE uses id 0 for "nothing selected", so a record value of 0 has to become id 1. Sending no
// notification keeps comboBoxChanged from writing the value straight back.
void Select(juce::ComboBox& box, long value)
{
    box.setSelectedId(static_cast<int>(value + 1), juce::dontSendNotification);
}

/** Every target but Avid's marker list goes with an audio file. */
bool TakesAudioFile(long target)
{
    // 2 is the record value behind id 3, which SExportDlg::FillMarkerCombos gives the Avid item;
    // the two must change together.
    return target != 2;
}
} // namespace

SExportCutVideoDlg::SExportCutVideoDlg() : m_pStringPak(SText::Get()->GetStringPak(__FILE__))
{
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;
    AddLabel(m_MarkersLabel, {20, 17, 120, 18}, Text("TEXT_MARKERS"), left);
    SExportDlg::FillMarkerCombos(m_MarkerKind, m_MarkerTarget, [this](const char* id) { return Text(id); });
    m_MarkerKind.setBounds(140, 15, 120, 22);
    m_MarkerKind.addListener(this);
    addAndMakeVisible(m_MarkerKind);
    AddLabel(m_ForLabel, {260, 17, 30, 18}, Text("TEXT_FOR"), left);
    m_MarkerTarget.setBounds(290, 15, 174, 22);
    m_MarkerTarget.addListener(this);
    addAndMakeVisible(m_MarkerTarget);

    AddCheckbox(m_OnlySelected, {20, 66, 16, 16});
    // JUCE flips the state before it calls buttonClicked, so the handler reads the new state.
    m_OnlySelected.setClickingTogglesState(true);
    AddLabel(m_OnlySelectedLabel, {36, 65, 300, 18}, Text("TEXT_ONLY_SELECTED"), left);

    AddLabel(m_SoundFormatLabel, {20, 116, 120, 18}, Text("TEXT_SOUND_FORMAT"), right);
    m_SoundFormat.addItem(Text("COMBO_AUDIO_CD"), 3);
    m_SoundFormat.addItem(Text("COMBO_DV"), 4);
    m_SoundFormat.setBounds(140, 115, 240, 22);
    m_SoundFormat.addListener(this);
    addAndMakeVisible(m_SoundFormat);
    AddLabel(m_FileTypeLabel, {20, 146, 120, 18}, Text("TEXT_FILE_TYPE"), right);
    m_FileType.addItem("AIFF", 2);
    m_FileType.addItem("WAVE", 1);
    m_FileType.setSelectedId(2, juce::dontSendNotification);
    m_FileType.setBounds(140, 145, 80, 22);
    m_FileType.addListener(this);
    addAndMakeVisible(m_FileType);

    AddButton(m_Cancel, {270, 165, 100, 25}, Text("BUTTON_CANCEL"));
    AddButton(m_Export, {380, 165, 100, 25}, Text("BUTTON_EXPORT"));
    SetKeyButtons(&m_Export, &m_Cancel);
    setSize(kWidth, kHeight);
}

SExportCutVideoDlg::~SExportCutVideoDlg() = default;

juce::String SExportCutVideoDlg::Text(const char* id) const
{
    SString key;
    key.AssignCString(id);
    return m_pStringPak->GetString(key).GetJuceString();
}

int SExportCutVideoDlg::Show()
{
    InitializeOptions();
    return SCrossPlatformDlg::RunModal(*this, "Cut-Video-To-Music", SModalBox::FrontWindow());
}

void SExportCutVideoDlg::InitializeOptions()
{
    if (m_pSettings != nullptr)
    {
        Select(m_MarkerKind, m_pSettings->m_lMarkerKind);
        Select(m_MarkerTarget, m_pSettings->m_lMarkerTarget);
        Select(m_SoundFormat, m_pSettings->m_eQuality);
        Select(m_FileType, m_pSettings->m_eFileType);
        // Select sends no notification, so OnMarkerTargetChanged does not run here and the enabled
        // state has to be set directly.
        EnableFileOptions(TakesAudioFile(m_pSettings->m_lMarkerTarget));
    }
    if (m_pProject != nullptr)
    {
        const bool selection = !m_pProject->GetSelectedElements().empty();
        m_OnlySelected.setEnabled(selection);
        m_OnlySelectedLabel.setEnabled(selection);
        // Type 3 stands for the selected blocks. Type 3 with a selection ticks the box; type 3
        // without one, or any other type, leaves it clear and puts 1 in the record.
        const bool on = selection && m_pSettings != nullptr && m_pSettings->m_lExportType == 3;
        m_OnlySelected.setToggleState(on, juce::dontSendNotification);
        if (!on && m_pSettings != nullptr)
            m_pSettings->m_lExportType = 1;
    }
}

void SExportCutVideoDlg::EnableFileOptions(bool on)
{
    m_SoundFormatLabel.setEnabled(on);
    m_SoundFormat.setEnabled(on);
    m_FileTypeLabel.setEnabled(on);
    m_FileType.setEnabled(on);
}

void SExportCutVideoDlg::OnExportClicked()
{
    // Set before the dialog ends, so the flag is in place once Show returns 1; Cancel leaves it as
    // it was.
    if (m_pSettings != nullptr)
        m_pSettings->m_bExportMarkers = true;
    EndWith(1);
}

void SExportCutVideoDlg::OnMarkerTargetChanged()
{
    const long target = m_MarkerTarget.getSelectedId() - 1;
    if (m_pSettings != nullptr)
        m_pSettings->m_lMarkerTarget = target;
    EnableFileOptions(TakesAudioFile(target));
}

void SExportCutVideoDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_OnlySelected)
    {
        if (m_pSettings != nullptr)
            m_pSettings->m_lExportType = m_OnlySelected.getToggleState() ? 3 : 1;
    }
    else if (button == &m_Cancel)
        OnCancelClicked();
    else if (button == &m_Export)
        OnExportClicked();
}

void SExportCutVideoDlg::comboBoxChanged(juce::ComboBox* box)
{
    const long value = box->getSelectedId() - 1;
    if (box == &m_MarkerTarget)
    {
        // Handled before the check for a record, because the audio controls must follow the target
        // even when there is nothing to write to.
        OnMarkerTargetChanged();
        return;
    }
    if (m_pSettings == nullptr)
        return;
    if (box == &m_SoundFormat)
        m_pSettings->m_eQuality = static_cast<SExportSettings::ExportQuality>(value);
    else if (box == &m_MarkerKind)
        m_pSettings->m_lMarkerKind = value;
    else if (box == &m_FileType)
        m_pSettings->m_eFileType = static_cast<SExportSettings::ExportFileType>(value);
}
