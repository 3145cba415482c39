// Rows of the bin clicked with the mouse in the real window: the inspector's bin page shows the
// one file's facts or the names of several, and the grids show the selected file's own blocks.

#include "mainwindow/BinFixture.h"

#include "mainwindow/PeerMouse.h"
#include "mainwindow/inspector/SInspectorBinComponent.h"
#include "mainwindow/panels/SBlocksGrid.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
// The clicks run on one window, and each starts from the rows the last one left selected, so the
// cases can't be reordered. After each click the test checks the selected count, then the
// inspector's view for one or for several files, then what the grids show. The closing step at the
// end also builds on the last case, which leaves the cue alone selected.
TEST_F(BinWindowTest, ClickedRowsReachTheInspectorAndTheGridsShowTheFilesOwnBlocks)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    window.ShowBin();
    SSoundFile* first = ImportTone(0);
    SSoundFile* second = ImportTone(1);
    SSoundFile* cue = OpenCueForBin(road::kNightDriveId);
    ASSERT_TRUE(first != nullptr && second != nullptr && cue != nullptr);
    SBinComponent& bin = *window.GetBin();
    SBinTableComponent& table = bin.GetTable();
    // The first click then meets an empty selection, whatever the imports and the opened cue left
    // behind.
    table.GetTable().deselectAllRows();
    Flush();
    SInspectorComponent& inspector = *window.GetInspectorPanel();
    SInspectorBinComponent& page = *inspector.GetInspectorBin();
    PeerMouse mouse(window);

    // No keys held; PeerMouse adds the left button itself while the button is down.
    const juce::ModifierKeys plain;
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    // The rows stand as tone 0, tone 1, cue. The command click adds the cue to tone 1 and becomes
    // the list's last selected row, so the shift click on tone 0 spans from the cue up to it and
    // takes all three rows. A plain click drops the others again.
    const struct
    {
        const char* what;
        SSoundFile* row;
        juce::ModifierKeys keys;
        std::vector<SSoundFile*> selected; ///< in table order
        // A case that selects one row needs a string here, because the check reads its first
        // character; null is only for cases with several rows.
        const char* path;                  ///< the single view's path ends so; "" for none
        const char* rate;                  ///< the single view's sample rate; null: any but the placeholder
        const char* length;                ///< how the single view's length begins
    } clicks[] = {
        {"the second tone", second, plain, {second}, "tone 1.wav", "44100 Hz", "00:02"},
        {"the cue added", cue, command, {second, cue}, nullptr, nullptr, nullptr},
        {"a range up to the first tone", first, shift, {first, second, cue}, nullptr, nullptr, nullptr},
        {"the first tone alone", first, plain, {first}, "tone 0.wav", "44100 Hz", "00:01"},
        {"the cue alone", cue, plain, {cue}, "", nullptr, nullptr},
    };
    for (const auto& click : clicks)
    {
        SCOPED_TRACE(click.what);
        // The list box gives no component for a row scrolled out of sight, and it reuses its
        // components, so the row is looked up again for each click.
        juce::Component* row = table.GetTable().getComponentForRowNumber(RowOf(table, click.row));
        ASSERT_NE(row, nullptr);
        mouse.Click(*row, {60, row->getHeight() / 2}, click.keys);
        Flush();
        EXPECT_TRUE(page.isVisible()) << "the bin took the focus and shows its page";
        // A wrong count ends the test here, since the expected size, not the table's, picks the
        // view checked below.
        ASSERT_EQ(table.GetNumSelected(), static_cast<int>(click.selected.size()));
        if (click.selected.size() == 1)
        {
            const SSoundFile& file = *click.selected.front();
            SInspectorBinComponent::SFileInfoView& view = page.GetFileInfoView();
            EXPECT_TRUE(view.isVisible());
            EXPECT_FALSE(page.GetMultiFileView().isVisible());
            EXPECT_EQ(view.m_Name.getText(), file.GetDisplayName().GetJuceString());
            if (*click.path == '\0')
                EXPECT_EQ(view.m_Path.getText(), "") << "a library cue shows no path";
            else
                EXPECT_TRUE(view.m_Path.getText().endsWith(click.path)) << view.m_Path.getText();
            // The test fixes no rate for the cue, so it only asks that the placeholder has been
            // replaced.
            if (click.rate != nullptr)
                EXPECT_EQ(view.m_Rate.getText(), click.rate);
            else
                EXPECT_NE(view.m_Rate.getText(), "--");
            // Only the start is compared, so digits after the seconds don't matter: tone 0 lasts
            // one second and begins with 00:01, tone 1 lasts two and begins with 00:02.
            if (click.length != nullptr)
                EXPECT_TRUE(view.m_Length.getText().startsWith(click.length)) << view.m_Length.getText();
            else
                EXPECT_NE(view.m_Length.getText(), "--");

            // The grids draw the file's own blocks, not copies of them.
            const SSeqTrackEdit& own = file.GetBlockTrack();
            // The address is compared, so a track with equal contents would not pass.
            EXPECT_EQ(bin.GetBlocks().GetBlockTrack(), &own);
            SBlocksGrid& grid = bin.GetBlocks().GetBlocksGrid();
            // The counts must agree before the loop, which uses the cell's number as the index
            // into the file's track.
            ASSERT_EQ(grid.GetNumCells(), static_cast<int>(own.GetNumElements()));
            for (int i = 0; i < grid.GetNumCells(); ++i)
                EXPECT_EQ(grid.GetBlock(i), own.GetElement(static_cast<unsigned long>(i)).get()) << "cell " << i;
        }
        else
        {
            SInspectorBinComponent::SMultiFileView& view = page.GetMultiFileView();
            EXPECT_TRUE(view.isVisible());
            EXPECT_FALSE(page.GetFileInfoView().isVisible());
            EXPECT_EQ(view.m_Title.getText(),
                      juce::String(static_cast<int>(click.selected.size())) + " files selected:");
            // The expected text follows table order, not click order, and each name ends with a
            // line break, the last one too.
            juce::String names;
            for (const SSoundFile* file : click.selected)
                names << file->GetDisplayName().GetJuceString() << "\n";
            EXPECT_EQ(view.m_List.getText(), names);
            EXPECT_EQ(bin.GetBlocks().GetShownFile(), nullptr) << "several rows show no blocks";
        }
    }

    // Closing the selected file leaves the page with nothing selected.
    mouse.Click(table.GetButton(1), {12, 12});
    Flush();
    // Only the cue was selected, so only the cue leaves the table; both tones stay but are not
    // selected.
    EXPECT_EQ(RowOf(table, cue), -1);
    // An empty selection goes to the view for several files, with a count of zero and an empty
    // list, and not to the single view.
    EXPECT_TRUE(page.GetMultiFileView().isVisible());
    EXPECT_EQ(page.GetMultiFileView().m_Title.getText(), "0 files selected:");
    EXPECT_EQ(page.GetMultiFileView().m_List.getText(), "");
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
} // namespace
