// The search panel's result table, its status line and its history buttons.

#include "mainwindow/search/SSearchResultTable.h"

#include <algorithm>
#include <list>

#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearch.h"
#include "library/manager/SLibraryMgr.h"
#include "mainwindow/search/SSearchPanelText.h"
#include "store/account/SAccountMgr.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** Sets the flag for its life, as it was before afterwards. */
class ResultTableQuietScope
{
public:
    // Remembering the earlier value lets scopes nest: an inner scope opened while the flag is
    // already true puts back true, so the outer one stays quiet to its own end.
    explicit ResultTableQuietScope(bool& flag) : m_Flag(flag), m_bWas(flag) { flag = true; }
    ~ResultTableQuietScope() { m_Flag = m_bWas; }
    ResultTableQuietScope(const ResultTableQuietScope&) = delete;
    ResultTableQuietScope& operator=(const ResultTableQuietScope&) = delete;

private:
    bool& m_Flag;
    bool m_bWas;
};
} // namespace

SSearchResultTable::SSearchResultTable(Listener& listener, SCuratorController& curator)
    : m_Listener(listener), m_Curator(curator)
{
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(false);
    const struct
    {
        juce::DrawableButton* button;
        int image;
        juce::String tip;
    } drawn[] = {{&m_SearchButton, 53, "Search using entered criteria"},
                 {&m_BackButton, 57, SSearchPanelText::Get("TOOLTIP_BACK_BTN", "Go back to the previous search")},
                 {&m_ForwardButton, 61, SSearchPanelText::Get("TOOLTIP_FORWARD_BTN", "Go forward to the next search")}};
    for (const auto& d : drawn)
    {
        SImage::SetupSVGButton(static_cast<UI_ImageEnum>(d.image), *d.button);
        d.button->setTooltip(d.tip);
        // The three buttons take no focus, so a click on them leaves the search box focused.
        // Otherwise Back would first make the box lose focus, and the panel saves the search on
        // that loss.
        d.button->setWantsKeyboardFocus(false);
        d.button->setMouseClickGrabsKeyboardFocus(false);
        d.button->addListener(this);
        addAndMakeVisible(*d.button);
    }
    // Both stay off until UpdateHistoryButtons asks the history what it offers.
    m_BackButton.setEnabled(false);
    m_ForwardButton.setEnabled(false);

    m_StatusLabel.setText("xx Items", juce::dontSendNotification);
    m_StatusLabel.setColour(juce::Label::textColourId, kTextColor);
    m_StatusLabel.setFont(juce::Font(12.0f));
    addAndMakeVisible(m_StatusLabel);

    // The panel hears the table's keys (the arrows and the type-ahead) as its key listener.
    m_Table.setModel(&m_TableModel);
    // Space plays or stops the preview (Shift from the start); the table keeps it from the
    // control bar either way.
    m_Table.SetSpaceKeyAction([this](MTableViewSpaceKey&, juce::ModifierKeys keys) { OnPlayPressed(keys.isShiftDown()); });
    m_Table.onDragEnded = [this](MCueTableView&) { m_Listener.RowsDragged(); };
    m_Table.setOutlineThickness(0);
    m_Table.setColour(juce::ListBox::backgroundColourId, kBackgroundColor);
    SStoreTableModel::AddColumns(m_Table);
    m_Table.SetColumnsAutosaveName(kCueTableAutosaveName);
    addAndMakeVisible(m_Table);
}

SSearchResultTable::~SSearchResultTable()
{
    // The table holds a plain pointer to the model, so it lets go of it before the two members are
    // destroyed.
    m_Table.setModel(nullptr);
}

void SSearchResultTable::Setup()
{
    // The model gets the address of m_Rows, so that vector must stay the same object; later
    // results are moved into it.
    m_TableModel.Setup(&m_Rows, &m_Table, this);
    m_Table.getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
}

void SSearchResultTable::LayOut(bool wide)
{
    const int w = getWidth();
    const int h = getHeight();
    m_SearchButton.setBounds(123, 11, 27, 28);
    m_BackButton.setBounds(151, 11, 22, 28);
    m_ForwardButton.setBounds(171, 11, 23, 28);
    // The table starts one pixel right of the divider the panel paints at 417 or 340. In a narrow
    // panel of 600 by 400 it is 259 wide and 365 high, and the status line sits in the strip below
    // at y 377. The max calls keep a very small panel from giving negative sizes.
    const int tableX = wide ? 418 : 341;
    m_Table.setBounds(tableX, 0, std::max(0, w - tableX), std::max(0, h - 35));
    m_StatusLabel.setBounds(wide ? 420 : 345, h - 23, 100, 14);
}

bool SSearchResultTable::ShowResult(bool coming)
{
    const std::list<long>* ids = m_Curator.GetCueSubList();
    SUICueLibrary* list = SLibraryMgr::Get()->GetLibrary();
    // A null list means there is no result, and the old rows and status stay. An empty list is a
    // result: it clears the rows and shows "0 items."
    if (ids == nullptr || list == nullptr)
        return false;
    std::vector<SUICueInfoPtr> rows;
    list->GetCuesFromIds(*ids, rows);
    // Ids that gave no cue are dropped before counting, so the status tells the number of rows
    // really shown.
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    {
        // Refreshing and deselecting can make the table report a selection change. OnRowClicked
        // drops those reports until this block ends.
        const ResultTableQuietScope quiet(m_bQuiet);
        m_Rows = std::move(rows);
        m_TableModel.RefreshList();
        // A selection is kept by row number and could outlast the rows it pointed at.
        if (m_Rows.empty())
            m_Table.deselectAllRows();
    }
    const size_t count = m_Rows.size();
    const juce::String shown(static_cast<juce::int64>(count));
    if (coming)
        // The first page of a search whose other rows are still being found.
        m_StatusLabel.setText(shown + (count == 1 ? " item" : " items") + " so far...", juce::dontSendNotification);
    else
        m_StatusLabel.setText(shown + (count == 1 ? " item." : " items."), juce::dontSendNotification);
    return true;
}

void SSearchResultTable::UpdateHistoryButtons()
{
    m_BackButton.setEnabled(m_Curator.GetSearchHistory().IsPreviousAvailable());
    m_ForwardButton.setEnabled(m_Curator.GetSearchHistory().IsNextAvailable());
}

void SSearchResultTable::ShowCart()
{
    SUICueLibrary* list = SLibraryMgr::Get()->GetLibrary();
    const SAccountMgr* account = SAccountMgr::GetExisting();
    if (list == nullptr || account == nullptr)
        return;
    std::list<long> ids;
    account->GetShoppingCart().GetCueIDs(ids);
    // The marks are set through the library; the table then just redraws, so the rows, their order
    // and the selection are not rebuilt here.
    list->SetCuesInCart(ids);
    m_Table.updateContent();
    m_Table.repaint();
}

void SSearchResultTable::SelectRowQuietly(int row)
{
    const ResultTableQuietScope quiet(m_bQuiet);
    // The last argument deselects the other rows first. The separate scroll is needed because
    // selecting a row that is already selected does nothing, even when it is out of view.
    m_Table.selectRow(row, false, true);
    m_Table.scrollToEnsureRowIsOnscreen(row);
}

// ----- the table's reports -----

long SSearchResultTable::GetCurrentCueId() const
{
    return m_Curator.GetCueInfo().GetCueID();
}

void SSearchResultTable::OnRowClicked(int row)
{
    // The table reports selections made by code as well as by the user; the flag tells them apart.
    if (!m_bQuiet)
        m_Listener.RowClicked(row);
}

void SSearchResultTable::OnCellDoubleClicked(int row, int columnId)
{
    // The row number comes from the table, so it is checked against the current rows before it is
    // used as an index.
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[static_cast<size_t>(row)] == nullptr)
        return;
    if (columnId != SStoreTableModel::kColumnFavorite)
    {
        m_Listener.RowDoubleClicked();
        return;
    }
    SCueInfo cue;
    const long id = m_Rows[static_cast<size_t>(row)]->GetCueID();
    // The change is made on a record read afresh by id. When the library has no such cue any more,
    // nothing is changed or redrawn.
    if (!SLibraryMgr::Get()->GetCueFromID(id, cue))
        return;
    if (!cue.SetFavorite(!cue.IsFavorite()))
    {
        // The write failed (the library said why): the row shows what is stored.
        SCueInfo stored;
        if (SLibraryMgr::Get()->GetCueFromID(id, stored))
            m_Rows[static_cast<size_t>(row)]->SetFavorite(stored.IsFavorite());
    }
    m_Table.updateContent();
    m_Table.repaint();
}

void SSearchResultTable::OnPlayPressed(bool fromStart)
{
    m_Listener.PlayPressed(fromStart);
}

juce::var SSearchResultTable::GetDragDescription()
{
    SDragDropContainer::Ptr payload = m_Curator.GetDragDropContainer(nullptr);
    // A void description tells the table that there is nothing to drag, so no drag starts.
    return payload != nullptr ? payload->ToDescription() : juce::var();
}

// ----- the buttons -----

void SSearchResultTable::buttonClicked(juce::Button* button)
{
    if (button == &m_SearchButton)
    {
        // Saved before the report, so the listener already finds the new entry in the history.
        m_Curator.SaveSearch();
        m_Listener.SearchSaved();
    }
    else if (button == &m_BackButton || button == &m_ForwardButton)
        m_Listener.HistoryStepped(button == &m_BackButton);
}
