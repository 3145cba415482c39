#include "engine/MixerFixture.h"
#include "foundation/messaging/SBroadcast.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "media/transport/SMediaMgr.h"
#include "support/BroadcastFixture.h"

namespace
{
/** The sound engine of a project, joined to the root, playing a session through the mixer's device. */
class SoundEngineTest : public MixerTest
{
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        SBroadcast::Destroy();
        AddTrack(Write("stairs.wav", kRate, 2, 48000));
        CVirtualAudioIODeviceType::setDevices({Device()});
        m_Engine = std::make_unique<SJuceSoundEngine>();
        CMixer& mixer = m_Engine->GetMixer();
        mixer.init(true);
        int error = 0;
        ASSERT_TRUE(mixer.setSession(&m_Session, error));
        m_Live = &mixer;
        m_Engine->SetProjectLength(1.0);
        SMediaMgr::Get().AddSubController(m_Engine.get());
    }
    void TearDown() override
    {
        m_Live = nullptr;
        m_Engine.reset();
        SBroadcast::Destroy();
        MixerTest::TearDown();
    }

    static std::vector<int> Queued()
    {
        std::vector<int> numbers;
        for (const SBroadcastMessage& m : SBroadcast::Get()->GetQueuedMessages())
            numbers.push_back(m.m_Message);
        return numbers;
    }

    std::unique_ptr<SJuceSoundEngine> m_Engine;
};
} // namespace

TEST_F(SoundEngineTest, TheTransportPlaysLocatesAndStopsTheMixerAndTheTickAnnouncesIt)
{
    CMixer& mixer = m_Engine->GetMixer();
    EXPECT_EQ(48000, mixer.getEndPosition()) << "the project length is the mixer's end";

    // Located while stopped: only the start position moves; play starts there.
    {
        RecordingListener listener;
        EXPECT_TRUE(m_Engine->SetTime(0.25, false));
        EXPECT_EQ(12000, mixer.playStartPosition());
        EXPECT_EQ((std::vector<int>{kMsgPlayheadPosChanged, kMsgPlayheadLocate}), listener.Numbers());
    }

    EXPECT_TRUE(m_Engine->Play());
    EXPECT_TRUE(m_Engine->IsPlaying());
    EXPECT_EQ(CMixer::playing, mixer.playState());
    ASSERT_TRUE(OpenDevice()->waitForFrames(6000, 60000));
    EXPECT_GE(m_Engine->GetTime().GetSeconds(), 0.25 + 6000 / kRate);
    {
        RecordingListener listener;
        m_Engine->OnPeriodicalAction();
        EXPECT_EQ((std::vector<int>{kMsgPlayheadPosChanged}), listener.Numbers()) << "the playhead moved";
        EXPECT_EQ((std::vector<int>{kMsgPlayStateChanged}), Queued());
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    // Played to the end, the mixer stops by itself and the next tick says so.
    ASSERT_TRUE(PumpUntil([&] { return !m_Engine->IsPlaying(); }));
    m_Engine->OnPeriodicalAction();
    EXPECT_EQ((std::vector<int>{kMsgPlayStateChanged}), Queued());
    const juce::AudioBuffer<float> capture = OpenDevice()->capture();
    for (int i = 0; i < 36000; i += 997)
        ASSERT_NEAR(Stairs(12000 + i, 0), capture.getSample(0, i), 2e-4) << i;

    // Stop through the tree from playing: the mixer stops and keeps the stop point.
    EXPECT_TRUE(m_Engine->SetTime(0.0, true));
    EXPECT_TRUE(m_Engine->Play());
    ASSERT_TRUE(OpenDevice()->waitForFrames(4800, 60000));
    EXPECT_TRUE(m_Engine->Stop());
    EXPECT_EQ(CMixer::stopped, mixer.playState());
    EXPECT_GE(m_Engine->GetTime().GetSeconds(), 0.0);

    // Meters, master level and loop reach the mixer.
    float peak = -1.0f;
    float hold = -1.0f;
    m_Engine->GetMeter(0, &peak, &hold);
    EXPECT_EQ(0.0f, hold);
    m_Engine->GetMeter(1, nullptr, nullptr);
    m_Engine->SetMasterLevel(0.5f);
    EXPECT_EQ(0.5f, mixer.masterVolume());
    m_Engine->SetLoopPlayback(true);
    EXPECT_TRUE(mixer.loop());
    EXPECT_TRUE(m_Engine->IsLoopPlayback());
    m_Engine->SetLoopPlayback(false);
}
