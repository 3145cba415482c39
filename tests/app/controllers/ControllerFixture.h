#pragma once
// A timeline document's project under its controller, on the Virtual device: a tone file to
// place, edits that make or skip undo steps, and the project's XML in memory.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/controllers/SUndoAction.h"
#include "engine/DeviceFixture.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "media/PieceElement.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"

class ControllerTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        SBroadcast::Destroy();
        SChanges::m_ulSuspendChanges = 0;
        SXMLDatabase::InitializeXMLFramework();
        CVirtualDeviceConfig device = VirtualDevice("Controller Device");
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
        ASSERT_TRUE(WriteAudioFile(m_Tree.Path("tone.wav"), AudioFileKind::Wav, 48000.0, 2, 48000 * 2,
                                   SineSignal(48000.0, 440.0)));
        ASSERT_EQ(0, m_File.Open(m_Tree.Spec("tone.wav")));
        // The last document's deferred work is kept here, not left to a message loop.
        SQVRProjectController::SetDeferredCall([this](int, std::function<void()> call) { m_Deferred.push_back(std::move(call)); });
    }
    void TearDown() override
    {
        SQVRProjectController::SetDeferredCall(nullptr);
        SSoundFileMgr::Destroy();
        SUserPrefs::Delete();
        SBroadcast::Destroy();
        DeviceTest::TearDown();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    std::shared_ptr<Piece> Place(SSeqTrack& track, double at)
    {
        auto piece = std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f);
        piece->SetSourceFile(&m_File);
        track.AddElement(piece, at);
        return piece;
    }

    /** A new audio track under the root. */
    static std::shared_ptr<SSeqTrack> AddTrack(SProjectData& project)
    {
        auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
        project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
        return track;
    }

    /** The edit under a snapshot of the root, stored as one step. */
    template <typename Edit>
    static void Step(SQVRProjectController& controller, SProjectData& project, const char16_t* name, Edit edit)
    {
        std::shared_ptr<SUndoAction> action = controller.GetUndoController().PrepareUndo(project.GetRootTrackSP(), SString(name));
        ASSERT_NE(action, nullptr);
        edit();
        controller.GetUndoController().PostUndo(action);
    }

    /** The project file's text as a save would write it. */
    static std::string Xml(SProjectData& project)
    {
        SXMLDatabase document;
        EXPECT_EQ(project.PrepareProjectForSave(document), 0);
        SDataBlock block;
        EXPECT_TRUE(document.ExportXMLString(block));
        return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
    }

    SSoundFile m_File;
    std::vector<std::function<void()>> m_Deferred;
};
