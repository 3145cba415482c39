// The project document in memory: its default tracks and names, settings and their messages,
// the reference-video markers, the project's extent and the selection summary.
#include "project/document/SProjectData.h"

#include "project/document/ProjectDocumentFixture.h"
#include "project/document/SExternalSourceInfo.h"
#include "platform/process/AppLauncher.h"
#include "sequence/markers/SElementMarker.h"

namespace projectdoc
{
namespace
{
/** An audio element of a duration, with no source file. */
class PlainClip : public SElementBase
{
public:
    // Duration and length get the same value, so an end time in these tests is simply start plus
    // duration: a clip of 4 s placed at 1 s ends at 5 s.
    explicit PlainClip(double duration)
    {
        SetDuration(duration);
        SetLength(duration);
    }
    SElementPtr MakeCopy() const override
    {
        // The zero only satisfies the constructor; the values of this clip are brought over by the
        // Copy() call that follows.
        auto copy = std::make_shared<PlainClip>(0.0);
        copy->Copy(*this);
        return copy;
    }
    eElementType GetType() const override { return eElementFile; }
};

// Returns the n-th audio track in the order GetChildTracks() lists them. A missing track throws
// from at(), and one of another class throws from the reference cast, so a wrong setup ends the
// test instead of going on with a bad pointer. The reference does not own the track: the document
// must outlive it.
SSeqTrack& AudioTrack(SProjectData& document, size_t n = 0)
{
    SSeqTrack::TrackList tracks;
    document.GetRootTrack()->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
    return dynamic_cast<SSeqTrack&>(*tracks.at(n));
}

// Puts a new clip of the given duration at `start` and hands it back, so that a test can select or
// rename it after it has joined the track.
SElementPtr Place(SSeqTrack& track, double start, double duration)
{
    auto clip = std::make_shared<PlainClip>(duration);
    track.AddElement(clip, start);
    return clip;
}
} // namespace

using SProjectDataTest = ProjectDocumentTest;

TEST_F(SProjectDataTest, NewDocumentHoldsMarkerTrackAndOneSelectedDefaultAudioTrack)
{
    SProjectData document;
    SSeqTrack::TrackList children;
    document.GetRootTrack()->GetChildTracks(children, static_cast<SSeqTrackBase::eTrackUsage>(0xB),
                                            SSeqTrackBase::eTrackSearchAny, false);
    // An ASSERT, because the checks below index both entries.
    ASSERT_EQ(children.size(), 2u) << "besides the root's volume track";
    EXPECT_EQ(children[0]->GetUsage(), SSeqTrackBase::eUsageMarkers);
    EXPECT_EQ(document.GetMasterMarkerTrack(), children[0].get());
    EXPECT_EQ(children[1]->GetUsage(), SSeqTrackBase::eUsageAudio);
    EXPECT_TRUE(children[1]->IsSelected());
    EXPECT_EQ(Utf8(children[1]->GetName()), "Track 1 (Stereo)");
    EXPECT_EQ(document.GetLastDefaultTrackNum(), 1u);
    EXPECT_EQ(document.FindTrack(0).get(), document.GetRootTrack());
    const long index = document.FindTrackIndex(children[1].get());
    // Index 0 belongs to the root, so a child has to lie above it. The check also guards the cast
    // below: a -1 for "not found" would turn into a huge unsigned number.
    ASSERT_GT(index, 0);
    EXPECT_EQ(document.FindTrack(static_cast<unsigned long>(index)), children[1]);
    EXPECT_EQ(document.FindTrackIndex(nullptr), -1);
}

TEST_F(SProjectDataTest, NextDefaultNameSkipsNamesTakenInAnyLetterCase)
{
    SProjectData document;
    AudioTrack(document).SetName(SString(u"Track 2 (Stereo)"));
    auto other = document.GetRootTrack()->CreateChildTrack(SSeqTrackBase::eTrackClassSequence,
                                                           SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
    other->SetName(SString(u"track 3 (stereo)"));
    // A new document has used number 1. Numbers 2 and 3 are taken by the two names set above, the
    // second one in lower case, so the search stops at 4 and the counter moves there with it.
    EXPECT_EQ(Utf8(document.NextDefaultTrackName()), "Track 4 (Stereo)");
    EXPECT_EQ(document.GetLastDefaultTrackNum(), 4u);
}

// The accepted range is 0.0 to 2.0 with both ends included. 1.0 lies inside it and is still
// answered with false, because a new document already has that volume and nothing changes. A
// message is posted only when the call returns true.
TEST_F(SProjectDataTest, SoundtrackVolumeRefusesOutOfRangeAndPostsMessage25OnChange)
{
    const struct
    {
        float volume;
        bool accepted;
    } cases[] = {{2.5f, false}, {-0.1f, false}, {1.0f, false}, {2.0f, true}, {0.0f, true}};
    for (const auto& c : cases)
    {
        // Each case needs a fresh document: the 1.0 row and the expected value after a refusal
        // both rely on the starting volume of 1.0.
        SProjectData document;
        // The listener outlives the single case, so messages left from the case before, or from
        // making the document, must not be counted.
        m_Listener->m_Messages.clear();
        EXPECT_EQ(document.SetSoundTrackVolume(c.volume, true), c.accepted) << c.volume;
        EXPECT_FLOAT_EQ(document.GetSoundTrackVolume(), c.accepted ? c.volume : 1.0f);
        EXPECT_EQ(m_Listener->Count(kMsgSoundtrackVolumeChanged), c.accepted ? 1u : 0u) << c.volume;
    }
}

TEST_F(SProjectDataTest, VideoInfoMakesAndRemovesTheVideoMarkers)
{
    SProjectData document;
    EXPECT_FALSE(document.SetVideoInfo(nullptr, nullptr, nullptr)) << "a new project has no video to clear";
    EXPECT_EQ(m_Listener->Count(kMsgRefVideoChanged), 0u);

    const SFileSpec video = Write("media/picture.mov", "movie");
    const SRangeTime range(STime(2.0), STime(12.0));
    const float volume = 0.5f;
    EXPECT_TRUE(document.SetVideoInfo(&video, &range, &volume));
    EXPECT_EQ(m_Listener->Count(kMsgRefVideoChanged), 1u);
    SSeqTrackEdit* markers = document.GetMasterMarkerTrack();
    ASSERT_EQ(markers->GetNumElements(), 2u);
    EXPECT_EQ(Utf8(markers->GetElement(0)->GetName(false)), "Video Start");
    EXPECT_EQ(Utf8(markers->GetElement(1)->GetName(false)), "Video End");
    EXPECT_DOUBLE_EQ(markers->GetElement(1)->GetStart().GetSeconds(), 12.0);

    // Sliding moves the start marker to the given time and keeps the distance between the two: 2 s
    // to 12 s becomes 5 s to 15 s.
    document.SlideVideoMarkers(STime(5.0));
    EXPECT_DOUBLE_EQ(markers->GetElement(0)->GetStart().GetSeconds(), 5.0);
    EXPECT_DOUBLE_EQ(markers->GetElement(1)->GetStart().GetSeconds(), 15.0);

    // Three null pointers clear the video. Now that there is one to clear the call returns true,
    // takes both markers away and puts the volume back from 0.5 to 1.0.
    EXPECT_TRUE(document.SetVideoInfo(nullptr, nullptr, nullptr));
    EXPECT_EQ(markers->GetNumElements(), 0u);
    EXPECT_FALSE(document.GetRefVideo().IsValid());
    EXPECT_FLOAT_EQ(document.GetVideoVolume(), 1.0f);
    // One message for setting the video and one for clearing it; the slide in between posted none
    // of this kind.
    EXPECT_EQ(m_Listener->Count(kMsgRefVideoChanged), 2u);
}

TEST_F(SProjectDataTest, ProjectLengthTakesElementsMarkersAndVideoWithLength)
{
    SProjectData document;
    // An empty project reports -1 as its length, not 0. The end is the length plus the left edge
    // offset, hence -1 + 3 = 2 below.
    EXPECT_DOUBLE_EQ(document.GetProjectLength().GetSeconds(), -1.0);
    document.SetLeftEdgeOffset(STime(3.0));
    EXPECT_DOUBLE_EQ(document.GetProjectEnd().GetSeconds(), 2.0);

    Place(AudioTrack(document), 1.0, 4.0);
    // The length was already asked for while the project was empty. Dropping the summary makes the
    // next question count the new clip.
    document.ClearSummary();
    // The length is the latest end measured from time zero, not from the first element: the clip
    // runs from 1 s to 5 s and gives 5, not 4. The offset of 3 s set above is not part of it.
    EXPECT_DOUBLE_EQ(document.GetProjectLength().GetSeconds(), 5.0);

    document.GetMasterMarkerTrack()->CreateElement(SElementBase::eElementMarker, STime(8.0));
    EXPECT_DOUBLE_EQ(document.GetProjectLength().GetSeconds(), 8.0);
    // A marker extends the project but not its playable part, which still ends with the clip at 5
    // s.
    EXPECT_DOUBLE_EQ(document.GetPlayableProjectLength().GetSeconds(), 5.0);

    document.SetRefVideoRange(SRangeTime(STime(20.0), STime(20.0)));
    EXPECT_DOUBLE_EQ(document.GetProjectLength().GetSeconds(), 8.0) << "a video without length adds nothing";
    document.SetRefVideoRange(SRangeTime(STime(0.5), STime(20.0)));
    EXPECT_DOUBLE_EQ(document.GetProjectLength().GetSeconds(), 20.0);
    // The video range begins at 0.5 s, before the clip at 1 s, so it sets the earliest start as
    // well as the length.
    EXPECT_DOUBLE_EQ(document.GetEarliestStart().GetSeconds(), 0.5);
}

TEST_F(SProjectDataTest, SummaryListsEachSelectionTrackOnceAndGoesStaleOnSelectionNotRename)
{
    SProjectData document;
    SSeqTrack& track = AudioTrack(document);
    const SElementPtr a = Place(track, 0.0, 2.0);
    const SElementPtr b = Place(track, 3.0, 2.0);
    a->SetSelected(true);
    b->SetSelected(true);
    // Messages are flushed after each change and before the document is questioned, so the checks
    // see the state after delivery and not one with a message still waiting.
    Flush();
    ASSERT_EQ(document.GetSelectedElements().size(), 2u);
    EXPECT_EQ(document.GetSelectionTracks().size(), 1u);
    EXPECT_FALSE(document.IsSelectedElementsInMultiTracks());
    EXPECT_DOUBLE_EQ(document.GetSelectionStart().GetSeconds(), 0.0);
    // The later clip starts at 3 s and lasts 2 s.
    EXPECT_DOUBLE_EQ(document.GetSelectionEnd().GetSeconds(), 5.0);

    a->SetName(SString(u"renamed"));
    Flush();
    // The questions above brought the summary up to date, and a new name changes nothing that it
    // holds.
    EXPECT_FALSE(document.IsSummaryStale());
    a->SetSelected(false);
    Flush();
    // Staleness is read before the next getter. That getter then still answers with the current
    // count of 1, although the summary was stale when it was called.
    EXPECT_TRUE(document.IsSummaryStale());
    EXPECT_EQ(document.GetSelectedElements().size(), 1u);

    auto second = document.GetRootTrack()->CreateChildTrack(SSeqTrackBase::eTrackClassSequence,
                                                            SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
    // Clip `b` is still selected on the first track, so one selected clip here spreads the
    // selection over two tracks.
    Place(dynamic_cast<SSeqTrack&>(*second), 1.0, 1.0)->SetSelected(true);
    Flush();
    EXPECT_TRUE(document.IsSelectedElementsInMultiTracks());
}

// The document grows from step to step: the empty default track is not complex, and a single
// PlainClip, which has no library cue, is enough to make it so.
TEST_F(SProjectDataTest, ComplexWhenMoreThanOneCueOrNoLibraryCue)
{
    SProjectData document;
    EXPECT_FALSE(document.IsComplex()) << "an empty track";
    Place(AudioTrack(document), 0.0, 2.0);
    EXPECT_TRUE(document.IsComplex()) << "an element without a library cue";
    document.GetRootTrack()->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio,
                                              SSeqTrack::kAppend);
    EXPECT_TRUE(document.IsComplex()) << "two tracks";
}

TEST_F(SProjectDataTest, ResetAndCopyKeepWhatTheyShould)
{
    SProjectData source;
    source.SetAdditionalInfo1(SString(u"notes"));
    source.GetExternalSourceInfo()->SetProjectName(SString(u"Edit 1"));
    source.SetSoundTrackVolume(0.25f, false);
    Place(AudioTrack(source), 1.0, 2.0);

    // Made with another type than the source, to show that Copy() leaves the project type of the
    // receiver alone.
    SProjectData copy(SProjectData::eScratchProject);
    copy.Copy(source);
    EXPECT_EQ(copy.GetProjectType(), SProjectData::eScratchProject);
    EXPECT_FLOAT_EQ(copy.GetSoundTrackVolume(), 0.25f);
    ASSERT_NE(copy.FindExternalSourceInfo(), nullptr);
    // The copy has an external source info object of its own with the same contents, so a change
    // in one project does not reach the other.
    EXPECT_NE(copy.FindExternalSourceInfo(), source.FindExternalSourceInfo());
    EXPECT_EQ(Utf8(copy.FindExternalSourceInfo()->GetProjectName()), "Edit 1");
    EXPECT_EQ(AudioTrack(copy).GetNumElements(), 1u);

    // A reset restores the volume, empties the external source info without removing the object,
    // and drops the clips. The additional info stays, and there is still an audio track for
    // AudioTrack() to find.
    copy.ResetDataToDefaults();
    EXPECT_FLOAT_EQ(copy.GetSoundTrackVolume(), 1.0f);
    ASSERT_NE(copy.FindExternalSourceInfo(), nullptr) << "cleared, kept";
    EXPECT_TRUE(copy.FindExternalSourceInfo()->GetProjectName().IsEmpty());
    EXPECT_EQ(Utf8(copy.GetAdditionalInfo1()), "notes");
    EXPECT_EQ(AudioTrack(copy).GetNumElements(), 0u);
}

TEST_F(SProjectDataTest, SoundFileFlagsFollowTheProjectType)
{
    const struct
    {
        SProjectData::ProjectType type;
        std::uint32_t flags;
    } cases[] = {{SProjectData::eTimelineDocument, 0x1}, {SProjectData::eScratchProject, 0x2},
                 {SProjectData::eHostedProject, 0x8}};
    // The flags are compared as a whole number, so an additional flag fails the case just as a
    // missing one does.
    for (const auto& c : cases)
        EXPECT_EQ(SProjectData(c.type).GetSoundFileFlags().GetUsageFlags(), c.flags) << c.type;
}

TEST_F(SProjectDataTest, OpenFileWithAppHandsThePathToTheLauncher)
{
    auto launcher = std::make_unique<platform::MemoryAppLauncher>();
    // The launcher is handed over by the move below; this plain pointer only reads its records and
    // must not be used after the launcher is replaced at the end of the test.
    platform::MemoryAppLauncher* recorded = launcher.get();
    platform::SetAppLauncher(std::move(launcher));
    const SFileSpec file = Write("exports/markers.fcpxml", "<fcpxml/>");
    EXPECT_TRUE(SProjectData::OpenFileWithApp(file, SString(u"com.apple.FinalCut")));
    EXPECT_FALSE(SProjectData::OpenFileWithApp(SFileSpec(), SString(u"com.apple.FinalCut")));
    // Still one entry after two calls: the empty file spec was refused before it reached the
    // launcher.
    ASSERT_EQ(recorded->opened.size(), 1u);
    EXPECT_EQ(recorded->opened[0].first, "com.apple.FinalCut");
    EXPECT_EQ(recorded->opened[0].second, file.GetNativePath());
    // With a launcher that declines, its answer has to come back as the result of
    // OpenFileWithApp().
    recorded->accept = false;
    EXPECT_FALSE(SProjectData::OpenFileWithApp(file, SString(u"com.apple.FinalCut")));
    // The launcher is shared by the whole program, so it is taken out again before other tests
    // run.
    platform::SetAppLauncher(nullptr);
}
} // namespace projectdoc
