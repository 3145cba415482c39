/*
 * Drives three table views through a real desktop window with synthetic keys and mouse events.
 * Each test fills a table from RowsModel, gives it the three columns of AddColumns and puts it in
 * a TableWindow, whose peer takes the input and whose key handler records what the table let
 * through. Focus and drag results arrive through the message loop, so the tests pump it before
 * they check them. The column width test also passes state from one table to the next through the
 * SUserPrefs singleton.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/PeerMouse.h"
#include "ui/UiFixture.h"
#include "ui/controls/tables/MCueTableView.h"
#include "ui/controls/tables/MFirstClickTableView.h"
#include "ui/controls/tables/MTableViewSpaceKey.h"

namespace
{
/** Rows named "row 0", "row 1"…; a drag of any rows carries "rows". */
class RowsModel final : public juce::TableListBoxModel
{
public:
    explicit RowsModel(int rows = 5) : m_iRows(rows) {}
    int getNumRows() override { return m_iRows; }
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int row, int, int width, int height, bool) override
    {
        g.drawText("row " + juce::String(row), 0, 0, width, height, juce::Justification::centredLeft);
    }
    // A description that is not void is what makes the JUCE list box start a drag when rows are
    // pulled with the mouse.
    juce::var getDragSourceDescription(const juce::SparseSet<int>&) override { return "rows"; }

private:
    int m_iRows;
};

// The numbers after each name are the column id, width, minimum and maximum, where -1 sets no
// maximum. The ids 1 to 3 are the ones the width texts and the loops below refer to.
void AddColumns(juce::TableListBox& table)
{
    juce::TableHeaderComponent& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn("Name", 1, 120, 30, -1, flags);
    header.addColumn("Album", 2, 120, 30, -1, flags);
    header.addColumn("Tempo", 3, 60, 30, 200, flags);
    // With stretching on, the header fits the columns to the table's width, so the widths on
    // screen differ from the 120, 120 and 60 given here.
    header.setStretchToFitActive(true);
}

/** A bare window on the display holding one table; it counts the keys that reach it. */
class TableWindow final : public juce::Component, public juce::DragAndDropContainer
{
public:
    // The table is held by reference and must outlive the window. The tests therefore declare the
    // table first, so that the window is destroyed before it.
    explicit TableWindow(juce::TableListBox& table) : m_Table(table)
    {
        addAndMakeVisible(m_Table);
        setSize(400, 300);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
    }
    ~TableWindow() override { removeFromDesktop(); }
    void resized() override { m_Table.setBounds(getLocalBounds()); }
    // JUCE offers a key to the parent once the focused child has declined it, so a key recorded
    // here is one the table did not use. Returning true ends its journey.
    bool keyPressed(const juce::KeyPress& key) override
    {
        reached.push_back(key);
        return true;
    }
    /** The centre of a row, in the table's coordinates. */
    juce::Point<int> RowPoint(int row) const
    {
        // The argument true asks for a position relative to the table itself, with scrolling taken
        // into account.
        return m_Table.getRowPosition(row, true).getCentre();
    }

    std::vector<juce::KeyPress> reached;

private:
    juce::TableListBox& m_Table;
};

class TableViewTest : public UiTest
{
protected:
    static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }
    // Gives the condition up to 500 turns of 10 ms, about five seconds, and then tests it a last
    // time, so a slow window manager delays a test instead of failing it at once.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500 && !condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return condition();
    }
};

TEST_F(TableViewTest, SpaceRunsTheActionAndOtherKeysAreTheTables)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        bool withAction;
        juce::KeyPress key;
        int actions;      // how often the action ran
        bool shift;       // the modifiers it was given held Shift
        bool reachesWindow;
        int selectedAfter;
    };
    const juce::KeyPress space(juce::KeyPress::spaceKey, {}, ' ');
    // Row 1 is selected before each key, so a selectedAfter of 1 means the key left the selection
    // alone and 2 means that Down moved it.
    const Case cases[] = {
        {"Space", true, space, 1, false, false, 1},
        {"Shift+Space", true, juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '), 1, true,
         false, 1},
        {"Space without an action is swallowed", false, space, 0, false, false, 1},
        {"Down moves the selection", true, juce::KeyPress(juce::KeyPress::downKey), 0, false, false, 2},
        {"a letter goes on to the window", true, juce::KeyPress('x', {}, 'x'), 0, false, true, 1},
    };
    for (const Case& c : cases)
    {
        RowsModel model;
        MTableViewSpaceKey table("table", &model);
        AddColumns(table);
        TableWindow window(table);
        int actions = 0;
        bool shift = false;
        if (c.withAction)
            table.SetSpaceKeyAction([&](MTableViewSpaceKey& from, juce::ModifierKeys keys) {
                EXPECT_EQ(&from, &table);
                ++actions;
                shift = keys.isShiftDown();
            });
        table.selectRow(1);
        table.grabKeyboardFocus();
        // Focus may be granted late by the window system, and without it the key below would not
        // start its way at the table.
        ASSERT_TRUE(PumpUntil([&] { return table.hasKeyboardFocus(true); })) << c.what;

        // True is expected in every case: a key the table leaves alone is still consumed by the
        // window.
        EXPECT_TRUE(window.getPeer()->handleKeyPress(c.key)) << c.what;
        EXPECT_EQ(actions, c.actions) << c.what;
        EXPECT_EQ(shift, c.shift) << c.what;
        EXPECT_EQ(!window.reached.empty(), c.reachesWindow) << c.what;
        EXPECT_EQ(table.getSelectedRow(), c.selectedAfter) << c.what;
    }
}

TEST_F(TableViewTest, ColumnWidthsTheUserSetComeBackInAFreshTable)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<int> dragged;
    std::vector<int> defaults;
    {
        RowsModel model;
        MCueTableView table("cues", &model);
        AddColumns(table);
        table.SetColumnsAutosaveName("Cues");
        TableWindow window(table);
        Pump();
        juce::TableHeaderComponent& header = table.getHeader();
        for (int id = 1; id <= 3; ++id)
            defaults.push_back(header.getColumnWidth(id));

        // The layout's own stretching keeps nothing.
        window.setSize(250, 300);
        window.setSize(400, 300);
        EXPECT_TRUE(SUserPrefs::Get()->GetStringValue(SString(MCueTableView::PrefsKey("Cues"))).IsEmpty());

        // The user drags the edge between Name and Album 50 pixels to the right.
        const int edge = header.getColumnPosition(0).getRight() - 1;
        PeerMouse mouse(window);
        mouse.Down(header, {edge, header.getHeight() / 2});
        mouse.Drag(header, {edge + 25, header.getHeight() / 2});
        mouse.Drag(header, {edge + 50, header.getHeight() / 2});
        EXPECT_TRUE(SUserPrefs::Get()->GetStringValue(SString(MCueTableView::PrefsKey("Cues"))).IsEmpty())
            << "written on release only";
        mouse.Up(header, {edge + 50, header.getHeight() / 2});
        for (int id = 1; id <= 3; ++id)
            dragged.push_back(header.getColumnWidth(id));
        // The pointer moved 50 pixels, but the bound is only 30, because the stretching header
        // shares out the width among its columns and may not pass on the full distance.
        ASSERT_GT(dragged[0], defaults[0] + 30) << "the drag resized the column";
        EXPECT_EQ(SUserPrefs::Get()->GetStringValue(SString(MCueTableView::PrefsKey("Cues"))).GetJuceString(),
                  table.ColumnWidthsText());
    }
    // The next start: the preferences are read anew from their file.
    SUserPrefs::Delete();
    struct Case
    {
        const char* name;
        const std::vector<int>& expected;
    };
    // "Other" was never saved under, so its table must show the default widths, which proves that
    // the entries are kept apart by name.
    const Case cases[] = {{"Cues", dragged}, {"Other", defaults}};
    for (const Case& c : cases)
    {
        RowsModel model;
        MCueTableView table("cues", &model);
        AddColumns(table);
        // The name is set once the columns exist and before the window lays the table out, the
        // same order as in the first half.
        table.SetColumnsAutosaveName(c.name);
        TableWindow window(table);
        Pump();
        for (int id = 1; id <= 3; ++id)
            EXPECT_NEAR(table.getHeader().getColumnWidth(id), c.expected[static_cast<size_t>(id - 1)], 1)
                << c.name << " column " << id;
    }
}

TEST_F(TableViewTest, RestoringWidthsIgnoresColumnsAndTextsItDoesNotKnow)
{
    RowsModel model;
    MCueTableView table("cues", &model);
    AddColumns(table);
    // Without stretching the widths stay exactly as set, so the texts below can be compared
    // character by character.
    table.getHeader().setStretchToFitActive(false);
    EXPECT_FALSE(table.RestoreColumnWidths(""));
    // No entry applies here: column 9 does not exist, "junk" has no id and width, and -4 is no
    // width. The result is false and the columns stay as they were.
    EXPECT_FALSE(table.RestoreColumnWidths("9:200;junk;2:-4"));
    EXPECT_EQ(table.ColumnWidthsText(), "1:120;2:120;3:60");
    // One usable entry is enough for true. Column 9 is skipped, 3 and 1 are set in whatever order
    // they come, and column 2, which is not named, keeps its 120.
    EXPECT_TRUE(table.RestoreColumnWidths("3:90;9:200;1:150"));
    EXPECT_EQ(table.ColumnWidthsText(), "1:150;2:120;3:90");
}

TEST_F(TableViewTest, AnEndedDragOfRowsIsReportedAndAClickIsNot)
{
    SKIP_WITHOUT_DISPLAY();
    RowsModel model;
    MCueTableView table("cues", &model);
    AddColumns(table);
    TableWindow window(table);
    int ended = 0;
    table.onDragEnded = [&](MCueTableView& from) {
        EXPECT_EQ(&from, &table);
        ++ended;
    };
    Pump();
    PeerMouse mouse(window);
    const juce::Point<int> row = window.RowPoint(2);
    mouse.Click(table, row);
    EXPECT_EQ(table.getSelectedRow(), 2);
    EXPECT_EQ(ended, 0) << "a click";

    mouse.Down(table, row);
    // Six moves of 10 pixels take the pointer well past the distance at which JUCE tells a drag
    // from a click.
    for (int dy = 10; dy <= 60; dy += 10)
        mouse.Drag(table, row.translated(0, dy));
    EXPECT_TRUE(window.isDragAndDropActive()) << "the rows are being dragged";
    mouse.Up(table, row.translated(0, 60));
    Pump();
    EXPECT_EQ(ended, 1);
}

TEST_F(TableViewTest, TheFirstClickInAWindowNotActiveActivatesItAndSelects)
{
    SKIP_WITHOUT_DISPLAY();
    RowsModel model;
    MFirstClickTableView table("files", &model);
    AddColumns(table);
    TableWindow window(table);
    juce::Component other;
    other.setSize(200, 100);
    other.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    other.setVisible(true);
    other.toFront(true);
    // The test means something only if the table's window starts out inactive, so this waits until
    // the other window has the focus.
    ASSERT_TRUE(PumpUntil([&] { return other.getPeer()->isFocused() && !window.getPeer()->isFocused(); }));
    // JUCE keeps its desktop components ordered from back to front, so the last one is the
    // topmost.
    ASSERT_EQ(juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1), &other);

    PeerMouse mouse(window);
    mouse.Click(table, window.RowPoint(3));
    EXPECT_EQ(table.getSelectedRow(), 3) << "the same click selects";
    juce::Desktop& desktop = juce::Desktop::getInstance();
    EXPECT_EQ(desktop.getComponent(desktop.getNumComponents() - 1), &window) << "brought to the front";
    EXPECT_TRUE(PumpUntil([&] { return window.getPeer()->isFocused(); })) << "the window became the active one";
    other.removeFromDesktop();
}
} // namespace
