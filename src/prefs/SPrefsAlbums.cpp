/*
 * Lists the libraries the user owns in a sortable two-column table and lets the user search for,
 * remove or inspect them. LoadLibraryList refills m_Libraries, sorts it by the header's current
 * column and refreshes the table and buttons. Table rows are plain indexes into that vector, so
 * painting, selection and the buttons must agree with its present order. Reloads come from showing
 * the page, a confirmed removal, and library or disc messages while the page is visible.
 */
#include "prefs/SPrefsAlbums.h"

#include <algorithm>

#include "library/manager/SLibraryMgr.h"
#include "prefs/SPrefsAlbumsProperties.h"
#include "prefs/SPrefsPageParts.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Painting and sorting both take their text from here, so the order matches what the user reads.
SString AlbumsCellText(const SLibraryInfo& library, int column)
{
    return column == 1 ? library.GetLibraryName() : library.IsOnlineString();
}
} // namespace

SPrefsAlbums::SPrefsAlbums() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    using namespace prefs_parts;
    setSize(575, 360);
    PlaceLabel(*this, m_Title, {20, 15, 100, 16}, m_Strings->GetJuceString("TITLE_TEXT"));
    PlaceLabel(*this, m_Body, {}, m_Strings->GetJuceString("TEXT_LIBRARY_BODY"), 12.0f);
    m_Table.setModel(this);
    m_Table.setOutlineThickness(1);
    juce::TableHeaderComponent& header = m_Table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::sortable;
    header.addColumn(m_Strings->GetJuceString("LIST_LIBRARY_NAME"), 1, 380, 30, -1, flags);
    header.addColumn(m_Strings->GetJuceString("LIST_COPIED_TO_DRIVE"), 2, 80, 30, -1, flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    header.setSortColumnId(1, true);
    addAndMakeVisible(m_Table);
    PlaceButton(*this, m_Add, {}, "Add...", this);
    PlaceButton(*this, m_Remove, {}, "Remove...", this);
    PlaceButton(*this, m_Singles, {}, "Singles...", this);
    PlaceButton(*this, m_MoreInfo, {}, "More Info...", this);
    SetButtonStates();
    // The size was set before the children were placed with empty bounds, so the layout has to be
    // run again here.
    resized();
}

SPrefsAlbums::~SPrefsAlbums() = default;

void SPrefsAlbums::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{75, 555, 29}});
}

void SPrefsAlbums::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    m_Body.setBounds(30, 35, width - 60, 26);
    // At the initial height of 360 the table is 240 high and ends at 310, ten pixels above the
    // buttons; below 120 the height is held at zero.
    m_Table.setBounds(30, 70, width - 60, juce::jmax(0, height - 120));
    m_Add.setBounds(20, height - 40, 115, 25);
    m_Remove.setBounds(160, height - 40, 115, 25);
    m_Singles.setBounds(300, height - 40, 115, 25);
    m_MoreInfo.setBounds(440, height - 40, 115, 25);
}

void SPrefsAlbums::PanelDisplayed()
{
    LoadLibraryList();
}

void SPrefsAlbums::LoadLibraryList()
{
    ++m_iLoads;
    m_Libraries.clear();
    SLibraryMgr::Get()->GetLibrariesOwned(m_Libraries);
    const juce::TableHeaderComponent& header = m_Table.getHeader();
    // Filling the vector does not make the header report a sort, so its current order is applied
    // by hand.
    sortOrderChanged(header.getSortColumnId(), header.isSortedForwards());
    m_Table.updateContent();
    m_Table.repaint();
    SLibraryMgr::Get()->GetSinglesLibrary(m_SinglesLibrary);
    SetButtonStates();
}

// The pointer leads into m_Libraries and holds only until the next load or sort; callers that run
// anything longer copy the record first.
const SLibraryInfo* SPrefsAlbums::SelectedLibrary() const
{
    const int row = m_Table.getSelectedRow();
    return row >= 0 && row < static_cast<int>(m_Libraries.size()) ? &m_Libraries[static_cast<size_t>(row)] : nullptr;
}

void SPrefsAlbums::SetButtonStates()
{
    const SLibraryInfo* selected = SelectedLibrary();
    // A library whose ID is zero or less can be inspected but not removed.
    m_Remove.setEnabled(selected != nullptr && selected->GetLibraryID() > 0);
    m_MoreInfo.setEnabled(selected != nullptr);
    m_Add.setEnabled(true);
    m_Singles.setEnabled(true);
}

void SPrefsAlbums::buttonClicked(juce::Button* button)
{
    if (button == &m_Add)
        OnAddAlbum();
    else if (button == &m_Remove)
        OnRemoveAlbum();
    else if (button == &m_Singles)
        OnListSingles();
    else if (button == &m_MoreInfo)
        OnListAlbumTracks();
}

void SPrefsAlbums::OnAddAlbum()
{
    if (SLibraryMgr::Get()->DetectNewLibraries(true, nullptr))
        SetButtonStates();
}

void SPrefsAlbums::OnRemoveAlbum()
{
    const SLibraryInfo* selected = SelectedLibrary();
    if (selected == nullptr)
        return;
    // A message during the removal may reload the list and free the selected record, so the call
    // works on a copy.
    SLibraryInfo library = *selected;
    if (SLibraryMgr::Get()->AskRemoveLibrary(library, nullptr))
    {
        // Selection goes by row number: after row 2 is removed, the old row 3 would take its place
        // and appear selected.
        m_Table.deselectAllRows();
        LoadLibraryList();
    }
}

void SPrefsAlbums::ShowProperties(const SLibraryInfo& library)
{
    auto window = std::make_unique<SPrefsAlbumsProperties>();
    window->SetLibrary(library);
    // The window is destroyed when this method returns, so ShowModal has to block until the dialog
    // closes.
    window->ShowModal(this, m_Strings->GetJuceString("TITLE_PROPERTIES", library.GetLibraryName()));
}

void SPrefsAlbums::OnListSingles()
{
    ShowProperties(m_SinglesLibrary);
}

void SPrefsAlbums::OnListAlbumTracks()
{
    if (const SLibraryInfo* selected = SelectedLibrary())
    {
        // Messages can reload the list while the modal window is open, hence the copy.
        const SLibraryInfo library = *selected;
        ShowProperties(library);
    }
}

void SPrefsAlbums::cellDoubleClicked(int, int, const juce::MouseEvent&)
{
    OnListAlbumTracks();
}

void SPrefsAlbums::selectedRowsChanged(int)
{
    SetButtonStates();
}

bool SPrefsAlbums::IsShownInWindow() const
{
    // Messages are ignored while the page is hidden or outside a dialog; PanelDisplayed loads the
    // list afresh at the next showing.
    return isShowing() && findParentComponentOfClass<juce::DialogWindow>() != nullptr;
}

bool SPrefsAlbums::OnLibrariesChanged(const SBitFlags&)
{
    if (IsShownInWindow())
        LoadLibraryList();
    return true;
}

bool SPrefsAlbums::OnCDMounted()
{
    if (IsShownInWindow())
        LoadLibraryList();
    return true;
}

bool SPrefsAlbums::OnCDDismounted()
{
    if (IsShownInWindow())
        LoadLibraryList();
    return true;
}

void SPrefsAlbums::sortOrderChanged(int column, bool ascending)
{
    if (column != 1 && column != 2)
        return;
    // Equal texts must compare false in both directions, as the sort requires. Being stable, a
    // sort by name and then by column 2 keeps the names in order within each group.
    std::stable_sort(m_Libraries.begin(), m_Libraries.end(), [column, ascending](const SLibraryInfo& a, const SLibraryInfo& b) {
        const long order = AlbumsCellText(a, column).Compare(AlbumsCellText(b, column));
        return ascending ? order < 0 : order > 0;
    });
    m_Table.updateContent();
    m_Table.repaint();
}

int SPrefsAlbums::getNumRows()
{
    return static_cast<int>(m_Libraries.size());
}

void SPrefsAlbums::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kTableDarkRowColor);
}

void SPrefsAlbums::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    // The table may still ask for a row that a reload has just taken away.
    if (row < 0 || row >= static_cast<int>(m_Libraries.size()))
        return;
    g.setColour(selected ? kBrightTextColor : kTextColor);
    g.drawText(AlbumsCellText(m_Libraries[static_cast<size_t>(row)], column).GetJuceString(), 1, 0, width - 2, height,
               juce::Justification::centredLeft, true);
}
