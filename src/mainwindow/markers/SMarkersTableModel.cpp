/*
 * Fills the marker table with cell components and turns what the user does in them into calls on
 * the spotting tools. UpdateTable copies the tools' marker list into m_Rows, and the table then
 * asks refreshComponentForCell for each visible cell. Cells keep a row number, not a marker, so
 * the row is checked against m_Rows again when an edit arrives. A change of selection goes to the
 * tools first and then to the panel, which sets the scoring range and refreshes this table.
 */
#include "mainwindow/markers/SMarkersTableModel.h"

#include "foundation/time/STimeParser.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "project/document/SProjectData.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
// These ids match the columns added in SMarkersComponent's constructor, and the range check in
// refreshComponentForCell needs them to be consecutive.
constexpr int kMarkerColumnIcon = 1;
constexpr int kMarkerColumnTime = 2;
constexpr int kMarkerColumnName = 3;
constexpr int kMarkerColumnType = 4;
constexpr double kMarkerRangeTolerance = 1e-5;
} // namespace

// ----- cells -----

SMarkerTextEntryCell::SMarkerTextEntryCell(SMarkersTableModel& model) : m_Model(model)
{
    // A double-click opens the editor, a single click does not, and losing the focus keeps the
    // typed text instead of discarding it.
    setEditable(false, true, false);
    setColour(juce::Label::textColourId, kTextColor);
    setColour(juce::Label::textWhenEditingColourId, kBrightTextColor);
    setFont(juce::Font(14.0f));
}

// The cell receives the click in place of the table's row, so it has to ask for the row selection
// itself.
void SMarkerTextEntryCell::mouseDown(const juce::MouseEvent& e)
{
    m_Model.SelectRowsForClick(m_iRow, e.mods);
    juce::Label::mouseDown(e);
}

void SMarkerTextEntryCell::textWasEdited()
{
    m_Model.TextChanged(m_iColumn, m_iRow, getText());
}

SMarkerTypeCell::SMarkerTypeCell(SMarkersTableModel& model) : m_Model(model)
{
    addItem("Marker", 1);
    addItem("Music In", 2);
    addItem("Music Out", 3);
    setWantsKeyboardFocus(false);
    addListener(this);
}

SMarkerTypeCell::~SMarkerTypeCell()
{
    removeListener(this);
}

void SMarkerTypeCell::comboBoxChanged(juce::ComboBox*)
{
    m_Model.TypeChanged(0, m_iRow, getSelectedId() - 1);
}

// ----- the model -----

SMarkersTableModel::SMarkersTableModel(SMarkersComponent& panel)
    : m_Panel(panel), m_pInRange(SImage::GetDrawable("MarkerSelected.svg", false))
{
}

SMarkersTableModel::~SMarkersTableModel() = default;

void SMarkersTableModel::UpdateTable()
{
    m_Rows.clear();
    m_Panel.GetTools().GetMarkerVector(m_Rows);
    // The table asks for the row count and the cells again here, so m_Rows must be complete. If
    // selected rows have vanished, this can also call selectedRowsChanged.
    m_Panel.GetMarkerTable().updateContent();
    m_Panel.GetMarkerTable().repaint();
}

SElementMarker* SMarkersTableModel::MarkerAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return nullptr;
    return dynamic_cast<SElementMarker*>(m_Rows[static_cast<size_t>(row)].get());
}

void SMarkersTableModel::GetFirstLastSelMarkers(SElementMarker*& first, SElementMarker*& last) const
{
    const juce::SparseSet<int> rows = m_Panel.GetMarkerTable().getSelectedRows();
    if (rows.isEmpty())
        return;
    // The set is sorted by row, whatever the order of the clicks: rows 7, 2 and 5 give the markers
    // of 2 and 7. A single row gives the same marker twice.
    first = MarkerAt(rows[0]);
    last = MarkerAt(rows[rows.size() - 1]);
}

void SMarkersTableModel::TextChanged(int column, int row, const juce::String& text)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return;
    const SElementPtr marker = m_Rows[static_cast<size_t>(row)];
    if (column == kMarkerColumnTime)
    {
        STime time;
        // A relative entry counts from the project's start; a time past the longest project is refused.
        if (STimeParser::GetProperTimeString(SString(text), STime(0.0), nullptr, &time, eFieldFormatWithHours) &&
            time.GetSeconds() <= SProjectData::s_tMaxProjectLength.GetSeconds() + kMarkerRangeTolerance)
            m_Panel.GetTools().MoveMarker(marker, time);
        // Runs for a refused entry too, so that the cell shows the marker's real time again
        // instead of the typed text.
        UpdateTable();
    }
    else if (column == kMarkerColumnName)
        m_Panel.GetTools().RenameMarker(marker, SString(text));
}

void SMarkersTableModel::TypeChanged(int, int row, int type)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || type < 0 || type > 2)
        return;
    m_Panel.GetTools().ChangeMarkerType(m_Rows[static_cast<size_t>(row)],
                                        static_cast<SElementMarker::eMarkerType>(type));
}

void SMarkersTableModel::SelectRowsForClick(int row, const juce::ModifierKeys& mods)
{
    m_Panel.GetMarkerTable().selectRowsBasedOnModifierKeys(row, mods, false);
}

void SMarkersTableModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : (row % 2 == 1 ? kBackgroundColor : kTableDarkRowColor));
}

// The returned component belongs to the table, and an existing one must be either handed back or
// deleted. Once the unique_ptr holds it, returning null or replacing it deletes the old cell,
// while release hands it back.
juce::Component* SMarkersTableModel::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    SElementMarker* marker = MarkerAt(row);
    if (marker == nullptr || column < kMarkerColumnIcon || column > kMarkerColumnType)
        return existing;
    // The toolkit hands the cell's component to the model; one of another kind is replaced.
    std::unique_ptr<juce::Component> cell(existing);
    if (column == kMarkerColumnIcon)
    {
        const SRangeTime& range = m_Panel.GetTools().GetScoringRange();
        const double start = marker->GetStart().GetSeconds();
        // With a range of 10 s to 20 s, a marker at 20.000005 s still counts as inside and one at
        // 20.1 s does not.
        const bool inside = start >= range.GetStart().GetSeconds() - kMarkerRangeTolerance &&
                            start <= range.GetEnd().GetSeconds() + kMarkerRangeTolerance;
        if (!inside || m_pInRange == nullptr)
            return nullptr;
        if (dynamic_cast<juce::Drawable*>(cell.get()) != nullptr)
            return cell.release();
        auto icon = m_pInRange->createCopy();
        icon->setTransformToFit(juce::Rectangle<float>(0.0f, 3.0f, 25.0f, 16.0f), juce::RectanglePlacement::centred);
        // Clicks pass through the icon to the table's row, which then does the selecting.
        icon->setInterceptsMouseClicks(false, false);
        return icon.release();
    }
    if (column == kMarkerColumnType)
    {
        if (dynamic_cast<SMarkerTypeCell*>(cell.get()) == nullptr)
            cell = std::make_unique<SMarkerTypeCell>(*this);
        auto* type = static_cast<SMarkerTypeCell*>(cell.get());
        type->SetRow(row);
        // The asynchronous notification keeps TypeChanged from running while the table is still
        // building its cells.
        type->setSelectedId(static_cast<int>(marker->GetMarkerType()) + 1, juce::sendNotificationAsync);
        return cell.release();
    }
    // A text cell is kept where possible: its own mouseDown changes the selection, which can
    // refresh the table and come back here before that mouseDown has finished.
    if (dynamic_cast<SMarkerTextEntryCell*>(cell.get()) == nullptr)
        cell = std::make_unique<SMarkerTextEntryCell>(*this);
    auto* text = static_cast<SMarkerTextEntryCell*>(cell.get());
    text->SetPlace(column, row);
    if (column == kMarkerColumnTime)
        text->setText(STimeParser::GetString(marker->GetStart(), eTimeParserConvActualFrameRate, true, false)
                          .GetJuceString(),
                      juce::dontSendNotification);
    else
        text->setText(marker->GetName(false).GetJuceString(), juce::dontSendNotification);
    return cell.release();
}

void SMarkersTableModel::backgroundClicked(const juce::MouseEvent&)
{
    m_Panel.GetMarkerTable().deselectAllRows();
}

void SMarkersTableModel::selectedRowsChanged(int lastRow)
{
    // After a deselection lastRow is -1 and MarkerAt gives null, so the tools get no click, but
    // the panel still updates its range.
    if (MarkerAt(lastRow) != nullptr)
        m_Panel.GetTools().OnMarkerLeftClick(m_Rows[static_cast<size_t>(lastRow)]);
    m_Panel.OnMarkerSelectionChanged();
}
