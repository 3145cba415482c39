#pragma once
// What the window road's stages share: the application shell started in-process with the
// main window on the small demo library, the message loop run until something holds,
// and the shell taken down again after each test. Stages in other files write
// TEST_F(WindowRoadTest, ...) with this header.

#include "e2e/RoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/shell/start/AppShell.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "app/shell/start/SShellStep.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/messaging/SMessageListener.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SBitFlags.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "platform/bus/MemoryNotificationChannel.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/window/SMasterWindow.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "store/account/SAccountMgr.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SFileChooser.h"

/** Runs the message loop until the condition holds; false when it did not within 60 s. */
inline bool PumpUntil(const std::function<bool()>& condition)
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

/**
    The documents of a stage play on a Virtual device that calls back only while the mixer in
    `live` holds a whole buffer, so no frame is lost to a slow machine; the device goes, and
    the engine with it, when the stage ends.
*/
struct WindowRoadDevice
{
    WindowRoadDevice(const char* name, int buffer, long frames)
    {
        environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::setDevices({road::GatedPlaybackDevice(name, live, buffer, frames)});
    }
    ~WindowRoadDevice()
    {
        live = nullptr;
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }
    WindowRoadDevice(const WindowRoadDevice&) = delete;
    WindowRoadDevice& operator=(const WindowRoadDevice&) = delete;

    ScopedEnvironment environment;
    std::atomic<CMixer*> live{nullptr};
};

/** Hears the library's news that its scan ended and the cues' paths are known. */
struct LibraryScanWatch : SMessageListener
{
    bool OnLibrariesChanged(const SBitFlags& flags) override
    {
        if ((flags.m_Flags & SLibraryMgr::kLibChangeCuePaths) != 0)
            ended = true;
        return true;
    }
    /**
        Runs the message loop until the library's start-up scan (on a thread of its own, which
        holds the catalogue while it records where the cues' files are) has ended; false when it
        did not within 60 s. The watch must be made before the shell starts the scan.
    */
    bool WaitForEnd() const
    {
        return PumpUntil([this] { return ended || !SLibraryMgr::Get()->IsScanThreadStarted(); });
    }
    bool ended = false;
};

/** The elements of the project's group tracks (each cue placed is one), in track order. */
inline std::vector<SElementPtr> GroupTrackElements(SProjectData& project)
{
    SSeqTrack::TrackList groups;
    project.GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    std::vector<SElementPtr> elements;
    for (const auto& track : groups)
        if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
            for (const SElementPtr& element : group->GetElementList())
                elements.push_back(element);
    return elements;
}

class WindowRoadTest : public road::RoadTest
{
protected:
    using ScanWatch = LibraryScanWatch;

    void TearDown() override
    {
        m_pScanWatch.reset();
        m_Shell.reset();
        // The account outlives the shell in one process: its login and cart go with the test
        // that made them, so the next one starts logged out with an empty cart.
        SAccountMgr::Destroy();
        SetShellStepObserver(nullptr);
        SFileChooser::SetAnswerer(nullptr);
        // The core's shut-down marks the process as ending; the next test starts afresh.
        SChanges::s_bDestructionInProgress = false;
        SMessageDialog::SetRunMode(SRunModeInfo());
        road::RoadTest::TearDown();
    }

    /** Run once the preferences are up, just before the main window is made (a setting the window reads). */
    std::function<void()> m_BeforeMainWindow;

    /** Writes the small demo library into the test's common folder. */
    ::testing::AssertionResult WriteDemoLibrary()
    {
        SString error;
        if (!test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Environment->Common().string(), true),
                                                 eDemoSet::kSmall, error))
            return ::testing::AssertionFailure() << "the demo library was not written: " << Utf8(error);
        return ::testing::AssertionSuccess();
    }

    /**
        The shell's parts with the main window, which m_pWindow then holds once made; `beforeWindow`
        runs once the preferences are up, just before the window is made. The shell's and the
        window's quits are written down in m_Quits.
    */
    AppShell::Parts WindowParts(std::function<void()> beforeWindow = {})
    {
        m_pWindow = nullptr;
        AppShell::Parts parts;
        parts.channel = m_Bus->Launch({}).channel;
        parts.quit = [this](int value) { m_Quits.push_back(value); };
        parts.makeMainWindow = [this, beforeWindow = std::move(beforeWindow)]() -> std::unique_ptr<SMainWindowBase> {
            if (beforeWindow)
                beforeWindow();
            auto made = std::make_unique<SMasterWindow>(SMasterWindow::Options{[this] { m_Quits.push_back(0); }, {}, m_DeliverQueue});
            m_pWindow = made.get();
            return made;
        };
        return parts;
    }

    /**
        Starts the shell on `parts`, silently (no boxes but the answered ones) or with the boxes
        as a user meets them, watching the library's start-up scan.
    */
    ::testing::AssertionResult LaunchShell(AppShell::Parts parts, bool silent)
    {
        SRunModeInfo runMode;
        runMode.m_bSilent = silent;
        SAppInfo::Get()->SetRunModeInfo(runMode);
        if (!silent)
            SMessageDialog::SetRunMode(runMode);
        m_pScanWatch = std::make_unique<ScanWatch>();
        m_Shell = std::make_unique<AppShell>(std::move(parts));
        m_Shell->Initialise({});
        if (!m_Shell->IsStartupCompleted() || m_pWindow == nullptr)
            return ::testing::AssertionFailure() << "the shell did not start; quits: " << m_Quits.size();
        return ::testing::AssertionSuccess();
    }

    /**
        Writes the small demo library, then starts the shell silently with the main window,
        opening its first document only when asked.
    */
    ::testing::AssertionResult StartShell(bool withFirstDocument = false)
    {
        if (auto written = WriteDemoLibrary(); !written)
            return written;
        return LaunchShell(WindowParts([this, withFirstDocument] {
                               // The stages make their documents themselves unless they ask for the first one.
                               SUserPrefs::Get()->SetShowTimelineWithNewDoc(withFirstDocument);
                               if (m_BeforeMainWindow)
                                   m_BeforeMainWindow();
                           }),
                           true);
    }

    /**
        The demo cue of the id once the library's start-up scan (on a thread of its own, which
        holds the catalogue while it records where the cues' files are) has ended.
    */
    ::testing::AssertionResult ReadyCue(long id, SCueInfo& cue)
    {
        const bool ended = m_pScanWatch != nullptr ? m_pScanWatch->WaitForEnd()
                                                   : PumpUntil([] { return !SLibraryMgr::Get()->IsScanThreadStarted(); });
        if (!ended)
            return ::testing::AssertionFailure() << "the library's scan did not end within 60 s";
        if (!SLibraryMgr::Get()->GetCueFromID(id, cue))
            return ::testing::AssertionFailure() << "no cue " << id;
        return ::testing::AssertionSuccess();
    }

    /**
        The demo cue (Night Drive) placed in the tab from `from` to `to` seconds as a drop places
        it (message 10, which the active document takes), once its group track holds it.
    */
    ::testing::AssertionResult PlaceDemoCue(SJuceTimelineView& tab, double from = 0.0, double to = 12.0)
    {
        SCueInfo cue;
        if (auto ready = ReadyCue(road::kNightDriveId, cue); !ready)
            return ready;
        const SRangeTime range(from, to);
        SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &cue, const_cast<SRangeTime*>(&range));
        Flush();
        if (!PumpUntil([&] { return !GroupTrackElements(tab.GetDocument()).empty(); }))
            return ::testing::AssertionFailure() << "the demo cue was not placed";
        return ::testing::AssertionSuccess();
    }

    /**
        A new document holding the demo cue: the window's New command opens it, then the cue is
        placed in it from `from` to `to` seconds (PlaceDemoCue). Null when either fails.
    */
    SJuceTimelineView* NewDocumentWithDemoCue(SMasterWindow& window, double from = 0.0, double to = 12.0)
    {
        const int before = window.GetNumDocuments();
        if (!window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false) ||
            !PumpUntil([&] { return window.GetNumDocuments() == before + 1; }))
            return nullptr;
        SJuceTimelineView* tab = window.GetDocument(before);
        const ::testing::AssertionResult placed = tab != nullptr ? PlaceDemoCue(*tab, from, to)
                                                                 : ::testing::AssertionFailure() << "no new tab";
        EXPECT_TRUE(placed);
        return placed ? tab : nullptr;
    }

    /** Lets the message boxes of the shell's silent run mode be answered (they answer Cancel otherwise). */
    static void AnswerBoxes()
    {
        SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
        SMessageDialog::SetRunMode(SRunModeInfo());
    }

    std::shared_ptr<platform::MemoryNotificationBus> m_Bus = platform::MemoryNotificationBus::Create();
    std::unique_ptr<AppShell> m_Shell;
    SMasterWindow* m_pWindow = nullptr;
    /** The window's delivery of the broadcast queue at start-up; the broadcaster's when empty. */
    std::function<bool()> m_DeliverQueue;
    std::vector<int> m_Quits;
    std::unique_ptr<ScanWatch> m_pScanWatch;
};
