/*
 * Lets the user set up a soundtrack export, writing each choice straight into the settings record
 * and asking the controller to describe the result. Show fills the controls, corrects an export
 * type that needs a missing selection, refreshes the details and then runs the dialog. While it is
 * open, the listener callbacks carry changes from the controls to the record. The markers row
 * exists from construction but takes part only after SetShowMarkersUI(true), which belongs before
 * Show because the filling step reads that flag. The marker combo contents are shared with the
 * cut-video dialog.
 */
#include "project/exporter/SExportDlg.h"

#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportControllerBase.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Selects the item of the record's value (id = value + 1) without notification. */
void ExportDlgSelect(juce::ComboBox& box, long value)
{
    box.setSelectedId(static_cast<int>(value + 1), juce::dontSendNotification);
}
} // namespace

SExportDlg::SExportDlg() : m_pStringPak(SText::Get()->GetStringPak(__FILE__))
{
    const auto left = juce::Justification::centredLeft;
    AddLabel(m_ExportLabel, {10, 12, 70, 18}, Text("TEXT_EXPORT"), left);
    // Ids 2 to 7 stand for record values 1 to 6. EnableExportTypeOptions addresses items by these
    // ids, so renumbering one here means changing it there too.
    m_ExportType.addItem(Text("COMBO_COMPLETE_SOUNTRACK"), 2);
    m_ExportType.addItem(Text("COMBO_MOVIE_AND_SOUNDTRACK"), 3);
    m_ExportType.addItem(Text("COMBO_CURRENT_SELECTION"), 4);
    m_ExportType.addSeparator();
    m_ExportType.addItem(Text("COMBO_EACH_TRACK_INTO_FILE"), 5);
    m_ExportType.addItem(Text("COMBO_LAYERS_INTO_SEPARATE_FILES"), 6);
    m_ExportType.addItem(Text("COMBO_SELECTED_BLOCKS_INTO_SEPARATE_FILES"), 7);
    m_ExportType.setSelectedId(2, juce::dontSendNotification);
    m_ExportType.setBounds(80, 10, 300, 22);
    m_ExportType.addListener(this);
    addAndMakeVisible(m_ExportType);

    AddLabel(m_SoundFormatLabel, {20, 45, 120, 18}, Text("TEXT_SOUND_FORMAT"), left);
    m_SoundFormat.addItem(Text("COMBO_AUDIO_CD"), 3);
    m_SoundFormat.addItem(Text("COMBO_DV"), 4);
    m_SoundFormat.setBounds(140, 43, 240, 22);
    m_SoundFormat.addListener(this);
    addAndMakeVisible(m_SoundFormat);

    m_Details.setMultiLine(true, true);
    m_Details.setReadOnly(true);
    m_Details.setText("Export details...", false);
    m_Details.setBounds(20, 70, 460, 110);
    addAndMakeVisible(m_Details);

    // The markers row is there from the start, hidden until the caller asks for it.
    AddCheckbox(m_MarkersCheck, {20, 210, 16, 16});
    m_MarkersCheck.setClickingTogglesState(true);
    AddLabel(m_MarkersLabel, {36, 209, 120, 18}, Text("TEXT_MARKERS"), left);
    SExportDlg::FillMarkerCombos(m_MarkerKind, m_MarkerTarget, [this](const char* id) { return Text(id); });
    m_MarkerKind.setBounds(156, 207, 120, 22);
    m_MarkerKind.addListener(this);
    // addChildComponent adds the combo without making it visible, unlike addAndMakeVisible.
    addChildComponent(m_MarkerKind);
    AddLabel(m_ForLabel, {276, 209, 30, 18}, Text("TEXT_FOR"), left);
    m_MarkerTarget.setBounds(306, 207, 174, 22);
    m_MarkerTarget.addListener(this);
    addChildComponent(m_MarkerTarget);

    // The zero y positions in this bottom row are provisional; resized places the row against the
    // lower edge.
    AddLabel(m_FileTypeLabel, {10, 0, 100, 18}, Text("TEXT_FILE_TYPE"), left);
    m_FileType.addItem("AIFF", 2);
    m_FileType.addItem("WAVE", 1);
    m_FileType.setSelectedId(2, juce::dontSendNotification);
    m_FileType.addListener(this);
    addAndMakeVisible(m_FileType);
    AddButton(m_Cancel, {280, 0, 100, 25}, Text("BUTTON_CANCEL"));
    AddButton(m_Export, {390, 0, 100, 25}, Text("BUTTON_EXPORT"));
    SetKeyButtons(&m_Export, &m_Cancel);

    ShowMarkersUI(false);
    setSize(kWidth, kHeight);
}

SExportDlg::~SExportDlg() = default;

// The text callback lets each dialog supply strings from its own string pack. Items are appended
// without clearing the boxes, and JUCE expects unique ids within a box, so a pair of combos should
// be filled only once.
void SExportDlg::FillMarkerCombos(juce::ComboBox& kind, juce::ComboBox& target,
                                  const std::function<juce::String(const char*)>& text)
{
    kind.addItem(text("MARKERS_BEAT"), 1);
    kind.addItem(text("MARKERS_STRONG_BEAT"), 2);
    kind.addItem(text("MARKERS_BLOCK"), 3);
    kind.addItem(text("MARKERS_SECTION"), 4);
    kind.addItem(text("MARKERS_FILE"), 5);
    kind.setSelectedId(4, juce::dontSendNotification);
    target.addItem(text("TARGET_ADOBE_PREMIERE"), 1);
    target.addItem(text("TARGET_FCPX"), 2);
    target.addItem(text("TARGET_AVID_MC"), 3);
    target.setSelectedId(1, juce::dontSendNotification);
}

juce::String SExportDlg::Text(const char* id) const
{
    SString key;
    key.AssignCString(id);
    return m_pStringPak->GetString(key).GetJuceString();
}

void SExportDlg::SetShowMarkersUI(bool show)
{
    m_bShowMarkersUI = show;
    // The markers row adds 30 pixels of height (241 to 271). The size change makes JUCE call
    // resized, which moves the bottom row down or up with the edge.
    setSize(kWidth, show ? kHeightWithMarkers : kHeight);
    ShowMarkersUI(show);
}

void SExportDlg::ShowMarkersUI(bool show)
{
    // This changes visibility only; whether the kind and target can be used is decided separately
    // by EnableMarkersUI.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_MarkersCheck, &m_MarkersLabel, &m_MarkerKind,
                                                                      &m_ForLabel, &m_MarkerTarget})
        c->setVisible(show);
}

int SExportDlg::Show()
{
    // The order matters: EnableExportTypeOptions examines the item that InitializeOptions selected
    // and may change the record, so the details are fetched last to describe the corrected choice.
    InitializeOptions();
    EnableExportTypeOptions();
    SetDetailInfo();
    return SCrossPlatformDlg::RunModal(*this, "Export Soundtrack", SModalBox::FrontWindow());
}

void SExportDlg::InitializeOptions()
{
    if (m_pSettings == nullptr)
        return;
    ExportDlgSelect(m_ExportType, m_pSettings->m_lExportType);
    ExportDlgSelect(m_SoundFormat, m_pSettings->m_eQuality);
    ExportDlgSelect(m_FileType, m_pSettings->m_eFileType);
    // Clearing the flag before the check box is set stops a record that still has markers on from
    // exporting them while the user cannot see the option.
    if (!m_bShowMarkersUI)
        m_pSettings->m_bExportMarkers = false;
    m_MarkersCheck.setToggleState(m_pSettings->m_bExportMarkers, juce::dontSendNotification);
    EnableMarkersUI(m_pSettings->m_bExportMarkers);
    ExportDlgSelect(m_MarkerKind, m_pSettings->m_lMarkerKind);
    ExportDlgSelect(m_MarkerTarget, m_pSettings->m_lMarkerTarget);
}

void SExportDlg::EnableMarkersUI(bool on)
{
    m_MarkerKind.setEnabled(on);
    m_ForLabel.setEnabled(on);
    m_MarkerTarget.setEnabled(on);
}

void SExportDlg::EnableExportTypeOptions()
{
    if (m_pProject == nullptr)
        return;
    const bool selection = !m_pProject->GetSelectedElements().empty();
    m_ExportType.setItemEnabled(3, m_bHaveVideo);
    m_ExportType.setItemEnabled(4, selection);
    m_ExportType.setItemEnabled(7, selection);
    const int current = m_ExportType.getSelectedId();
    // Items 4 and 7 both need a selection. With id 7 chosen (record value 6) and nothing selected,
    // the box goes back to id 2 and the record to 1.
    if (!selection && (current == 4 || current == 7))
    {
        // Without a notification comboBoxChanged does not run, so the record is updated by hand
        // below.
        m_ExportType.setSelectedId(2, juce::dontSendNotification);
        if (m_pSettings != nullptr)
            m_pSettings->m_lExportType = 1;
    }
}

void SExportDlg::SetDetailInfo()
{
    // Without a record or a controller, the text already in the box stays.
    if (m_pSettings == nullptr || m_pController == nullptr)
        return;
    m_Details.setText(m_pController->ExportInfoString(*m_pSettings).GetJuceString(), true);
}

void SExportDlg::resized()
{
    // Measuring from the bottom lets one layout serve both heights: the buttons sit at y 206 when
    // the dialog is 241 high and at 236 when it is 271 high.
    const int h = getHeight();
    m_FileTypeLabel.setBounds(10, h - 32, 100, 18);
    m_FileType.setBounds(90, h - 34, 80, 22);
    m_Cancel.setBounds(280, h - 35, 100, 25);
    m_Export.setBounds(390, h - 35, 100, 25);
}

void SExportDlg::paint(juce::Graphics& g)
{
    g.setColour(kLightBackgroundColor);
    // The rectangle is given by its edges, so it is 480 by 160 pixels. It lies behind the sound
    // format and details and ends above the markers row at y 207.
    g.fillRect(juce::Rectangle<int>::leftTopRightBottom(10, 37, 490, 197));
}

void SExportDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_MarkersCheck)
    {
        const bool on = m_MarkersCheck.getToggleState();
        if (m_pSettings != nullptr)
            m_pSettings->m_bExportMarkers = on;
        // Done outside the check for a record, so the combos follow the check box even without
        // one.
        EnableMarkersUI(on);
    }
    else if (button == &m_Cancel)
        OnCancelClicked();
    else if (button == &m_Export)
        OnExportClicked();
}

void SExportDlg::comboBoxChanged(juce::ComboBox* box)
{
    if (m_pSettings == nullptr)
        return;
    // Reverses the shift made in ExportDlgSelect: choosing id 4 stores 3.
    const long value = box->getSelectedId() - 1;
    if (box == &m_ExportType)
    {
        m_pSettings->m_lExportType = value;
        // The details are fetched after the record is written, since the controller builds its
        // text from the record. Only the export type and the sound format trigger a refresh.
        SetDetailInfo();
    }
    else if (box == &m_SoundFormat)
    {
        m_pSettings->m_eQuality = static_cast<SExportSettings::ExportQuality>(value);
        SetDetailInfo();
    }
    else if (box == &m_MarkerKind)
        m_pSettings->m_lMarkerKind = value;
    else if (box == &m_MarkerTarget)
        m_pSettings->m_lMarkerTarget = value;
    else if (box == &m_FileType)
        m_pSettings->m_eFileType = static_cast<SExportSettings::ExportFileType>(value);
}
