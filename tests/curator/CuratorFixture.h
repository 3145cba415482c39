#pragma once
// What the Curator's tests share: a fresh library environment with the small demo library, the
// Virtual device held still (it calls back only when a test opens its gate), message boxes
// answered and written down, the string database, a notification target that writes down
// every call, and a host double.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controllers/SQVRProjectController.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorHost.h"
#include "curator/controller/SCuratorNotification.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "demo_library/SDemoLibrary.h"
#include "support/SharedDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SText.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SMessageDialog.h"

namespace curator
{
/** Writes down every notification by name, with the argument where one matters. */
class RecordingTarget : public SCuratorNotification
{
public:
    std::vector<std::string> calls;
    STime length{30.0};
    STime start{0.0};
    STime shownStart{-1.0};
    STime shownLength{-1.0};

    void AppModeChange() override { calls.push_back("AppModeChange"); }
    void DatabaseChanged(bool reloaded) override { calls.push_back(reloaded ? "DatabaseChanged(1)" : "DatabaseChanged(0)"); }
    void DatabaseRefresh(bool reloaded) override { calls.push_back(reloaded ? "DatabaseRefresh(1)" : "DatabaseRefresh(0)"); }
    void FramerateChanged() override { calls.push_back("FramerateChanged"); }
    void DocumentOpened() override { calls.push_back("DocumentOpened"); }
    void StartChanged(const STime&) override { calls.push_back("StartChanged"); }
    void StartAndLengthChanged(const STime& s, const STime& l) override
    {
        calls.push_back("StartAndLengthChanged");
        shownStart = s;
        shownLength = l;
    }
    void PlayheadPosChanged(const STime&) override { calls.push_back("PlayheadPosChanged"); }
    void TrackChanged() override { calls.push_back("TrackChanged"); }
    void CueChanged() override { calls.push_back("CueChanged"); }
    void SelectCueQueryLikeCue(long) override { calls.push_back("SelectCueQueryLikeCue"); }
    void QueryTempoUsingString(long tempo, const SString& text, const STime&, const STime&) override
    {
        calls.push_back("QueryTempoUsingString(" + std::to_string(tempo) + "," + text.GetJuceString().toStdString() + ")");
    }
    void SelectNextCue() override { calls.push_back("SelectNextCue"); }
    void PlayStarted() override { calls.push_back("PlayStarted"); }
    void PlayStopped() override { calls.push_back("PlayStopped"); }
    STime GetStartPos() const override { return start; }
    STime GetLength() const override { return length; }
    void CartChanged() override { calls.push_back("CartChanged"); }
    void LoginChanged() override { calls.push_back("LoginChanged"); }

    /** The calls since the last Take, and forgets them. */
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

/** The window as the Curator's code sees it: it writes down what it is asked. */
class HostDouble : public SCuratorHost, public SCuratorInspectorStore
{
public:
    std::vector<std::string> calls;
    STime storeLength{30.0};

    void ShowStore(bool focus) override { calls.push_back(focus ? "ShowStore(1)" : "ShowStore(0)"); }
    STime GetStoreLength() const override { return storeLength; }
    void SetStoreLength(const STime& length) override { storeLength = length; }
    void SetVolumeDisplay(float) override { calls.push_back("SetVolumeDisplay"); }
    void ShowFCPXPanel() override { calls.push_back("ShowFCPXPanel"); }
    void UpdateTransport() override { calls.push_back("UpdateTransport"); }
    void UpdateAddUpgradeButton(const SCueInfo&) override { calls.push_back("UpdateAddUpgradeButton"); }
    bool MarkersAutoShow() const override { return false; }
    bool GetMarkersTempoSearchParams(float&, STime&, STime&) const override { return false; }
    SProjectController* GetCurrentDocument() const override { return nullptr; }
    void ShowCurrentDocument(bool) override { calls.push_back("ShowCurrentDocument"); }
    void ShowBin() override { calls.push_back("ShowBin"); }
    void CancelPluginOperation() override { calls.push_back("CancelPluginOperation"); }
    void ShowInspectorStore() override { calls.push_back("ShowInspectorStore"); }
    SCuratorInspectorStore* GetInspectorStore() override { return this; }
    void SetCue(const SCueInfo&) override { calls.push_back("SetCue"); }
    void ShowCueInfo(bool) override { calls.push_back("ShowCueInfo"); }
};

/** The first demo music cue with the number of layers (1: a single-layer cue). */
inline const SDemoCue* DemoCue(size_t layers)
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            if (cue.type == "Music" && (layers == 1 ? !cue.IsMultiLayer() : cue.layers.size() == layers))
                return &cue;
    return nullptr;
}

class CuratorTest : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        BroadcastFixture::SetUp();
        SChanges::m_ulSuspendChanges = 0;
        m_Library = std::make_unique<fixture::LibraryEnvironment>();
        m_Device.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualDeviceConfig device;
        device.name = "Curator Device";
        device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
        device.realTime = false;
        device.defaultBufferSize = 512;
        // Held still: playback starts and keeps its place; no test waits on the device.
        device.gate = [] { return false; };
        CVirtualAudioIODeviceType::setDevices({device});
        SXMLDatabase::InitializeXMLFramework();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return m_iAnswer;
        });
        SQVRProjectController::SetDeferredCall(
            [this](int, std::function<void()> call) { m_Deferred.push_back(std::move(call)); });
    }
    void TearDown() override
    {
        SQVRProjectController::SetDeferredCall(nullptr);
        m_Deferred.clear();
        SSoundFileMgr::Destroy();
        SLibraryMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SUserPrefs::Delete();
        m_Library.reset();
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
        BroadcastFixture::TearDown();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    /** The small demo library written into the common folder, catalogued, its cues' files found. */
    ::testing::AssertionResult MakeDemoLibrary()
    {
        SString error;
        if (!test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Library->Common().string(), true),
                                                 eDemoSet::kSmall, error))
            return ::testing::AssertionFailure() << "the demo library was not written: " << Utf8(error);
        if (!SLibraryMgr::Get()->Initialize())
            return ::testing::AssertionFailure() << "the library manager did not start";
        const std::atomic<bool> run{true};
        if (!SLibraryMgr::Get()->UpdatePathsForAllCues(run))
            return ::testing::AssertionFailure() << "the cues' files were not found";
        return ::testing::AssertionSuccess();
    }

    /** The catalogue's record of the first demo cue with the layers. */
    SCueInfo Cue(size_t layers)
    {
        SCueInfo cue;
        const SDemoCue* demo = DemoCue(layers);
        if (demo != nullptr)
            SLibraryMgr::Get()->GetCueFromID(demo->id, cue);
        return cue;
    }

    /**
        A project file of one cue alone at 0, as Curator's own private project holds it (and a
        host gets it back); written by a Curator controller of its own.
    */
    SFileSpec WriteOneCueProject(const char* name);

    std::unique_ptr<fixture::LibraryEnvironment> m_Library;
    ScopedEnvironment m_Device;
    std::vector<std::string> m_Shown;
    int m_iAnswer = 1;
    std::vector<std::function<void()>> m_Deferred;
};
inline SFileSpec CuratorTest::WriteOneCueProject(const char* name)
{
    const SFileSpec file = SFileSpec::FromNativePath((m_Library->Root() / name).string());
    SCuratorController writer;
    EXPECT_TRUE(writer.SetCueInfo(Cue(3), STime(30.0)));
    EXPECT_EQ(writer.GetProjectData()->Save(file, false, nullptr, nullptr), 0);
    return file;
}
} // namespace curator
