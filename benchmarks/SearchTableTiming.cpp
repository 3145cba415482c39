/*
 * Times a JUCE cue table on the screen by changing its rows, sort or view position and then
 * driving the message loop until the window's paint count shows a fresh paint. Parts holds the
 * shared state: the cue list, the rows the model draws, a copy in ShowAll's order, and two
 * windows, one with the real model and one with a trivial model for comparison. The typed searches
 * replace only the drawn rows, while Sort and SortKeys start from the copy, so ShowAll has to come
 * before them. SortKeys alone needs no paint.
 */
#include "SearchTableTiming.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "library/database/SLibSQLDatabase.h"
#include "library/records/SUICueLibrary.h"
#include "library/search/SCueTextSearch.h"
#include "mainwindow/search/SStoreTableModel.h"

namespace bench
{
namespace
{
using SearchTableClock = std::chrono::steady_clock;

double SearchTableMsSince(SearchTableClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SearchTableClock::now() - start).count();
}

/** A window on the screen holding one table, counting the paints that reach it. */
class SearchTableWindow final : public juce::Component
{
public:
    SearchTableWindow(const juce::String& name, juce::TableListBoxModel& model, int width, int height)
        : juce::Component(name)
    {
        setOpaque(true);
        table.setModel(&model);
        table.setOutlineThickness(0);
        SStoreTableModel::AddColumns(table);
        addAndMakeVisible(table);
        setSize(width, height);
        addToDesktop(0);
        setVisible(true);
    }
    ~SearchTableWindow() override
    {
        table.setModel(nullptr);
        removeFromDesktop();
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    // Called once the child components are drawn, so a higher count means that the table has been
    // through that paint pass.
    void paintOverChildren(juce::Graphics&) override { ++paints; }
    void resized() override { table.setBounds(getLocalBounds()); }

    /** Delivers messages and paints what waits until the condition holds; false after 20 s. */
    bool PaintUntil(const std::function<bool()>& condition)
    {
        const auto end = SearchTableClock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (SearchTableClock::now() > end)
                return false;
            // Forces the waiting repaint instead of leaving it to the message loop. The condition
            // is then tested at once, so a finished paint is not followed by a dispatch that would
            // add to the measured time. The dispatch delivers asynchronous work such as the
            // header's sort.
            if (juce::ComponentPeer* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            if (condition())
                break;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return true;
    }
    /** Paints what waits; true once a paint after `before` has happened. */
    bool PaintedAfter(int before)
    {
        // The comparison is strict, so the count must be read before the loop runs. A call to
        // repaint() only marks the area and does not raise the count itself.
        return PaintUntil([this, before] { return paints > before; });
    }

    juce::TableListBox table;
    int paints = 0;
};

/** The floor's model: as many rows, one fixed text per cell. */
class SearchTableTrivialModel final : public juce::TableListBoxModel
{
public:
    int getNumRows() override { return rows; }
    void paintRowBackground(juce::Graphics& g, int row, int, int, bool) override
    {
        g.fillAll(row % 2 != 0 ? juce::Colours::darkgrey : juce::Colours::grey);
    }
    void paintCell(juce::Graphics& g, int, int, int width, int height, bool) override
    {
        g.setColour(juce::Colours::white);
        g.drawText("Cue", 1, 0, width - 1, height, juce::Justification::centredLeft, true);
    }

    int rows = 0;
};

/** Tells when the header's sort has reached its listeners (the table's model sorts right after). */
class SearchTableSortWatch final : public juce::TableHeaderComponent::Listener
{
public:
    void tableColumnsChanged(juce::TableHeaderComponent*) override {}
    void tableColumnsResized(juce::TableHeaderComponent*) override {}
    // Keeps the count of the first sort until a search resets it to -1. With 12 paints at the
    // sort, the search waits for the 13th, since an earlier one could show the new rows in their
    // old order.
    void tableSortOrderChanged(juce::TableHeaderComponent*) override
    {
        if (paintsAtSort < 0 && paints != nullptr)
            paintsAtSort = *paints;
    }

    /** The table window's paint count, and its value when the sort came (-1 before). */
    const int* paints = nullptr;
    int paintsAtSort = -1;
};
} // namespace

// Declaration order matters: members are destroyed in reverse, so the windows go first, while the
// models, rows and watch they use still exist.
struct SearchTableBench::Parts
{
    const SLibSQLDatabase& database;
    SUICueLibrary cues;
    SStoreTableModel::Rows rows;
    SStoreTableModel::Rows allRows;
    SStoreTableModel model;
    SearchTableTrivialModel trivial;
    SearchTableSortWatch sortWatch;
    std::unique_ptr<SearchTableWindow> ours;
    std::unique_ptr<SearchTableWindow> floor;

    explicit Parts(const SLibSQLDatabase& db) : database(db) {}
};

SearchTableBench::SearchTableBench(const SLibSQLDatabase& database, int width, int height)
    : m_pParts(std::make_unique<Parts>(database))
{
    Parts& parts = *m_pParts;
    // After this return there are no windows and Ready stays false, so the methods that use the
    // windows may be called only when Ready is true.
    if (database.LoadCueLibraryAllCues(parts.cues) < 0 || parts.cues.GetNumberCues() == 0)
        return;
    parts.ours = std::make_unique<SearchTableWindow>("Cue Table", parts.model, width, height);
    parts.floor = std::make_unique<SearchTableWindow>("Trivial Table", parts.trivial, width, height);
    parts.model.Setup(&parts.rows, &parts.ours->table, nullptr);
    // As the panel starts: sorted by name.
    parts.ours->table.getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    // JUCE calls header listeners from the last added to the first. Added after the table's own
    // listener, the watch is called before the model sorts.
    parts.ours->table.getHeader().addListener(&parts.sortWatch);
    parts.sortWatch.paints = &parts.ours->paints;
    m_bReady = parts.ours->PaintedAfter(0) && parts.floor->PaintedAfter(0);
}

SearchTableBench::~SearchTableBench()
{
    if (m_pParts->ours != nullptr)
        m_pParts->ours->table.getHeader().removeListener(&m_pParts->sortWatch);
}

long SearchTableBench::CueCount() const
{
    return m_pParts->cues.GetNumberCues();
}

// The clock starts before the query, so the time covers the query, the row lookup, the sort and
// the paint. On failure found keeps the value the caller gave it.
double SearchTableBench::TypedSearch(const SString& text, const std::list<long>& scope, size_t& found)
{
    Parts& parts = *m_pParts;
    SearchTableWindow& window = *parts.ours;
    parts.sortWatch.paintsAtSort = -1;
    const auto start = SearchTableClock::now();
    std::list<long> ids;
    if (parts.database.QueryCuesByString(ids, text, scope) != 0)
        return -1.0;
    SStoreTableModel::Rows rows;
    parts.cues.GetCuesFromIds(ids, rows);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    parts.rows = std::move(rows);
    parts.model.RefreshList();
    if (parts.rows.empty())
        window.table.deselectAllRows();
    // The sort comes from the header's asynchronous update (this watch hears of it just before
    // the model); the paint that counts follows it.
    const SearchTableSortWatch& watch = parts.sortWatch;
    if (!window.PaintUntil([&] { return watch.paintsAtSort >= 0 && window.paints > watch.paintsAtSort; }))
        return -1.0;
    found = parts.rows.size();
    return SearchTableMsSince(start);
}

size_t SearchTableBench::FirstPageRows() const
{
    // One row is added to the whole rows on the screen for the one cut off at the lower edge: 20
    // whole rows ask for 21.
    return static_cast<size_t>(std::max(1, m_pParts->ours->table.getNumRowsOnScreen() + 1));
}

TypedTimes SearchTableBench::TypedSearchInParts(const SString& text, const std::list<long>& scope)
{
    Parts& parts = *m_pParts;
    SearchTableWindow& window = *parts.ours;
    TypedTimes times;
    // Does what TypedSearch does after its query. The count at the sort is reset on each call, so
    // the second pass waits for its own sort and not the first page's.
    const auto show = [&](const std::list<long>& ids) {
        parts.sortWatch.paintsAtSort = -1;
        SStoreTableModel::Rows rows;
        parts.cues.GetCuesFromIds(ids, rows);
        rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
        parts.rows = std::move(rows);
        parts.model.RefreshList();
        if (parts.rows.empty())
            window.table.deselectAllRows();
        const SearchTableSortWatch& watch = parts.sortWatch;
        return window.PaintUntil([&] { return watch.paintsAtSort >= 0 && window.paints > watch.paintsAtSort; });
    };
    const auto start = SearchTableClock::now();
    SCueTextSearch search(parts.database, text, scope);
    // True means that the first page already holds the whole result. The second pass is then
    // skipped and found equals firstRows.
    const bool whole = search.FindFirst(FirstPageRows());
    if (!show(search.GetFirstCues()))
        return times;
    times.firstPageMs = SearchTableMsSince(start);
    times.firstRows = parts.rows.size();
    if (!whole)
    {
        if (!search.FindAll() || !show(search.GetAllCues()))
            return times;
    }
    // Measured from the same start, so it includes the first page. If the second pass fails, the
    // first page's values stay and this one remains -1.
    times.wholeMs = SearchTableMsSince(start);
    times.found = parts.rows.size();
    return times;
}

bool SearchTableBench::ShowAll(const std::list<long>& ids)
{
    Parts& parts = *m_pParts;
    parts.allRows.clear();
    parts.cues.GetCuesFromIds(ids, parts.allRows);
    // SortKeys reads through each pointer, so null entries are taken out while the rest keep their
    // order. The tables can therefore show fewer rows than there were ids.
    parts.allRows.erase(std::remove(parts.allRows.begin(), parts.allRows.end(), nullptr), parts.allRows.end());
    parts.rows = parts.allRows;
    parts.trivial.rows = static_cast<int>(parts.rows.size());
    for (SearchTableWindow* window : {parts.ours.get(), parts.floor.get()})
    {
        window->table.updateContent();
        window->table.getViewport()->setViewPosition(0, 0);
        // Asked for explicitly, because with an unchanged row count and the view already at the
        // top there might be nothing to paint, and the wait would run out.
        window->repaint();
        if (!window->PaintedAfter(window->paints))
            return false;
    }
    return !parts.rows.empty();
}

SortTimes SearchTableBench::Sort(int column, bool forwards)
{
    Parts& parts = *m_pParts;
    SearchTableWindow& window = *parts.ours;
    // Each sort starts from the same order, since the work of a sort depends on how its input is
    // arranged. That order is painted before the clock starts, so its paint is not taken for the
    // one after the sort.
    parts.rows = parts.allRows;
    window.table.updateContent();
    window.repaint();
    if (!window.PaintedAfter(window.paints))
        return {};
    const int before = window.paints;
    SortTimes times;
    const auto start = SearchTableClock::now();
    // What the header's sort calls on the model.
    parts.model.sortOrderChanged(column, forwards);
    times.sortMs = SearchTableMsSince(start);
    if (window.PaintedAfter(before))
        times.paintedMs = SearchTableMsSince(start);
    return times;
}

// A baseline for Sort: the keys are copied out before the clock starts, so only comparing and
// moving them is timed, not fetching them from the cues. A column without a case here gives -1.
double SearchTableBench::SortKeys(int column, bool forwards) const
{
    const Parts& parts = *m_pParts;
    const auto timed = [&parts, forwards](auto key, auto less) {
        using Key = decltype(key(*parts.allRows.front()));
        std::vector<Key> keys;
        keys.reserve(parts.allRows.size());
        for (const SUICueInfoPtr& row : parts.allRows)
            keys.push_back(key(*row));
        const auto start = SearchTableClock::now();
        // Backwards swaps the arguments instead of negating the result. Negated, equal keys would
        // each come before the other, which std::stable_sort does not allow.
        if (forwards)
            std::stable_sort(keys.begin(), keys.end(), less);
        else
            std::stable_sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) { return less(b, a); });
        return SearchTableMsSince(start);
    };
    const auto byText = [](const juce::String& a, const juce::String& b) { return a.compareIgnoreCase(b) < 0; };
    switch (column)
    {
    case SStoreTableModel::kColumnIcon:
        return timed([](const SUICueInfo& cue) { return cue.GetIcon(); }, std::less<int>());
    case SStoreTableModel::kColumnFavorite:
        return timed([](const SUICueInfo& cue) { return cue.IsFavorite(); }, std::less<bool>());
    case SStoreTableModel::kColumnName:
        return timed([](const SUICueInfo& cue) { return cue.GetName().GetJuceString(); }, byText);
    case SStoreTableModel::kColumnAlbum:
        return timed([](const SUICueInfo& cue) { return cue.GetLibraryName().GetJuceString(); }, byText);
    case SStoreTableModel::kColumnIntensity:
        return timed([](const SUICueInfo& cue) { return cue.GetIntensity(); }, std::less<long>());
    case SStoreTableModel::kColumnTempo:
        return timed([](const SUICueInfo& cue) { return cue.GetTempo(); }, std::less<float>());
    default: return -1.0;
    }
}

// Moves on by the height of the view, and back to 0 where a full page no longer fits. With 1000
// pixels of rows and a view of 300, bottom is 700 and the positions run 0, 300, 600, 0. The rows
// must fill at least two views; otherwise the position stays 0 and no new paint comes of it.
double SearchTableBench::ScrollPage(bool trivialTable)
{
    SearchTableWindow& window = trivialTable ? *m_pParts->floor : *m_pParts->ours;
    juce::Viewport& view = *window.table.getViewport();
    const int page = view.getViewHeight();
    const int bottom = std::max(0, view.getViewedComponent()->getHeight() - page);
    const int top = view.getViewPositionY() + page > bottom ? 0 : view.getViewPositionY() + page;
    const int before = window.paints;
    const auto start = SearchTableClock::now();
    view.setViewPosition(0, top);
    if (!window.PaintedAfter(before))
        return -1.0;
    return SearchTableMsSince(start);
}
} // namespace bench
