// The cue table's model on a synthetic catalogue: each column's sort in both directions
// against std::stable_sort of a copy by the same key, the shown cue kept selected, the
// neighbour searches by tempo and intensity, the tooltips and the drag payload.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "mainwindow/search/SStoreTableModel.h"

namespace
{
/** A row with the texts the catalogue's statement gives. */
SUICueInfoPtr TableRow(long id, const std::string& name, long intensity, const std::string& album, float tempo,
                       float tempo2, bool online, bool owned, bool favourite, bool multi = false)
{
    // Tempos are written with three decimals, so 120.5 reaches the constructor as "120.500". The
    // named strings keep the characters alive while the constructor reads them through c_str().
    const std::string idText = std::to_string(id);
    const std::string intensityText = std::to_string(intensity);
    const std::string tempoText = juce::String(tempo, 3).toStdString();
    const std::string tempo2Text = juce::String(tempo2, 3).toStdString();
    return std::make_shared<SUICueInfo>(idText.c_str(), name.c_str(), intensityText.c_str(), "7", album.c_str(),
                                        tempoText.c_str(), tempo2Text.c_str(), multi ? "1" : "0", online ? "1" : "0",
                                        owned ? "1" : "0", favourite ? "1" : "0");
}

/** A catalogue with many equal keys, so a sort that is not stable shows. */
std::vector<SUICueInfoPtr> SyntheticCatalogue()
{
    // A fixed seed makes the generator give the same numbers on each run. The sort test works out
    // its expectations from the rows themselves, so no test depends on what a particular row
    // holds.
    std::mt19937 random(75);
    const std::vector<std::string> names = {"alpha", "Alpha", "beta", "BETA", "gamma", "delta", "Delta", "echo"};
    const std::vector<std::string> albums = {"Cinematic", "cinematic", "Urban", "Ambient", "urban"};
    std::vector<SUICueInfoPtr> rows;
    for (long id = 1; id <= 200; ++id)
    {
        // The remainder is taken before the multiplication, so tempos run from 60 to 130 in steps
        // of ten: a remainder of 3 gives 90. The value is drawn ahead of the call because the
        // second tempo is built from it, 0 to 2 higher.
        const float tempo = static_cast<float>(60 + random() % 8 * 10);
        auto row = TableRow(id, names[random() % names.size()], 100 + static_cast<long>(random() % 5) * 200,
                            albums[random() % albums.size()], tempo, tempo + static_cast<float>(random() % 3),
                            random() % 3 == 0, random() % 2 == 0, random() % 4 == 0, random() % 2 == 0);
        // About one row in seven gets a cart icon, 1 for a multi-layer cue and 2 for another, so
        // the icon column has cart rows to bring to the front.
        if (random() % 7 == 0)
            row->SetIcon(row->IsMultiLayer() ? 1 : 2); // in the cart
        rows.push_back(row);
    }
    return rows;
}

// Stands in for the model's owner: it records the calls in the order they come and hands back
// whatever a test put into current and payload.
struct OwnerDouble final : SStoreTableOwner
{
    long GetCurrentCueId() const override { return current; }
    void OnRowClicked(int row) override { clicked.push_back(row); }
    void OnCellDoubleClicked(int row, int column) override { doubleClicked.push_back({row, column}); }
    void OnPlayPressed(bool) override { ++plays; }
    juce::var GetDragDescription() override { return payload; }

    // Ids in these tests start at 1, so 0 matches no row and means that no cue is shown.
    long current = 0;
    std::vector<int> clicked;
    std::vector<std::pair<int, int>> doubleClicked;
    int plays = 0;
    // A default var is void, which is how a test sees that there is nothing to drag.
    juce::var payload;
};

// Rows with equal keys still differ in id, so comparing id lists also shows whether ties kept
// their order, which comparing the sorted keys would miss.
std::vector<long> Ids(const std::vector<SUICueInfoPtr>& rows)
{
    std::vector<long> ids;
    for (const auto& row : rows)
        ids.push_back(row->GetCueID());
    return ids;
}

// The JUCE initialiser is declared first, so it is built before the table and destroyed after it.
// The model is given the addresses of the rows, table and owner, so a test can refill m_Rows in
// place and the model works on the new rows.
class StoreTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows are filled and the model is set up before the table gets the model, because the
        // table asks for the row count as soon as it has one.
        m_Rows = SyntheticCatalogue();
        m_Model.Setup(&m_Rows, &m_Table, &m_Owner);
        m_Table.setModel(&m_Model);
        m_Table.setSize(600, 400);
    }
    // Detaches the model while all members still exist, so the table cannot call into it during
    // destruction, when m_Owner is the first to go.
    void TearDown() override { m_Table.setModel(nullptr); }

    juce::ScopedJuceInitialiser_GUI m_Gui;
    std::vector<SUICueInfoPtr> m_Rows;
    SStoreTableModel m_Model;
    juce::TableListBox m_Table;
    OwnerDouble m_Owner;
};
} // namespace

TEST_F(StoreTableModelTest, EachColumnSortsStablyByItsKeyInBothDirectionsAndKeepsTheShownCueSelected)
{
    // The synthetic names and albums hold letters only, so folding to lower case orders them just
    // as folding to upper case would. With punctuation in the texts the two can differ.
    const auto lower = [](const SString& s) { return s.GetJuceString().toLowerCase(); };
    // The key of each column as a plain value, independent of the comparators.
    const std::vector<std::pair<int, std::function<double(const SUICueInfo&)>>> numeric = {
        {1, [](const SUICueInfo& c) { return c.GetIcon(); }},
        {2, [](const SUICueInfo& c) { return c.IsFavorite() ? 1.0 : 0.0; }},
        {5, [](const SUICueInfo& c) { return static_cast<double>(c.GetIntensity()); }},
        {6, [](const SUICueInfo& c) { return c.GetTempo(); }}};
    const std::vector<std::pair<int, std::function<juce::String(const SUICueInfo&)>>> textual = {
        {3, [&](const SUICueInfo& c) { return lower(c.GetName()); }},
        {4, [&](const SUICueInfo& c) { return lower(c.GetLibraryName()); }}};

    SStoreTableModel model;
    for (const bool forwards : {true, false})
    {
        // Runs one column in the current direction. The expected order comes from a stable sort of
        // a copy, then the model sorts m_Rows itself and the two id lists must agree.
        const auto check = [&](int column, const std::function<bool(const SUICueInfoPtr&, const SUICueInfoPtr&)>& less) {
            // Start from a shuffled order each time, with the shown cue somewhere in it.
            std::shuffle(m_Rows.begin(), m_Rows.end(), std::mt19937(static_cast<unsigned>(column)));
            // The copy is taken after the shuffle and before the model sorts, so both sorts start
            // from the same order and ties have one right result.
            std::vector<SUICueInfoPtr> expected = m_Rows;
            std::stable_sort(expected.begin(), expected.end(), less);
            // The shown cue is whichever landed in row 37, while row 3 is the one selected. The
            // selection therefore has to be moved by the sort; left at row 3, it would pass only
            // if the shown cue happened to end up there.
            m_Owner.current = m_Rows[37]->GetCueID();
            m_Table.selectRow(3);
            m_Model.sortOrderChanged(column, forwards);
            EXPECT_EQ(Ids(m_Rows), Ids(expected)) << "column " << column << (forwards ? " forwards" : " reverse");
            // Exactly one selected row means the selection moved to the shown cue and did not just
            // grow by it.
            EXPECT_EQ(m_Table.getNumSelectedRows(), 1);
            EXPECT_EQ(m_Table.getSelectedRow(), m_Model.FindItem(m_Owner.current)) << "column " << column;
        };
        // Favourites count 1: the first click puts them last, the second first.
        for (const auto& [column, key] : numeric)
            check(column, [&, key = key](const SUICueInfoPtr& a, const SUICueInfoPtr& b) {
                // Reverse swaps the operands instead of negating the result. A negated "less"
                // would be true for equal keys, which std::stable_sort does not allow; swapped,
                // two rows of tempo 90 keep their starting order in both directions.
                return forwards ? key(*a) < key(*b) : key(*b) < key(*a);
            });
        // In C++17 a lambda cannot capture a structured binding by name alone, hence the key = key
        // copy in the capture list.
        for (const auto& [column, key] : textual)
            check(column, [&, key = key](const SUICueInfoPtr& a, const SUICueInfoPtr& b) {
                return forwards ? key(*a) < key(*b) : key(*b) < key(*a);
            });
    }

    // Sorting off (column 0) and an unknown column keep the order; without a shown cue the
    // selection is left alone.
    const std::vector<long> before = Ids(m_Rows);
    m_Owner.current = 0;
    m_Table.selectRow(5);
    // The sortable columns checked above are 1 to 6, so 7 and -1 lie just outside them on either
    // side.
    for (const int column : {0, 7, -1})
    {
        m_Model.sortOrderChanged(column, true);
        EXPECT_EQ(Ids(m_Rows), before) << column;
    }
    EXPECT_EQ(m_Table.getSelectedRow(), 5);
    // A null comparator is the answer for "no sorting", so a caller has to test the result before
    // using it.
    EXPECT_EQ(SStoreTableModel::GetComparator(0, true), nullptr);

    // The first click on the icon column puts cart cues first, then installed, offline and store.
    m_Model.sortOrderChanged(1, true);
    // Adding one and halving puts icons 1 and 2 in group 1, 3 and 4 in group 2, and 5 and 6 in
    // group 3. Only the order of the groups is checked here.
    for (size_t i = 1; i < m_Rows.size(); ++i)
        EXPECT_LE((m_Rows[i - 1]->GetIcon() + 1) / 2, (m_Rows[i]->GetIcon() + 1) / 2);
    EXPECT_LE(m_Rows.front()->GetIcon(), 2);
}

TEST_F(StoreTableModelTest, TheNeighbourByTempoOrIntensityIsTheNearestFarEnoughRowOrNothingAtAnEdge)
{
    // The tempos and intensities sit on both sides of the search limits. Row 4 has 118 as its
    // first tempo and 119 as its second, which tells the two apart: going slower from 119 must
    // find nothing, though 118 would qualify.
    m_Rows = {TableRow(1, "a", 100, "x", 120, 120, true, true, false), TableRow(2, "b", 149, "x", 120, 120.5f, true, true, false),
              TableRow(3, "c", 150, "x", 121, 121, true, true, false), TableRow(4, "d", 150, "x", 121, 121, true, true, false),
              TableRow(5, "e", 900, "x", 118, 119, true, true, false), TableRow(6, "f", 1000, "x", 9998, 9998, true, true, false),
              TableRow(7, "g", 50, "x", 0, 0, true, true, false),    TableRow(8, "h", 60, "x", 119, 119, true, true, false)};
    // The table keeps its own row count, so it has to be told that the 200 rows are now eight
    // before rows are selected.
    m_Table.updateContent();
    // One search: the value to start from, the direction, and the row expected, or -1 when no row
    // is far enough away.
    struct Case
    {
        const char* what;
        bool tempo;
        float from;
        bool up;
        int expected;
    };
    // A tempo must differ by at least 1 and an intensity by at least 50. From intensity 100
    // upwards the limit is 150: 149 in row 1 falls short, rows 2 and 3 both match and the first
    // wins. From 110 downwards the limit is 60, which row 7 meets exactly, while row 6 with 50 is
    // further off.
    const std::vector<Case> cases = {
        {"120 faster skips 120.5, first of two 121s", true, 120, true, 2},
        {"121 slower: the largest at most 120, the first on ties", true, 121, false, 0},
        {"9998 faster: nothing below 9999", true, 9998, true, -1},
        {"119 slower: 0 is not a tempo", true, 119, false, -1},
        {"9997 faster: 9998", true, 9997, true, 5},
        {"intensity 100 more: 150, the first of two", false, 100, true, 2},
        {"intensity 150 less: 100", false, 150, false, 0},
        {"intensity 1000 more: nothing", false, 1000, true, -1},
        {"intensity 99 less: 50 is at most 49? no: nothing", false, 99, false, -1},
        {"intensity 110 less: 60", false, 110, false, 7},
    };
    for (const Case& c : cases)
    {
        // No case expects row 1, so a selection still there after the call proves that nothing
        // moved.
        m_Table.selectRow(1);
        // One float field serves both searches; the intensities used are small whole numbers,
        // which a float holds exactly, so the cast loses nothing.
        const int row = c.tempo ? m_Model.MoveCueSelectionToNextTempo(c.from, c.up)
                                : m_Model.MoveCueSelectionToNextIntensity(static_cast<long>(c.from), c.up);
        EXPECT_EQ(row, c.expected) << c.what;
        EXPECT_EQ(m_Table.getSelectedRow(), c.expected >= 0 ? c.expected : 1) << c.what << ": unchanged at an edge";
    }

    // Exact tempo: 120.5 is not 120; the first row of the tempo.
    EXPECT_EQ(m_Model.FindItemWhereTempo(121), 2);
    EXPECT_EQ(m_Model.FindItemWhereTempo(120), 0);
    EXPECT_EQ(m_Model.FindItemWhereTempo(117), -1);
    // FindItem takes a cue id and returns a row, so id 8 is found in row 7, and an id that is not
    // in the list gives -1.
    EXPECT_EQ(m_Model.FindItem(8), 7);
    EXPECT_EQ(m_Model.FindItem(99), -1);

    // Previous and next stop at the ends.
    m_Table.selectRow(0);
    // At the first row the call returns that row, not -1.
    EXPECT_EQ(m_Model.SelectPreviousCue(), 0);
    m_Table.selectRow(7);
    EXPECT_EQ(m_Model.SelectNextCue(), 7);
    // Starts from row 7, where the call before it left the selection.
    EXPECT_EQ(m_Model.SelectPreviousCue(), 6);
    m_Table.deselectAllRows();
    // With no row selected there is nothing to step from, and the result is -1.
    EXPECT_EQ(m_Model.SelectPreviousCue(), -1);
}

TEST_F(StoreTableModelTest, TooltipsClicksAndTheDragFollowTheRowsAndTheOwner)
{
    // The online and owned flags decide the first three states: both set is installed, owned alone
    // is missing its files, neither is a store cue. The fourth row has a store cue's flags until
    // its icon is set.
    m_Rows = {TableRow(1, "installed", 100, "x", 90, 90, true, true, false),
              TableRow(2, "missing", 100, "x", 90, 90, false, true, false),
              TableRow(3, "store", 100, "x", 90, 90, false, false, false),
              TableRow(4, "cart", 100, "x", 90, 90, false, false, false, true)};
    // The cart state comes from the icon alone; without this the row would show "Store" like the
    // one before it.
    m_Rows[3]->SetIcon(1);
    m_Table.updateContent();
    const std::vector<std::string> icons = {"Installed", "Missing Sound Files", "Store", "In Cart"};
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(m_Model.getCellTooltip(row, 1).toStdString(), icons[static_cast<size_t>(row)]);
        EXPECT_EQ(m_Model.getCellTooltip(row, 2), "Double-click to toggle Favorite on/off");
        EXPECT_TRUE(m_Model.getCellTooltip(row, 3).isEmpty());
    }
    // Row 4 is one past the last. The model has to check the row itself, since a table may ask
    // about rows that no longer exist.
    EXPECT_TRUE(m_Model.getCellTooltip(4, 1).isEmpty()) << "beyond the rows";
    EXPECT_EQ(m_Model.refreshComponentForCell(4, 1, false, nullptr), nullptr);
    EXPECT_EQ(m_Model.getNumRows(), 4);

    // Clicks, Return and double-clicks reach the owner as they are.
    m_Model.selectedRowsChanged(2);
    m_Model.returnKeyPressed(2);
    // The event has a click count of 2 and the table as its component; no real mouse input is
    // involved.
    const juce::MouseEvent twice(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &m_Table, &m_Table, juce::Time(), {}, juce::Time(), 2, false);
    m_Model.cellDoubleClicked(1, 2, twice);
    // A list holding just one 2 also shows that neither Return nor the double-click was passed on
    // as a further row click.
    EXPECT_EQ(m_Owner.clicked, std::vector<int>{2});
    EXPECT_EQ(m_Owner.plays, 1);
    EXPECT_EQ(m_Owner.doubleClicked, (std::vector<std::pair<int, int>>{{1, 2}}));

    // The drag carries what the owner previews, whatever rows are dragged; nothing without an owner.
    juce::SparseSet<int> rows;
    // The range's end is exclusive, so this is rows 0 and 1.
    rows.addRange({0, 2});
    EXPECT_TRUE(m_Model.getDragSourceDescription(rows).isVoid()) << "no cue previewed";
    m_Owner.payload = "the previewed cue";
    EXPECT_EQ(m_Model.getDragSourceDescription(rows), juce::var("the previewed cue"));
    // An empty set of rows gives the same payload, so the row set has no part in the result.
    EXPECT_EQ(m_Model.getDragSourceDescription({}), juce::var("the previewed cue"));
    // A model that never had Setup called has neither owner nor rows, and must answer both
    // questions without them.
    SStoreTableModel bare;
    EXPECT_TRUE(bare.getDragSourceDescription(rows).isVoid());
    EXPECT_EQ(bare.getNumRows(), 0);
}

namespace
{
/** What a cell's component paints at the size the table gives it. */
juce::Image CellPicture(juce::Component& cell)
{
    // The component has no parent to lay it out, so it needs a size before a snapshot can show
    // anything; a common size also makes two pictures comparable.
    cell.setSize(45, 23);
    return cell.createComponentSnapshot(cell.getLocalBounds(), false);
}

// Sizes are compared first, because the loops cover only the area of the first image and a larger
// second one could otherwise pass as equal.
bool SamePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace

TEST_F(StoreTableModelTest, APictureCellKeepsItsComponentUntilItsStateChangesAndThenShowsTheNewState)
{
    m_Rows = {TableRow(1, "cue", 100, "x", 90, 90, false, false, false)};
    // The reference stays valid because m_Rows holds the cue and is not changed during this test.
    // Both cases alter this same cue, each in the column it then looks at.
    SUICueInfo& cue = *m_Rows[0];
    struct SCase
    {
        const char* name;
        int column;
        std::function<void()> change;
    };
    const std::vector<SCase> cases = {
        {"favourite", SStoreTableModel::kColumnFavorite, [&cue] { cue.SetFavorite(true); }},
        {"state icon", SStoreTableModel::kColumnIcon, [&cue] { cue.SetIcon(1); }},
    };
    for (const SCase& c : cases)
    {
        // The caller owns the component it gets back, so it goes straight into a unique_ptr.
        std::unique_ptr<juce::Component> cell(m_Model.refreshComponentForCell(0, c.column, false, nullptr));
        ASSERT_NE(cell, nullptr) << c.name;
        const juce::Image before = CellPicture(*cell);

        // Asked again with nothing changed (every update of the table's content does): the same component.
        juce::Component* const kept = cell.get();
        // release() runs before reset(), so the model owns the old component during the call and
        // may return or delete it. Passing get() instead would have reset() delete the very
        // component that came back. The selected flag is true this time, and that alone must not
        // bring a new component.
        cell.reset(m_Model.refreshComponentForCell(0, c.column, true, cell.release()));
        EXPECT_EQ(cell.get(), kept) << c.name;

        // Once the state changed, the cell paints what a new cell for the new state paints.
        c.change();
        // Whether the model updates the old component or builds another is left open; only the
        // picture is compared.
        cell.reset(m_Model.refreshComponentForCell(0, c.column, false, cell.release()));
        ASSERT_NE(cell, nullptr) << c.name;
        // Passing null as the existing component forces a new one, which can hold nothing of the
        // earlier state.
        const std::unique_ptr<juce::Component> fresh(m_Model.refreshComponentForCell(0, c.column, false, nullptr));
        const juce::Image after = CellPicture(*cell);
        EXPECT_TRUE(SamePixels(after, CellPicture(*fresh))) << c.name;
        // Guards the check above: if both states painted alike, a cell that had kept its old
        // picture would pass it too.
        EXPECT_FALSE(SamePixels(after, before)) << c.name << ": the two states look alike, the check shows nothing";

        // A row that is gone takes its cell's component with it.
        EXPECT_EQ(m_Model.refreshComponentForCell(1, c.column, false, cell.release()), nullptr) << c.name;
    }
}

// Small lists with hand-written results, aimed at input that is already sorted or has one pair out
// of place, where a shortcut for sorted rows could go wrong.
TEST_F(StoreTableModelTest, RowsThatComeInOrderOrNearlySoEndInTheSortsOrderWithTiesKept)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::string, long>> rows; ///< name and intensity, ids counting from 1
        int column;
        bool forwards;
        std::vector<long> expected;
    };
    // Reverse is not the forward result read backwards: Alpha, alpha, beta gives 3, 1, 2, since
    // the tied first two keep their order, where reading backwards would give 3, 2, 1. In the
    // folding case "_" (0x5F) comes after "B" (0x42) but before "b" (0x62), so upper case puts
    // "ab" first.
    const std::vector<SCase> cases = {
        {"in order, ties in both cases", {{"Alpha", 1}, {"alpha", 1}, {"beta", 1}, {"Beta", 1}, {"gamma", 1}}, 3, true,
         {1, 2, 3, 4, 5}},
        {"in order but the last two", {{"alpha", 1}, {"beta", 1}, {"delta", 1}, {"gamma", 1}, {"echo", 1}}, 3, true,
         {1, 2, 3, 5, 4}},
        {"in order but the first two", {{"beta", 1}, {"alpha", 1}, {"delta", 1}, {"echo", 1}}, 3, true, {2, 1, 3, 4}},
        // Folded to lower case "a_b" comes first, but the table folds to upper case.
        {"lower-case folded order", {{"a_b", 1}, {"ab", 1}}, 3, true, {2, 1}},
        {"reverse of the forward order", {{"Alpha", 1}, {"alpha", 1}, {"beta", 1}}, 3, false, {3, 1, 2}},
        {"reverse, already in order", {{"gamma", 1}, {"beta", 1}, {"Alpha", 1}, {"alpha", 1}}, 3, false, {1, 2, 3, 4}},
        {"numbers in order, ties", {{"x", 100}, {"y", 100}, {"z", 300}}, 5, true, {1, 2, 3}},
        {"numbers reversed, ties", {{"x", 100}, {"y", 100}, {"z", 300}}, 5, false, {3, 1, 2}},
        {"numbers in order but the last", {{"x", 100}, {"y", 300}, {"z", 200}}, 5, true, {1, 3, 2}},
    };
    m_Owner.current = 0;
    for (const SCase& c : cases)
    {
        // Ids are taken from the size before each row is added, so they run from 1 in the order
        // the case lists its rows.
        m_Rows.clear();
        for (const auto& [name, intensity] : c.rows)
            m_Rows.push_back(TableRow(static_cast<long>(m_Rows.size()) + 1, name, intensity, "x", 90, 90, false, false,
                                      false));
        m_Model.sortOrderChanged(c.column, c.forwards);
        EXPECT_EQ(Ids(m_Rows), c.expected) << c.name;
    }
}

TEST_F(StoreTableModelTest, TextColumnsSortAsTheToolkitComparesTextsIgnoringCaseWhateverTheirLength)
{
    // Texts that tie or differ early, late (past the first few characters), by case, by a
    // prefix, outside ASCII (accents, sharp s, Greek, a character beyond 16 bits) and in
    // malformed UTF-8; each list sorted by name and by album in both directions must match
    // std::stable_sort by the toolkit's compareIgnoreCase.
    struct SCase
    {
        const char* what;
        std::vector<std::string> texts;
    };
    // Characters such as "[", "^", "_" and "`" lie between "Z" and "a", so the direction of case
    // folding decides their place. The literal before "e" is split because a hex escape takes in
    // every hex digit that follows, and "e" is one.
    const std::vector<SCase> cases = {
        {"no rows", {}},
        {"one row", {"Solo"}},
        {"ties in case", {"alpha", "ALPHA", "Alpha", "alpha", "beta", "Beta"}},
        {"differ past the sixth character",
         {"Morning Night", "Morning Light", "morning light", "Morning Lights", "Morning", "Morning Ligh", "Morning!"}},
        {"a prefix before a longer text", {"Rain", "Rai", "R", "", "Rain Storm", "rain", ""}},
        {"punctuation between the cases", {"a_b", "ab", "a^b", "a[b", "A`B", "a{b"}},
        {"accents and other scripts",
         {"\xc3\xa9t\xc3\xa9", "Ete", "\xc3\x89T\xc3\x89", "Stra\xc3\x9f" "e", "STRASSE", "\xce\xb1\xce\xb2",
          "\xce\x91\xce\x92", "zeta", "\xf0\x9f\x8e\xb5 Theme", "\xf0\x9f\x8e\xb5 theme", "\xf0\x9f\x8e\xb6"}},
        {"malformed bytes", {"\xed\xa0\x80 lone", "\xff\xfe", "abc", "\xed\xa0\x80 LONE", "ab\xc3"}},
    };
    // Takes the rows by value, so sorting here leaves m_Rows as it was for the model to sort.
    const auto reference = [](std::vector<SUICueInfoPtr> rows, bool byName, bool forwards) {
        const auto text = [byName](const SUICueInfoPtr& row) {
            return (byName ? row->GetName() : row->GetLibraryName()).GetJuceString();
        };
        std::stable_sort(rows.begin(), rows.end(), [&](const SUICueInfoPtr& a, const SUICueInfoPtr& b) {
            const int order = text(a).compareIgnoreCase(text(b));
            // Reverse asks for a positive result, not for "not less", so equal texts compare false
            // both ways and keep their order.
            return forwards ? order < 0 : order > 0;
        });
        return Ids(rows);
    };
    m_Owner.current = 0;
    for (const SCase& c : cases)
        for (const bool byName : {true, false})
            for (const bool forwards : {true, false})
            {
                // The texts in their order and shuffled, as the name and as the album.
                for (const unsigned shuffle : {0u, 1u, 2u})
                {
                    // The rows are rebuilt for each run, so no sort starts from the previous one's
                    // result. The text column not under test holds "x" throughout; sorting by it
                    // by mistake would leave the order unchanged.
                    m_Rows.clear();
                    for (const std::string& text : c.texts)
                        m_Rows.push_back(TableRow(static_cast<long>(m_Rows.size()) + 1, byName ? text : "x", 1,
                                                  byName ? "x" : text, 90, 90, false, false, false));
                    // Ids were given out before the shuffle, so ties may now stand with the higher
                    // id first and have to stay that way. Shuffle 0 keeps the listed order.
                    if (shuffle != 0)
                        std::shuffle(m_Rows.begin(), m_Rows.end(), std::mt19937(shuffle));
                    // Has to be worked out before the next call, which sorts m_Rows in place.
                    const std::vector<long> expected = reference(m_Rows, byName, forwards);
                    m_Model.sortOrderChanged(byName ? SStoreTableModel::kColumnName : SStoreTableModel::kColumnAlbum,
                                             forwards);
                    EXPECT_EQ(Ids(m_Rows), expected)
                        << c.what << (byName ? ", by name" : ", by album") << (forwards ? " forwards" : " reverse")
                        << ", shuffle " << shuffle;
                }
            }

    // Many rows of few words, so that most comparisons meet a long common beginning.
    std::mt19937 random(11);
    // The accented word is split after its escape because "c" is a hex digit and would be read as
    // part of it.
    const std::vector<std::string> words = {"Morning", "morning", "Mornings", "Light", "light", "Lights", "Night",
                                            "\xc3\x89" "cho", "echo", "Echoes"};
    m_Rows.clear();
    for (long id = 1; id <= 3000; ++id)
    {
        std::string name;
        // The word count, 1 to 4, is drawn once when the loop starts. With ten words to choose
        // from, short names recur often among the 3000 rows and give many ties.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            name += (name.empty() ? "" : " ") + words[random() % words.size()];
        m_Rows.push_back(TableRow(id, name, 1, "x", 90, 90, false, false, false));
    }
    // The reverse pass begins with the rows as the forward pass left them, so it also covers a
    // long list sorted the opposite way; its expected order is taken from that same start.
    for (const bool forwards : {true, false})
    {
        const std::vector<long> expected = reference(m_Rows, true, forwards);
        m_Model.sortOrderChanged(SStoreTableModel::kColumnName, forwards);
        EXPECT_EQ(Ids(m_Rows), expected) << (forwards ? "forwards" : "reverse");
    }
}
