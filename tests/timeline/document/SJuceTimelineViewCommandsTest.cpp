// The document tab as the command target: its 59 commands with their names, categories, keys
// and states over a document with nothing and with one clip selected, what performing them
// does to the document, the keys through a command manager's mappings, and the transport.

#include "timeline/document/TabCommandsFixture.h"

#include <algorithm>
#include <vector>

#include "project/document/SProjectData.h"
#include "foundation/time/STimeParser.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace juce_timeline_view_commands_test
{
using namespace tabcommands;
using T = STimelineCommandTable;
using K = juce::KeyPress;

// Checks a document tab as a JUCE command target, from the static description of its commands to
// their effects on a real document. One table holds the expected names, keys and states, and is
// compared by position with what the tab lists. Later tests perform commands directly, look at
// undo, redo and the mute tick, send a key through a command manager, and drive the transport.
// Effects are read after a flush where they depend on delivered messages.
constexpr int kCmd = juce::ModifierKeys::commandModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

/** Sets the frame rate for a scope and puts the old one back. */
struct JuceTimelineViewCommandsFrameRate
{
    // The old rate is read in the initialiser, before the body overwrites it. The rate is global
    // to the process, so a test that skipped the restore would change frame lengths for the tests
    // after it.
    explicit JuceTimelineViewCommandsFrameRate(long rate) : old(STimeParser::GetActualFrameRate()) { STimeParser::SetActualFrameRate(rate); }
    ~JuceTimelineViewCommandsFrameRate() { STimeParser::SetActualFrameRate(old); }
    long old;
};

// The text character is left at 0, which KeyPress treats as matching whatever character the other
// press carries. Letter codes also compare without regard to case, so 'Z' and 'z' with the same
// modifiers are equal.
K Key(int code, int mods = 0)
{
    return K(code, juce::ModifierKeys(mods), 0);
}

// What the tab should report for one command. The keys are compared by index, so they stand in the
// order in which the tab adds them.
struct Row
{
    juce::CommandID id;
    const char* name;
    const char* category;
    std::vector<K> keys;
    /** Active and ticked, with nothing selected and with the clip on A selected: "a-", "at", "--". */
    const char* idle;
    const char* clip;
};

// Rows follow the order of getAllCommands, since the test pairs the two by index. The ids run on
// within a category except for 0x210a and 0x2204, which the tab does not list: 12 Edit, 7 View, 10
// Tracks and 30 Timeline rows give 59. A new command needs its row at the same position and the
// count changed in the test.
const std::vector<Row>& Table()
{
    static const std::vector<Row> rows = {
        {0x2100, "Undo", "Edit", {Key('z', kCmd)}, "--", "--"},
        {0x2101, "Redo", "Edit", {Key('z', kCmd | kShift)}, "--", "--"},
        {0x2102, "Cut", "Edit", {Key('x', kCmd)}, "--", "a-"},
        {0x2103, "Copy", "Edit", {Key('c', kCmd)}, "--", "a-"},
        {0x2104, "Paste", "Edit", {Key('v', kCmd)}, "--", "--"},
        {0x2105, "Delete", "Edit", {Key(K::backspaceKey), Key(K::deleteKey)}, "--", "a-"},
        {0x2106, "Ripple Delete", "Edit", {Key(K::backspaceKey, kShift)}, "--", "a-"},
        {0x2107, "Duplicate", "Edit", {Key('d', kCmd)}, "--", "a-"},
        {0x2108, "Close Gaps", "Edit", {Key('g', kAlt)}, "--", "--"},
        {0x2109, "Crossfade", "Edit", {Key('f', kCmd)}, "--", "--"},
        {0x210b, "Select To End", "Edit", {Key('a', kCmd | kShift)}, "--", "--"}, // nothing after the clip
        {0x210c, "Deselect All", "Edit", {}, "--", "a-"},
        {0x2200, "Zoom In", "View", {Key('=', kCmd)}, "a-", "a-"},
        {0x2201, "Zoom Out", "View", {Key('-', kCmd)}, "a-", "a-"},
        {0x2202, "Zoom Selection", "View", {Key('z', kAlt)}, "--", "a-"},
        {0x2203, "Zoom All", "View", {Key('z', kShift)}, "a-", "a-"},
        {0x2205, "Small", "View", {}, "a-", "a-"},
        {0x2206, "Normal", "View", {}, "at", "at"},
        {0x2207, "Large", "View", {}, "a-", "a-"},
        {0x2300, "Add Track", "Tracks", {Key('t', kCmd)}, "a-", "a-"},
        {0x2301, "Remove Track", "Tracks", {Key('d', kCmd | kShift)}, "--", "a-"},
        {0x2302, "Duplicate Track", "Tracks", {}, "--", "a-"},
        {0x2303, "Rename Track...", "Tracks", {Key('n', kCmd | kAlt)}, "--", "a-"},
        {0x2304, "Collapse Track", "Tracks", {}, "-t", "a-"},
        {0x2305, "Solo Track", "Tracks", {}, "--", "a-"},
        {0x2306, "Mute Track", "Tracks", {}, "--", "a-"},
        {0x2307, "Lock Track", "Tracks", {}, "--", "a-"},
        {0x2308, "Show Layers", "Tracks", {}, "--", "--"},
        {0x2309, "Lock Track", "Tracks", {}, "--", "a-"},
        {0x2400, "Go To Start", "Timeline", {Key(K::homeKey), Key(K::returnKey)}, "a-", "a-"},
        {0x2401, "Go To End", "Timeline", {Key(K::endKey)}, "a-", "a-"},
        {0x2402, "Repeat Play", "Timeline", {}, "a-", "a-"},
        {0x2403, "Nudge Back One Frame", "Timeline", {Key('[')}, "--", "a-"},
        {0x2404, "Nudge Forward One Frame", "Timeline", {Key(']')}, "--", "a-"},
        {0x2405, "Nudge Back One Second", "Timeline", {Key('{', kShift), Key('[', kShift)}, "--", "a-"},
        {0x2406, "Nudge Forward One Second", "Timeline", {Key('}', kShift), Key(']', kShift)}, "--", "a-"},
        {0x2407, "Back One Frame", "Timeline", {Key(K::leftKey)}, "a-", "a-"},
        {0x2408, "Forward One Frame", "Timeline", {Key(K::rightKey)}, "a-", "a-"},
        {0x2409, "Back One Second", "Timeline", {Key(K::leftKey, kShift)}, "a-", "a-"},
        {0x240a, "Forward One Second", "Timeline", {Key(K::rightKey, kShift)}, "a-", "a-"},
        {0x240b, "Go To Time...", "Timeline", {Key('g', kCmd)}, "a-", "a-"},
        {0x240c, "Smart Extend", "Timeline", {Key('t', kCmd | kShift)}, "--", "--"},
        {0x240d, "Smart Razor", "Timeline", {Key('r', kCmd | kShift)}, "--", "--"},
        {0x240e, "Trim Start To Locator", "Timeline", {Key(K::upKey, kCmd)}, "--", "--"},
        {0x240f, "Trim End To Locator", "Timeline", {Key(K::downKey, kCmd)}, "--", "--"},
        {0x2410, "Razor At Locator", "Timeline", {Key('r', kCmd)}, "--", "--"},
        {0x2411, "Add Placeholder", "Timeline", {}, "--", "a-"},
        {0x2412, "Add Marker", "Timeline", {Key('k', kCmd)}, "a-", "a-"},
        {0x2413, "Rename Marker...", "Timeline", {}, "--", "--"},
        {0x2414, "Add Mood", "Timeline", {}, "--", "--"},
        {0x2415, "Add Volume Point", "Timeline", {}, "a-", "a-"},
        {0x2416, "Clear Volume Points", "Timeline", {}, "--", "a-"},
        {0x2417, "Add Hit File", "Timeline", {Key('l', kCmd | kShift)}, "--", "--"},
        {0x2418, "Cycle Hit File", "Timeline", {Key('c', kCmd | kShift)}, "--", "--"},
        {0x2419, "Add Marker", "Timeline", {}, "a-", "a-"},
        {0x241a, "Remove Marker", "Timeline", {}, "--", "--"},
        {0x241b, "Remove Volume Point", "Timeline", {}, "--", "--"},
        {0x241c, "Add Volume Point", "Timeline", {}, "a-", "a-"},
        {0x241d, "Show In Search", "Timeline", {}, "--", "--"},
    };
    return rows;
}

// The first character comes from the disabled bit, the second from the ticked bit. They are
// independent: Collapse Track with nothing selected is disabled and ticked, which reads "-t".
std::string State(const juce::ApplicationCommandInfo& info)
{
    const bool active = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    const bool ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    return std::string(active ? "a" : "-") + (ticked ? "t" : "-");
}

using TabCommands = TabTest;

TEST_F(TabCommands, ListsItsCommandsWithNamesCategoriesKeysAndStates)
{
    juce::Array<juce::CommandID> ids;
    Tab().getAllCommands(ids);
    // Both sizes are asserted, because the loops below use one index for the ids, the table and
    // the two state lists.
    ASSERT_EQ(ids.size(), 59);
    ASSERT_EQ(Table().size(), 59u);
    EXPECT_FALSE(ids.contains(0x210a)) << "Select All is the main window's";
    EXPECT_FALSE(ids.contains(0x2204)) << "Show Waveforms is the main window's";
    // The states are collected in two passes over the same document and compared at the end. The
    // idle pass has to finish before the clip is selected.
    std::vector<std::string> idle(59), clip(59);
    for (int i = 0; i < ids.size(); ++i)
    {
        const Row& row = Table()[static_cast<size_t>(i)];
        EXPECT_EQ(ids[i], row.id) << "listed in order";
        juce::ApplicationCommandInfo info(row.id);
        Tab().getCommandInfo(row.id, info);
        EXPECT_EQ(info.shortName, row.name) << std::hex << row.id;
        EXPECT_EQ(info.categoryName, row.category) << std::hex << row.id;
        // The disabled and ticked bits are masked out because the state strings cover them; any
        // other flag on a command fails here.
        EXPECT_EQ(info.flags & ~(juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked), 0)
            << std::hex << row.id;
        EXPECT_FALSE(info.description.isEmpty()) << std::hex << row.id;
        // Fatal on a mismatch, since the loop below indexes the tab's key list by the size of the
        // row's.
        ASSERT_EQ(info.defaultKeypresses.size(), static_cast<int>(row.keys.size())) << std::hex << row.id;
        for (size_t k = 0; k < row.keys.size(); ++k)
            EXPECT_TRUE(info.defaultKeypresses[static_cast<int>(k)] == row.keys[k])
                << std::hex << row.id << ": " << info.defaultKeypresses[static_cast<int>(k)].getTextDescription();
        idle[static_cast<size_t>(i)] = State(info);
    }
    SelectClipA();
    for (int i = 0; i < ids.size(); ++i)
    {
        juce::ApplicationCommandInfo info(ids[i]);
        Tab().getCommandInfo(ids[i], info);
        clip[static_cast<size_t>(i)] = State(info);
    }
    for (size_t i = 0; i < Table().size(); ++i)
    {
        EXPECT_EQ(idle[i], Table()[i].idle) << Table()[i].name << ", nothing selected";
        EXPECT_EQ(clip[i], Table()[i].clip) << Table()[i].name << ", the clip selected";
    }
}

TEST_F(TabCommands, OtherIdsAreNotAnsweredAndLeaveTheRecordAlone)
{
    // The first two ids are the gaps in the tab's own ranges, 0x241e is one past its last command
    // 0x241d, and 0 is no command at all.
    for (const juce::CommandID id : {0x210a, 0x2204, 0x2001, 0x241e, 0})
    {
        juce::ApplicationCommandInfo info(id);
        // Recognisable values go in first, so an answer that wrote to the record would show up as
        // a changed name or changed flags.
        info.setInfo("untouched", "as it was", "Other", 7);
        Tab().getCommandInfo(id, info);
        EXPECT_EQ(info.shortName, "untouched") << id;
        EXPECT_EQ(info.flags, 7) << id;
        EXPECT_FALSE(Tab().perform(juce::ApplicationCommandTarget::InvocationInfo(id))) << id;
    }
}
/** Performs a command as the command manager would; false when the tab did not take it. */
bool Perform(SJuceTimelineView& tab, juce::CommandID id)
{
    // An InvocationInfo made from the id alone carries no key press and no originating component.
    // The call itself is synchronous, but callers flush before they look at the document.
    return tab.perform(juce::ApplicationCommandTarget::InvocationInfo(id));
}

TEST_F(TabCommands, PerformingChangesTheDocumentThroughItsControllers)
{
    // At 25 frames a second one frame is 0.04 s, so the clip that starts at 1.0 lands at 1.04
    // after a one-frame nudge.
    const JuceTimelineViewCommandsFrameRate rate(25);
    // An empty before means that the command needs no selection or other preparation; check is
    // called without a test, so a row has to supply it.
    struct Case
    {
        const char* name;
        juce::CommandID id;
        std::function<void(TabCommands&)> before;
        std::function<void(TabCommands&)> check;
    };
    // The expected times follow from the fixture's clip A at 1.0 s: a whole second back puts it at
    // 0.0, and its copy starts at 2.0. The playhead starts at 0, so a frame back has nowhere to go
    // and a second forward gives 1.0.
    const std::vector<Case> cases = {
        {"Delete removes the clip", T::kDelete, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) { EXPECT_EQ(t.a->GetNumElements(), 0u); }},
        {"Duplicate puts a copy after it", T::kDuplicate, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) {
             // Guards the access to element 1 below. Inside a lambda the assertion leaves only the
             // lambda, so the loop over the rows goes on.
             ASSERT_EQ(t.a->GetNumElements(), 2u);
             EXPECT_NEAR(t.a->GetElement(1)->GetStart().GetSeconds(), 2.0, 1e-6);
         }},
        {"Nudge Forward One Frame moves it 1/25 s", T::kNudgeForwardFrame, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) { EXPECT_NEAR(t.clipA->GetStart().GetSeconds(), 1.04, 1e-6); }},
        {"Nudge Back One Second moves it a whole second", T::kNudgeBackSecond, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) { EXPECT_NEAR(t.clipA->GetStart().GetSeconds(), 0.0, 1e-6); }},
        {"Add Track adds a row", T::kAddTrack, nullptr,
         [](TabCommands& t) {
             // Rows are joined with '|', so the fixture's two tracks show one separator and a
             // third track makes two.
             const std::string rows = CommandTest::Rows(t.Project());
             EXPECT_EQ(std::count(rows.begin(), rows.end(), '|'), 2) << rows;
         }},
        {"Forward One Second moves the playhead", T::kForwardSecond, nullptr,
         [](TabCommands& t) { EXPECT_NEAR(t.Cmd().GetPlayheadTime().GetSeconds(), 1.0, 1e-6); }},
        {"Back One Frame stops at the start", T::kBackFrame, nullptr,
         [](TabCommands& t) { EXPECT_NEAR(t.Cmd().GetPlayheadTime().GetSeconds(), 0.0, 1e-6); }},
        {"Go To End goes past the last clip", T::kGoToEnd, nullptr,
         [](TabCommands& t) { EXPECT_NEAR(t.Cmd().GetPlayheadTime().GetSeconds(), 5.0, 1e-6); }},
        {"Repeat Play turns looping on", T::kRepeatPlay, nullptr,
         [](TabCommands& t) { EXPECT_TRUE(t.Cmd().IsLoopPlayback()); }},
        {"Large sets the track height", T::kTrackLarge, nullptr,
         [](TabCommands& t) { EXPECT_EQ(t.Cmd().GetTrackHeight(), kTimelineItemHeightLarge); }},
        {"Add Placeholder adds one on the selected track", T::kAddPlaceholder, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) { EXPECT_EQ(t.a->GetNumElements(), 2u); }},
        {"Lock Track locks the selected track", T::kLockTrack, [](TabCommands& t) { t.SelectClipA(); },
         [](TabCommands& t) { EXPECT_GT(t.Cmd().GetTracksLockState(), 0); }},
    };
    for (const Case& c : cases)
    {
        // The framework has already set up the document for the first row and will tear down the
        // last one's. Only the rows in between need the pair called by hand, which keeps the calls
        // balanced.
        if (&c != &cases.front())
        {
            TearDown(); // a fresh document for each row
            SetUp();
        }
        if (c.before)
            c.before(*this);
        // Counted after the preparation, so steps that the preparation may add are not taken for
        // the command's own.
        const long steps = UndoSteps();
        EXPECT_TRUE(Perform(Tab(), c.id)) << c.name;
        Flush();
        c.check(*this);
        // Only these three rows are held to exactly one undo step; the others are checked for
        // their effect alone.
        if (c.id == T::kDelete || c.id == T::kDuplicate || c.id == T::kAddTrack)
        {
            EXPECT_EQ(UndoSteps(), steps + 1) << c.name;
            juce::ApplicationCommandInfo info(T::kUndo);
            Tab().getCommandInfo(T::kUndo, info);
            // The trailing space matters: the plain "Undo" of the idle table would not match, only
            // a name with the step's description after it.
            EXPECT_TRUE(info.shortName.startsWith("Undo ")) << c.name << ": the step is named";
        }
    }
}

TEST_F(TabCommands, UndoAndRedoComeBackThroughTheTable)
{
    SelectClipA();
    ASSERT_TRUE(Perform(Tab(), T::kDelete));
    Flush();
    ASSERT_EQ(a->GetNumElements(), 0u);
    ASSERT_TRUE(Perform(Tab(), T::kUndo));
    Flush();
    // The track is looked up again by name instead of through the fixture's pointer, so the check
    // does not rely on undo keeping the same track object.
    ASSERT_NE(TrackNamed(u"A"), nullptr);
    EXPECT_EQ(TrackNamed(u"A")->GetNumElements(), 1u);
    juce::ApplicationCommandInfo redo(T::kRedo);
    Tab().getCommandInfo(T::kRedo, redo);
    // The record is read between the undo and the redo, the moment when there is a step to bring
    // back. The command has to be named after that step and enabled.
    EXPECT_TRUE(redo.shortName.startsWith("Redo ")) << redo.shortName;
    EXPECT_EQ(redo.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    ASSERT_TRUE(Perform(Tab(), T::kRedo));
    Flush();
    EXPECT_EQ(TrackNamed(u"A")->GetNumElements(), 0u);
}

TEST_F(TabCommands, TheMuteTickNeedsTheCommandEnabled)
{
    struct Case
    {
        const char* name;
        bool select, enabled;
        const char* state;
    };
    // The passes share one document, so each sets the enabled state and the selection anew. Muted
    // here means a track that is not enabled: selected with enabled false gives "at", selected
    // with enabled true gives "a-".
    for (const Case& c : {Case{"no track selected", false, true, "--"}, Case{"an enabled track", true, true, "a-"},
                          Case{"a muted track", true, false, "at"}})
    {
        // Clears the track selection left by the pass before; without it the row for no selection
        // would depend on its place in the list.
        Cmd().UnselectAllTracks();
        // The track's index is looked up first because FindTrack takes a position, not a track
        // pointer.
        Cmd().SetTrackEnabled(Project().FindTrack(static_cast<unsigned long>(Project().FindTrackIndex(a))), c.enabled);
        if (c.select)
            SelectClipA();
        Flush();
        juce::ApplicationCommandInfo info(T::kMuteTrack);
        Tab().getCommandInfo(T::kMuteTrack, info);
        EXPECT_EQ(State(info), c.state) << c.name;
        // The menu takes its state by another route than the command record, and both have to give
        // the same two characters.
        const STimelineMenuModel::ItemState item = Tab().GetMenus().GetMenuItem(T::kMuteTrack);
        EXPECT_EQ(std::string(item.enabled ? "a" : "-") + (item.ticked ? "t" : "-"), c.state) << c.name << ", the menu item";
    }
}

TEST_F(TabCommands, TheKeysReachTheCommandsThroughTheCommandManager)
{
    juce::ApplicationCommandManager manager;
    // Registration asks the tab for each command's record and puts its default keys into the
    // manager's mappings. The first target set below is where an invoked command is then sent.
    manager.registerAllCommandsForTarget(&Tab());
    manager.setFirstCommandTarget(&Tab());
    // Ctrl is spelled out here, while the table uses the command modifier; outside Apple platforms
    // JUCE makes them the same bit. Shift+[ appears twice because a press may arrive with the code
    // of the bare key or of the typed '{', and both have to find the same command.
    const struct
    {
        const char* key;
        K press;
        juce::CommandID id;
    } keys[] = {
        {"Ctrl+Z", Key('z', juce::ModifierKeys::ctrlModifier), T::kUndo},
        {"Ctrl+Shift+Z", Key('Z', juce::ModifierKeys::ctrlModifier | kShift), T::kRedo},
        {"Backspace", Key(K::backspaceKey), T::kDelete},
        {"Delete", Key(K::deleteKey), T::kDelete},
        {"[", Key('['), T::kNudgeBackFrame},
        {"]", Key(']'), T::kNudgeForwardFrame},
        {"Shift+[", Key('[', kShift), T::kNudgeBackSecond},
        {"Shift+[ typed as {", Key('{', kShift), T::kNudgeBackSecond},
        {"Home", Key(K::homeKey), T::kGoToStart},
        {"Return", Key(K::returnKey), T::kGoToStart},
        {"Ctrl+G", Key('g', juce::ModifierKeys::ctrlModifier), T::kGoToTime},
        {"Ctrl+D", Key('d', juce::ModifierKeys::ctrlModifier), T::kDuplicate},
    };
    for (const auto& k : keys)
        EXPECT_EQ(manager.getKeyMappings()->findCommandForKeyPress(k.press), k.id) << k.key;

    // A key press goes all the way: ] nudges the selected clip one frame.
    const JuceTimelineViewCommandsFrameRate rate(25);
    SelectClipA();
    manager.getKeyMappings()->keyPressed(Key(']'), &Tab());
    // The mapping invokes the command asynchronously, as the toolkit does for keys.
    bool reached = false;
    // Posted after the key's command, so it runs after it: once the flag is set, the nudge has
    // been performed. The flag is captured by reference, and the loop below keeps it alive until
    // then.
    juce::MessageManager::callAsync([&reached] { reached = true; });
    while (!reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    Flush();
    EXPECT_NEAR(clipA->GetStart().GetSeconds(), 1.04, 1e-6);
}

TEST_F(TabCommands, TheTransportSquaresTheVolumeAndPlaysThroughTheCommands)
{
    // The position is the fader's, the gain is what the project stores, and shown is what the tab
    // reports back.
    struct Case
    {
        float position, gain, shown;
    };
    // The gain is the square of the position: 0.5 gives 0.25 and 1.2 gives 1.44, and the shown
    // value is the root again. Positions close to 1 settle on exactly 1, so 0.99 stores 1.0 and
    // not 0.9801.
    for (const Case c : {Case{1.01f, 1.0f, 1.0f}, Case{0.99f, 1.0f, 1.0f}, Case{0.5f, 0.25f, 0.5f},
                         Case{1.2f, 1.44f, 1.2f}, Case{0.0f, 0.0f, 0.0f}})
    {
        Tab().OnVolumeChanged(c.position);
        EXPECT_FLOAT_EQ(Project().GetSoundTrackVolume(), c.gain) << c.position;
        EXPECT_NEAR(Tab().GetPlaybackVolume(), c.shown, 1e-6) << c.position;
    }
    // The variables start with values other than the expected ones, so an output that was never
    // written fails its check.
    bool playing = true, canPlay = false;
    STime time(-1.0);
    Tab().GetPlaybackState(playing, canPlay, time);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(canPlay);
    EXPECT_NEAR(time.GetSeconds(), 0.0, 1e-9);
    EXPECT_EQ(Tab().GetSoundEngine(), Controller().GetSoundController()->GetSoundEngine());
    EXPECT_EQ(Tab().GetPanelID(), STransportInterface::kTimelineDocument);

    // Fast forward goes to the next snap point (the clip's start), rewind back to the start.
    Tab().OnFastForwardPressed();
    // Only a move off the start is required here, so the test does not depend on the exact snap
    // point. It also gives the rewind below some distance to cover.
    EXPECT_GT(Cmd().GetPlayheadTime().GetSeconds(), 0.0);
    Tab().OnRewindPressed();
    EXPECT_NEAR(Cmd().GetPlayheadTime().GetSeconds(), 0.0, 1e-6);
}
} // namespace

} // namespace juce_timeline_view_commands_test
