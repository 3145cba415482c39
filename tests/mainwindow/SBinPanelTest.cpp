// The Bin tab in the real window: its rows and tab text, the preview player's row steps and
// volume, its actions on files in use and not, Show File's Location through the opener, and
// a picture of the bin with a cue's blocks.

#include "mainwindow/BinFixture.h"

#include <cmath>

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/tracks/SSeqTrack.h"
#include "foundation/system/SAppInfo.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
/** Every element of the document's audio tracks. */
SElementList BinTestElementsOf(SJuceTimelineView& view)
{
    SSeqTrack::TrackList tracks;
    view.GetDocument().GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    SElementList elements;
    for (const auto& base : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get()))
            for (const SElementPtr& element : track->GetElementList())
                elements.push_back(element);
    return elements;
}
} // namespace

TEST_F(BinWindowTest, TheBinListsStepsPlaysAtItsVolumeAndActsOnItsFiles)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    window.ShowBin();
    SBinComponent& bin = *window.GetBin();
    SBinTableComponent& table = bin.GetTable();
    EXPECT_EQ(table.GetTabText(), "Bin");

    std::vector<SSoundFile*> tones;
    for (int i = 0; i < 3; ++i)
        tones.push_back(ImportTone(i));
    SSoundFile* cue = OpenCueForBin(road::kNightDriveId);
    ASSERT_NE(cue, nullptr);
    ASSERT_TRUE(cue->HasBlocking());

    // The rows: the registry's files in its order, the cue with its icon, the tab's text.
    ASSERT_EQ(table.getNumRows(), 4);
    EXPECT_EQ(table.GetTabText(), "Bin (4)");
    EXPECT_EQ(window.GetStoreBinTabs()->GetTabs().getTabNames()[1], "Bin (4)");
    juce::TableHeaderComponent& header = table.GetTable().getHeader();
    EXPECT_EQ(header.getNumColumns(true), 3);
    EXPECT_EQ(header.getColumnName(2), "Name");
    EXPECT_EQ(header.getColumnName(3), "Length");
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(table.GetFiles()[static_cast<size_t>(row)].get(), tones[static_cast<size_t>(row)]);
        EXPECT_EQ(dynamic_cast<juce::Drawable*>(table.GetTable().getCellComponent(1, row)), nullptr)
            << "no cue icon on a user file";
        EXPECT_NEAR(tones[static_cast<size_t>(row)]->GetFileLength().GetSeconds(), row + 1.0, 1e-3);
    }
    EXPECT_EQ(table.GetFiles()[3].get(), cue);
    EXPECT_NE(dynamic_cast<juce::Drawable*>(table.GetTable().getCellComponent(1, 3)), nullptr)
        << "the library cue's icon";

    // The preview player's rewind and fast-forward move the row selection and stop at the ends.
    const struct
    {
        int from; // −1: nothing selected
        bool forward;
        int to;
    } steps[] = {{-1, false, 3}, {3, false, 2}, {0, false, 0}, {-1, true, 0}, {2, true, 3}, {3, true, 3}};
    for (const auto& step : steps)
    {
        if (step.from < 0)
            table.GetTable().deselectAllRows();
        else
            table.GetTable().selectRow(step.from);
        STransportInterface& player = table;
        if (step.forward)
            player.OnFastForwardPressed();
        else
            player.OnRewindPressed();
        EXPECT_EQ(table.GetNumSelected(), 1);
        EXPECT_EQ(table.GetTable().getSelectedRow(0), step.to) << step.from << (step.forward ? " ff" : " rw");
    }
    bool playing = true;
    bool enabled = false;
    STime at;
    table.GetPlaybackState(playing, enabled, at);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(enabled) << "one row selected";
    table.GetTable().selectRangeOfRows(0, 1);
    table.GetPlaybackState(playing, enabled, at);
    EXPECT_FALSE(enabled) << "two rows selected";

    // The volume: the slider's value snaps to unity near it, and the preview plays at its square.
    const struct
    {
        float value, snapped;
    } gains[] = {{0.97f, 0.97f}, {0.99f, 1.0f}, {1.0f, 1.0f}, {1.01f, 1.0f}, {1.03f, 1.03f}, {0.5f, 0.5f}};
    for (const auto& gain : gains)
    {
        table.OnVolumeChanged(gain.value);
        EXPECT_FLOAT_EQ(table.GetPreviewProject().GetSoundTrackVolume(), gain.snapped * gain.snapped) << gain.value;
        EXPECT_NEAR(table.GetPlaybackVolume(), gain.snapped, 1e-6) << gain.value;
    }

    // Select Unused with tone 0 placed in the document: every other row, by a click on its button.
    SJuceTimelineView& document = *window.GetDocument(0);
    SSeqTrack* placed = nullptr;
    ASSERT_TRUE(document.GetController().GetCommandController()->InsertSoundFile(*tones[0], true, &placed, STime(1.0),
                                                                                 STime(-1.0), false, nullptr));
    Flush();
    table.GetTable().deselectAllRows();
    Click(window, CentreOf(window, table.GetButton(3)));
    std::vector<std::shared_ptr<SSoundFile>> selected;
    table.GetSelectedFiles(selected);
    std::vector<SSoundFile*> selectedFiles;
    for (const auto& file : selected)
        selectedFiles.push_back(file.get());
    EXPECT_EQ(selectedFiles, (std::vector<SSoundFile*>{tones[1], tones[2], cue}));

    // Close File(s) of the file in use: it leaves the bin, and the document keeps playing it.
    table.GetTable().selectRow(RowOf(table, tones[0]));
    Click(window, CentreOf(window, table.GetButton(1)));
    EXPECT_EQ(RowOf(table, tones[0]), -1);
    EXPECT_EQ(table.getNumRows(), 3);
    EXPECT_EQ(table.GetTabText(), "Bin (3)");
    const SSoundFile* kept = SSoundFileMgr::Get()->GetSoundFile(tones[0]->GetFile());
    EXPECT_EQ(kept, tones[0]) << "still open for the document";
    const SElementList elements = BinTestElementsOf(document);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->GetSourceFile(), tones[0]);
    EXPECT_FALSE(SBinFiles::IsBinFile(*tones[0]));

    // Show File's Location: one file: address of the folder, and no file manager started.
    table.GetTable().selectRow(RowOf(table, tones[1]));
    Click(window, CentreOf(window, table.GetButton(2)));
    ASSERT_EQ(m_pOpener->opened.size(), 1u);
    EXPECT_EQ(m_pOpener->opened[0].rfind("file://", 0), 0u) << m_pOpener->opened[0];
    EXPECT_EQ(juce::URL(juce::String(m_pOpener->opened[0])).getLocalFile(), ToneFolder());

    // A shown file that the registry closes for another owner leaves the rows and the grids at once.
    table.GetTable().selectRow(RowOf(table, tones[2]));
    ASSERT_EQ(bin.GetBlocks().GetShownFile(), tones[2]);
    // (The bin's own preview plays it, so the close skips the use check.)
    ASSERT_TRUE(SSoundFileMgr::Get()->CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), tones[2], false,
                                                     true));
    EXPECT_EQ(RowOf(table, tones[2]), -1);
    EXPECT_EQ(bin.GetBlocks().GetShownFile(), nullptr);
    EXPECT_EQ(bin.GetBlocks().GetBlocksGrid().GetNumCells(), 0);
    EXPECT_EQ(table.GetTabText(), "Bin (2)");
    tones[2] = nullptr;
    Flush();
    bin.repaint();
    Snapshot(bin);

    // The cue's blocks in the grid, with their waveforms.
    table.GetTable().selectRow(RowOf(table, cue));
    ASSERT_TRUE(WaitForWave(*cue));
    EXPECT_EQ(bin.GetBlocks().GetShownFile(), cue);
    const long blocks = cue->GetBlocking()->GetBlockCount();
    ASSERT_GT(blocks, 2);
    EXPECT_EQ(bin.GetBlocks().GetBlocksGrid().GetNumCells(), blocks);
    bin.GetBlocks().GetBlocksGrid().SetSelection(1, 2);
    EXPECT_EQ(bin.GetBlocks().GetInfoLabel().getText(), "Blocks 2 - 3 of " + juce::String(blocks));
    const juce::Image picture = Snapshot(bin);
    Save(picture, "bin_with_blocks.png");
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(BinWindowTest, ShowFileOfARowWhoseFileHasGoneOrThatTheDesktopDoesNotShowTellsTheUser)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    window.ShowBin();
    SBinTableComponent& table = window.GetBin()->GetTable();
    SSoundFile* kept = ImportTone(0);
    SSoundFile* gone = ImportTone(1);
    ASSERT_TRUE(kept != nullptr && gone != nullptr);
    ASSERT_TRUE(juce::File(gone->GetFile().GetNativePath()).deleteFile());

    // The program runs without boxes here; this one is shown, and answered below.
    const SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SRunModeInfo shown = runMode;
    shown.m_bSilent = false;
    SAppInfo::Get()->SetRunModeInfo(shown);
    const bool silencedHere = SModalBox::IsSilenced();
    SModalBox::SetSilent(false);
    std::vector<juce::String> messages;
    SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
        messages.push_back(box.GetMessageText());
        return 1;
    });
    struct Case
    {
        SSoundFile* file;
        bool opens;                  // whether the desktop shows the folder
        size_t addresses;            // what the opener holds afterwards
        std::vector<juce::String> told;
    };
    const juce::String folder = juce::File(juce::String(kept->GetFile().GetNativePath())).getParentDirectory().getFullPathName();
    for (const Case& c :
         {Case{gone, true, 0,
               {juce::CharPointer_UTF8("\xe2\x80\x9ctone 1.wav\xe2\x80\x9d cannot be found. It may "
                                       "have been moved, renamed or deleted.")}},
          Case{kept, true, 1, {}},
          // The desktop shows nothing: the box names the folder, as the help names its file.
          Case{kept, false, 1,
               {juce::String(juce::CharPointer_UTF8("The folder \xe2\x80\x9c")) + folder +
                juce::String(juce::CharPointer_UTF8("\xe2\x80\x9d could not be shown: no file manager could be "
                                                    "started."))}}})
    {
        messages.clear();
        m_pOpener->opened.clear();
        m_pOpener->accept = c.opens;
        table.GetTable().selectRow(RowOf(table, c.file));
        Click(window, CentreOf(window, table.GetButton(2)));
        Flush();
        // Each box as told, up to its first line.
        std::vector<juce::String> firstLines;
        for (const juce::String& message : messages)
            firstLines.push_back(message.upToFirstOccurrenceOf("\r", false, false).upToFirstOccurrenceOf("\n", false, false));
        EXPECT_EQ(firstLines, c.told) << c.file->GetFile().GetNativePath();
        EXPECT_EQ(m_pOpener->opened.size(), c.addresses) << c.file->GetFile().GetNativePath();
    }
    SMessageDialog::SetAnswerer(nullptr);
    SModalBox::SetSilent(silencedHere);
    SAppInfo::Get()->SetRunModeInfo(runMode);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(BinWindowTest, TheContextMenusHoldTheirItemsEnabledByTheSelection)
{
    using MC = SMasterCommandTable;
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    window.ShowBin();
    SBinTableComponent& table = window.GetBin()->GetTable();
    using Item = std::pair<int, bool>;
    const auto itemsOf = [&table](SBinTableComponent::EBinMenu kind) {
        std::vector<Item> items;
        const juce::PopupMenu menu = table.MakeContextMenu(kind);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.emplace_back(it.getItem().itemID, it.getItem().isEnabled);
        return items;
    };
    constexpr int kInsert = MC::kInsertToTimeline;
    constexpr int kShow = MC::kShowFile;
    constexpr int kEdit = MC::kEditFile;
    constexpr int kClose = MC::kCloseFiles;
    constexpr int kImport = MC::kImportAudio;
    constexpr int kUnused = MC::kSelectUnused;
    // Empty: every item of the menu, only Import Audio enabled.
    EXPECT_EQ(itemsOf(SBinTableComponent::kMenuNothing),
              (std::vector<Item>{{kImport, true}, {kUnused, false}, {kInsert, false}, {kShow, false}, {kEdit, false},
                                 {kClose, false}}));
    SSoundFile* first = ImportTone(0);
    SSoundFile* cue = OpenCueForBin(road::kNightDriveId);
    ASSERT_TRUE(first != nullptr && cue != nullptr);
    table.GetTable().deselectAllRows();
    EXPECT_EQ(itemsOf(SBinTableComponent::kMenuNothing),
              (std::vector<Item>{{kImport, true}, {kUnused, true}, {kInsert, false}, {kShow, false}, {kEdit, false},
                                 {kClose, false}}));
    table.GetTable().selectRangeOfRows(0, 1);
    EXPECT_EQ(itemsOf(SBinTableComponent::kMenuFiles),
              (std::vector<Item>{{kInsert, true}, {kShow, false}, {kEdit, false}, {kClose, true}}))
        << "two rows";
    table.GetTable().selectRow(RowOf(table, cue));
    EXPECT_EQ(itemsOf(SBinTableComponent::kMenuFiles),
              (std::vector<Item>{{kInsert, true}, {kShow, true}, {kEdit, true}, {kClose, true}}));
    window.GetBin()->GetBlocks().GetBlocksGrid().SetSelection(0, 1);
    EXPECT_EQ(itemsOf(SBinTableComponent::kMenuBlocks), (std::vector<Item>{{kInsert, true}}));

    // The items are the bin's own commands, which the window's command manager performs: Insert
    // To Timeline with a block range inserts those blocks in one undo step; Show File hands the
    // file's folder to the desktop's opener, which records it; Close File(s) closes the selected
    // file.
    SJuceTimelineView& document = *window.GetDocument(0);
    SApplicationController::Get()->SetActiveProject(&document);
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    const long steps = document.GetController().GetUndoController().GetUndoCount();
    ASSERT_TRUE(commands.invokeDirectly(kInsert, false));
    Flush();
    EXPECT_EQ(document.GetController().GetUndoController().GetUndoCount(), steps + 1) << "one insertion";
    ASSERT_TRUE(commands.invokeDirectly(kShow, false));
    EXPECT_EQ(m_pOpener->opened.size(), 1u);
    ASSERT_TRUE(commands.invokeDirectly(kClose, false));
    EXPECT_EQ(RowOf(table, cue), -1);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
