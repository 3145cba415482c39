// The Space key and the column widths of the tables of the bin and the search panel, through
// the real main window: a Space typed on a table plays its panel's preview and a second stops
// it (so Space is acted on once, never by the table and again by the control bar), and a column
// edge dragged in the search panel's table is kept in the preferences.

#include "mainwindow/BinFixture.h"

#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/search/SStoreComponent.h"

namespace
{
TEST_F(BinWindowTest, SpaceOnTheBinsAndTheSearchPanelsTablesPlaysAndStopsTheirPreview)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    PeerMouse mouse(window);
    const juce::KeyPress space(juce::KeyPress::spaceKey, {}, ' ');

    // The bin: a tone's row clicked, then Space twice.
    window.ShowBin();
    SBinTableComponent& bin = window.GetBin()->GetTable();
    ImportTone(0);
    ASSERT_EQ(bin.getNumRows(), 1);
    window.PanelBecameActive(kPanelBin);
    juce::TableListBox& files = bin.GetTable();
    mouse.Click(files, files.getRowPosition(0, true).getCentre());
    Flush();
    ASSERT_EQ(files.getSelectedRow(), 0);
    ASSERT_TRUE(PumpUntil([&] { return files.hasKeyboardFocus(true); }));
    const auto binPlaying = [&bin] {
        bool playing = false;
        bool enabled = false;
        STime at;
        bin.GetPlaybackState(playing, enabled, at);
        return playing;
    };
    ASSERT_FALSE(binPlaying());
    EXPECT_TRUE(window.getPeer()->handleKeyPress(space));
    Flush();
    EXPECT_TRUE(binPlaying()) << "Space plays the bin's preview";
    EXPECT_TRUE(window.getPeer()->handleKeyPress(space));
    Flush();
    EXPECT_FALSE(binPlaying()) << "and again stops it";

    // The search panel: Night Drive's row clicked, then Space twice.
    window.ShowStore(true);
    window.PanelBecameActive(kPanelSearch);
    Flush();
    SStoreComponent& panel = *window.GetSearchPanel();
    MCueTableView& cues = panel.GetResults().GetTable();
    ASSERT_GT(cues.getNumRows(), 2);
    mouse.Click(cues, cues.getCellPosition(SStoreTableModel::kColumnName, 2, true).getCentre());
    Flush();
    ASSERT_EQ(cues.getSelectedRow(), 2);
    ASSERT_TRUE(PumpUntil([&] { return cues.hasKeyboardFocus(true); }));
    ASSERT_FALSE(panel.IsPlaying());
    EXPECT_TRUE(window.getPeer()->handleKeyPress(space));
    Flush();
    EXPECT_TRUE(panel.IsPlaying()) << "Space plays the search panel's preview";
    EXPECT_TRUE(window.getPeer()->handleKeyPress(space));
    Flush();
    EXPECT_FALSE(panel.IsPlaying()) << "and again stops it";

    // The Name column's edge dragged 40 pixels to the right is kept.
    const juce::String key = MCueTableView::PrefsKey(SSearchResultTable::kCueTableAutosaveName);
    EXPECT_TRUE(SUserPrefs::Get()->GetStringValue(SString(key)).IsEmpty()) << "laying out keeps nothing";
    juce::TableHeaderComponent& header = cues.getHeader();
    const int nameWidth = header.getColumnWidth(SStoreTableModel::kColumnName);
    const int edge = header.getColumnPosition(header.getIndexOfColumnId(SStoreTableModel::kColumnName, true)).getRight() - 1;
    const int y = header.getHeight() / 2;
    mouse.Down(header, {edge, y});
    mouse.Drag(header, {edge + 20, y});
    mouse.Drag(header, {edge + 40, y});
    mouse.Up(header, {edge + 40, y});
    EXPECT_GT(header.getColumnWidth(SStoreTableModel::kColumnName), nameWidth + 20);
    EXPECT_EQ(SUserPrefs::Get()->GetStringValue(SString(key)).GetJuceString(), cues.ColumnWidthsText());
}
} // namespace
