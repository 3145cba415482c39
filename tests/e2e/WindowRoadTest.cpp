// The window road: the application shell starts in-process on the small demo library with the
// main window, the host plug-ins hear that it loaded and started, a document opens
// and becomes the active project and focused player, and quit takes everything down in order.

#include "e2e/WindowRoadFixture.h"

#include <algorithm>
#include <mutex>

#include "app/commands/SCommandController.h"
#include "app/shell/start/AppShell.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "app/shell/start/SShellStep.h"
#include "e2e/SettledLanes.h"
#include "e2e/ToneMarkedDemo.h"
#include "curator/controller/SCuratorController.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/system/SAppInfo.h"
#include "library/records/SCueInfo.h"
#include "library/records/SUICueLibrary.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "platform/bus/MemoryNotificationChannel.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/window/SMasterWindow.h"
#include "timeline/document/STimelineCommandTable.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"
#include "timeline/preview/SStorePreviewItem.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

// Builds the shell's parts by hand so that the test keeps the window pointer, the quit values and
// the names of the steps. The start is checked first, then the focus of the first document, then
// the quit in its two halves: SystemRequestedQuit closes the documents and reports a value,
// ApplicationWillTerminate does the teardown.
TEST_F(WindowRoadTest, TheShellStartsOnTheDemoShowsItsWindowAndQuitsInOrder)
{
    SString error;
    // The library has to be in the Common folder before Initialise runs, because the check further
    // down expects the started shell to have a catalogue with cues in it.
    ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Environment->Common().string(), true),
                                                    eDemoSet::kSmall, error))
        << Utf8(error);

    // The observer appends and heard() copies under the same lock, so the list can be read while a
    // notification is being delivered on another thread.
    std::mutex hostMutex;
    std::vector<std::string> atHost;
    std::shared_ptr<platform::MemoryNotificationChannel> host = m_Bus->Connect();
    // Observing begins before the shell is initialised; connected later, the host could miss the
    // first of the two start-up notifications.
    host->Observe(platform::kPluginObject, [&](const platform::Notification& n) {
        const std::lock_guard lock(hostMutex);
        atHost.push_back(n.name);
    });
    auto heard = [&] {
        const std::lock_guard lock(hostMutex);
        return atHost;
    };

    std::vector<std::string> steps;
    // The observer stays installed for the whole test and records start-up steps too, which is why
    // the list is cleared just before the quit.
    SetShellStepObserver([&steps](const char* name) { steps.emplace_back(name); });
    std::vector<int> quits;
    SMasterWindow* window = nullptr;
    AppShell::Parts parts;
    parts.channel = m_Bus->Launch({}).channel;
    // This hook and the window's own quit option both append to the same list. The later
    // comparison with {0} therefore fails if neither fires, and also if both do, since that would
    // give two entries.
    parts.quit = [&quits](int value) { quits.push_back(value); };
    // The shell takes ownership of the window; the raw pointer is kept just for looking at it. It
    // dangles once the teardown has deleted the main window, so the checks after
    // ApplicationWillTerminate ask the shell instead.
    parts.makeMainWindow = [&]() -> std::unique_ptr<SMainWindowBase> {
        auto made = std::make_unique<SMasterWindow>(SMasterWindow::Options{[&quits] { quits.push_back(0); }, {}, {}});
        window = made.get();
        return made;
    };
    SRunModeInfo runMode;
    runMode.m_bSilent = true;
    // The run mode goes into the shared application info before the shell exists, so it is already
    // in place during the start.
    SAppInfo::Get()->SetRunModeInfo(runMode);
    m_Shell = std::make_unique<AppShell>(std::move(parts));
    m_Shell->Initialise({});

    // Fatal on purpose: everything below dereferences the window and the managers that a completed
    // start leaves behind. The number of quit calls in the message shows whether the start gave up
    // by quitting.
    ASSERT_TRUE(m_Shell->IsStartupCompleted()) << "quit: " << quits.size();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_Shell->GetMainWindow(), window);
    EXPECT_EQ(SApplicationController::Window(), static_cast<SAppWindowHost*>(window)) << "the controllers' window host";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(m_Shell->IsTimerRunning());
    ASSERT_NE(SLibraryMgr::Get()->GetLibrary(), nullptr);
    EXPECT_GT(SLibraryMgr::Get()->GetLibrary()->GetNumberCues(), 0) << "the demo's cues are in the catalogue";
    // Waits for the count first and compares names and order afterwards, so a late second
    // notification is not taken for a missing one.
    ASSERT_TRUE(PumpUntil([&] { return heard().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"QVR::Loaded", "QVR::Started"}), heard());

    // The window opens with its first document; focused, it becomes the active project and, at
    // the next tick, the player that holds the transport focus.
    ASSERT_EQ(window->GetNumDocuments(), 1);
    SJuceTimelineView* document = window->GetDocument(0);
    window->ShowDocument(0, true);
    EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), document);
    EXPECT_EQ(document->GetPlaybackMode(), SShellProjectCalls::kPlaybackActive);
    ASSERT_TRUE(PumpUntil([&] { return window->GetFocusedPlayer() == document; }));

    // From here the list holds the shutdown alone. It is cleared before the first half of the
    // quit, so a step reported by either half is part of the comparison below.
    steps.clear();
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_EQ(window->GetNumDocuments(), 0) << "quitting closed the documents";
    EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), nullptr);
    m_Shell->ApplicationWillTerminate();
    // The whole list is compared, so a missing, extra or swapped step fails the test. A change to
    // the shutdown order has to be made here as well. The main window goes near the top, while the
    // application controller, the managers and the log it may still use are alive.
    const std::vector<std::string> expected = {
        "cancel store requests", "delete main window", "host link", "stop timer", "flush preferences",
        "cue images", "saved state",
        "core shutdown", "purge memory", "log end", "destroy application controller", "destroy update manager",
        "destroy library manager", "destroy sound-file manager", "destroy user preferences",
        "destroy all-users preferences", "destroy application info", "destroy application defaults",
        "destroy standard folders", "destroy blocking manager", "destroy media manager", "destroy core services",
        "destroy broadcaster", "destroy string database", "destroy log-file bridge", "destroy log",
        "destroy colour manager", "destroy message box", "destroy image table", "destroy cue icons",
        "destroy plug-in manager", "destroy document import controller", "destroy debug options", "destroy log file",
        "store terminated"};
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(m_Shell->GetMainWindow(), nullptr);
    EXPECT_EQ(SApplicationController::Get(), nullptr);
    EXPECT_FALSE(m_Shell->IsTimerRunning());
}

namespace
{
using StandInInsertRoad = road::RoadTest;

// Works without AppShell or a main window: the document component is built directly, given a cue,
// and then checked twice, first as tracks and elements and then as pixels of its picture.
TEST_F(StandInInsertRoad, AStandInDocumentPlacesTheDemoCueOnItsOwnMultiLayerTrack)
{
    ASSERT_TRUE(MakeDemoLibrary());
    const SDemoCue* demo = road::ThreeLayerCue();
    ASSERT_NE(demo, nullptr);
    SCueInfo cue;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(demo->id, cue));
    // The document's sound controller plays on the virtual device, which goes with the test.
    ScopedEnvironment environment;
    // Set before the document is made, so that the virtual type is already chosen when the sound
    // side first looks for a device.
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    // Locals are destroyed in reverse order of declaration: the document first, then picturesGo,
    // then devicesGo, then the environment. The guards must stay declared above the document, or
    // the device and the pictures would go while it still uses them. Being destructors, they also
    // run when an ASSERT leaves the test early.
    struct DevicesGo
    {
        ~DevicesGo()
        {
            CDeviceManager::Destroy();
            CSoundEngineUtil::closeApp();
        }
    } devicesGo;
    // The timeline's pictures are made on first use; they go after the document.
    struct PicturesGo
    {
        ~PicturesGo()
        {
            // The lanes' static pictures are dropped first, while the image table and the colour
            // manager still exist.
            STrackGroup::StaticPurge();
            SImage::Destroy();
            SColorMgr::Destroy();
        }
    } picturesGo;
    SColorMgr::Get().BuildColors();
    SJuceTimelineView document;
    document.NewDocument(nullptr);
    // The cue takes 2 s to 14 s of the timeline. The times probed below follow from this: 2 s is
    // its first instant, 8 s its middle, and 20 s lies 6 s past its end.
    ASSERT_TRUE(document.InsertCue(&cue, SRangeTime(2.0, 14.0)));
    SSeqTrack::TrackList groups;
    document.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(groups.size(), 1U);
    auto* group = dynamic_cast<SSeqTrack*>(groups.front().get());
    ASSERT_NE(group, nullptr);
    // Looks the element up at the very start of the range, so an element placed noticeably late
    // would not be found at all; the comparison after it allows 1e-5 s for rounding of the time.
    const SElementPtr element = group->GetElementAtTime(STime(2.0));
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(element->GetStart().GetSeconds(), 2.0, 1e-5);
    // The cue was picked for its three layers, and each is expected as an audio track under the
    // one group.
    EXPECT_EQ(group->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL);
    // The range is a valid one, so the refusal comes from the null cue. The row count of two
    // checked below also shows that the refused call left no track behind.
    EXPECT_FALSE(document.InsertCue(nullptr, SRangeTime(0.0, 1.0)));
    Flush();

    // The document shows its timeline: the group and its three layers as rows of headers and
    // lanes, the cue drawn over the lane's background from 2 s to 14 s.
    document.setSize(1200, 500);
    SJuceTimelineView& timeline = document;
    SJuceTimelineViewElements& lanes = timeline.GetLanesHost();
    ASSERT_GE(lanes.GetPane().GetItemCount(), 1);
    EXPECT_EQ(timeline.GetHeaderHost().GetPane().GetItemCount(), lanes.GetPane().GetItemCount());
    const juce::Image shot = Snapshot(document);
    Save(shot, "document_tab_demo_cue.png");
    const int below = static_cast<int>(lanes.GetPane().GetTimelineHeight()) + 20;
    EXPECT_EQ(shot.getPixelAt(600, below), SDraw::JuceColor(SColorMgr::Get().m_LanesBackground))
        << "below the lanes the lanes' background";
    // The new document's own audio track first, then the cue's group.
    ASSERT_EQ(lanes.GetPane().GetItemCount(), 2);
    ASSERT_EQ(lanes.GetPane().GetItemFromPos(1)->GetType(), kTimelineItemGroup);
    const SRect row = lanes.GetPane().GetItemFromPos(1)->GetItemRect();
    // This is the document's corner in the lanes' coordinates, so subtracting it turns a lanes
    // position into a pixel of the picture. If the lanes began 200 px right and 50 px down, origin
    // would be (-200, -50), and lanes x 300 would be picture x 500.
    const juce::Point<int> origin = lanes.getLocalPoint(&document, juce::Point<int>());
    const int y = static_cast<int>(row.Top() + row.Height() / 2) - origin.y;
    const int inside = static_cast<int>(lanes.GetPane().TimeToPos(STime(8.0))) - origin.x;
    const int after = static_cast<int>(lanes.GetPane().TimeToPos(STime(20.0))) - origin.x;
    // juce::Image gives a transparent colour for a point outside the picture, so a probe beyond
    // the edge would differ from the cue without proving anything.
    ASSERT_LT(after, document.getWidth());
    EXPECT_NE(shot.getPixelAt(inside, y), shot.getPixelAt(after, y)) << "the cue stands out from the lane";
    EXPECT_EQ(shot.getPixelAt(after, y), shot.getPixelAt(after + 40, y)) << "past the cue the lane is plain";
}
} // namespace


// One document goes through its whole life, and each stage uses what the one before left: the
// placed cue is played and rendered, the saved picture is the reference for the reopened one, and
// the saved text is the reference for the second save.
TEST_F(WindowRoadTest, ANewDocumentTakesTheDemoCuePlaysItIsSavedClosedAndOpensAgainAsItWas)
{
    constexpr double kRate = 48000.0;
    constexpr int kBuffer = 512;
    // Two seconds at 48,000 frames a second, that is 96,000 frames. The same number sets the wait
    // on the device, the cut of the capture and the end of the offline render.
    const long frames = static_cast<long>(2.0 * kRate);
    WindowRoadDevice device("Window Road Device", kBuffer, frames);
    std::atomic<CMixer*>& live = device.live;

    ASSERT_TRUE(StartShell(true));
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();

    // The window opens with its first document: "Untitled" and the number of the shared counter.
    const int untitled = SJuceTimelineView::GetUntitledCount();
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    // The counter is shared by the documents of the whole process, so the number depends on which
    // tests ran before. It is read after the start here, when the first document has already taken
    // its number.
    EXPECT_EQ(window.GetTabText(&tab), "Untitled " + juce::String(untitled));
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetSearchPanel())) << "the search panel starts focused";
    window.ShowDocument(0, true);
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(&tab));
    EXPECT_EQ(window.GetCommandManager().getFirstCommandTarget(0), &tab) << "the focused tab comes first";
    EXPECT_EQ(tab.getNextCommandTarget(), window.GetCommandTarget()) << "then the panels' chain";
    EXPECT_EQ(window.GetCommandTarget(), static_cast<juce::ApplicationCommandTarget*>(window.GetBinTable()));

    // Message 10 places the demo cue from 0 s to 12 s; the lanes show it over their background.
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    // Two rows are the document's own audio track and the cue's group. The cue arrives by message,
    // so the rows are waited for; the text after the check tells a lost message from a refused
    // insert or an unexpected box.
    ASSERT_TRUE(PumpUntil([&] { return tab.GetLanesHost().GetPane().GetItemCount() >= 2; }))
        << "rows: " << tab.GetLanesHost().GetPane().GetItemCount() << "; tabs: " << window.GetNumDocuments()
        << "; active: " << (SApplicationController::Get()->GetActiveProject() == &tab) << "; steps: "
        << tab.GetController().GetUndoController().GetUndoCount() << "; boxes: " << ::testing::PrintToString(m_Shown);
    EXPECT_EQ(window.GetTabText(&tab), "Untitled " + juce::String(untitled) + "*");
    {
        SSeqTrack::TrackList groups;
        tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        ASSERT_EQ(groups.size(), 1U) << "one message places one cue";
        EXPECT_EQ(tab.GetController().GetUndoController().GetUndoCount(), 1) << "as one undo step";
    }
    const juce::Image placed = LanesPicture(tab);
    Save(placed, "window_road_placed_cue.png");
    const STimelineViewElements& lanes = tab.GetLanesHost().GetPane();
    const SRect row = lanes.GetItemFromPos(1)->GetItemRect();
    // The picture shows the visible part of the lanes, so the scroll position is subtracted from
    // each lanes coordinate: scrolled by 100 px, lanes x 700 is picture x 600. With the cue from 0
    // s to 12 s, 6 s is its middle and 20 s is well past it.
    const juce::Point<int> view = tab.GetLanesViewport().getViewPosition();
    const int y = static_cast<int>(row.Top() + row.Height() / 2) - view.y;
    const int inside = static_cast<int>(lanes.TimeToPos(STime(6.0))) - view.x;
    const int after = static_cast<int>(lanes.TimeToPos(STime(20.0))) - view.x;
    ASSERT_LT(after + 40, placed.getWidth());
    EXPECT_NE(placed.getPixelAt(inside, y), placed.getPixelAt(after, y)) << "the cue stands out from its lane";
    EXPECT_EQ(placed.getPixelAt(after, y), placed.getPixelAt(after + 40, y)) << "past the cue the lane is plain";

    // Space plays the focused tab for 2 s; what the device heard is what an offline render of
    // the same range gives, and it is not silence.
    ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == &tab; }));
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    // The mixer is published before playback starts and withdrawn further down, after the engine
    // has reported that it stopped, so the pointer is set for the whole time of playing.
    live = &engine->GetMixer();
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    // The key and the command are checked separately: the mapping must hold Space, and the command
    // is then invoked directly. The same command starts the playback here and stops it below.
    ASSERT_TRUE(window.GetCommandManager().getKeyMappings()->containsMapping(SMasterCommandTable::kPlayStop, space));
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kPlayStop, false);
    auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    ASSERT_NE(output, nullptr) << "the document plays on the Virtual device";
    ASSERT_TRUE(output->waitForFrames(frames, 120000));
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kPlayStop, false);
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));
    live = nullptr;
    juce::AudioBuffer<float> played = output->capture();
    ASSERT_GE(played.getNumSamples(), frames);
    // The device works in blocks of 512 frames, and 96,000 frames are 187.5 blocks, so the capture
    // may run past the range. It is cut to the exact length with its content kept, to match the
    // render in size.
    played.setSize(2, static_cast<int>(frames), true);
    // Without this check two silent buffers would compare as equal below and the test would pass
    // with nothing heard.
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(frames)), 0.01F) << "the cue sounds";
    CAudioRenderInfo request;
    const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / "window-road.wav").string());
    request.setDestination(juce::String::fromUTF8(rendered.GetNativePath().c_str()));
    request.setStartPosition(0);
    ASSERT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(frames)));
    // Positions 0 to 96,000 are the frames the device was asked for, so the two buffers line up
    // sample by sample, and not one sample may differ.
    ASSERT_TRUE(request.setBitDepth(32, true));
    int error = 0;
    ASSERT_TRUE(engine->GetMixer().renderAudio(request, error));
    // A true result from renderAudio does not mean the file is finished. The outcome is asked for,
    // and the file read, after the rendering has ended.
    while (engine->GetMixer().isRendering())
        engine->GetMixer().waitForRender(50);
    ASSERT_TRUE(engine->GetMixer().renderResult(error)) << error;
    const juce::AudioBuffer<float> offline = road::ReadRenderedWav(rendered);
    ASSERT_EQ(offline.getNumSamples(), frames);
    EXPECT_EQ(road::DifferingSamples(offline, played), 0) << "the device heard the project's mix";

    // Ctrl+S on a document without a file asks where to save it; the tab takes its name.
    const std::string path = (m_Environment->Root() / "window-road.seq").string();
    // The answerer stays installed after this save, so the later File > Open is given the same
    // path without another call.
    SFileChooser::SetAnswerer([path](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(path)}; });
    ASSERT_TRUE(keys.keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0), &window));
    ASSERT_TRUE(PumpUntil([&] { return window.GetTabText(&tab) == "window-road"; })) << window.GetTabText(&tab);
    ASSERT_TRUE(juce::File(path).existsAsFile());
    // Scrolled to the corner here and again after reopening; otherwise a different scroll position
    // would count as differing pixels.
    tab.GetLanesViewport().setViewPosition(0, 0);
    // The playhead is where the playing left it (the control bar's tick follows the transport,
    // as often as the machine lets it), and a project does not keep it: back at the start, as
    // the opened project shows it.
    tab.GetController().GetCommandController()->PlayheadLocateAbsolute(STime(0.0), false, false);
    Flush();
    EXPECT_FALSE(tab.IsModified()) << "moving the playhead is no edit";
    // This is the reference for a comparison that allows no differing pixel, so it has to be a
    // finished picture. Taken with a waveform half drawn, it would not match the completed lanes
    // later.
    const juce::Image saved = SettledLanesPicture(tab);
    Save(saved, "window_road_saved.png");

    // Ctrl+W asks nothing (the tab is clean); File > Open shows the same lanes.
    m_Shown.clear();
    ASSERT_TRUE(keys.keyPressed(juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0), &window));
    // The document behind tab is gone after this, so the reference must not be used any more; the
    // rest of the test works on opened.
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 0; }));
    EXPECT_TRUE(m_Shown.empty());
    Flush();
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kOpen, false);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& opened = *window.GetDocument(0);
    EXPECT_EQ(window.GetTabText(&opened), "window-road");
    Flush();
    ASSERT_TRUE(PumpUntil([&] { return opened.GetLanesHost().GetPane().GetItemCount() >= 2; }))
        << "rows: " << opened.GetLanesHost().GetPane().GetItemCount() << "; boxes: " << ::testing::PrintToString(m_Shown);
    opened.GetLanesViewport().setViewPosition(0, 0);
    // The clips' waveforms are read in the background after the open, and drawn as they come.
    juce::Image reopened;
    // Takes a new picture on each round until one matches. The last one is kept outside the
    // lambda, so it is written to disk and its differences are counted even when the wait runs
    // out.
    const bool same = PumpUntil([&] {
        reopened = LanesPicture(opened);
        return DifferingPixels(saved, reopened) == 0;
    });
    Save(reopened, "window_road_reopened.png");
    EXPECT_TRUE(same) << DifferingPixels(saved, reopened) << " pixels differ: the opened project shows as it was saved";
    // Saved again under another name, the opened project is the saved file.
    const std::string savedText = juce::File(path).loadFileAsString().toStdString();
    const juce::File again(juce::String((m_Environment->Root() / "window-road-again.seq").string()));
    // The answerer is switched to the second file for this one save and then back to the first, so
    // the first file stays untouched as the reference.
    SFileChooser::SetAnswerer([again](const SFilePanelRequest&) { return juce::Array<juce::File>{again}; });
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kSaveAs, false);
    SFileChooser::SetAnswerer([path](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(path)}; });
    Flush();
    // The texts must be equal character by character. A project file can therefore hold neither
    // its own name nor the time of its saving, nor write its parts in an order that changes
    // between an open and a save.
    EXPECT_EQ(again.loadFileAsString().toStdString(), savedText);

    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    m_Shell->ApplicationWillTerminate();
}

// The shell starts without a document here, and the test makes both itself. It first moves the
// front tab back and forth, then changes one document, and then quits twice: once answered with
// Cancel, once with No.
TEST_F(WindowRoadTest, TwoTabsTakeTheFocusInTurnAndAQuitAsksEachChangedOneAndStopsAtCancel)
{
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    juce::TabbedComponent* bar = &window.GetStorePreviewTimelineTabs()->GetTabs();

    // Neither document exists yet, so the first takes the next number: with the counter at 4 they
    // become Untitled 5 and Untitled 6.
    const int untitled = SJuceTimelineView::GetUntitledCount() + 1;
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_EQ(window.GetNumDocuments(), 2);
    SJuceTimelineView& first = *window.GetDocument(0);
    SJuceTimelineView& second = *window.GetDocument(1);
    EXPECT_EQ(window.GetTabText(&first), "Untitled " + juce::String(untitled));
    EXPECT_EQ(window.GetTabText(&second), "Untitled " + juce::String(untitled + 1));

    // The tab in front is the active project, the first command target and, once message 17
    // is delivered, the player Space plays.
    struct Case
    {
        int front;
        SJuceTimelineView* tab;
    };
    // The order second, first, second makes each tab take the focus from the other, and it leaves
    // the second in front, which the placing of the cue and the quit below depend on.
    for (const Case& c : std::vector<Case>{{1, &second}, {0, &first}, {1, &second}})
    {
        // Tab 0 is the Clip Preview, so document 0 is tab 1 and document 1 is tab 2.
        bar->setCurrentTabIndex(c.front + 1);
        EXPECT_EQ(window.GetCurrentDocument(), c.tab);
        EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), c.tab) << c.front;
        EXPECT_EQ(window.GetCommandManager().getFirstCommandTarget(0), c.tab) << c.front;
        ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == c.tab; })) << c.front;
    }

    // The demo cue lands on the active (second) tab, whose text takes the modified mark.
    ASSERT_TRUE(PlaceDemoCue(second, 0.0, 12.0));
    ASSERT_TRUE(PumpUntil([&] { return second.GetLanesHost().GetPane().GetItemCount() >= 2; }));
    EXPECT_EQ(window.GetTabText(&second), "Untitled " + juce::String(untitled + 1) + "*");
    EXPECT_FALSE(first.IsModified());
    juce::ApplicationCommandInfo revert(SMasterCommandTable::kRevert);
    // The document in front is modified but has no file, so this also shows that a change alone is
    // not enough to enable Revert.
    window.getCommandInfo(SMasterCommandTable::kRevert, revert);
    EXPECT_NE(revert.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "Revert is offered only for a document with a file";
    Save(Snapshot(window), "window_road_two_tabs.png");

    // A quit closes the document in front first: it asks about the changed one, and Cancel
    // keeps both and the program running.
    std::vector<std::string> asked;
    // Records the question before answering, and the list is not cleared between the two quits, so
    // the counts below add up over both.
    SMessageDialog::SetAnswerer([&asked](SMessageDialog& box) {
        asked.push_back(box.GetMessageText().toStdString());
        return static_cast<int>(SMessageDialog::kAnswerCancel);
    });
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(asked, std::vector<std::string>{"Save changes to Untitled " + std::to_string(untitled + 1) + "?"});
    EXPECT_TRUE(m_Quits.empty()) << "the quit was cancelled";
    ASSERT_EQ(window.GetNumDocuments(), 2);
    EXPECT_EQ(window.GetDocument(1), &second);
    EXPECT_TRUE(second.IsModified());

    // No lets the changes go and the quit goes on, closing the clean one without asking.
    SMessageDialog::SetAnswerer([&asked](SMessageDialog& box) {
        asked.push_back(box.GetMessageText().toStdString());
        return static_cast<int>(SMessageDialog::kAnswerNo);
    });
    m_Shell->SystemRequestedQuit();
    // One question came from the cancelled quit and one from this quit, both for the changed
    // document. A third entry would mean that the unchanged one had been asked about too.
    EXPECT_EQ(asked.size(), 2U);
    EXPECT_EQ(window.GetNumDocuments(), 0);
    // The cancelled quit added nothing, so the single 0 belongs to the second one.
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    m_Shell->ApplicationWillTerminate();
}

namespace
{
/** The tracks directly under a document's master track (groups and audio tracks). */
std::vector<SSeqTrack*> WindowRoadMainTracks(SProjectData& document)
{
    SSeqTrack::TrackList tracks;
    // The two usages are joined as bits, so one search returns groups and audio tracks together.
    // It can also return the audio tracks inside a group, which the parent check below drops: a
    // group with three layers counts as one track, not four.
    document.GetTracks(tracks,
                       static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                       SSeqTrackBase::eTrackSearchAny);
    std::vector<SSeqTrack*> main;
    for (const auto& track : tracks)
        if (track->GetParentTrack() == document.GetRootTrack())
            main.push_back(dynamic_cast<SSeqTrack*>(track.get()));
    // The pointers are borrowed from the document and keep its order. They serve to tell tracks
    // apart by identity and are valid while the document keeps those tracks.
    return main;
}
} // namespace

TEST_F(WindowRoadTest, TheSearchPanelsCuratorShowsItsCueInClipPreviewAndInsertsItIntoTheFrontDocumentOnce)
{
    ASSERT_TRUE(StartShell(true));
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));

    // The window's own Curator previews the cue at 30 s; the Clip Preview tab shows it.
    SCuratorController& curator = window.GetSearchPanel()->GetCurator();
    ASSERT_TRUE(curator.SetCueInfo(cue, STime(30.0)));
    ASSERT_NE(curator.GetElement(), nullptr);
    window.GetStorePreviewTimelineTabs()->GetTabs().setCurrentTabIndex(0);
    SStorePreviewView& preview = window.GetClipPreview()->GetPreviewView().GetView();
    // The lane may not exist yet on the first rounds, hence the null check before its element is
    // compared. Comparing pointers shows that the preview displays the Curator's very element and
    // not an equal copy.
    ASSERT_TRUE(PumpUntil([&] {
        return preview.GetLane() != nullptr && preview.GetLane()->GetShownElement() == curator.GetElement();
    })) << "the Clip Preview lane shows the Curator's element";
    EXPECT_EQ(preview.GetProjectController(), curator.GetProjectController());
    Flush();
    const juce::Image shown = Snapshot(*window.GetClipPreview());
    Save(shown, "window_road_clip_preview.png");
    // The cue's block stands out from the lane past its end (the preview shows a little more than the cue).
    SJuceStorePreviewView& previewComponent = window.GetClipPreview()->GetPreviewView();
    const juce::Point<int> origin = window.GetClipPreview()->getLocalPoint(&previewComponent, juce::Point<int>());
    const SRect lane = preview.GetLane()->GetItemRect();
    // Nine tenths of the way down the lane: with a top of 100 and a height of 50 the probe is at
    // 145, plus the origin. Both probes share this height, so they differ in time alone.
    const int laneY = origin.y + static_cast<int>(lane.Top() + lane.Height() * 0.9);
    const int insideX = origin.x + static_cast<int>(preview.GetLane()->GetPos(STime(15.0)));
    const int pastX = origin.x + static_cast<int>(preview.GetLane()->GetPos(STime(30.5)));
    ASSERT_LT(pastX, shown.getWidth());
    EXPECT_NE(shown.getPixelAt(insideX, laneY), shown.getPixelAt(pastX, laneY)) << "the cue shows in its lane";

    // With the document in front and active, inserting places exactly one new track at 5 s.
    window.ShowDocument(0, true);
    ASSERT_TRUE(PumpUntil([&] { return SApplicationController::Get()->GetActiveProject() == &tab; }));
    // Taken immediately before the insert, so that the new track can be recognised as the pointer
    // missing from this list and the undo steps can be counted from here.
    const std::vector<SSeqTrack*> before = WindowRoadMainTracks(tab.GetDocument());
    const int steps = tab.GetController().GetUndoController().GetUndoCount();
    curator.InsertIntoTimeline(STime(5.0));
    // Waits for more tracks rather than for exactly one more, then flushes what is still pending
    // before counting. A second track that arrived late would thus be caught by the exact check
    // below.
    ASSERT_TRUE(PumpUntil([&] { return WindowRoadMainTracks(tab.GetDocument()).size() > before.size(); }));
    Flush();
    const std::vector<SSeqTrack*> after = WindowRoadMainTracks(tab.GetDocument());
    ASSERT_EQ(after.size(), before.size() + 1) << "exactly one track";
    EXPECT_EQ(window.GetNumDocuments(), 1) << "into the front document, no new one";
    EXPECT_EQ(tab.GetController().GetUndoController().GetUndoCount(), steps + 1) << "as one undo step";
    SSeqTrack* placed = nullptr;
    // With exactly one track added, at most one pointer is new, so the loop needs no early exit. A
    // null result would mean that an old track had been replaced as well as one added.
    for (SSeqTrack* track : after)
        if (std::find(before.begin(), before.end(), track) == before.end())
            placed = track;
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->GetElementList().size(), 1u);
    const SElementPtr& element = placed->GetElementList().front();
    EXPECT_NEAR(element->GetStart().GetSeconds(), 5.0, 1e-5);
    // The placed element must match the previewed one in length and source file, while its start
    // is the 5 s given to the insert.
    EXPECT_NEAR(element->GetLength().GetSeconds(), curator.GetElement()->GetLength().GetSeconds(), 1e-5);
    EXPECT_EQ(element->GetSourceFile(), curator.GetElement()->GetSourceFile());
    EXPECT_NE(curator.GetElement(), nullptr) << "the preview keeps its own element";

    // Goes straight to the teardown. SystemRequestedQuit would first close the documents and ask
    // about this changed one, and this test has set no answer for that box.
    m_Shell->ApplicationWillTerminate();
}
