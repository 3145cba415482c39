// A group lane holding the demo library's three-layer cue (assembled, timing control on, three
// mixes) and an audio lane holding a user's file with a volume envelope, in the program's look,
// kept as a screenshot.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "demo_library/SDemoLibrary.h"
#include "support/SharedDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "sequence/SequenceFixture.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "support/AudioFixture.h"
#include "support/Screenshot.h"
#include "timeline/TimelineFixture.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/lanes/SAudioItem.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using lanes::Juce;
using lanes::Palette;
using lanes::TestHeader;

// Takes the first cue with exactly three layers, in library order, and returns null when there is
// none, which the test asserts against before using the id.
const SDemoCue* ThreeLayerCue()
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            if (cue.layers.size() == 3)
                return &cue;
    return nullptr;
}

/** The overview of a sound file, loaded from its file as the waveform loader would. */
bool LoadOverview(SSoundFile& file)
{
    // The loader lives only for this call. The flag stays true, so the load is never told to stop
    // and has ended when the function returns.
    SSoundDataLoaderJuce loader(file.GetFile(), 0);
    const std::atomic<bool> keepGoing{true};
    return file.GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
}

class LaneScreenshot : public SequenceFixture
{
protected:
    // The sound files are dropped before the base fixture is torn down, and the message box
    // answerer is cleared because it is static and would otherwise stay in place for later tests.
    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        SequenceFixture::TearDown();
    }

    // Members are destroyed in reverse order after TearDown: the look first, then the lane
    // environment with its preferences and palette, and the library environment last.
    fixture::LibraryEnvironment m_Library;
    lanes::LaneEnvironment m_Env;
    ProgramLook m_Look;
};

TEST_F(LaneScreenshot, AGroupLaneWithTheDemoCueAndAnAudioLaneWithAUserFile)
{
    // A message box would wait for a user who is not there. Each one is answered with 1 at once
    // and its text is recorded as a failure.
    SMessageDialog::SetAnswerer([](SMessageDialog& box) {
        ADD_FAILURE() << box.GetMessageText();
        return 1;
    });
    // The order matters: the demo library is put in the common folder first, then the manager is
    // initialised, then the cue paths are updated, and only then is a cue opened by its id.
    SString error;
    ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Library.Common().string(), true),
                                                    eDemoSet::kSmall, error))
        << Utf8(error);
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    const std::atomic<bool> run{true};
    ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
    const SDemoCue* demo = ThreeLayerCue();
    ASSERT_NE(demo, nullptr);
    // OpenCue returns 0 on success and hands the file back through the pointer, so both are
    // checked.
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(demo->id, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(), nullptr,
                                            nullptr),
              0);
    ASSERT_NE(cueFile, nullptr);
    // The waveform is drawn from the overview, so it is loaded here; the pixel count at the end
    // depends on it.
    ASSERT_TRUE(LoadOverview(*cueFile));

    // The cue, 24 s from 1 s, with timing control and mixes at 8 s and 15 s.
    TestProject project;
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
    group->CreateLayerTracks();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(24.0, cueFile, true);
    group->AddElement(cue, 1.0);
    Flush();
    cue->SetTimingControlEnabled(true);
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_NE(mixes, nullptr);
    ASSERT_TRUE(mixes->AddParam(8.0, 1UL, true));
    ASSERT_TRUE(mixes->AddParam(15.0, 2UL, true));
    mixes->GetParam(1UL)->SetSelected(true);
    cue->SetSelected(true);
    Flush();

    // A user's file: 9 s of a tone that swells and fades, placed at 3 s with fades, under a
    // volume envelope.
    TempTree tree;
    const std::string path = tree.Path("Interview take 3.wav");
    // The loudness is 0.15 at both ends and can reach at most 0.15 + 0.6 = 0.75, so the samples
    // stay inside full scale. The channels carry 220 and 331 Hz and so differ from each other.
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, 44100.0, 2, 9 * 44100, [](long k, int c) {
        const double t = static_cast<double>(k) / 44100.0;
        const double swell = 0.15 + 0.6 * std::pow(std::sin(M_PI * t / 9.0), 2.0) * (0.6 + 0.4 * std::sin(t * 5.0));
        return static_cast<float>(swell * std::sin(2.0 * M_PI * (c == 0 ? 220.0 : 331.0) * t));
    }));
    // The clip is given a pointer to this local, so the file is declared before the track and the
    // clip and outlives them both.
    SSoundFile userFile;
    ASSERT_EQ(userFile.Open(SFileSpec::FromNativePath(path, false)), 0);
    ASSERT_TRUE(LoadOverview(userFile));
    auto audio = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    std::shared_ptr<SSeqElementFile> clip = SSeqElementFile::Make(9.0, &userFile);
    clip->SetName(SString(u"Interview take 3"));
    audio->AddElement(clip, 3.0);
    clip->SetLeftFadeLength(1.0);
    clip->SetRightFadeLength(2.0);
    Flush();
    auto volume = std::make_shared<SParamTrack>(
        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume));
    volume->AddParam(5.0, 1.0f, true);
    volume->AddParam(7.0, 0.35f, true);
    volume->AddParam(10.0, 0.35f, true);
    volume->AddParam(11.5, 1.2f, true);
    volume->GetParam(2UL)->SetSelected(true);

    // The lanes pane at 40 px/s in a viewport of 1100 × 260, over the program's colours.
    SLanesPaneBase pane;
    TestHost host(pane);
    juce::Viewport viewport;
    // Without scroll bars, and with the view left at its start, a pixel of the screenshot has the
    // same coordinates as in the pane; the checks below rely on that.
    viewport.setScrollBarsShown(false, false);
    // The false keeps the viewport from deleting the host, which is a local object.
    viewport.setViewedComponent(&host, false);
    pane.SetBackgroundColor(Palette().m_LanesBackground);
    pane.SetMaxRange(0.0, 60.0);
    // At 0.025 s per pixel, 1100 pixels show 27.5 s, enough for the whole cue, which ends at 25 s.
    pane.SetScale(0.025);
    TestHeader groupHeader, audioHeader;
    groupHeader.track = group;
    groupHeader.timing = true;
    groupHeader.SetHeight(140);
    audioHeader.track = audio;
    audioHeader.volume = volume;
    audioHeader.SetHeight(90);
    auto* groupLane = static_cast<STrackGroup*>(pane.AddItem(std::make_unique<STrackGroup>()));
    auto* audioLane = static_cast<SAudioItem*>(pane.AddItem(std::make_unique<SAudioItem>()));
    // Header and lane are joined in both directions before the lanes are initialised and arranged.
    groupLane->SetHeader(&groupHeader);
    groupHeader.SetLaneItem(groupLane);
    audioLane->SetHeader(&audioHeader);
    audioHeader.SetLaneItem(audioLane);
    pane.InitializeItem(groupLane);
    pane.InitializeItem(audioLane);
    pane.ArrangeItems();
    host.AdjustTimelineWidthHeight(true);
    // The height is read only now because it follows from the arranged rows.
    viewport.setSize(1100, static_cast<int>(pane.GetTimelineHeight()) + 12);

    const juce::Image shot = Snapshot(viewport);
    // Saved before the checks, so the picture is there to look at even when one of them fails.
    Save(shot, "timeline_lanes.png");

    // The group lane's rows: element area, timing band, mix strip; the audio lane below it.
    EXPECT_TRUE(groupLane->AreSubItemsShown());
    // 12 s lies well inside the cue, which runs from 1 s to 25 s.
    const int inCue = static_cast<int>(pane.TimeToPos(12.0));
    EXPECT_EQ(shot.getPixelAt(inCue, static_cast<int>(groupLane->GetTop()) + 5), Juce(Palette().m_ElementFill));
    EXPECT_EQ(shot.getPixelAt(inCue, static_cast<int>(groupLane->GetTimingAreaRect().Top()) + 2),
              Juce(Palette().m_TimingAreaBackground));
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(pane.TimeToPos(11.0)),
                              static_cast<int>(groupLane->GetMixRect().Top()) + 18),
              Juce(Palette().m_MixFill));
    int wave = 0;
    // Adds one for each pixel of exactly the wave line colour over 100 columns, so the limit of
    // 300 asks for more than three per column on average; blended pixels do not count.
    for (int x = inCue; x < inCue + 100; ++x)
        for (int y = static_cast<int>(groupLane->GetTop()); y < groupLane->GetTop() + groupLane->GetBottomOffset(); ++y)
            wave += shot.getPixelAt(x, y) == Juce(Palette().m_WaveLine);
    EXPECT_GT(wave, 300) << "the cue's waveform";
    wave = 0;
    // 6 s to 8 s is 3 s to 5 s into the file, around its loudest part and clear of both fades,
    // which cover 3 to 4 s and 10 to 12 s. These are 80 columns at 40 px/s.
    for (int x = static_cast<int>(pane.TimeToPos(6.0)); x < pane.TimeToPos(8.0); ++x)
        for (int y = static_cast<int>(audioLane->GetTop()); y < audioLane->GetTop() + audioLane->GetHeight(); ++y)
            wave += shot.getPixelAt(x, y) == Juce(Palette().m_WaveLine);
    EXPECT_GT(wave, 300) << "the file's waveform";

    // The headers are declared after the pane and destroyed before it, so the lanes that point to
    // them are removed while they still exist. The checks above do not return on failure, so this
    // line is reached.
    pane.RemoveAll();
}
} // namespace
