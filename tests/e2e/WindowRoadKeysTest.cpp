// The window road by keys and menus: a new document takes the demo cue, which is duplicated,
// nudged and deleted by keys; every key runs one command, and three undos and a redo come
// back by keys in the tab in front; Go To moves the playhead to a typed time; Space plays
// 2 s on the Virtual device; Ctrl+S saves, and the file opens again to the same lanes. A
// picture of the lanes at each stage.

#include "e2e/WindowRoadFixture.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/window/SMainMenuModel.h"

#include <atomic>
#include <map>
#include <vector>
#include <cmath>

#include "e2e/SettledLanes.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/time/STimeParser.h"
#include "library/records/SCueInfo.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SGoToDlg.h"

namespace
{
/** The elements on the document's group tracks. */
long CueElements(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList groups;
    tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    long n = 0;
    for (const auto& group : groups)
        if (auto* track = dynamic_cast<SSeqTrack*>(group.get()))
            n += static_cast<long>(track->GetNumElements());
    return n;
}

/** The start of the first element of the first group track; -1 without one. */
double FirstCueStart(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList groups;
    tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    for (const auto& group : groups)
        if (auto* track = dynamic_cast<SSeqTrack*>(group.get()); track != nullptr && track->GetNumElements() > 0)
            return track->GetElement(0)->GetStart().GetSeconds();
    return -1.0;
}

juce::KeyPress Key(int code, int mods = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(mods), 0);
}

constexpr int kCtrl = juce::ModifierKeys::commandModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
} // namespace

TEST_F(WindowRoadTest, TheWholeRoadByKeysAndMenus)
{
    constexpr double kRate = 48000.0;
    const long frames = static_cast<long>(2.0 * kRate);
    WindowRoadDevice device("Keys Road Device", 512, frames);
    std::atomic<CMixer*>& live = device.live;
    struct AnswersGo
    {
        ~AnswersGo()
        {
            SCrossPlatformDlg::SetAnswerer(nullptr);
        }
    } answersGo;

    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();
    // A key as the window's key listener hands it on; the command runs from the message loop.
    auto press = [&](const juce::KeyPress& key, juce::Component* origin) {
        ASSERT_TRUE(keys.keyPressed(key, origin)) << key.getTextDescription();
    };
    int stage = 0;
    auto picture = [&](SJuceTimelineView& tab, const char* name) {
        Save(Snapshot(tab.GetLanesViewport()), (juce::String("window_keys_") + juce::String(++stage) + "_" + name +
                                                ".png").toRawUTF8());
    };

    // Ctrl+N: a new document in front.
    press(Key('n', kCtrl), &window);
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    SJuceTimelineView& tab = *window.GetDocument(0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetCommandManager().getFirstCommandTarget(0) == &tab; }));

    // The menu bar lists the tab's commands by category.
    EXPECT_EQ(window.GetMenuModel()->getMenuBarNames(),
              juce::StringArray({"File", "Edit", "View", "Tracks", "Timeline", "Playback", "Tools", "Store", "Help"}));
    const struct
    {
        int index;
        const char* name;
        juce::CommandID first, last;
        int count;
    } menus[] = {{1, "Edit", 0x2100, 0x210c, 13}, {2, "View", 0x2200, 0x220b, 12}, {3, "Tracks", 0x2300, 0x2308, 9},
                 {4, "Timeline", 0x2400, 0x2418, 25}};
    for (const auto& m : menus)
    {
        std::vector<juce::CommandID> ids;
        const juce::PopupMenu menu = window.GetMenuModel()->getMenuForIndex(m.index, m.name);
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (!it.getItem().isSeparator && it.getItem().subMenu == nullptr)
            {
                ids.push_back(it.getItem().itemID);
                EXPECT_EQ(it.getItem().commandManager, &window.GetCommandManager()) << m.name;
            }
        ASSERT_EQ(static_cast<int>(ids.size()), m.count) << m.name;
        EXPECT_EQ(ids.front(), m.first) << m.name;
        EXPECT_EQ(ids.back(), m.last) << m.name;
    }

    // Every key runs one command: Ctrl+Z and Ctrl+Shift+Z belong to the tab's Undo and Redo
    // (the window has no Undo or Redo of its own), and no two commands share a key.
    {
        juce::ApplicationCommandManager& commands = window.GetCommandManager();
        std::map<juce::String, std::vector<juce::CommandID>> owners;
        for (int i = 0; i < commands.getNumCommands(); ++i)
        {
            const juce::CommandID id = commands.getCommandForIndex(i)->commandID;
            for (const juce::KeyPress& key : keys.getKeyPressesAssignedToCommand(id))
                owners[key.getTextDescription()].push_back(id);
        }
        for (const auto& [key, ids] : owners)
            EXPECT_EQ(ids.size(), 1u) << key << " runs " << ids.size() << " commands";
        const struct
        {
            juce::KeyPress key;
            juce::CommandID command;
        } edits[] = {{Key('z', kCtrl), STimelineCommandTable::kUndo},
                     {Key('z', kCtrl | kShift), STimelineCommandTable::kRedo}};
        for (const auto& e : edits)
        {
            EXPECT_EQ(owners[e.key.getTextDescription()], std::vector<juce::CommandID>{e.command})
                << e.key.getTextDescription();
            EXPECT_EQ(keys.findCommandForKeyPress(e.key), e.command) << e.key.getTextDescription();
        }
    }

    // The demo cue placed as a drop would place it (message 10), selected.
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    ASSERT_TRUE(PumpUntil([&] { return CueElements(tab) == 1; }));
    ASSERT_EQ(tab.GetDocument().GetSelectedElements().size(), 1u) << "the placed cue is selected";
    picture(tab, "placed");

    // Ctrl+D duplicates it; ] nudges the selection one frame; Backspace deletes it.
    press(Key('d', kCtrl), &tab);
    ASSERT_TRUE(PumpUntil([&] { return CueElements(tab) == 2; }));
    picture(tab, "duplicated");
    const long framesPerSecond = STimeParser::GetActualFrameRate();
    ASSERT_GT(framesPerSecond, 0);
    SElementPtr moved = tab.GetDocument().GetSelectedElements().front();
    const double before = moved->GetStart().GetSeconds();
    press(Key(']'), &tab);
    ASSERT_TRUE(PumpUntil([&] { return moved->GetStart().GetSeconds() > before; }));
    EXPECT_NEAR(moved->GetStart().GetSeconds() - before, 1.0 / static_cast<double>(framesPerSecond), 1e-4);
    picture(tab, "nudged");
    press(Key(juce::KeyPress::backspaceKey), &tab);
    ASSERT_TRUE(PumpUntil([&] { return CueElements(tab) == 1; }));
    picture(tab, "deleted");

    // Three Ctrl+Z: delete, nudge and duplicate undone; Ctrl+Shift+Z redoes the duplicate.
    for (int i = 0; i < 3; ++i)
    {
        const long undos = tab.GetController().GetUndoController().GetUndoCount();
        press(Key('z', kCtrl), &tab);
        ASSERT_TRUE(PumpUntil([&] { return tab.GetController().GetUndoController().GetUndoCount() == undos - 1; }));
    }
    Flush();
    EXPECT_EQ(CueElements(tab), 1);
    EXPECT_NEAR(FirstCueStart(tab), 0.0, 1e-5);
    picture(tab, "undone");
    press(Key('z', kCtrl | kShift), &tab);
    ASSERT_TRUE(PumpUntil([&] { return CueElements(tab) == 2; }));
    picture(tab, "redone");

    // Ctrl+G: the Go To dialog, the time typed and Return.
    bool asked = false;
    SCrossPlatformDlg::SetAnswerer([&asked](juce::Component& content) {
        auto* dialog = dynamic_cast<SGoToDlg*>(&content);
        if (dialog == nullptr)
            return 0;
        asked = true;
        dialog->GetTimeEdit().setText("00:00:10:00", false);
        dialog->GetTimeEdit().CommitEdit(true);
        return -1;
    });
    press(Key('g', kCtrl), &tab);
    ASSERT_TRUE(PumpUntil([&] { return asked && std::abs(tab.GetTime().GetSeconds() - 10.0) < 1e-4; }));
    SCrossPlatformDlg::SetAnswerer(nullptr);
    picture(tab, "goto");

    // Space plays 2 s from there, and the device hears the cue.
    ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == &tab; }));
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    live = &engine->GetMixer();
    press(Key(juce::KeyPress::spaceKey), &tab);
    auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    ASSERT_TRUE(PumpUntil([&] {
        output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
        return output != nullptr && engine->IsPlaying();
    }));
    ASSERT_TRUE(output->waitForFrames(frames, 120000));
    press(Key(juce::KeyPress::spaceKey), &tab);
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));
    live = nullptr;
    juce::AudioBuffer<float> played = output->capture();
    ASSERT_GE(played.getNumSamples(), frames);
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(frames)), 0.01F) << "the cue sounds from 10 s";
    picture(tab, "played");

    // Ctrl+S: an untitled document asks for its file; the lanes as saved.
    const std::string path = (m_Environment->Root() / "window-keys.seq").string();
    SFileChooser::SetAnswerer([path](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(path)}; });
    press(Key('s', kCtrl), &tab);
    ASSERT_TRUE(PumpUntil([&] { return juce::File(path).existsAsFile() && !tab.IsModified(); }));
    // Timeline > Go To Start from the menu bar: the playhead back at the start, where the
    // opened document shows it.
    bool found = false;
    const juce::PopupMenu timeline = window.GetMenuModel()->getMenuForIndex(4, "Timeline");
    for (juce::PopupMenu::MenuItemIterator it(timeline, true); it.next();)
        if (it.getItem().itemID == 0x2400)
        {
            found = it.getItem().isEnabled;
            EXPECT_TRUE(window.GetCommandManager().invokeDirectly(it.getItem().itemID, true));
        }
    EXPECT_TRUE(found);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(tab.GetTime().GetSeconds()) < 1e-4; }));
    Flush();
    tab.GetLanesViewport().setViewPosition(0, 0);
    const juce::Image saved = SettledLanesPicture(tab);
    Save(saved, "window_keys_saved.png");

    // Close and open the file again: the same lanes.
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kClose, false);
    ASSERT_EQ(window.GetNumDocuments(), 0);
    Flush();
    press(Key('o', kCtrl), &window);
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    SJuceTimelineView& opened = *window.GetDocument(0);
    Flush();
    ASSERT_TRUE(PumpUntil([&] { return opened.GetLanesHost().GetPane().GetItemCount() >= 2; }));
    EXPECT_EQ(CueElements(opened), 2);
    opened.GetLanesViewport().setViewPosition(0, 0);
    // The clips' waveforms are read in the background after the open, and drawn as they come.
    juce::Image reopened;
    const bool same = PumpUntil([&] {
        reopened = LanesPicture(opened);
        return DifferingPixels(saved, reopened) == 0;
    });
    Save(reopened, "window_keys_reopened.png");
    EXPECT_TRUE(same) << DifferingPixels(saved, reopened) << " pixels differ: the opened project shows as it was saved";

    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    m_Shell->ApplicationWillTerminate();
}
