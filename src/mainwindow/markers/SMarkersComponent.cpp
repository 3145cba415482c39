/*
 * Builds and lays out the markers panel and passes events between its two tables, its buttons and
 * the spotting tools. A marker selection sets the tools' scoring range, then both tables are
 * refreshed, and the tempo chosen in the second table feeds the search. Adding and removing go to
 * m_Tools, and OnTrackChanged rebuilds the rows when the marker track reports a change. Both table
 * models read from m_Tools, so its controller must be set before they are refreshed.
 */
#include "mainwindow/markers/SMarkersComponent.h"

#include <cmath>

#include "app/controllers/SQVRProjectController.h"
#include "sequence/tracks/SSeqTrackBase.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
constexpr std::uint32_t kMarkerTrackUsage = 8;

// Compares the image names one by one and returns the first match. An unknown name gives
// kImageNone, not an error, so a misspelt file name shows up only at run time.
UI_ImageEnum MarkersPanelImage(const char* name)
{
    for (int i = 0; i < kImageCount; ++i)
        if (SImage::GetImageName(static_cast<UI_ImageEnum>(i)) == name)
            return static_cast<UI_ImageEnum>(i);
    return kImageNone;
}

void SetUpMarkersTable(juce::TableListBox& table)
{
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::backgroundColourId, kBackgroundColor);
    table.getHeader().setStretchToFitActive(true);
    table.getHeader().setPopupMenuActive(false);
}
/** Whether a label's text fits on one line of its width at its font, within the label's border. */
bool MarkersHintFitsOneLine(const juce::Label& label, int width)
{
    const juce::BorderSize<int> border = label.getBorderSize();
    return label.getFont().getStringWidthFloat(label.getText()) <=
           static_cast<float>(width - border.getLeftAndRight());
}

/** The height of a label of two lines of its font within its border. */
int MarkersHintTwoLines(const juce::Label& label)
{
    // The font height is rounded up so that the second line is not cut: a height of 14 with a
    // border of 1 above and below gives 2 * 14 + 2 = 30.
    return 2 * static_cast<int>(std::ceil(label.getFont().getHeight())) + label.getBorderSize().getTopAndBottom();
}
} // namespace

SMarkersComponent::SMarkersComponent()
{
    setName("Markers");
    setWantsKeyboardFocus(true);
    // Without the sortable flag a row number can serve directly as an index into the model's list.
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    juce::TableHeaderComponent& markers = m_MarkerTable.getHeader();
    // The numbers are the column id, then the starting, smallest and largest width.
    // SMarkersTableModel picks the kind of cell by these ids, so both must change together.
    markers.addColumn("  ", 1, 25, 20, 30, flags);
    markers.addColumn("Time", 2, 85, 70, 100, flags);
    markers.addColumn("Name", 3, 120, 60, 1000, flags);
    markers.addColumn("Type", 4, 90, 90, 90, flags);
    SetUpMarkersTable(m_MarkerTable);
    m_MarkerTable.setMultipleSelectionEnabled(true);
    juce::TableHeaderComponent& tempos = m_TempoTable.getHeader();
    tempos.addColumn("Tempo", 1, 50, 40, 80, flags);
    tempos.addColumn("Rating", 2, 150, 50, 1000, flags);
    SetUpMarkersTable(m_TempoTable);

    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    for (juce::Label* label : {&m_Hint, &m_AutoShowLabel})
        label->setFont(juce::Font(14.0f));
    for (juce::Label* label : {&m_Hint, &m_TempoTitle, &m_SelectedTempo, &m_AutoShowLabel})
        label->setColour(juce::Label::textColourId, kTextColor);

    SImage::SetupSVGButton(MarkersPanelImage("MarkerAddBtn.svg"), m_Add);
    SImage::SetupSVGButton(MarkersPanelImage("MarkerRemoveBtn.svg"), m_Remove);
    m_Add.setTooltip("Add marker at playhead position");
    m_Remove.setTooltip("Remove selected marker");
    // Each id is the speed mode plus 1, since the combo box keeps id 0 for no selection;
    // comboBoxChanged takes the 1 off again.
    m_Speed.addItem("All", 1);
    m_Speed.addItem("Fast", 2);
    m_Speed.addItem("Moderate", 3);
    m_Speed.addItem("Slow", 4);
    m_Speed.setSelectedId(1, juce::dontSendNotification);
    m_Speed.addListener(this);
    m_Speed.setWantsKeyboardFocus(false);
    for (juce::TextButton* button : {&m_On, &m_Off})
    {
        button->setClickingTogglesState(true);
        button->setRadioGroupId(19);
    }
    m_On.setConnectedEdges(juce::Button::ConnectedOnRight);
    m_Off.setConnectedEdges(juce::Button::ConnectedOnLeft);
    m_Off.setToggleState(true, juce::dontSendNotification);
    for (juce::Button* button : std::initializer_list<juce::Button*>{&m_Add, &m_Remove, &m_On, &m_Off, &m_Show})
    {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->addListener(this);
    }
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &m_Title, &m_MarkerTable, &m_Add, &m_Remove, &m_Hint, &m_TempoTitle, &m_SelectedTempo, &m_Speed,
             &m_TempoTable, &m_On, &m_Off, &m_AutoShowLabel, &m_Show})
        addAndMakeVisible(*child);
    // This calls resized at once, which measures the hint labels, so their fonts must be set by
    // now.
    setSize(400, 400);
    UpdateButtons();
}

SMarkersComponent::~SMarkersComponent()
{
    m_Tools.SetSearch(nullptr);
    // The tables let go of their models while the panel's members still exist, so neither table
    // calls back during their destruction.
    m_MarkerTable.setModel(nullptr);
    m_TempoTable.setModel(nullptr);
}

void SMarkersComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a size of 400 by 400, t is 148: the marker table ends at 183, the buttons stand at 188,
    // and the tempo table runs from 218 to 365, which leaves 35 for the bottom row.
    const int t = static_cast<int>(static_cast<double>(h) * 0.37);
    m_Title.setBounds(10, 5, 100, 18);
    m_MarkerTable.setBounds(10, 35, std::max(0, w - 20), t);
    m_Add.setBounds(20, t + 40, 21, 15);
    m_Remove.setBounds(51, t + 40, 21, 15);
    // The two hints take a second line where one does not hold them (a narrow panel), so
    // they are never cut: the hint beside the buttons down to the tempo calculator's title, the
    // auto-show text between the ON/OFF pair and Show, below the tempo table.
    const int hintWidth = std::max(0, w - 90);
    if (MarkersHintFitsOneLine(m_Hint, hintWidth))
        m_Hint.setBounds(81, t + 40, hintWidth, 14);
    else
        m_Hint.setBounds(81, t + 39, hintWidth, MarkersHintTwoLines(m_Hint));
    m_TempoTitle.setBounds(10, t + 70, 130, 18);
    m_SelectedTempo.setBounds(10, t + 90, 50, 18);
    m_Speed.setBounds(10, t + 120, 130, 20);
    m_TempoTable.setBounds(160, t + 70, std::max(0, w - 170), std::max(0, h - t - 105));
    m_On.setBounds(10, h - 29, 30, 20);
    m_Off.setBounds(40, h - 29, 30, 20);
    // At a width of 400 one line gets 245 pixels, from 75 to 320. The two-line form is 10 wider
    // and ends at 330, still left of Show at 335.
    if (MarkersHintFitsOneLine(m_AutoShowLabel, std::max(0, w - 155)))
        m_AutoShowLabel.setBounds(75, h - 28, std::max(0, w - 155), 18);
    else
        m_AutoShowLabel.setBounds(75, h - 33, std::max(0, w - 145), MarkersHintTwoLines(m_AutoShowLabel));
    m_Show.setBounds(w - 65, h - 30, 55, 25);
}

void SMarkersComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kDarkBackgroundColor);
    g.fillRect(0, 0, getWidth(), 30);
}

bool SMarkersComponent::IsValidTempoSelected() const
{
    return m_TempoModel.GetSelectedTempo() > 0.0f;
}

void SMarkersComponent::GetTempoSearchParams(float& tempo, STime& start, STime& length) const
{
    if (!IsValidTempoSelected())
        return;
    tempo = m_TempoModel.GetSelectedTempo();
    const SRangeTime& range = m_Tools.GetScoringRange();
    start = range.GetStart();
    length = range.GetEnd() - range.GetStart();
}

// Takes a new list from the tools, not the model's rows, so it does not depend on the last
// UpdateTable. A row outside the list gives an empty pointer.
SElementPtr SMarkersComponent::GetMarkerAt(int row) const
{
    SElementList markers;
    m_Tools.GetMarkerVector(markers);
    if (row < 0 || row >= static_cast<int>(markers.size()))
        return {};
    return markers[static_cast<size_t>(row)];
}

// Both pointers stay null without a selection. The scoring range must be set first, because the
// refreshed marker rows compare their times with it; the buttons come last, because they read the
// tempo table's selection.
void SMarkersComponent::OnMarkerSelectionChanged()
{
    SElementMarker* first = nullptr;
    SElementMarker* last = nullptr;
    m_MarkerModel.GetFirstLastSelMarkers(first, last);
    m_Tools.DetermineRangeFromMarkers(first, last);
    m_MarkerModel.UpdateTable();
    m_TempoModel.UpdateTable();
    UpdateButtons();
}

// Carries the tools' selection over to the table. Only the first selected marker is looked up
// among the rows; with none selected, or one that has no row, the table's selection is cleared.
void SMarkersComponent::SelectMarker()
{
    SElementList selected;
    m_Tools.GetSelectedMarkersVector(selected);
    const SElementList& rows = m_MarkerModel.GetRows();
    if (!selected.empty())
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == selected.front())
            {
                m_MarkerTable.selectRow(static_cast<int>(i), false, true);
                m_MarkerTable.scrollToEnsureRowIsOnscreen(static_cast<int>(i));
                // Called directly because selectRow reports nothing when this row was already the
                // only one selected. It rebuilds the rows this loop walks, so the loop must end
                // here.
                OnMarkerSelectionChanged();
                return;
            }
    m_MarkerTable.deselectAllRows();
}

void SMarkersComponent::UpdateButtons()
{
    m_Add.setEnabled(m_Tools.IsEnabledAddMarker());
    m_Remove.setEnabled(m_MarkerTable.getNumSelectedRows() > 0);
    m_Show.setEnabled(m_TempoTable.getNumSelectedRows() > 0 && IsValidTempoSelected());
}

void SMarkersComponent::OnRemoveMarker()
{
    if (m_MarkerTable.getNumSelectedRows() == 0)
        return;
    const int row = m_MarkerTable.getSelectedRow(0);
    const SElementList& rows = m_MarkerModel.GetRows();
    if (row >= 0 && row < static_cast<int>(rows.size()))
        m_Tools.RemoveMarker(rows[static_cast<size_t>(row)]);
}

// Switching on searches at once for the tempo already selected; later selections search through
// STempoTableModel::selectedRowsChanged, which reads the flag.
void SMarkersComponent::OnShowInStoreToggle(bool on)
{
    m_bAutoShow = on;
    if (on)
    {
        if (IsValidTempoSelected())
            m_Tools.OnLaunchCurator(m_TempoModel.GetSelectedTempo(), false);
    }
    else if (m_ClearSearchText)
        m_ClearSearchText();
}

// Switching one radio button on also sends a click for the one it turns off, so ON and OFF act
// only while their own toggle state is set.
void SMarkersComponent::buttonClicked(juce::Button* button)
{
    if (button == &m_Add)
        m_Tools.AddMarker();
    else if (button == &m_Remove)
        OnRemoveMarker();
    else if (button == &m_On && m_On.getToggleState())
        OnShowInStoreToggle(true);
    else if (button == &m_Off && m_Off.getToggleState())
        OnShowInStoreToggle(false);
    else if (button == &m_Show)
        m_Tools.OnLaunchCurator(m_TempoModel.GetSelectedTempo(), true);
}

void SMarkersComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &m_Speed)
        return;
    // Ids 1 to 4 become modes 0 to 3; an empty selection, id 0, becomes -1 and is refused.
    const int mode = m_Speed.getSelectedId() - 1;
    if (mode < 0 || mode > 3)
        return;
    m_Tools.SetTempoRangeChoice(mode);
    m_TempoModel.UpdateTable();
}

bool SMarkersComponent::IsCurrent(const SProjectController* controller) const
{
    const SQVRProjectController* current = m_Tools.GetProjectController();
    return current != nullptr && controller == current;
}

// The tools take the controller first, since both tables fill themselves from the tools. A null
// controller, passed when the current project closes, goes the same way.
void SMarkersComponent::SwitchTo(SProjectController* controller)
{
    m_Tools.SetProjectController(controller);
    m_MarkerModel.UpdateTable();
    m_TempoModel.UpdateTable();
    UpdateButtons();
    repaint();
}

bool SMarkersComponent::OnDocumentOpened(SProjectController* controller)
{
    if (IsCurrent(controller))
        SwitchTo(controller);
    return true;
}

bool SMarkersComponent::OnDocumentClosed(SProjectController* controller)
{
    if (IsCurrent(controller))
        SwitchTo(nullptr);
    return true;
}

bool SMarkersComponent::OnDocumentSwitchCurrent(SProjectController* controller)
{
    SwitchTo(controller);
    return true;
}

bool SMarkersComponent::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (!IsCurrent(controller) || track == nullptr || !track->IsUsage(kMarkerTrackUsage))
        return true;
    if ((flags.m_Flags & kReloadChanges) != 0)
    {
        m_MarkerModel.UpdateTable();
        m_TempoModel.UpdateTable();
        repaint();
    }
    // The rows are rebuilt before SelectMarker looks the marker up in them, so that one just added
    // and selected already has its row.
    if ((flags.m_Flags & SElementBase::kChangeSelection) != 0)
    {
        m_MarkerModel.UpdateTable();
        SelectMarker();
    }
    return true;
}

bool SMarkersComponent::OnPlayheadLocate(SProjectController*, const STime*)
{
    // Add works at the playhead, so whether it is enabled is asked again after a move.
    UpdateButtons();
    return true;
}

bool SMarkersComponent::OnPlayStateChanged()
{
    UpdateButtons();
    return true;
}
