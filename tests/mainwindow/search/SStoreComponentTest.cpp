// The search panel in the real main window under Xvfb, on the small demo library: text typed
// into its box through the window's peer with the library's prefixes, the box's limits, the
// search-as-you-type timer, the busy flag against the panel's own changes, rows clicked and
// double-clicked through the peer, Return, the inspector's calls, and pictures of the panel.

#include "mainwindow/MasterWindowFixture.h"

#include <algorithm>
#include <set>
#include <string>

#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearch.h"
#include "library/manager/SLibraryMgr.h"
#include "mainwindow/inspector/SInspectorStoreComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "library/search/SCuratorSupport.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/PeerMouse.h"

namespace
{
/** A search worker that runs each job only when the test turns it, on the test's thread. */
class StoreComponentHeldWorker final : public SStoreSearchWorker
{
public:
    void Run(std::function<void()> job) override { m_Jobs.push_back(std::move(job)); }
    void Wait() override {}
    size_t Waiting() const { return m_Jobs.size(); }
    void Turn()
    {
        std::vector<std::function<void()>> jobs = std::move(m_Jobs);
        m_Jobs.clear();
        for (const auto& job : jobs)
            job();
    }

private:
    std::vector<std::function<void()>> m_Jobs;
};

class StoreComponentTest : public MasterWindowTest
{
protected:
    /** The window started, its search panel up with the first search run and the library's scan ended. */
    SStoreComponent& StartPanel(int width = 1300, int height = 700)
    {
        SMasterWindow& window = Start(width, height, true);
        SCueInfo cue;
        EXPECT_TRUE(ReadyCue(road::kNightDriveId, cue));
        SStoreComponent& panel = *window.GetSearchPanel();
        window.ShowStore(false);
        Flush();
        return panel;
    }

    /**
        Types the text into the search box one key at a time, as the window's peer hands a key
        to the box (the box is given the keys itself, so the test does not depend on where the
        keyboard focus is).
    */
    static void Type(SStoreComponent& panel, const juce::String& text)
    {
        juce::TextEditor& box = panel.GetSearchBox();
        for (const juce::juce_wchar c : text)
            box.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    }

    /**
        Delivers what is waiting in the message queue: the box takes a text it was given in
        code once more when its value's asynchronous update arrives, so keys typed before that
        would be lost (a user's key comes behind it in the queue).
    */
    static void Drain()
    {
        bool delivered = false;
        juce::MessageManager::callAsync([&delivered] { delivered = true; });
        ASSERT_TRUE(PumpUntil([&delivered] { return delivered; }));
    }

    /**
        Clears the box as the markers panel does (its text follows asynchronously, as a user's
        next key would), then types and waits for the search the keys start.
    */
    void Search(SStoreComponent& panel, const juce::String& text)
    {
        panel.SetSearchText(SString());
        Drain();
        const int before = panel.GetSearchState().GetSearchCount();
        Type(panel, text);
        ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchState().GetSearchCount() > before; }));
    }

    static std::vector<long> RowIds(const SStoreComponent& panel)
    {
        std::vector<long> ids;
        for (const auto& row : panel.GetResults().GetRows())
            ids.push_back(row->GetCueID());
        return ids;
    }

    /** A real click (or two) of the left button on a row's cell of the table. */
    void ClickCell(SStoreComponent& panel, int row, int column, int clicks = 1)
    {
        juce::TableListBox& table = panel.GetResults().GetTable();
        const juce::Rectangle<int> cell = table.getCellPosition(column, row, true);
        const juce::Point<int> at = m_pWindow->getLocalPoint(&table, cell.getCentre());
        for (int i = 0; i < clicks; ++i)
        {
            const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
            m_Time += i == 0 ? 1000 : 60;
            juce::ModifierKeys::currentModifiers = down;
            m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), down,
                                                   juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
            m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                                   juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                                   m_Time + 20);
        }
        Flush();
    }
};
} // namespace

TEST_F(StoreComponentTest, TypedTextReachesTheLibrarysSearchWithItsPrefixesAndTheBoxsLimits)
{
    SStoreComponent& panel = StartPanel();
    ASSERT_EQ(RowIds(panel), (std::vector<long>{900202, 900102, 900101, 900201})) << "by criteria, by name";
    EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), "4 items.");

    // What the library finds for each text, in the table's order (by name unless said). The
    // first is typed key by key and searched by the clock; the others are set as the markers
    // panel sets them, which searches at once, to keep the test short.
    struct Case
    {
        const char* typed;
        std::vector<long> rows;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"C 900101", {900101}, "1 item."},
        {"Q 900202", {900202}, "1 item."},
        {"I 300-600", {900202, 900102}, "2 items."},
        {"T 100-130", {900101, 900201}, "2 items."},
        {"night", {900101}, "1 item."},
        {"T 80-100; DROP TABLE cues", {}, "0 items."},
    };
    for (const Case& c : cases)
    {
        if (&c == &cases.front())
            Search(panel, c.typed);
        else
            panel.SetSearchText(SString(juce::String(c.typed)));
        EXPECT_EQ(Utf8(panel.GetCurator().GetSearchState().m_SearchText), c.typed);
        EXPECT_EQ(RowIds(panel), c.rows) << c.typed;
        EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), c.status) << c.typed;
    }
    EXPECT_EQ(panel.GetResults().GetTable().getNumSelectedRows(), 0) << "nothing found, nothing selected";

    // "L " lists the cues like the cue in the library's own order, with sorting off.
    panel.SetSearchText(SString(u"L 900101"));
    EXPECT_EQ(panel.GetResults().GetTable().getHeader().getSortColumnId(), 0);
    const std::list<long>* found = panel.GetCurator().GetCueSubList();
    ASSERT_NE(found, nullptr);
    std::vector<long> libraryOrder;
    for (const long id : *found)
        if (SLibraryMgr::Get()->GetLibrary()->GetCue(id) != nullptr)
            libraryOrder.push_back(id);
    EXPECT_EQ(RowIds(panel), libraryOrder);
    EXPECT_FALSE(libraryOrder.empty());
    panel.GetResults().GetTable().getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);

    // Spaces only, and a tempo prefix without numbers, are text searches: the panel lists
    // what the library finds for the same text, and reads no prefix itself.
    for (const char* text : {"   ", "T x-y"})
    {
        panel.SetSearchText(SString(juce::String(text)));
        SCuratorSupport state;
        ASSERT_TRUE(SLibraryMgr::Get()->GetCuesFromString(state, SString(juce::String(text)), panel.GetSearchState().GetScopes()));
        const std::set<long> expected(state.GetCueSubList().begin(), state.GetCueSubList().end());
        const std::vector<long> rows = RowIds(panel);
        EXPECT_EQ(std::set<long>(rows.begin(), rows.end()), expected) << text;
        EXPECT_EQ(Utf8(panel.GetSearchState().GetText()), text);
    }

    // The empty text searches by the criteria again.
    panel.SetSearchText(SString());
    EXPECT_EQ(RowIds(panel), (std::vector<long>{900202, 900102, 900101, 900201}));
    EXPECT_TRUE(panel.GetCurator().GetSearchState().m_SearchText.IsEmpty());

    // 101 characters typed: the box keeps 100. A paste drops its tabs and line breaks.
    const juce::String longText = juce::String::repeatedString("x", 101);
    Search(panel, longText);
    EXPECT_EQ(panel.GetSearchBox().getText().length(), 100);
    EXPECT_EQ(panel.GetSearchState().GetText().GetJuceString().length(), 100);
    panel.SetSearchText(SString());
    Drain();
    const int before = panel.GetSearchState().GetSearchCount();
    panel.GetSearchBox().insertTextAtCaret("Night\tDri\nve\r");
    EXPECT_EQ(panel.GetSearchBox().getText(), "NightDrive");
    ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchState().GetSearchCount() > before; }));
    EXPECT_EQ(Utf8(panel.GetSearchState().GetText()), "NightDrive");
}

TEST_F(StoreComponentTest, ATextSearchShowsItsFirstPageAndEndsAsTheSearchInOneGo)
{
    SStoreComponent& panel = StartPanel();
    // A cue that is not first by name is shown.
    ClickCell(panel, 3, SStoreTableModel::kColumnName);
    const long shown = panel.GetCurator().GetCueInfo().GetCueID();
    ASSERT_GT(shown, 0);

    struct Case
    {
        const char* text;
        int column;
        bool inParts;
    };
    const Case cases[] = {
        {"   ", SStoreTableModel::kColumnName, true},   // every cue: one row first
        {"   ", SStoreTableModel::kColumnTempo, false}, // a sort the title index cannot give: in one go
        {"night", SStoreTableModel::kColumnName, false}, // one cue: the first part is the whole
        {"zzzz", SStoreTableModel::kColumnName, false},  // nothing found
    };
    struct Result
    {
        std::vector<long> rows;
        juce::String status;
        int selected = -1;
        long current = 0;
    };
    const auto resultOf = [&panel]
    {
        return Result{RowIds(panel), panel.GetResults().GetStatusLabel().getText(),
                      panel.GetResults().GetTable().getSelectedRow(), panel.GetCurator().GetCueInfo().GetCueID()};
    };

    // The same searches in one go first: the first part is asked for more rows than any finds.
    std::vector<Result> oneGo;
    panel.SetFirstPageRows(1000);
    for (const Case& c : cases)
    {
        panel.GetResults().GetTable().getHeader().setSortColumnId(c.column, true);
        panel.SetSearchText(SString(juce::String(c.text)));
        EXPECT_FALSE(panel.IsSearchComing()) << c.text;
        oneGo.push_back(resultOf());
    }
    ASSERT_EQ(oneGo.front().rows.size(), 4u);
    EXPECT_GE(oneGo.front().selected, 1) << "the shown cue is not on the first page";
    EXPECT_EQ(oneGo.front().current, shown);

    // Back to the shown cue, and now one row comes first, the rest when the test turns the worker.
    panel.GetResults().GetTable().getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    panel.SetSearchText(SString());
    ClickCell(panel, 3, SStoreTableModel::kColumnName);
    ASSERT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), shown);
    auto owned = std::make_unique<StoreComponentHeldWorker>();
    StoreComponentHeldWorker& worker = *owned;
    panel.SetSearchWorker(std::move(owned));
    panel.SetFirstPageRows(1);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const Result& expected = oneGo[i];
        panel.GetResults().GetTable().getHeader().setSortColumnId(c.column, true);
        panel.SetSearchText(SString(juce::String(c.text)));
        EXPECT_EQ(panel.IsSearchComing(), c.inParts) << c.text;
        EXPECT_EQ(worker.Waiting(), c.inParts ? 1u : 0u) << c.text;
        if (c.inParts)
        {
            EXPECT_EQ(RowIds(panel), std::vector<long>{expected.rows.front()}) << "the first page, by name";
            EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), "1 item so far...");
            EXPECT_EQ(panel.GetResults().GetTable().getSelectedRow(), -1) << "the shown cue comes with the rest";
            EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), shown);
            worker.Turn();
            ASSERT_TRUE(PumpUntil([&] { return !panel.IsSearchComing(); })) << c.text;
        }
        const Result now = resultOf();
        EXPECT_EQ(now.rows, expected.rows) << c.text;
        EXPECT_EQ(now.status, expected.status) << c.text;
        EXPECT_EQ(now.selected, expected.selected) << c.text;
        EXPECT_EQ(now.current, expected.current) << c.text;
    }

    // A later search cancels the one still coming: its rest, found late, changes nothing.
    panel.GetResults().GetTable().getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    panel.SetSearchText(SString(u"   "));
    ASSERT_TRUE(panel.IsSearchComing());
    panel.SetSearchText(SString(u"night"));
    EXPECT_FALSE(panel.IsSearchComing());
    worker.Turn();
    Drain();
    EXPECT_EQ(RowIds(panel), oneGo[2].rows);
    EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), "1 item.");
    EXPECT_EQ(Utf8(panel.GetCurator().GetSearchState().m_SearchText), "night");

    // The panel's own worker, a thread: the rest arrives through the message queue.
    panel.SetSearchWorker(std::make_unique<SStoreSearchWorker>());
    panel.SetSearchText(SString(u"   "));
    EXPECT_EQ(RowIds(panel).size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsSearchComing(); }));
    EXPECT_EQ(RowIds(panel), oneGo[0].rows);
    EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), "4 items.");
    // One still coming when the panel goes is cancelled and waited for (the fixture closes the window).
    panel.SetSearchText(SString(u"night"));
    panel.SetSearchText(SString(u"   "));
}

TEST_F(StoreComponentTest, AHistoryEntrySavedWhileItsSearchWasComingComesBackWhole)
{
    SStoreComponent& panel = StartPanel();
    panel.GetResults().GetTable().getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    // Every cue, in one go, and "night"'s one cue.
    panel.SetFirstPageRows(1000);
    panel.SetSearchText(SString(u"   "));
    ASSERT_FALSE(panel.IsSearchComing());
    const std::vector<long> whole = RowIds(panel);
    ASSERT_EQ(whole.size(), 4u);
    panel.SetSearchText(SString(u"night"));
    const std::vector<long> night = RowIds(panel);
    ASSERT_EQ(night.size(), 1u);

    auto owned = std::make_unique<StoreComponentHeldWorker>();
    StoreComponentHeldWorker& worker = *owned;
    panel.SetSearchWorker(std::move(owned));
    panel.SetFirstPageRows(1);

    enum Action
    {
        kEvery,  ///< the search for every cue: its first row, the rest coming
        kNight,  ///< the search for "night", whole at once
        kReturn, ///< Return in the search box saves the search
        kTurn,   ///< the worker finds what it was given
        kBack,
        kForward
    };
    enum Shown
    {
        kFirstRow,
        kWhole,
        kNightsCue
    };
    struct Step
    {
        Action action;
        Shown shown;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"the rest arrives after Return, then another search, then Back",
         {{kEvery, kFirstRow}, {kReturn, kFirstRow}, {kTurn, kWhole}, {kNight, kNightsCue}, {kBack, kWhole}}},
        {"another search before the rest arrives, then Back: the entry's search runs again",
         {{kEvery, kFirstRow},
          {kReturn, kFirstRow},
          {kNight, kNightsCue},
          {kTurn, kNightsCue},
          {kBack, kFirstRow},
          {kTurn, kWhole},
          {kForward, kNightsCue},
          {kBack, kWhole}}},
        {"Back at once after Return, then the rest, then Forward and Back",
         {{kEvery, kFirstRow},
          {kReturn, kFirstRow},
          {kBack, kFirstRow},
          {kTurn, kWhole},
          {kForward, kWhole},
          {kBack, kWhole}}},
        {"Back at once, Forward and Back before any rest arrives",
         {{kEvery, kFirstRow},
          {kReturn, kFirstRow},
          {kBack, kFirstRow},
          {kForward, kFirstRow},
          {kBack, kFirstRow},
          {kTurn, kWhole},
          {kForward, kWhole},
          {kNight, kNightsCue},
          {kBack, kWhole}}},
        {"Return twice, a later search, then Back past both entries",
         {{kEvery, kFirstRow},
          {kReturn, kFirstRow},
          {kReturn, kFirstRow},
          {kTurn, kWhole},
          {kNight, kNightsCue},
          {kBack, kWhole},
          {kBack, kWhole}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        panel.SetSearchText(SString());
        worker.Turn();
        Drain();
        panel.GetCurator().GetSearchHistory().ClearHistory();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& step = c.steps[i];
            switch (step.action)
            {
            case kEvery: panel.SetSearchText(SString(u"   ")); break;
            case kNight: panel.SetSearchText(SString(u"night")); break;
            case kReturn:
                panel.GetSearchBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                Drain();
                break;
            case kTurn:
                worker.Turn();
                Drain();
                break;
            case kBack: panel.GetResults().buttonClicked(&panel.GetResults().GetBackButton()); break;
            case kForward: panel.GetResults().buttonClicked(&panel.GetResults().GetForwardButton()); break;
            }
            const std::vector<long> rows = step.shown == kFirstRow ? std::vector<long>{whole.front()}
                                           : step.shown == kWhole  ? whole
                                                                   : night;
            EXPECT_EQ(RowIds(panel), rows) << "step " << i;
            EXPECT_EQ(panel.IsSearchComing(), step.shown == kFirstRow) << "step " << i;
            const juce::String status = step.shown == kFirstRow ? "1 item so far..."
                                        : step.shown == kWhole  ? "4 items."
                                                                : "1 item.";
            EXPECT_EQ(panel.GetResults().GetStatusLabel().getText(), status) << "step " << i;
        }
    }

    // The cue an entry showed, not on its first page, is shown again when its rest arrives.
    panel.SetSearchText(SString());
    panel.GetCurator().GetSearchHistory().ClearHistory();
    ClickCell(panel, 3, SStoreTableModel::kColumnName);
    const long saved = panel.GetCurator().GetCueInfo().GetCueID();
    ASSERT_NE(saved, whole.front());
    panel.SetSearchText(SString(u"   "));
    ASSERT_TRUE(panel.IsSearchComing());
    panel.GetSearchBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Drain();
    panel.SetSearchText(SString(u"night"));
    ClickCell(panel, 0, SStoreTableModel::kColumnName);
    ASSERT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), night.front());
    panel.GetResults().buttonClicked(&panel.GetResults().GetBackButton());
    ASSERT_TRUE(panel.IsSearchComing());
    worker.Turn();
    Drain();
    EXPECT_EQ(RowIds(panel), whole);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), saved);
    const auto at = std::find(whole.begin(), whole.end(), saved);
    ASSERT_NE(at, whole.end());
    EXPECT_EQ(panel.GetResults().GetTable().getSelectedRow(), static_cast<int>(at - whole.begin()));
    panel.SetSearchWorker(std::make_unique<SStoreSearchWorker>());
}

TEST_F(StoreComponentTest, TypingSearchesOnceASecondAfterTheLastKeyAndThePanelsOwnChangesSearchNoMore)
{
    SStoreComponent& panel = StartPanel();

    // Five keys with no pause between: one search, by the clock, for the whole text.
    int before = panel.GetSearchState().GetSearchCount();
    Type(panel, "night");
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before) << "no search at once";
    ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchState().GetSearchCount() > before; }));
    Drain();
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before + 1);
    EXPECT_EQ(Utf8(panel.GetCurator().GetSearchState().m_SearchText), "night");
    EXPECT_EQ(RowIds(panel), std::vector<long>{900101});

    // Two keys with the search between them: two searches.
    panel.SetSearchText(SString());
    Drain();
    before = panel.GetSearchState().GetSearchCount();
    Type(panel, "p");
    ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchState().GetSearchCount() == before + 1; }));
    Type(panel, "a");
    ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchState().GetSearchCount() == before + 2; }));
    EXPECT_EQ(Utf8(panel.GetSearchState().GetText()), "pa");

    // The panel's own changes: a scope box clicked refills both filters in code and searches
    // once; Back restores the boxes and combos in code without a search of its own.
    panel.SetSearchText(SString());
    const size_t unfiltered = panel.GetResults().GetRows().size();
    SStoreComponent::SButtonLabelValue& effects = *panel.GetFilters().GetScopeBoxes().back();
    ASSERT_FALSE(effects.getToggleState());
    before = panel.GetSearchState().GetSearchCount();
    Click(*m_pWindow, m_pWindow->getLocalPoint(&effects, effects.getLocalBounds().getCentre()));
    EXPECT_TRUE(effects.getToggleState());
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before + 1);
    EXPECT_FALSE(panel.GetSearchState().GetScopes().empty());
    const size_t withEffects = panel.GetResults().GetRows().size();
    EXPECT_GT(withEffects, unfiltered) << "the demo's sound effects are listed too";

    // The user picks the second style: one search, of that style.
    juce::ComboBox& values = panel.GetFilters().GetValueCombo(true);
    ASSERT_GT(values.getNumItems(), 1);
    before = panel.GetSearchState().GetSearchCount();
    values.setSelectedItemIndex(1, juce::sendNotificationSync);
    Flush();
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before + 1);
    EXPECT_EQ(panel.GetCurator().GetSearchState().m_FirstValue, values.getSelectedId() - 1);
    const size_t filtered = panel.GetResults().GetRows().size();
    EXPECT_LT(filtered, 4u);

    // Back: the previous search (all styles) again, no query run, and Forward returns.
    ASSERT_TRUE(panel.GetResults().GetBackButton().isEnabled());
    before = panel.GetSearchState().GetSearchCount();
    Click(*m_pWindow, CentreOf(*m_pWindow, panel.GetResults().GetBackButton()));
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before);
    EXPECT_EQ(panel.GetResults().GetRows().size(), withEffects);
    EXPECT_EQ(values.getSelectedItemIndex(), 0);
    ASSERT_TRUE(panel.GetResults().GetForwardButton().isEnabled());
    Click(*m_pWindow, CentreOf(*m_pWindow, panel.GetResults().GetForwardButton()));
    EXPECT_EQ(panel.GetResults().GetRows().size(), filtered);
    EXPECT_EQ(values.getSelectedItemIndex(), 1);
    EXPECT_EQ(panel.GetSearchState().GetSearchCount(), before);
}

TEST_F(StoreComponentTest, RowsClickedThroughTheWindowShowTheirCueAndTheStarIsWrittenOnce)
{
    SStoreComponent& panel = StartPanel();
    SMasterWindow& window = *m_pWindow;
    SInspectorComponent& inspector = *window.GetInspectorPanel();

    // Focus: the inspector shows its store page.
    window.PanelBecameActive(kPanelMeters);
    inspector.ShowInspectorBin();
    window.PanelBecameActive(kPanelSearch);
    EXPECT_EQ(inspector.GetShown(), SInspectorComponent::kInspectorStore);

    // A click on Night Drive's name: the inspector, the status bar and the controller have it.
    ClickCell(panel, 2, SStoreTableModel::kColumnName);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    EXPECT_EQ(inspector.GetInspectorStore()->GetCue().GetCueID(), road::kNightDriveId);
    EXPECT_TRUE(panel.GetResults().GetDragDescription().isObject()) << "the previewed cue can be dragged";

    // Type-ahead from Night Drive: "p" finds Paper Boats.
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress('p', {}, 'p'), &panel.GetResults().GetTable()));
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), 900201);
    EXPECT_EQ(panel.GetResults().GetTable().getSelectedRow(), 3);
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('1', {}, '1'), &panel.GetResults().GetTable())) << "not a letter";

    // Return plays, and again stops.
    ClickCell(panel, 2, SStoreTableModel::kColumnName);
    ASSERT_FALSE(panel.IsPlaying());
    panel.GetResults().GetTable().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(panel.IsPlaying());
    panel.GetResults().GetTable().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(panel.IsPlaying());

    // A double-click on Copper Sky's star writes the favourite and plays nothing; on its name it plays.
    SCueInfo stored;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(900202, stored));
    ASSERT_FALSE(stored.IsFavorite());
    ClickCell(panel, 0, SStoreTableModel::kColumnFavorite, 2);
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(900202, stored));
    EXPECT_TRUE(stored.IsFavorite());
    EXPECT_TRUE(panel.GetResults().GetRows()[0]->IsFavorite());
    EXPECT_FALSE(panel.IsPlaying());
    ClickCell(panel, 0, SStoreTableModel::kColumnFavorite, 2);
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(900202, stored));
    EXPECT_FALSE(stored.IsFavorite()) << "a second double-click takes it back";
    ClickCell(panel, 0, SStoreTableModel::kColumnName, 2);
    EXPECT_TRUE(panel.IsPlaying());
    panel.OnStop();
    EXPECT_FALSE(panel.IsPlaying());

    // Pictures: the panel wide with a filled table and a cue selected, then narrow.
    ClickCell(panel, 2, SStoreTableModel::kColumnName);
    ASSERT_TRUE(panel.IsWideLayout());
    Save(Snapshot(panel), "search_panel_wide.png");
    // The window is at least 1,100 wide: the panel is narrow when its frame shares the strip.
    panel.setSize(800, panel.getHeight());
    ASSERT_FALSE(panel.IsWideLayout());
    EXPECT_EQ(panel.GetResults().GetTable().getX(), 341);
    Save(Snapshot(panel), "search_panel_narrow.png");
}

TEST_F(StoreComponentTest, TheSensorySearchesMoveFromTheShownCueOrFilterByIt)
{
    SStoreComponent& panel = StartPanel();
    // Without a cue only "New Releases" is offered.
    for (int item = SStoreComponent::kSimilar; item <= SStoreComponent::kSameTempo; ++item)
        EXPECT_EQ(panel.IsSensoryItemEnabled(item), item == SStoreComponent::kNewReleases) << item;

    // From Night Drive (120 BPM, intensity 700) by name order: Copper Sky 168/550, Lantern
    // Waltz 180/350, Night Drive, Paper Boats 105/250.
    struct Step
    {
        int item;
        long expected;
    };
    const std::vector<Step> steps = {{SStoreComponent::kFaster, 900202},
                                     {SStoreComponent::kSlower, 900201},
                                     {SStoreComponent::kLessIntense, 900202},
                                     {SStoreComponent::kMoreIntense, road::kNightDriveId}};
    for (const Step& step : steps)
    {
        ClickCell(panel, 2, SStoreTableModel::kColumnName);
        ASSERT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
        panel.RunSensorySearch(step.item);
        EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), step.expected) << step.item;
        EXPECT_EQ(panel.GetResults().GetTable().getSelectedRow(),
                  panel.GetResults().GetTableModel().FindItem(step.expected))
            << step.item;
    }

    // Same album: the library filter with Night Drive's album; Back returns to all four.
    ClickCell(panel, 2, SStoreTableModel::kColumnName);
    panel.RunSensorySearch(SStoreComponent::kSameAlbum);
    EXPECT_EQ(panel.GetCurator().GetSearchState().m_FirstCategory, eQueryLibrary);
    EXPECT_EQ(RowIds(panel), (std::vector<long>{900102, 900101}));
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId) << "the shown cue stays selected";
    Click(*m_pWindow, CentreOf(*m_pWindow, panel.GetResults().GetBackButton()));
    EXPECT_EQ(RowIds(panel).size(), 4u);
}

TEST_F(StoreComponentTest, TheConsumerEditionsProLicensesBoxAddsTheProCuesAndKeepsTheFilters)
{
    m_BeforeMainWindow = [] { SAppPrefs::Get()->SetConsumerApp(true); };
    SStoreComponent& panel = StartPanel();
    ASSERT_TRUE(panel.GetFilters().HasProLicensesBox());
    SStoreComponent::SButtonLabelValue& box = panel.GetFilters().GetProLicensesBox();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.GetLabel().getText(), "Show Pro Licenses");
    EXPECT_TRUE(box.getTooltip().startsWith("Pro Licenses allow for professional and/or monetized use."));
    EXPECT_FALSE(box.getToggleState()) << "at start only the consumer cues";
    EXPECT_TRUE(SUserPrefs::Get()->GetShowConsumerCues());
    EXPECT_EQ(panel.GetPreview().GetLengthField().getY(), 92) << "the box opens the column";
    EXPECT_EQ(panel.GetPreview().GetMoodCombo().getY(), 211);
    Save(Snapshot(panel), "search_panel_consumer.png");
    // The search's scopes: the consumer cues' own while the box is off (the demo's cues are all
    // consumer cues, so the rows stay).
    static constexpr long kConsumerScope = 9;
    const auto consumerOnly = [&panel] {
        const std::list<long>& scopes = panel.GetSearchState().GetScopes();
        return std::find(scopes.begin(), scopes.end(), kConsumerScope) != scopes.end();
    };
    EXPECT_TRUE(consumerOnly());
    const size_t consumerRows = RowIds(panel).size();

    // A filter chosen before the click stays chosen under the new scopes.
    juce::ComboBox& values = panel.GetFilters().GetValueCombo(true);
    ASSERT_GT(values.getNumItems(), 1);
    values.setSelectedItemIndex(values.getNumItems() - 1, juce::sendNotificationSync);
    const juce::String chosen = values.getText();
    ASSERT_GT(values.getSelectedId(), 1);
    Click(*m_pWindow, CentreOf(*m_pWindow, box));
    ASSERT_TRUE(PumpUntil([&] { return box.getToggleState(); }));
    EXPECT_FALSE(SUserPrefs::Get()->GetShowConsumerCues()) << "the pro cues too";
    EXPECT_EQ(values.getText(), chosen);
    EXPECT_FALSE(consumerOnly());

    Click(*m_pWindow, CentreOf(*m_pWindow, box));
    ASSERT_TRUE(PumpUntil([&] { return !box.getToggleState(); }));
    EXPECT_TRUE(SUserPrefs::Get()->GetShowConsumerCues());
    EXPECT_TRUE(consumerOnly());
    EXPECT_EQ(values.getText(), chosen);
    values.setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(RowIds(panel).size(), consumerRows);
}

TEST_F(StoreComponentTest, TheProfessionalEditionHasNoProLicensesBox)
{
    SStoreComponent& panel = StartPanel();
    EXPECT_FALSE(panel.GetFilters().HasProLicensesBox());
    EXPECT_FALSE(panel.GetFilters().GetProLicensesBox().isVisible());
    EXPECT_EQ(panel.GetPreview().GetLengthField().getY(), 32);
}

TEST_F(StoreComponentTest, TheStorePageShowsTheDraggedCueAgainWhenADragOfItsRowEnds)
{
    SStoreComponent& panel = StartPanel();
    SMasterWindow& window = *m_pWindow;
    ClickCell(panel, 2, SStoreTableModel::kColumnName);
    ASSERT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    ASSERT_TRUE(PumpUntil([&] { return panel.GetCurator().GetElement() != nullptr; }));
    // Meanwhile the store page was handed another cue.
    SCueInfo other;
    ASSERT_TRUE(ReadyCue(900201, other));
    SInspectorStoreComponent& page = *window.GetInspectorPanel()->GetInspectorStore();
    page.SetCue(other);

    // The selected row dragged with the mouse onto the front document's lanes and let go there.
    juce::TableListBox& table = panel.GetResults().GetTable();
    const juce::Point<int> onRow = table.getCellPosition(SStoreTableModel::kColumnName, 2, true).getCentre();
    SJuceTimelineViewElements& lanes = window.GetDocument(0)->GetLanesHost();
    const juce::Point<int> drop = lanes.getLocalBounds().getCentre();
    PeerMouse mouse(window);
    mouse.Down(table, onRow);
    mouse.Drag(table, onRow.translated(20, 0));
    mouse.Drag(table, onRow.translated(40, 5));
    ASSERT_TRUE(window.isDragAndDropActive()) << "the table starts the drag of the previewed cue";
    mouse.Drag(lanes, drop.translated(-40, 0));
    mouse.Drag(lanes, drop);
    mouse.Up(lanes, drop);
    ASSERT_TRUE(PumpUntil([&] { return !window.isDragAndDropActive(); }));
    Flush();
    EXPECT_EQ(table.getSelectedRow(), 2);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    EXPECT_EQ(page.GetCue().GetCueID(), road::kNightDriveId) << "the page follows the table's selection again";
}

TEST_F(StoreComponentTest, AClickBesideTheControlsOfThePanelsPartsReachesThePanelAndOneOnAControlReachesTheControl)
{
    SStoreComponent& panel = StartPanel();
    ASSERT_TRUE(panel.IsWideLayout());
    ASSERT_FALSE(panel.GetFilters().GetScopeBoxes().empty());
    const juce::Rectangle<int> advanced = panel.GetPreview().GetAdvancedButton().getBoundsInParent();
    // The filters, the preview controls and the table each cover the whole panel; what is
    // under none of their controls is the panel's own.
    const struct
    {
        const char* where;
        juce::Point<int> at;
        juce::Component* expected;
    } cases[] = {
        {"between the search box and the scopes", {100, 44}, &panel},
        {"between the two filters", {100, 224}, &panel},
        {"between the variation and the mood", {300, 160}, &panel},
        {"between the mood and Advanced", {300, 250}, &panel},
        {"the Advanced button", advanced.getCentre(), &panel.GetPreview().GetAdvancedButton()},
        {"the first scope box", panel.GetFilters().GetScopeBoxes().front()->getBoundsInParent().getCentre(),
         panel.GetFilters().GetScopeBoxes().front().get()},
        {"the first value combo", panel.GetFilters().GetValueCombo(true).getBoundsInParent().getCentre(),
         &panel.GetFilters().GetValueCombo(true)},
        {"the search box", panel.GetSearchBox().getBoundsInParent().getCentre(), &panel.GetSearchBox()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        juce::Component* hit = panel.getComponentAt(c.at);
        ASSERT_NE(hit, nullptr);
        // A control's own pieces (a combo's label, the box's viewport) count as the control.
        EXPECT_TRUE(hit == c.expected || (c.expected != &panel && c.expected->isParentOf(hit))) << hit->getName();
    }

    // A real click on the panel's own space takes the keyboard focus from the search box.
    panel.GetSearchBox().grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return panel.GetSearchBox().hasKeyboardFocus(false); }));
    PeerMouse(*m_pWindow).Click(panel, {300, 250});
    EXPECT_TRUE(PumpUntil([&] { return panel.hasKeyboardFocus(false); }));
}
