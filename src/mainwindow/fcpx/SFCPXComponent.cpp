/*
 * Lists the imported project's markers in a table and turns the selected rows into a search
 * length. Initialize copies the markers into m_Rows, which feeds the row count, the cell texts and
 * the measuring. A selection change runs MeasureSelection over those rows and passes the length to
 * the owner's hook. After each change to m_Rows the table has to be told through updateContent, or
 * its row count no longer matches.
 */
#include "mainwindow/fcpx/SFCPXComponent.h"

#include <cmath>

#include "curator/controller/SCuratorController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/STimeParser.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** A length or duration at most this far from 0 is none. */
constexpr double kFCPXNoLength = 1e-5;

// Takes the absolute value, so tiny rounding differences on either side of zero count as none:
// 0.000005 s is none, 0.04 s is a length.
bool FCPXIsNone(const STime& t)
{
    return std::abs(t.GetSeconds()) <= kFCPXNoLength;
}

/** Whether the row's name is the word, ignoring case. */
bool FCPXNamed(const SMarkerInfo& row, const char* word)
{
    return row.GetName().GetJuceString().equalsIgnoreCase(word);
}

juce::String FCPXTimeText(const STime& t)
{
    return STimeParser::GetString(t, eTimeParserConvActualFrameRate, false, false).GetJuceString();
}
} // namespace

SFCPXComponent::SFCPXComponent(SCuratorController* curator) : m_pCurator(curator)
{
    setName("Final Cut Pro X Import");
    // A click on the panel gives it the keyboard focus, so its frame becomes the active one.
    setWantsKeyboardFocus(true);

    m_Title.setText("FCPX Import", juce::dontSendNotification);
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    // Clicks on the title fall through to the panel, so they give it the focus too.
    m_Title.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Title);

    m_Table.setModel(this);
    m_Table.setOutlineThickness(1);
    m_Table.setMultipleSelectionEnabled(true);
    juce::TableHeaderComponent& header = m_Table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    // The numbers are the starting, smallest and largest width; -1 leaves the name column without
    // an upper limit.
    header.addColumn("Marker Name", kColumnName, 200, 100, -1, flags);
    header.addColumn("Type", kColumnType, 30, 20, 40, flags);
    header.addColumn("Start", kColumnStart, 90, 70, 120, flags);
    header.addColumn("Duration", kColumnDuration, 90, 70, 120, flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    addAndMakeVisible(m_Table);

    m_CloseButton.addListener(this);
    addAndMakeVisible(m_CloseButton);
    setSize(400, 400);
}

SFCPXComponent::~SFCPXComponent()
{
    m_CloseButton.removeListener(this);
    // Detaches the model first, so the table can't call back into this object while its members
    // are being destroyed.
    m_Table.setModel(nullptr);
}

void SFCPXComponent::Initialize()
{
    // Without a controller the title ends after the colon and the table is empty.
    const juce::String name = m_pCurator != nullptr ? m_pCurator->GetExternalProjectName().GetJuceString() : juce::String();
    m_Title.setText("Final Cut Pro X Project: " + name, juce::dontSendNotification);
    m_Rows.clear();
    if (m_pCurator != nullptr)
        m_pCurator->GetMarkerInfo(m_Rows);
    m_Table.updateContent();
    m_Table.repaint();
}

void SFCPXComponent::Close()
{
    m_Rows.clear();
    m_Table.updateContent();
    // Losing the selection can call selectedRowsChanged, which ignores an empty selection, so
    // closing the panel leaves the search length as it was.
    m_Table.deselectAllRows();
    m_Table.repaint();
    if (m_Hide)
        m_Hide();
}

juce::String SFCPXComponent::KindLetter(const SMarkerInfo& row)
{
    switch (row.GetSubType())
    {
    case SElementMarker::eMarkerPlaceholder:
        return "S";
    case SElementMarker::eMarkerChapter:
        return "C";
    case SElementMarker::eMarkerOrdinary:
    {
        // Only the exact words: "In" is an ordinary marker here, though it measures as "in".
        const juce::String name = row.GetName().GetJuceString();
        if (name == "in")
            return "I";
        if (name == "out")
            return "O";
        return "G";
    }
    default:
        return {};
    }
}

STime SFCPXComponent::MeasureSelection(const std::vector<SMarkerInfo>& rows, const juce::SparseSet<int>& selected)
{
    const int count = static_cast<int>(rows.size());
    std::vector<int> chosen;
    // Row numbers outside the rows are dropped. The set yields its numbers in ascending order, so
    // front and back below are the topmost and bottommost chosen rows.
    for (int i = 0; i < selected.size(); ++i)
        if (const int row = selected[i]; row >= 0 && row < count)
            chosen.push_back(row);
    if (chosen.empty())
        return STime(0.0);
    // Measures from the start of the first chosen row to the end of the last, including any
    // unselected rows between them. With a first start of 5 s and a last row at 20 s lasting 3 s,
    // the result is 20 + 3 - 5 = 18 s.
    if (chosen.size() >= 2)
    {
        const SMarkerInfo& first = rows[static_cast<size_t>(chosen.front())];
        const SMarkerInfo& last = rows[static_cast<size_t>(chosen.back())];
        return STime(last.GetStart().GetSeconds() + last.GetDuration().GetSeconds() - first.GetStart().GetSeconds());
    }

    // One row: its duration, or the way to the row that closes it.
    const int at = chosen.front();
    const SMarkerInfo& row = rows[static_cast<size_t>(at)];
    if (!FCPXIsNone(row.GetDuration()))
        return row.GetDuration();
    // The name is tested before the kind matters, so a row called "in" looks for an "out" whatever
    // its subtype. Other ordinary markers have no closing row and measure nothing.
    const bool in = FCPXNamed(row, "in");
    if (row.GetSubType() == SElementMarker::eMarkerOrdinary && !in)
        return STime(0.0);
    // The first match below wins and other rows are passed over: an "in" at 12 s with an "out" at
    // 20 s gives 8 s, and chapters at 10 s and 25 s give 15 s even with markers between them.
    // Without a match the result is 0.
    for (int next = at + 1; next < count; ++next)
    {
        const SMarkerInfo& later = rows[static_cast<size_t>(next)];
        if (in ? FCPXNamed(later, "out") : later.GetSubType() == row.GetSubType())
            return STime(later.GetStart().GetSeconds() - row.GetStart().GetSeconds());
    }
    return STime(0.0);
}

juce::String SFCPXComponent::GetCellText(int row, int columnId) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return {};
    const SMarkerInfo& info = m_Rows[static_cast<size_t>(row)];
    switch (columnId)
    {
    case kColumnName:
        return info.GetName().GetJuceString();
    case kColumnType:
        return KindLetter(info);
    case kColumnStart:
        return FCPXTimeText(info.GetStart());
    case kColumnDuration:
        return FCPXIsNone(info.GetDuration()) ? juce::String("--:--:--") : FCPXTimeText(info.GetDuration());
    default:
        return {};
    }
}

void SFCPXComponent::buttonClicked(juce::Button* button)
{
    if (button == &m_CloseButton)
        Close();
}

int SFCPXComponent::getNumRows()
{
    return static_cast<int>(m_Rows.size());
}

void SFCPXComponent::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll(kTableSelectedColor);
    else
        g.fillAll(row % 2 != 0 ? kBackgroundColor : kTableDarkRowColor);
}

void SFCPXComponent::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // The table may ask to paint rows past the end of the data, so the index is checked before
    // use; paintRowBackground needs no check because it reads no row data.
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return;
    g.setColour(kTextColor);
    const juce::Justification justification =
        columnId == kColumnName ? juce::Justification::centredLeft : juce::Justification::centred;
    g.drawText(GetCellText(row, columnId), 1, 0, width - 2, height, justification, true);
}

void SFCPXComponent::selectedRowsChanged(int)
{
    const juce::SparseSet<int> selected = m_Table.getSelectedRows();
    if (selected.isEmpty())
        return;
    STime length = MeasureSelection(m_Rows, selected);
    // A selection that measures nothing still sets a length, the user's default, so the search
    // doesn't keep the length of the previous selection.
    if (FCPXIsNone(length))
        length = STime(SUserPrefs::Get()->GetQFDefaultLength());
    if (m_SetSearchLength)
        m_SetSearchLength(length);
}

void SFCPXComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Title.setBounds(10, 5, w - 20, 18);
    // At a height of 400 the table runs from 30 to 350 and the button from 365 to 390.
    m_Table.setBounds(10, kHeaderHeight, w - 20, h - 80);
    m_CloseButton.setBounds(w - 90, h - 35, 80, 25);
}

void SFCPXComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kDarkBackgroundColor);
    g.fillRect(0, 0, getWidth(), kHeaderHeight);
}
