// Where the elements of another track land (a paste, a drag between tracks): the target when
// it can take them, a selected free track, a new track named after the first element's file or
// a new multi-layer track; layers only onto the same layer; placeholders never consumed; and
// the preview track that auditions a track at the playhead.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "sequence/cues/SSeqElementSmart.h"

namespace
{
using TrackLandingTest = CommandTest;

/** What a row inserts and where to. */
struct TrackCall
{
    // Each setup must fill this in, because the loop reads the source's element list before it
    // inserts anything.
    SSeqTrack* source = nullptr;
    // Null means an insertion without a target, which is what a row gets when its setup sets only
    // the source.
    SSeqTrack* target = nullptr;
    double time = 2.0;
};

// A row is one independent case: setup fills an emptied project and the call, and the other fields
// are what must hold afterwards. When landed is null, starts is never read.
struct TrackLanding
{
    const char* name;
    std::function<void(TrackLandingTest&, SProjectData&, TrackCall&)> setup;
    bool inserted;
    const char* rows;   ///< the root's group and audio tracks afterwards
    const char* landed; ///< the track that holds the inserted elements; null when not asked
    const char* starts; ///< of the landed track's elements
};

// Start times in tenths of a second, joined by spaces, so elements at 2.0 s and 5.0 s give "20
// 50". Adding 0.5 before the truncating cast rounds, so a start of 1.9999 s still reads 20; this
// works for starts from 0 upwards.
std::string Starts(const SSeqTrack& track)
{
    std::string starts;
    for (const SElementPtr& element : track.GetElementList())
        starts += (starts.empty() ? "" : " ") + std::to_string(static_cast<int>(element->GetStart().GetSeconds() * 10.0 + 0.5));
    return starts;
}

/** The track of the tree that bears the name, depth first. */
SSeqTrack* Find(const SSeqTrack& parent, const std::string& name)
{
    for (const auto& child : parent.GetChildTrackList())
    {
        auto* track = dynamic_cast<SSeqTrack*>(child.get());
        if (track == nullptr)
            continue;
        // A track is compared before its own children are searched, so a group wins over a layer
        // inside it with the same name.
        if (Utf8(track->GetName()) == name)
            return track;
        if (SSeqTrack* inside = Find(*track, name))
            return inside;
    }
    return nullptr;
}

// Looks only at direct children. A null result handed on as a target would turn the row into one
// without a target.
SSeqTrack* LayerOf(const SSeqTrack& group, long layer)
{
    for (const auto& child : group.GetChildTrackList())
        if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && track->GetLayerNumber() == layer)
            return track;
    return nullptr;
}

TEST_F(TrackLandingTest, InsertedTracksLandWhereTheRulesSay)
{
    // Sources live as long as the table: a clipboard-like plain track of two clips, a layer's
    // elements and a layered cue's.
    SSeqTrack plain(SSeqTrackBase::eUsageAudio);
    // The two clips start 3 s apart, and an insertion at 2.0 s keeps that distance: 0 and 3 become
    // 2 and 5, the "20 50" of the rows below.
    Place(plain, 0.0);
    Place(plain, 3.0);
    SSeqTrack empty(SSeqTrackBase::eUsageAudio);
    SSeqTrack group(SSeqTrackBase::eUsageGroup, &m_Cue);
    {
        auto cue = std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f);
        cue->SetSourceFile(&m_Cue);
        group.AddElement(cue, 0.0);
    }
    // Built on the same cue file as the group above, but holding an SSeqElementSmart instead of a
    // plain piece. That difference decides the landing: aimed at layer 1, the piece stays on that
    // layer track, while this element goes to the multi-layer track around it.
    SSeqTrack assembled(SSeqTrackBase::eUsageGroup, &m_Cue);
    assembled.AddElement(SSeqElementSmart::Make(STime(2.0), &m_Cue, false), 0.0);
    SSeqTrack bass(SSeqTrackBase::eUsageAudio, &Layer(2));
    {
        auto block = std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f);
        block->SetSourceFile(&Layer(2));
        bass.AddElement(block, 0.0);
    }
    // The rows about layers mean nothing unless this source counts as a layer track, so the test
    // stops here if it does not.
    ASSERT_TRUE(bass.IsLayerTrack());

    // The setups capture the sources above by reference. In the expected rows, a new track comes
    // in front of the target if one was given ("Tone|A") and after the existing tracks if not
    // ("A|Tone").
    const std::vector<TrackLanding> rows = {
        {"a plain track with nothing selected goes onto a new track named after its first file",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) {
             Named(p, u"A");
             c.source = &plain;
         },
         true, "A|Tone", "Tone", "20 50"},
        {"a free target takes it",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) { c = {&plain, Named(p, u"A"), 2.0}; },
         true, "A", "A", "20 50"},
        {"a target busy at the time gives way to the first selected free track",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) {
             SSeqTrack* a = Named(p, u"A");
             // The clip from 1.5 s occupies A at 2.0 s. B is free and selected, so it takes the
             // elements and no "Tone" track appears.
             t.Place(*a, 1.5);
             Named(p, u"B")->SetSelected(true);
             c = {&plain, a, 2.0};
         },
         true, "A|B", "B", "20 50"},
        {"a locked target falls back to locating, which finds only unlocked tracks",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) {
             SSeqTrack* a = Named(p, u"A");
             // A is selected as well as locked, so the search for a selected free track would find
             // it if the lock did not rule it out.
             a->SetSelected(true);
             a->SetLocked(true);
             c = {&plain, a, 2.0};
         },
         true, "Tone|A", "Tone", "20 50"},
        {"a plain track dropped on a multi-layer track gets a track of its own in front of it",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) { c = {&plain, t.AddGroup(p).get(), 2.0}; },
         true, "Tone|Three Layers", "Tone", "20 50"},
        {"a placeholder under the time is not consumed: the elements go elsewhere",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) {
             SSeqTrack* a = Named(p, u"A");
             // The placeholder starts at 1.0 s and covers the insertion time of 2.0 s. It is
             // deselected, so the row depends on its position alone.
             Placeholder(*a, 1.0, 4.0, 0)->SetSelected(false);
             c = {&plain, a, 2.0};
         },
         true, "Tone|A", "Tone", "20 50"},
        {"a layer's elements go onto the same layer of another copy of the cue",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) {
             c = {&bass, LayerOf(*t.AddGroup(p), 2), 2.0};
         },
         true, "Three Layers", "Bass", "20"},
        {"a layer's elements are refused by another layer",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) {
             // The source belongs to layer 2 and the target is layer 1. There is no fallback to a
             // new track, unlike for a plain source.
             c = {&bass, LayerOf(*t.AddGroup(p), 1), 2.0};
         },
         false, "Three Layers", nullptr, nullptr},
        {"a layer's elements without a target are refused",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) {
             // A selected free track would take a plain source, but it does not help a layer's
             // elements.
             Named(p, u"A")->SetSelected(true);
             c = {&bass, nullptr, 2.0};
         },
         false, "A", nullptr, nullptr},
        {"a layered cue's track with nothing to land on gets a new multi-layer track",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) {
             Named(p, u"A");
             c.source = &group;
         },
         true, "A|Three Layers", "Three Layers", "20"},
        {"a layered cue's track goes onto the multi-layer track of the same cue",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) {
             SSeqTrack* target = t.AddGroup(p).get();
             // The new name tells the existing track from a newly made one, which would be called
             // "Three Layers" as in the row before.
             target->SetName(SString(u"Mine"));
             c = {&group, target, 2.0};
         },
         true, "Mine", "Mine", "20"},
        {"a layered cue's blocks go onto one of its layer tracks",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) { c = {&group, LayerOf(*t.AddGroup(p), 1), 2.0}; },
         true, "Three Layers", "Drums", "20"},
        {"a layered cue's assembled cue aimed at one of its layer tracks goes onto the cue's multi-layer track",
         [&](TrackLandingTest& t, SProjectData& p, TrackCall& c) {
             std::shared_ptr<SSeqTrack> target = t.AddGroup(p);
             target->SetName(SString(u"Mine"));
             c = {&assembled, LayerOf(*target, 1), 2.0};
         },
         true, "Mine", "Mine", "20"},
        {"a track without elements inserts nothing",
         [&](TrackLandingTest&, SProjectData& p, TrackCall& c) { c = {&empty, Named(p, u"A"), 2.0}; },
         false, "A", nullptr, nullptr},
    };

    for (const TrackLanding& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDocumentData project;
        // The controller keeps a pointer to the project, so it is declared second and destroyed
        // first.
        SProjectController controller(&project);
        controller.Initialize();
        SCommandController& command = *controller.GetCommandController();
        // Clears the audio tracks there from the start, so that the expected rows list only what
        // the setup and the insertion add.
        command.DeleteAllAudioTracks();
        TrackCall call;
        row.setup(*this, project, call);
        Flush();
        const size_t sourceElements = call.source->GetElementList().size();
        const bool inserted =
            command.InsertTrack(call.source, call.target, false, STime(call.time), false, false, call.target, false);
        // A failed ASSERT leaves the whole test, so later rows do not run; a failed EXPECT lets
        // the loop go on.
        ASSERT_EQ(inserted, row.inserted);
        // Also checked for refused insertions, which must leave the tracks as the setup made them.
        EXPECT_EQ(Rows(project), row.rows);
        EXPECT_EQ(call.source->GetElementList().size(), sourceElements) << "copied, not moved";
        if (row.landed == nullptr)
            continue;
        // The search has to go into groups, since "Bass" and "Drums" are layer tracks inside one.
        SSeqTrack* landed = Find(*project.GetRootTrack(), row.landed);
        ASSERT_NE(landed, nullptr);
        EXPECT_EQ(Starts(*landed), row.starts);
        EXPECT_TRUE(landed->IsSelected());
        for (const SElementPtr& element : landed->GetElementList())
            EXPECT_TRUE(element->IsSelected() || element->IsPlaceHolder());
        // The playhead goes to the end of the last inserted element.
        EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), landed->GetElementList().back()->GetEnd().GetSeconds(), 1e-5);
    }
}

// Takes the saved file and the track rows as a baseline, tries the refused sources, then inserts
// the same preview twice and deletes it, comparing with the baseline on the way.
TEST_F(TrackLandingTest, APreviewTrackAuditionsATrackAtThePlayheadAndLeavesNoTrace)
{
    SDocumentData project;
    SProjectController controller(&project);
    controller.Initialize();
    SCommandController& command = *controller.GetCommandController();
    Flush();
    const std::string before = Xml(project);
    const std::string rows = Rows(project);
    SSeqTrack plain(SSeqTrackBase::eUsageAudio);
    // One source clip is selected, so the later check on the preview's first element shows that
    // the selection is not carried over.
    Place(plain, 0.0)->SetSelected(true);
    Place(plain, 3.0);
    SSeqTrack empty(SSeqTrackBase::eUsageAudio);
    SSeqTrack groupWithoutFile(SSeqTrackBase::eUsageGroup);
    groupWithoutFile.AddElement(std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f), 0.0);

    EXPECT_FALSE(command.InsertTrackForPreview(nullptr));
    EXPECT_FALSE(command.InsertTrackForPreview(&empty));
    EXPECT_FALSE(command.InsertTrackForPreview(&groupWithoutFile)) << "a layered cue's track needs its file";
    // The playhead is the preview's insertion time: clips at 0 and 3 s land at 4 and 7 s, hence
    // "40 70" below.
    ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(4.0), true, false));
    // The second round inserts while the first preview still exists. Finding exactly one preview
    // then shows that it was replaced, not joined by another.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first" : "again: the old preview goes first");
        ASSERT_TRUE(command.InsertTrackForPreview(&plain));
        Flush();
        SSeqTrack::TrackList previews;
        project.GetRootTrack()->GetChildTracks(previews, SSeqTrackBase::eUsagePreview, SSeqTrackBase::eTrackSearchAny,
                                               false);
        ASSERT_EQ(previews.size(), 1U);
        auto* preview = dynamic_cast<SSeqTrack*>(previews.front().get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(Utf8(preview->GetName()), "Tone");
        EXPECT_EQ(Starts(*preview), "40 70");
        EXPECT_FALSE(preview->GetElementList().front()->IsSelected());
        // Unlike InsertTrack, which moves the playhead to the end of the last element, a preview
        // leaves it in place, so the second round starts at 4 s again.
        EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 4.0, 1e-5);
        EXPECT_EQ(Xml(project), before) << "a preview track is never saved";
    }
    command.DeletePreviewTrack();
    Flush();
    // The saved file matches even while a preview exists, so it cannot prove the deletion; the
    // track rows are compared as well.
    EXPECT_EQ(Rows(project), rows);
    EXPECT_EQ(Xml(project), before);
}
} // namespace
