#pragma once
// What the controller roads share: the demo library's three-layer cue opened into the bin, a
// stage that plays documents on a Virtual device and keeps the project controllers' deferred
// calls, and a timeline document holding the cue's group track with its layers and an
// arrangement of the cue at 2 s.

#include "e2e/RoadFixture.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "assembly/sound/SStretchSettings.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"

namespace road
{
/** The demo library's three-layer cue opened into the bin (as a project's file), once the library is made. */
inline ::testing::AssertionResult OpenThreeLayerCue(SSoundFile*& file)
{
    file = nullptr;
    const SDemoCue* demo = ThreeLayerCue();
    if (demo == nullptr)
        return ::testing::AssertionFailure() << "the demo library has no three-layer cue";
    const int opened = SSoundFileMgr::Get()->OpenCue(demo->id, &file, SSoundFileMgr::eLayerModeAll,
                                                     SSoundFileFlags(SSoundFileFlags::eProjectFile),
                                                     SStretchSettings(), nullptr, nullptr);
    if (opened != 0 || file == nullptr)
        return ::testing::AssertionFailure() << "the cue did not open: " << opened;
    return ::testing::AssertionSuccess();
}

/**
    A controller road's stage, for the life of the object: the XML framework up, the project
    controllers' deferred calls kept in `deferred` (the stage runs them where the message loop
    would), and the engine on the Virtual device of the configuration. The end takes the device
    and the engine down, and the preferences a document's close read, and the framework.
*/
struct ControllerRoadStage
{
    explicit ControllerRoadStage(const CVirtualDeviceConfig& device)
    {
        SXMLDatabase::InitializeXMLFramework();
        SQVRProjectController::SetDeferredCall(
            [this](int, std::function<void()> call) { deferred.push_back(std::move(call)); });
        environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::setDevices({device});
    }
    ~ControllerRoadStage()
    {
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
        SQVRProjectController::SetDeferredCall(nullptr);
        SUserPrefs::Delete();
        SXMLDatabase::TerminateXMLFramework();
    }
    ControllerRoadStage(const ControllerRoadStage&) = delete;
    ControllerRoadStage& operator=(const ControllerRoadStage&) = delete;

    std::vector<std::function<void()>> deferred;
    ScopedEnvironment environment;
};

/**
    A timeline document holding the cue's group track with its layer tracks and an arrangement
    of the cue `seconds` long at 2 s, under an initialised project controller; with `alone`,
    after the tracks a new document starts with are taken away. `beforeCue` runs on the group
    once its layers are there (a view setting the headers read). Open tells that the document
    opened.
*/
struct CueDocument
{
    CueDocument(SSoundFile* file, double seconds, bool alone = false,
                const std::function<void(SSeqTrack&)>& beforeCue = nullptr)
        : controller(std::make_unique<SQVRProjectController>(&document)),
          group(std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, file))
    {
        if (alone)
            document.GetRootTrack()->ClearChildTracks();
        document.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
        group->CreateLayerTracks();
        if (beforeCue)
            beforeCue(*group);
        cue = SSeqElementSmart::Make(seconds, file, false);
        group->AddElement(cue, 2.0);
        SBroadcast::Get()->BroadcastAllWaiting();
        controller->Initialize();
    }

    /** Tells the program the document opened as a window's opening does. */
    void Open() { SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, controller.get(), nullptr, nullptr); }

    SDocumentData document;
    std::unique_ptr<SQVRProjectController> controller;
    std::shared_ptr<SSeqTrack> group;
    std::shared_ptr<SSeqElementSmart> cue;
};
} // namespace road
