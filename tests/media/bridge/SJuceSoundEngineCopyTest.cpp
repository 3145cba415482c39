// The sound engine's copy of the model into its session: regions of clips, fades and gains,
// volume automation, layer groups, mute and solo, edit smoothing and live edits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/MixerFixture.h"
#include "engine/session/CAudioGroupTrack.h"
#include "engine/session/CAudioSession.h"
#include "foundation/messaging/SBroadcast.h"
#include "media/PieceElement.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
/** (position, gain) of each point of a curve. */
std::vector<std::pair<juce::uint64, float>> Points(const CGainCurve& curve)
{
    std::vector<std::pair<juce::uint64, float>> points;
    for (const auto& point : curve.points())
        points.emplace_back(point->position, point->gain);
    return points;
}

using PointList = std::vector<std::pair<juce::uint64, float>>;

/** (position, pan) of each point of a pan curve. */
PointList Pans(const CPanCurve& curve)
{
    PointList points;
    for (const CPanPoint& point : curve.points())
        points.emplace_back(point.position, point.pan);
    return points;
}

/** A pan automation track of the track, with its default point at the centre. */
std::shared_ptr<SParamTrack> AddPanTrack(SSeqTrack& track)
{
    auto pan = std::make_shared<SParamTrack>(
        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsagePan));
    track.AddChildTrack(pan, SSeqTrack::kAppend);
    return pan;
}

/**
    A root with an audio track on a 44.1 kHz file and a group with two layer tracks on 48 kHz
    files, copied by an engine on the virtual device.
*/
class SoundEngineCopyTest : public MixerTest
{
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        SBroadcast::Destroy();
        CVirtualAudioIODeviceType::setDevices({Device()});
        Write("tone44.wav", 44100.0, 1, 44100 * 4);
        Write("layer1.wav", kRate, 1, 48000 * 4);
        Write("layer2.wav", kRate, 1, 48000 * 4);
        ASSERT_EQ(0, m_File44.Open(m_Tree.Spec("tone44.wav")));
        ASSERT_EQ(0, m_Layer1.Open(m_Tree.Spec("layer1.wav")));
        ASSERT_EQ(0, m_Layer2.Open(m_Tree.Spec("layer2.wav")));

        m_Root = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
        m_Audio = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
        m_Audio->SetName(SString(u"Music"));
        m_Root->AddChildTrack(m_Audio, SSeqTrack::kAppend);
        m_Group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
        m_Root->AddChildTrack(m_Group, SSeqTrack::kAppend);
        for (SSoundFile* file : {&m_Layer1, &m_Layer2})
        {
            auto layer = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, file);
            m_Group->AddChildTrack(layer, SSeqTrack::kAppend);
            m_Layers.push_back(layer.get());
        }
    }
    void TearDown() override
    {
        m_Engine.reset();
        m_Root.reset();
        SBroadcast::Destroy();
        MixerTest::TearDown();
    }

    void Place(SSeqTrack& track, SSoundFile& file, double at, double sourceStart, double duration, double fadeIn = 0.0,
               double fadeOut = 0.0, float level = -1.0f)
    {
        auto piece = std::make_shared<Piece>(sourceStart, duration, fadeIn, fadeOut, level);
        piece->SetSourceFile(&file);
        track.AddElement(piece, at);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    void Open(bool soloing = false)
    {
        m_Engine = std::make_unique<SJuceSoundEngine>(m_Root.get());
        m_Engine->OnDocumentOpened(soloing);
    }

    SSoundFile m_File44;
    SSoundFile m_Layer1;
    SSoundFile m_Layer2;
    std::shared_ptr<SSeqTrack> m_Root;
    std::shared_ptr<SSeqTrack> m_Audio;
    std::shared_ptr<SSeqTrack> m_Group;
    std::vector<SSeqTrack*> m_Layers;
    std::unique_ptr<SJuceSoundEngine> m_Engine;
};
} // namespace

TEST_F(SoundEngineCopyTest, ClipsBecomeRegionsWithTheirFadesGainsAndSmoothing)
{
    // Three clips of the 44.1 kHz file: 1 s with a 0.25 s fade-in, then its continuation in the
    // source and on the track, then a clip of gain 2.5 (played at unity) after a gap.
    Place(*m_Audio, m_File44, 1.0, 0.5, 1.0, 0.25, 0.0);
    Place(*m_Audio, m_File44, 2.0, 1.5, 0.5, 0.0, 0.0, 0.5f);
    Place(*m_Audio, m_File44, 3.0, 0.0, 0.5, 0.0, 0.0, 2.5f);
    const size_t childTracks = m_Audio->GetChildTrackList().size();
    Open();

    CAudioSession* session = m_Engine->GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(48000, session->sampleRate());
    ASSERT_EQ(2, session->numTracks()) << "the audio track and the group";
    CAudioTrack* track = m_Engine->trackFromQvrTrack(m_Audio.get());
    ASSERT_EQ(track, session->getTrack(0));
    EXPECT_EQ("Music", track->name());
    ASSERT_EQ(3, track->numRegions());

    struct Want
    {
        juce::uint64 trackStart, fileStart, length, fadeIn, fadeOut;
    };
    // Region lengths count file frames: floor(44100 / 48000 × 48000 + 0.05) = 44100.
    const Want want[] = {{48000, 22050, 44100, 48, 0}, {96000, 66150, 22050, 0, 48}, {144000, 0, 22050, 48, 48}};
    for (int i = 0; i < 3; ++i)
    {
        const CAudioRegion* region = track->getRegion(i);
        EXPECT_EQ(want[i].trackStart, region->trackStart()) << i;
        EXPECT_EQ(want[i].fileStart, region->fileStart()) << i;
        EXPECT_EQ(want[i].length, region->length()) << i;
        EXPECT_EQ(want[i].fadeIn, region->fadeInLen()) << i << ": smoothing only at cuts";
        EXPECT_EQ(want[i].fadeOut, region->fadeOutLen()) << i;
    }
    // The fade-in as two points; the gains of the others at their ends (2.5 played as 1.0).
    EXPECT_EQ((PointList{{48000, 0.0f}, {60000, 1.0f}, {96000, 0.5f}, {120000, 0.5f}, {144000, 1.0f}, {168000, 1.0f}}),
              Points(track->fadeCurve()));
    // The track's own volume track starts at unity.
    EXPECT_EQ((PointList{{0, 1.0f}}), Points(track->volumeCurve()));
    EXPECT_EQ(childTracks, m_Audio->GetChildTrackList().size()) << "the copy changes nothing in the model";
}

TEST_F(SoundEngineCopyTest, LayersBecomeAGroupAndAutomationTheirVolumeCurves)
{
    Place(*m_Layers[0], m_Layer1, 0.5, 0.0, 1.0);
    Place(*m_Layers[1], m_Layer2, 0.5, 0.0, 1.0);
    // Volume points of 2.0 and 2.5 (played at unity) on the first layer, 0.25 on the second.
    m_Layers[0]->GetVolumeTrack()->AddParam(0.5, 2.0f, true);
    m_Layers[0]->GetVolumeTrack()->AddParam(1.0, 2.5f, true);
    m_Layers[1]->GetVolumeTrack()->AddParam(0.75, 0.25f, true);
    m_Layers[1]->SetSolo(true);
    m_Audio->SetEnabled(false);
    SBroadcast::Get()->BroadcastAllWaiting();
    Open(false);

    CAudioSession* session = m_Engine->GetSession();
    ASSERT_EQ(2, session->numTracks());
    EXPECT_TRUE(session->getTrack(0)->isMuted()) << "a disabled track is muted";
    ASSERT_TRUE(session->getTrack(1)->isGroupTrack());
    auto* group = static_cast<CAudioGroupTrack*>(session->getTrack(1));
    EXPECT_EQ(group->ownerKey(), m_Group.get());
    ASSERT_EQ(2, group->numChildren());
    EXPECT_EQ(group->getChild(0), m_Engine->trackFromQvrTrack(m_Layers[0]));
    EXPECT_EQ(1, group->getChild(0)->numRegions());
    EXPECT_EQ(24000u, group->getChild(0)->getRegion(0)->trackStart());
    EXPECT_FALSE(group->getChild(0)->isSolo());
    EXPECT_TRUE(group->getChild(1)->isSolo());
    EXPECT_EQ((PointList{{0, 1.0f}, {24000, 2.0f}, {48000, 1.0f}}), Points(group->getChild(0)->volumeCurve()));
    EXPECT_EQ((PointList{{0, 1.0f}, {36000, 0.25f}}), Points(group->getChild(1)->volumeCurve()));

    // While something is soloed, only soloed tracks keep their curves.
    m_Engine->OnDocumentOpened(true);
    group = static_cast<CAudioGroupTrack*>(m_Engine->GetSession()->getTrack(1));
    EXPECT_EQ(0u, group->getChild(0)->volumeCurve().numPoints());
    EXPECT_EQ(2u, group->getChild(1)->volumeCurve().numPoints());

    // Property and volume changes reach the copied tracks.
    m_Layers[1]->SetSolo(false);
    m_Engine->OnTrackPropChanged(m_Layers[1], false);
    EXPECT_FALSE(group->getChild(1)->isSolo());
    m_Engine->OnVolumeChanged(m_Layers[0]);
    EXPECT_EQ(3u, group->getChild(0)->volumeCurve().numPoints());
}

// Each track's pan automation becomes its engine track's pan curve, as volume does: the audio
// track's, the group's and a layer's; values outside -1 .. +1 at the centre. Mono tracks that
// their pan spreads deliver two channels, and a pan change that alters the session's channels
// lays out the mixer's rings again.
TEST_F(SoundEngineCopyTest, PanAutomationBecomesThePanCurveOfEachTrack)
{
    Place(*m_Audio, m_File44, 0.0, 0.0, 1.0);
    Place(*m_Layers[0], m_Layer1, 0.0, 0.0, 1.0);
    Place(*m_Layers[1], m_Layer2, 0.0, 0.0, 1.0);
    const std::shared_ptr<SParamTrack> audioPan = AddPanTrack(*m_Audio);
    audioPan->AddParam(1.0, -0.5f, true);
    audioPan->AddParam(2.0, 1.0f, true);
    AddPanTrack(*m_Group)->AddParam(0.5, 0.25f, true);
    const std::shared_ptr<SParamTrack> layerPan = AddPanTrack(*m_Layers[0]);
    layerPan->AddParam(0.5, 1.5f, true);
    m_Audio->SetEnabled(false); // unlike volume, the pan of a track not heard is copied too
    SBroadcast::Get()->BroadcastAllWaiting();
    Open();

    CAudioSession* session = m_Engine->GetSession();
    CAudioTrack* track = m_Engine->trackFromQvrTrack(m_Audio.get());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ((PointList{{0, 0.0f}, {48000, -0.5f}, {96000, 1.0f}}), Pans(track->panCurve()));
    EXPECT_EQ(2u, track->numChannels()) << "a mono file spread by its pan";
    ASSERT_TRUE(session->getTrack(1)->isGroupTrack());
    auto* group = static_cast<CAudioGroupTrack*>(session->getTrack(1));
    EXPECT_EQ((PointList{{0, 0.0f}, {24000, 0.25f}}), Pans(group->panCurve()));
    EXPECT_EQ(2u, group->numChannels()) << "mono layers spread by the group's pan";
    EXPECT_EQ((PointList{{0, 0.0f}, {24000, 0.0f}}), Pans(group->getChild(0)->panCurve()));
    EXPECT_EQ(1u, group->getChild(0)->numChannels()) << "a layer at the centre stays mono";
    EXPECT_EQ(0u, group->getChild(1)->panCurve().numPoints()) << "no pan track, no curve";
    EXPECT_EQ(4u, session->numChannels());
    CMixer& mixer = m_Engine->GetMixer();
    ASSERT_NE(nullptr, mixer.inputRing(0));
    EXPECT_EQ(4, mixer.inputRing(0)->numChannels());

    // Back to the centre: the track is mono again and the mixer's rings follow at once.
    audioPan->ClearParams();
    m_Engine->OnPanChanged(m_Audio.get());
    EXPECT_EQ((PointList{{0, 0.0f}}), Pans(track->panCurve()));
    EXPECT_EQ(1u, track->numChannels());
    EXPECT_EQ(3u, session->numChannels());
    ASSERT_NE(nullptr, mixer.inputRing(0));
    EXPECT_EQ(3, mixer.inputRing(0)->numChannels());
    EXPECT_FALSE(m_Engine->IsEngineCleared());

    // A layer's pan reaches its child track, which its group then mixes on both sides.
    layerPan->AddParam(0.75, -1.0f, true);
    m_Engine->OnPanChanged(m_Layers[0]);
    EXPECT_EQ((PointList{{0, 0.0f}, {24000, 0.0f}, {36000, -1.0f}}), Pans(group->getChild(0)->panCurve()));
    EXPECT_EQ(2u, group->getChild(0)->numChannels());
    EXPECT_EQ(2u, group->numChannels());
    EXPECT_EQ(3, mixer.inputRing(0)->numChannels()) << "the group delivered two channels already";
    audioPan->AddParam(0.5, -1.0f, true);
    m_Engine->OnPanChanged(m_Audio.get());
    EXPECT_EQ(2u, track->numChannels());
    EXPECT_EQ(4, mixer.inputRing(0)->numChannels());
    // Its pan track taken away, the track plays as it is.
    ASSERT_TRUE(m_Audio->DetachChildTrack(audioPan));
    m_Engine->OnPanChanged(m_Audio.get());
    EXPECT_EQ(0u, track->panCurve().numPoints());
    EXPECT_EQ(1u, track->numChannels());
    EXPECT_EQ(3, mixer.inputRing(0)->numChannels());
}

TEST_F(SoundEngineCopyTest, ALiveEditClearsTheEngineOnceUntilItIsReinitialised)
{
    Place(*m_Audio, m_File44, 0.0, 0.0, 1.0);
    Open();
    CMixer& mixer = m_Engine->GetMixer();
    EXPECT_NE(nullptr, mixer.deviceCallback());
    EXPECT_FALSE(m_Engine->IsEngineCleared());

    Place(*m_Audio, m_File44, 2.0, 0.0, 1.0);
    m_Engine->OnTrackElementsChanged(m_Audio.get(), true);
    EXPECT_TRUE(m_Engine->IsEngineCleared());
    EXPECT_EQ(2, m_Engine->trackFromQvrTrack(m_Audio.get())->numRegions());
    m_Engine->OnTrackElementsChanged(m_Audio.get(), true);
    EXPECT_TRUE(m_Engine->IsEngineCleared());
    m_Engine->ReinitSoundEngine();
    EXPECT_FALSE(m_Engine->IsEngineCleared());
    EXPECT_EQ(static_cast<juce::int64>(48000 * 3), mixer.getSessionLength());

    // A track taken away and one given back.
    m_Engine->OnTrackDeleted(m_Audio.get());
    EXPECT_EQ(nullptr, m_Engine->trackFromQvrTrack(m_Audio.get()));
    m_Engine->OnTrackAdded(m_Audio.get(), true);
    EXPECT_NE(nullptr, m_Engine->trackFromQvrTrack(m_Audio.get()));
    m_Engine->ReinitSoundEngine();
}

TEST_F(SoundEngineCopyTest, LibraryFilesAreProbedWithoutBeingRewritten)
{
    const std::string path = m_Tree.Path("library.wav");
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Sdtw, 22050.0, 1, 2205, Stairs));
    unsigned long rate = 0;
    unsigned long long length = 0;
    unsigned short channels = 0;
    unsigned short bits = 0;
    int error = -1;
    EXPECT_TRUE(SJuceSoundEngine::canReadAudioFile(m_Tree.Spec("library.wav"), rate, length, channels, bits, error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(22050u, rate);
    EXPECT_EQ(2205u, length);
    EXPECT_EQ(1u, channels);
    EXPECT_EQ("SDTW", FileMagic(path));
    EXPECT_FALSE(SJuceSoundEngine::canReadAudioFile(m_Tree.Spec("none.wav"), rate, length, channels, bits, error));
    EXPECT_EQ(2, error);
}

// A live edit copies the track over the regions it had; whatever they were before, the
// regions then are those a copy into an empty track makes.
TEST_F(SoundEngineCopyTest, ATrackCopiedAgainOverItsRegionsEqualsAFreshCopy)
{
    // Two butting clips of one file (a default crossfade between them), a clip of another file
    // with a fade-out, and a clip with a fade-in after a gap.
    Place(*m_Audio, m_File44, 0.0, 0.0, 1.0);
    Place(*m_Audio, m_File44, 1.0, 1.0, 0.5);
    Place(*m_Audio, m_Layer1, 2.0, 0.0, 1.0, 0.0, 0.1);
    Place(*m_Audio, m_File44, 3.5, 0.5, 0.5, 0.2, 0.0);
    Open();
    CAudioTrack* track = m_Engine->trackFromQvrTrack(m_Audio.get());
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(4, track->numRegions());

    using Fields =
        std::tuple<std::string, juce::uint64, juce::uint64, juce::uint64, juce::uint64, juce::uint64, bool, bool, unsigned, int>;
    const auto regions = [track] {
        std::vector<Fields> out;
        for (int i = 0; i < track->numRegions(); ++i)
        {
            const CAudioRegion& r = *track->getRegion(i);
            out.emplace_back(r.filepath().toStdString(), r.fileStart(), r.trackStart(), r.length(), r.fadeInLen(),
                             r.fadeOutLen(), r.xFadeIn(), r.xFadeOut(), r.numChannels(), r.sessionRate());
        }
        return out;
    };
    const auto element = [this](size_t i) { return m_Audio->GetElement(static_cast<unsigned long>(i)); };
    const auto replace = [this, &element](size_t i, SSoundFile& file, double at, double source, double duration,
                                          double fadeIn, double fadeOut) {
        m_Audio->DetachElement(element(i));
        Place(*m_Audio, file, at, source, duration, fadeIn, fadeOut);
    };
    const struct
    {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"the second clip moved off the first: no crossfade", [&] { element(1)->SetStart(STime(1.25)); }},
        {"a fade taken off, one put on", [&] { replace(3, m_File44, 3.5, 0.5, 0.5, 0.0, 0.3); }},
        {"a clip of the other file first", [&] { Place(*m_Audio, m_Layer1, 0.0, 0.0, 0.5); element(1)->SetStart(STime(5.0)); }},
        {"a clip gone", [&] { m_Audio->DetachElement(element(2)); }},
        {"a clip running past its file's end", [&] { replace(0, m_File44, 6.0, 3.5, 1.0, 0.0, 0.0); }},
        {"the clips butting again", [&] { element(0)->SetStart(STime(0.0)); element(1)->SetStart(STime(1.0)); }},
    };
    const CAudioRegion* firstBefore = track->getRegion(0);
    bool kept = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.edit();
        SBroadcast::Get()->BroadcastAllWaiting();
        m_Engine->OnTrackElementsChanged(m_Audio.get(), true);
        const std::vector<Fields> over = regions();
        kept = kept || (track->numRegions() > 0 && track->getRegion(0) == firstBefore);
        track->destroyRegions();
        m_Engine->OnTrackElementsChanged(m_Audio.get(), true);
        EXPECT_EQ(over, regions());
        firstBefore = track->numRegions() > 0 ? track->getRegion(0) : nullptr;
    }
    EXPECT_TRUE(kept) << "an old region on the clip's file is placed again";
    m_Engine->ReinitSoundEngine();
}
