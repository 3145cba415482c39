#pragma once
// The search panel's cue table on the screen (under Xvfb) over a catalogue: a search as the
// panel runs it, the table's sort of every cue by a column, and scrolling a page at a time,
// each until the table has painted; beside a table of the same size with a trivial model.

#include <list>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

class SLibSQLDatabase;

namespace bench
{
/**
    Times of a typed search as the panel runs it in its title order: until the table painted
    the first page (the first cues from the title index), and until it painted the whole result
    (found after the first page, here on the same thread: the panel's worker shares the core).
*/
struct TypedTimes
{
    double firstPageMs = -1.0;
    double wholeMs = -1.0;
    /** The rows of the first page and of the whole result. */
    size_t firstRows = 0;
    size_t found = 0;
};

/** Times of one sort: the model's sort alone, and until the table painted the result. */
struct SortTimes
{
    double sortMs = -1.0;
    double paintedMs = -1.0;
};

/**
    Two windows of the same size on the screen: one holding the panel's table (its model,
    SStoreTableModel, over rows taken from the catalogue's cue list as the panel takes them), one
    holding a table of as many rows whose model paints one fixed text per cell. Main thread.
*/
class SearchTableBench
{
public:
    /** Loads every cue of the database into the user interface's cue list and opens the windows. */
    SearchTableBench(const SLibSQLDatabase& database, int width, int height);
    ~SearchTableBench();
    SearchTableBench(const SearchTableBench&) = delete;
    SearchTableBench& operator=(const SearchTableBench&) = delete;

    /** True once the cue list is loaded and both windows have painted. */
    bool Ready() const { return m_bReady; }
    /** The cues of the cue list. */
    long CueCount() const;

    /**
        A search as the panel runs it when the typing stops: the statement, the rows taken from
        the cue list, the table refreshed and sorted again by name, and its first page painted.
        Milliseconds, -1 when it failed; found is the number of rows.
    */
    double TypedSearch(const SString& text, const std::list<long>& scope, size_t& found);
    /**
        The same search as the panel runs it while the table is sorted by name: the first page
        of cues, the table refreshed and painted, then the whole result, refreshed and painted.
        A time is -1 when it failed.
    */
    TypedTimes TypedSearchInParts(const SString& text, const std::list<long>& scope);
    /** The first cues the panel asks for: the rows its table shows. */
    size_t FirstPageRows() const;

    /** The ids become the rows of both tables, in their order, the tables at their top. */
    bool ShowAll(const std::list<long>& ids);
    /** The rows put back in the order ShowAll gave them, then the model's sort by the column. */
    SortTimes Sort(int column, bool forwards);
    /** std::stable_sort of the same column's keys of the same rows, in milliseconds. */
    double SortKeys(int column, bool forwards) const;
    /** One page further down (back to the top at the end), until painted, in milliseconds. */
    double ScrollPage(bool trivialTable);

private:
    struct Parts;
    std::unique_ptr<Parts> m_pParts;
    bool m_bReady = false;
};
} // namespace bench
