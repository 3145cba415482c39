// The project's sound controller: the engine over the project's root, rebuilt when the
// document opens, each changed track and pan curve copied again, the mixer reinitialised by
// messages 6 and 47.
#include <gtest/gtest.h>

#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "engine/DeviceFixture.h"
#include "engine/mixer/CMixer.h"
#include "engine/session/CAudioSession.h"
#include "foundation/messaging/SBroadcast.h"
#include "media/PieceElement.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"
#include "sequence/tracks/STrackChange.h"

namespace
{
class SoundControllerTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        SBroadcast::Destroy();
        CVirtualDeviceConfig device = VirtualDevice("Controller Device");
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
        ASSERT_TRUE(WriteAudioFile(m_Tree.Path("tone.wav"), AudioFileKind::Wav, 48000.0, 2, 48000 * 2,
                                   SineSignal(48000.0, 440.0)));
        ASSERT_EQ(0, m_File.Open(m_Tree.Spec("tone.wav")));
    }
    void TearDown() override
    {
        SBroadcast::Destroy();
        DeviceTest::TearDown();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    void Place(SSeqTrack& track, double at)
    {
        auto piece = std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f);
        piece->SetSourceFile(&m_File);
        track.AddElement(piece, at);
    }

    SSoundFile m_File;
};
} // namespace

TEST_F(SoundControllerTest, TrackChangesAreCopiedAndDocumentChangesReinitialiseTheMixer)
{
    SProjectController controller;
    SProjectController other;
    SProjectData project;
    project.SetMessageID(&controller);
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
    Place(*track, 0.0);
    Flush();

    SSoundController sound(&controller, &project);
    SJuceSoundEngine* engine = sound.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetMasterTrack(), project.GetRootTrack());
    sound.OnDocumentOpened(&controller);
    CAudioTrack* copied = engine->trackFromQvrTrack(track.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(1, copied->numRegions());

    // An edit announced as another project's changes nothing here.
    project.SetMessageID(&other);
    Place(*track, 2.0);
    Flush();
    project.SetMessageID(&controller);
    EXPECT_EQ(1, copied->numRegions());
    EXPECT_FALSE(engine->IsEngineCleared());

    // Message 5 of a live edit copies the track into the engine, cleared once ...
    SBitFlags added(STrackChange::kElementAdded);
    sound.OnTrackChanged(&controller, track.get(), added);
    EXPECT_EQ(2, copied->numRegions());
    EXPECT_TRUE(engine->IsEngineCleared());
    // ... message 6 with a flag of the mix's layout reinitialises the mixer; other flags do not.
    sound.OnDocumentChanged(&controller, SBitFlags(SProjectData::kChangeDocument));
    EXPECT_TRUE(engine->IsEngineCleared());
    sound.OnDocumentChanged(&controller, SBitFlags(STrackChange::kElementAdded));
    EXPECT_FALSE(engine->IsEngineCleared());
    EXPECT_EQ(48000 * 3, engine->GetMixer().getSessionLength());

    // Message 47 reinitialises too.
    sound.OnTrackChanged(&controller, track.get(), added);
    EXPECT_TRUE(engine->IsEngineCleared());
    SBroadcast::Get()->Broadcast(kMsgReinitSoundEngine, false, &controller, nullptr, nullptr);
    EXPECT_FALSE(engine->IsEngineCleared());

    // The messages an edit sends do both: the track is copied and the mixer started again.
    Place(*track, 4.0);
    Flush();
    EXPECT_EQ(3, copied->numRegions());
    EXPECT_FALSE(engine->IsEngineCleared());
    EXPECT_EQ(48000 * 5, engine->GetMixer().getSessionLength());
}

// A point added to, or changed on, a track's pan automation is copied into its engine track,
// as volume points are; an edit announced as another project's is not.
TEST_F(SoundControllerTest, PanPointsReachTheEngineTrack)
{
    SProjectController controller;
    SProjectController other;
    SProjectData project;
    project.SetMessageID(&controller);
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
    auto pan = std::make_shared<SParamTrack>(
        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsagePan));
    track->AddChildTrack(pan, SSeqTrack::kAppend);
    Place(*track, 0.0);
    Flush();

    SSoundController sound(&controller, &project);
    sound.OnDocumentOpened(&controller);
    CAudioTrack* copied = sound.GetSoundEngine()->trackFromQvrTrack(track.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(1u, copied->panCurve().numPoints());

    project.SetMessageID(&other);
    pan->AddParam(0.25, -1.0f, true);
    Flush();
    EXPECT_EQ(1u, copied->panCurve().numPoints());

    project.SetMessageID(&controller);
    pan->AddParam(0.5, 0.75f, true);
    Flush();
    ASSERT_EQ(3u, copied->panCurve().numPoints());
    EXPECT_EQ(24000u, copied->panCurve().points()[2].position);
    EXPECT_EQ(0.75f, copied->panCurve().points()[2].pan);
    auto* point = dynamic_cast<SParam*>(pan->GetParam(2UL).get());
    ASSERT_NE(point, nullptr);
    pan->ChangeParamValue(*point, -0.25f);
    Flush();
    EXPECT_EQ(-0.25f, copied->panCurve().points()[2].pan);
}
