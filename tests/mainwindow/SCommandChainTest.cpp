// The window's one command chain as a user meets it: which target answers a command with the
// focus in a document, the bin, the video panel or the search panel, what the menu item shows
// and what choosing it does; and the chain's head, which only the chain sets, following the
// document tabs as they take the focus and close.

#include "mainwindow/CommandFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "e2e/ToneMarkedDemo.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/commands/SCommandChain.h"

namespace
{
using MC = SMasterCommandTable;
using TC = STimelineCommandTable;

/** Whether the item of the id in the menu of the bar at the index is enabled, as the bar shows it. */
bool ChainMenuItemEnabled(SMasterWindow& window, int menuIndex, juce::CommandID id)
{
    SMainMenuModel& model = *window.GetMenuModel();
    const juce::PopupMenu menu = model.getMenuForIndex(menuIndex, model.getMenuBarNames()[menuIndex]);
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no item " << std::hex << id << " in menu " << menuIndex;
    return false;
}

int AudioTracks(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList tracks;
    tab.GetDocument().GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    return static_cast<int>(tracks.size());
}

int SelectedCues(SJuceTimelineView& tab)
{
    int selected = 0;
    for (const SElementPtr& element : GroupTrackElements(tab.GetDocument()))
        selected += element->IsSelected() ? 1 : 0;
    return selected;
}

class CommandChainTest : public CommandFixture
{
protected:
    /** Two sound files more in the bin. */
    void ImportTwoFiles(SMasterWindow& window)
    {
        const int before = window.GetBinTable()->GetNumSoundFiles();
        for (int i = 0; i < 2; ++i)
        {
            const juce::File file =
                juce::File(m_Environment->Common().string()).getChildFile("chain tone " + juce::String(i) + ".wav");
            ASSERT_TRUE(WriteAudioFile(file.getFullPathName().toStdString(), AudioFileKind::Wav, 44100.0, 2, 22050,
                                       SineSignal(44100.0, 330.0)));
            SSoundFileMgr::Get()->ImportSpec(SFileSpec::FromNativePath(file.getFullPathName().toStdString()), false);
            Flush();
        }
        ASSERT_EQ(window.GetBinTable()->GetNumSoundFiles(), before + 2);
    }

    /** The application focus on the panel, as its frame or tab gives it. */
    void Focus(SMasterWindow& window, EPanel_ID panel)
    {
        switch (panel)
        {
        case kPanelDocument: window.ShowDocument(0, true); break;
        case kPanelBin: window.ShowBin(); break;
        case kPanelSearch: window.ShowStore(true); break;
        case kPanelVideo: window.ShowVideoPanel(); break;
        default: break;
        }
        window.PanelBecameActive(panel);
        Flush();
        ASSERT_EQ(window.GetFocusedPanel(), window.PanelForID(panel));
    }
};
} // namespace

TEST_F(CommandChainTest, EachFocusFindsItsCommandsAlongTheOneChainFromTheFrontDocument)
{
    SMasterWindow& window = Start();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    SCommandChain& chain = *window.GetCommandChain();
    SJuceTimelineView* placed = NewDocumentWithDemoCue(window);
    ASSERT_NE(placed, nullptr);
    SJuceTimelineView& tab = *placed;
    ASSERT_TRUE(PumpUntil([&] { return GroupTrackElements(tab.GetDocument()).size() == 1; }));
    ImportTwoFiles(window);

    juce::ApplicationCommandTarget* const document = &tab;
    juce::ApplicationCommandTarget* const bin = window.GetBinTable();
    juce::ApplicationCommandTarget* const video = window.GetVideo();
    juce::ApplicationCommandTarget* const own = &window;
    // The document that took the focus leads wherever the focus went since; the bin answers
    // Select All only while it has the focus; the search panel's focus makes Export the
    // Curator's (no cue previewed: disabled).
    const struct
    {
        EPanel_ID focus;
        juce::ApplicationCommandTarget* selectAll;
        bool exportEnabled;
    } cases[] = {
        {kPanelDocument, own, true},
        {kPanelBin, bin, true},
        {kPanelVideo, own, true},
        {kPanelSearch, own, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "focus " << c.focus);
        Focus(window, c.focus);
        window.GetBinTable()->GetTable().deselectAllRows();
        tab.GetCommandController()->DeselectAllElements();
        Flush();
        EXPECT_EQ(chain.GetHead(), document);
        EXPECT_EQ(commands.getFirstCommandTarget(0), document) << "the chain's head is the manager's first target";

        const std::vector<std::pair<juce::CommandID, juce::ApplicationCommandTarget*>> answered = {
            {TC::kAddTrack, document}, {MC::kSelectAll, c.selectAll}, {MC::kChooseVideo, video},
            {MC::kCloseFiles, bin},    {MC::kExport, own},           {MC::kNew, own}};
        for (const auto& [id, target] : answered)
        {
            juce::ApplicationCommandInfo info(id);
            EXPECT_EQ(commands.getTargetForCommand(id, info), target) << std::hex << id;
        }

        // As the menu bar shows them: Choose Video with a document open, Close File(s) without
        // a selected file, Export as the focus makes it, Select All with a document or files.
        EXPECT_TRUE(ChainMenuItemEnabled(window, 0, MC::kChooseVideo));
        EXPECT_FALSE(ChainMenuItemEnabled(window, 0, MC::kCloseFiles));
        EXPECT_EQ(ChainMenuItemEnabled(window, 0, MC::kExport), c.exportEnabled);
        ASSERT_TRUE(ChainMenuItemEnabled(window, 1, MC::kSelectAll));

        // Select All (Ctrl+A) selects what the answering target holds: the bin's files (the
        // placed cue's among them), else the front document's cue.
        ASSERT_EQ(SelectedCues(tab), 0);
        ASSERT_TRUE(commands.invokeDirectly(MC::kSelectAll, false));
        Flush();
        const bool binSelects = c.selectAll == bin;
        EXPECT_EQ(window.GetBinTable()->GetNumSelected(), binSelects ? window.GetBinTable()->GetNumSoundFiles() : 0);
        EXPECT_EQ(SelectedCues(tab), binSelects ? 0 : 1);

        // Ctrl+T's Add Track goes to the leading document whatever has the focus.
        const int tracks = AudioTracks(tab);
        ASSERT_TRUE(commands.invokeDirectly(TC::kAddTrack, false));
        ASSERT_TRUE(PumpUntil([&] { return AudioTracks(tab) == tracks + 1; }));
    }
}

TEST_F(CommandChainTest, TheHeadFollowsTheDocumentsAsTheyTakeTheFocusAndGoAndOnlyTheChainSetsIt)
{
    SMasterWindow& window = Start();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    SCommandChain& chain = *window.GetCommandChain();
    juce::ApplicationCommandTarget* const bin = window.GetBinTable();

    // Without documents the panels' chain is the whole chain: the bin, the video panel, the
    // window, and nothing after it; Add Track reaches the window, which shows it disabled.
    EXPECT_EQ(chain.GetHead(), bin);
    EXPECT_EQ(commands.getFirstCommandTarget(0), bin);
    EXPECT_EQ(chain.NextAfter(bin), static_cast<juce::ApplicationCommandTarget*>(window.GetVideo()));
    EXPECT_EQ(chain.NextAfter(window.GetVideo()), &window);
    EXPECT_EQ(chain.NextAfter(&window), nullptr);
    EXPECT_FALSE(ChainMenuItemEnabled(window, 3, TC::kAddTrack));

    // Each step: which document leads (-1: none, the bin heads), and the manager's first
    // target is the chain's head after it.
    ASSERT_TRUE(commands.invokeDirectly(MC::kNew, false));
    ASSERT_TRUE(commands.invokeDirectly(MC::kNew, false));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 2; }));
    SJuceTimelineView* const first = window.GetDocument(0);
    SJuceTimelineView* const second = window.GetDocument(1);
    const struct
    {
        const char* step;
        std::function<void()> act;
        SJuceTimelineView* leads;
    } steps[] = {
        {"the second tab, made last, took the focus", [] {}, second},
        {"the first tab takes the focus", [&] { Focus(window, kPanelDocument); }, first},
        {"the bin takes the focus", [&] { Focus(window, kPanelBin); }, first},
        {"the search panel takes the focus", [&] { Focus(window, kPanelSearch); }, first},
        {"the leading tab closes; the other comes to the front",
         [&] { ASSERT_TRUE(window.CloseDocument(first, true)); }, second},
        {"the last tab closes", [&] { ASSERT_TRUE(window.CloseDocument(second, true)); }, nullptr},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.act();
        juce::ApplicationCommandTarget* const head = s.leads != nullptr ? s.leads : bin;
        ASSERT_TRUE(PumpUntil([&] { return chain.GetHead() == head; }));
        EXPECT_EQ(chain.GetLead(), static_cast<juce::ApplicationCommandTarget*>(s.leads));
        EXPECT_EQ(commands.getFirstCommandTarget(0), chain.GetHead());
        if (s.leads == nullptr)
        {
            EXPECT_FALSE(ChainMenuItemEnabled(window, 3, TC::kAddTrack)) << "no document answers Add Track";
            continue;
        }
        // Every document passes what it does not answer to the bin, whichever leads.
        EXPECT_EQ(s.leads->getNextCommandTarget(), bin);
        // Tracks > Add Track, enabled, adds a track to the leading document and to no other.
        EXPECT_TRUE(ChainMenuItemEnabled(window, 3, TC::kAddTrack));
        std::vector<int> tracks;
        for (int i = 0; i < window.GetNumDocuments(); ++i)
            tracks.push_back(AudioTracks(*window.GetDocument(i)));
        ASSERT_TRUE(commands.invokeDirectly(TC::kAddTrack, false));
        const int leading = window.GetDocuments().IndexOf(s.leads);
        ASSERT_TRUE(PumpUntil([&] { return AudioTracks(*s.leads) == tracks[static_cast<size_t>(leading)] + 1; }));
        for (int i = 0; i < window.GetNumDocuments(); ++i)
        {
            if (i == leading)
                continue;
            EXPECT_EQ(AudioTracks(*window.GetDocument(i)), tracks[static_cast<size_t>(i)]) << "document " << i;
        }
    }
}
