// The window road: the application shell starts in-process on the small demo library with the
// stand-in main window, the host plug-ins hear that it loaded and started, a document opens
// and becomes the active project and focused player, and quit takes everything down in order.

#include "e2e/RoadFixture.h"

#include <mutex>

#include "app/shell/AppShell.h"
#include "app/shell/SApplicationController.h"
#include "app/shell/SMainWindowBase.h"
#include "app/shell/SShellStep.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/system/SAppInfo.h"
#include "library/records/SCueInfo.h"
#include "library/records/SUICueLibrary.h"
#include "platform/MemoryNotificationChannel.h"
#include "program/SStandInDocument.h"
#include "program/SStandInMainWindow.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** Runs the message loop until the condition holds; false when it did not within 60 s. */
bool PumpUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

class WindowRoadTest : public road::RoadTest
{
protected:
    void TearDown() override
    {
        m_Shell.reset();
        SetShellStepObserver(nullptr);
        // The core's shut-down marks the process as ending; the next test starts afresh.
        SChanges::s_bDestructionInProgress = false;
        SMessageDialog::SetRunMode(SRunModeInfo());
        road::RoadTest::TearDown();
    }

    std::shared_ptr<platform::MemoryNotificationBus> m_Bus = platform::MemoryNotificationBus::Create();
    std::unique_ptr<AppShell> m_Shell;
};
} // namespace

TEST_F(WindowRoadTest, TheShellStartsOnTheDemoShowsItsWindowAndQuitsInOrder)
{
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(m_Environment->Common().string(), true), error, nullptr,
                                   {}, eDemoSet::kSmall))
        << Utf8(error);

    std::mutex hostMutex;
    std::vector<std::string> atHost;
    std::shared_ptr<platform::MemoryNotificationChannel> host = m_Bus->Connect();
    host->Observe(platform::kPluginObject, [&](const platform::Notification& n) {
        const std::lock_guard lock(hostMutex);
        atHost.push_back(n.name);
    });
    auto heard = [&] {
        const std::lock_guard lock(hostMutex);
        return atHost;
    };

    std::vector<std::string> steps;
    SetShellStepObserver([&steps](const char* name) { steps.emplace_back(name); });
    std::vector<int> quits;
    SStandInMainWindow* window = nullptr;
    AppShell::Parts parts;
    parts.channel = m_Bus->Launch({}).channel;
    parts.quit = [&quits](int value) { quits.push_back(value); };
    parts.makeMainWindow = [&]() -> std::unique_ptr<SMainWindowBase> {
        auto made = std::make_unique<SStandInMainWindow>([&quits] { quits.push_back(0); });
        window = made.get();
        return made;
    };
    SRunModeInfo runMode;
    runMode.m_bSilent = true;
    SAppInfo::Get()->SetRunModeInfo(runMode);
    m_Shell = std::make_unique<AppShell>(std::move(parts));
    m_Shell->Initialise({});

    ASSERT_TRUE(m_Shell->IsStartupCompleted()) << "quit: " << quits.size();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SMainWindowBase::Get(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(m_Shell->IsTimerRunning());
    ASSERT_NE(SLibraryMgr::Get()->GetLibrary(), nullptr);
    EXPECT_GT(SLibraryMgr::Get()->GetLibrary()->GetNumberCues(), 0) << "the demo's cues are in the catalogue";
    ASSERT_TRUE(PumpUntil([&] { return heard().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"QVR::Loaded", "QVR::Started"}), heard());

    // File > New: a document that becomes the active project and, at the next tick, the player
    // that holds the transport focus.
    window->GetCommandManager().invokeDirectly(SStandInMainWindow::kCmdNew, false);
    ASSERT_EQ(window->GetNumDocuments(), 1);
    SStandInDocument* document = window->GetDocument(0);
    EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), document);
    EXPECT_EQ(document->GetPlaybackMode(), SShellProjectCalls::kPlaybackActive);
    ASSERT_TRUE(PumpUntil([&] { return window->GetFocusedPlayer() == document; }));

    steps.clear();
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_EQ(window->GetNumDocuments(), 0) << "quitting closed the documents";
    EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), nullptr);
    m_Shell->ApplicationWillTerminate();
    const std::vector<std::string> expected = {
        "delete main window", "host link", "stop timer", "flush preferences", "cue images", "saved state",
        "core shutdown", "purge memory", "log end", "destroy application controller", "destroy update manager",
        "destroy library manager", "destroy sound-file manager", "destroy user preferences",
        "destroy all-users preferences", "destroy application info", "destroy application defaults",
        "destroy standard folders", "destroy blocking manager", "destroy media manager", "destroy core services",
        "destroy broadcaster", "destroy string database", "destroy log-file bridge", "destroy log",
        "destroy colour manager", "destroy message box", "destroy image table", "destroy cue icons",
        "destroy plug-in manager", "destroy document import controller", "destroy debug options", "destroy log file",
        "store terminated"};
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(SMainWindowBase::Get(), nullptr);
    EXPECT_EQ(SApplicationController::Get(), nullptr);
    EXPECT_FALSE(m_Shell->IsTimerRunning());
}

namespace
{
using StandInInsertRoad = road::RoadTest;

TEST_F(StandInInsertRoad, AStandInDocumentPlacesTheDemoCueOnItsOwnMultiLayerTrack)
{
    ASSERT_TRUE(MakeDemoLibrary());
    const SDemoCue* demo = road::ThreeLayerCue();
    ASSERT_NE(demo, nullptr);
    SCueInfo cue;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(demo->id, cue));
    // The document's sound controller plays on the virtual device, which goes with the test.
    ScopedEnvironment environment;
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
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
            STrackGroup::StaticPurge();
            SImage::Destroy();
            SColorMgr::Destroy();
        }
    } picturesGo;
    SColorMgr::Get().BuildColors();
    SStandInDocument document(nullptr);
    ASSERT_TRUE(document.InsertCue(&cue, SRangeTime(2.0, 14.0)));
    SSeqTrack::TrackList groups;
    document.GetProject().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(groups.size(), 1U);
    auto* group = dynamic_cast<SSeqTrack*>(groups.front().get());
    ASSERT_NE(group, nullptr);
    const SElementPtr element = group->GetElementAtTime(STime(2.0));
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(element->GetStart().GetSeconds(), 2.0, 1e-5);
    EXPECT_EQ(group->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL);
    EXPECT_FALSE(document.InsertCue(nullptr, SRangeTime(0.0, 1.0)));
    Flush();

    // The document shows its timeline: the group and its three layers as rows of headers and
    // lanes, the cue drawn over the lane's background from 2 s to 14 s.
    document.setSize(1200, 500);
    SJuceTimelineView& timeline = document.GetTimeline();
    EXPECT_EQ(timeline.getBounds(), document.getLocalBounds());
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
    const juce::Point<int> origin = lanes.getLocalPoint(&document, juce::Point<int>());
    const int y = static_cast<int>(row.Top() + row.Height() / 2) - origin.y;
    const int inside = static_cast<int>(lanes.GetPane().TimeToPos(STime(8.0))) - origin.x;
    const int after = static_cast<int>(lanes.GetPane().TimeToPos(STime(20.0))) - origin.x;
    ASSERT_LT(after, document.getWidth());
    EXPECT_NE(shot.getPixelAt(inside, y), shot.getPixelAt(after, y)) << "the cue stands out from the lane";
    EXPECT_EQ(shot.getPixelAt(after, y), shot.getPixelAt(after + 40, y)) << "past the cue the lane is plain";
}
} // namespace
