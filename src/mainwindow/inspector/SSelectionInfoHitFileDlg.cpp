/*
 * Lets the user choose a hit set in a combo box, a hit in a list and a volume on a slider, and
 * turns each choice into a command. Populate looks up the element's present set and hit in the
 * sound file manager and fills the combo box first, then the list, with m_bBusy raised so that its
 * own selections are not taken for edits. A new set refills the list and picks its first hit,
 * which then takes the same path as a click on a row. The slider works in square roots of the
 * gain, so values are squared on their way to the text and the command.
 */
#include "mainwindow/inspector/SSelectionInfoHitFileDlg.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/types/SVolumeConv.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/hitfiles/SHitFileInfo.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Null both for a missing controller and for one whose command controller is of another type, so
// callers need a single test.
SQVRCommandController* HitFileCommands(SQVRProjectController* controller)
{
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}

/** The hit set and hit of the element's sound, empty when the hit-file index has no record of it. */
SHitFileInfo HitOfElement(const SElementBase& element)
{
    SHitFileInfo info;
    if (const SSoundFile* file = element.GetSourceFile(); file != nullptr && SSoundFileMgr::Get() != nullptr)
        SSoundFileMgr::Get()->GetHitFileInfo(file->GetFile(), info);
    return info;
}
} // namespace

SSelectionInfoHitFileDlg::SSelectionInfoHitFileDlg()
{
    for (juce::Label* label : {&m_Caption, &m_VolumeLabel, &m_Level})
    {
        label->setColour(juce::Label::textColourId, kBrightTextColor);
        addAndMakeVisible(*label);
    }
    m_Level.setFont(juce::Font(14.0f));
    m_Level.setJustificationType(juce::Justification::centredRight);
    m_Sets.setWantsKeyboardFocus(false);
    m_Sets.setMouseClickGrabsKeyboardFocus(false);
    m_Sets.addListener(this);
    addAndMakeVisible(m_Sets);
    // The page is the list's model: rows come from m_Items by way of getNumRows and GetRowName.
    m_Hits.setModel(this);
    m_Hits.setWantsKeyboardFocus(false);
    m_Hits.setMouseClickGrabsKeyboardFocus(false);
    m_Hits.setColour(juce::ListBox::backgroundColourId, kComboBoxBackground);
    addAndMakeVisible(m_Hits);
    m_Volume.setSliderStyle(juce::Slider::LinearHorizontal);
    m_Volume.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The slider holds the root of the gain, so its top of 1.41 means a gain of about 1.99, close
    // to +6 dB. The interval of 0 makes it continuous.
    m_Volume.setRange(0.0, 1.41, 0.0);
    m_Volume.setValue(1.0, juce::dontSendNotification);
    m_Volume.addListener(this);
    addAndMakeVisible(m_Volume);
}

SSelectionInfoHitFileDlg::~SSelectionInfoHitFileDlg()
{
    // Detached here so that the list and the slider cannot call into the page while its members
    // are being destroyed.
    m_Hits.setModel(nullptr);
    m_Volume.removeListener(this);
}

// Leaves the widgets as they are; without an element, later row clicks and slider releases send no
// command.
void SSelectionInfoHitFileDlg::ResetData()
{
    m_pElement.reset();
    m_pController = nullptr;
}

void SSelectionInfoHitFileDlg::Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller)
{
    if (element == nullptr || controller == nullptr || element->GetType() != SElementBase::eElementBlock)
    {
        ResetData();
        return;
    }
    m_pElement = element;
    m_pController = controller;
    // Stays raised until the function returns, because selecting a row in PopulateHits calls
    // selectedRowsChanged.
    const juce::ScopedValueSetter<bool> busy(m_bBusy, true);
    const SHitFileInfo hit = HitOfElement(*element);
    PopulateHitGroups(hit.GetSetName().GetJuceString());
    PopulateHits(hit.GetSetName().GetJuceString(), hit.GetName().GetJuceString());
    const float gain = element->GetBlockVolume();
    // A negative gain is raised to 0 before the root, which would otherwise be NaN. A gain of 0.25
    // puts the slider at 0.5; one beyond the range stops at its end, while the text still shows
    // the gain itself.
    m_Volume.setValue(std::sqrt(std::max(0.0f, gain)), juce::dontSendNotification);
    m_Level.setText(SVolumeConv::GetDBJuceStringFromActualScale(gain, true), juce::dontSendNotification);
}

void SSelectionInfoHitFileDlg::PopulateHitGroups(const juce::String& set)
{
    m_Sets.clear(juce::dontSendNotification);
    std::vector<SMenuItemInfo> sets;
    if (SSoundFileMgr* files = SSoundFileMgr::Get())
        files->GetHitFileFolderMenuItems(sets);
    // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected". If no name matches,
    // the box stays without a selection.
    int id = 1;
    for (const SMenuItemInfo& item : sets)
    {
        const juce::String name = item.m_Text.GetJuceString();
        m_Sets.addItem(name, id);
        if (name == set)
            m_Sets.setSelectedId(id, juce::dontSendNotification);
        ++id;
    }
}

void SSelectionInfoHitFileDlg::PopulateHits(const juce::String& set, const juce::String& hit)
{
    m_Items.clear();
    if (SSoundFileMgr* files = SSoundFileMgr::Get())
        files->GetHitFilesMenuItems(SString(set), m_Items);
    // The list must be told after m_Items changes; the repaint covers a new set with the same
    // number of rows but other names.
    m_Hits.updateContent();
    m_Hits.repaint();
    for (int row = 0; row < getNumRows(); ++row)
        if (GetRowName(row) == hit)
        {
            m_Hits.selectRow(row, false, true);
            return;
        }
    // Deselecting reports a negative row, which selectedRowsChanged turns away.
    m_Hits.deselectAllRows();
}

// A row outside the list gives an empty string, so painting and comparing need no range check of
// their own.
juce::String SSelectionInfoHitFileDlg::GetRowName(int row) const
{
    return row >= 0 && row < static_cast<int>(m_Items.size()) ? m_Items[static_cast<size_t>(row)].m_Text.GetJuceString()
                                                              : juce::String();
}

void SSelectionInfoHitFileDlg::OnHitGroupChanged()
{
    if (m_Sets.getSelectedId() < 0)
        return;
    PopulateHits(m_Sets.getText(), {});
    if (getNumRows() > 0)
    {
        {
            // The flag mutes the list's own callback, which comes only if the selection changes.
            // The scope must end before the direct call below, which would otherwise return at
            // once; so one change of set makes at most one command.
            const juce::ScopedValueSetter<bool> busy(m_bBusy, true);
            m_Hits.selectRow(0, false, true);
        }
        selectedRowsChanged(0);
    }
}

void SSelectionInfoHitFileDlg::selectedRowsChanged(int row)
{
    if (m_bBusy || row < 0 || row >= getNumRows() || m_pElement == nullptr)
        return;
    SQVRCommandController* commands = HitFileCommands(m_pController);
    if (commands == nullptr)
        return;
    const juce::String set = m_Sets.getText();
    const juce::String hit = GetRowName(row);
    // The row of the element's own hit changes nothing.
    const SHitFileInfo current = HitOfElement(*m_pElement);
    // Both names are compared, since a hit of the same name in another set is a real change.
    if (hit == current.GetName().GetJuceString() && set == current.GetSetName().GetJuceString())
        return;
    commands->ChangeSelectedHitFile(SString(set), SString(hit));
}

// On a continuous slider exact unity is hard to hit. 0.99 becomes 1.0, while 0.98 and 1.02 stay;
// the band is about 0.35 dB to either side.
double SSelectionInfoHitFileDlg::SnapVolume(double position)
{
    return position > 0.98 && position < 1.02 ? 1.0 : position;
}

// Runs during a drag and updates only the text: position 0.5 gives a gain of 0.25, shown as about
// -12 dB. The element's volume waits for the release.
void SSelectionInfoHitFileDlg::OnVolumeChanged()
{
    const double v = SnapVolume(m_Volume.getValue());
    m_Level.setText(SVolumeConv::GetDBJuceStringFromActualScale(static_cast<float>(v * v), true),
                    juce::dontSendNotification);
}

void SSelectionInfoHitFileDlg::OnVolumeReleased()
{
    SQVRCommandController* commands = HitFileCommands(m_pController);
    if (m_pElement == nullptr || commands == nullptr)
        return;
    const double v = SnapVolume(m_Volume.getValue());
    // Moves the thumb to the snapped value without a further callback, so it agrees with the gain
    // sent below.
    m_Volume.setValue(v, juce::dontSendNotification);
    // A second reference keeps the element alive if the command leads to a Populate or ResetData
    // that drops m_pElement.
    const std::shared_ptr<SElementBase> element = m_pElement;
    commands->SetHitFileVolume(element, static_cast<float>(v * v));
}

void SSelectionInfoHitFileDlg::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kComboBoxBackground);
    g.setColour(selected ? kBrightTextColor : kTextColor);
    g.setFont(juce::Font(14.0f));
    g.drawText(GetRowName(row), 0, 0, width, height, juce::Justification::centredLeft);
}

void SSelectionInfoHitFileDlg::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &m_Sets && !m_bBusy)
        OnHitGroupChanged();
}

void SSelectionInfoHitFileDlg::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &m_Volume)
        OnVolumeChanged();
}

void SSelectionInfoHitFileDlg::sliderDragEnded(juce::Slider* slider)
{
    if (slider == &m_Volume)
        OnVolumeReleased();
}

void SSelectionInfoHitFileDlg::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Caption.setBounds(10, 5, 100, 18);
    m_Sets.setBounds(10, 28, w - 20, 25);
    // 81 is the top of 58, a gap of 5 and the volume row of 18, so the list ends 5 pixels above
    // that row.
    m_Hits.setBounds(10, 58, w - 20, h - 81);
    m_VolumeLabel.setBounds(10, h - 18, 60, 18);
    m_Volume.setBounds(65, h - 18, w - 135, 18);
    m_Level.setBounds(w - 70, h - 18, 60, 18);
}
