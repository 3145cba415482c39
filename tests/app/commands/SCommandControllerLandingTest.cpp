// Where inserted material lands: the track an insertion chooses (the target, a located track
// or a new one), when a placeholder is consumed and what a new track is called, for plain,
// hit and layer files and a three-layer cue, with placeholders on locked and unlocked tracks.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "assembly/sound/SStretchSettings.h"

namespace
{
using LandingTest = CommandTest;

/** One insertion: the file, the preferred and the position track, the time and the length. */
struct Call
{
    SSoundFile* file = nullptr;
    SSeqTrack* target = nullptr;
    SSeqTrack* position = nullptr;
    double time = 0.0;
    double length = 0.0;
};

struct Landing
{
    const char* name;
    std::function<void(LandingTest&, SProjectData&, SCommandController&, Call&)> setup;
    bool inserted;
    const char* rows;   ///< the root's group and audio tracks afterwards
    const char* landed; ///< the track the insertion answered
    double start;
    double end;
    int placeholders;     ///< left in the project; -1 not asked
    long flags;           ///< of the new element; -1 not asked
    const char* children; ///< the landed track's audio children; null not asked
};

int CountPlaceholders(const SProjectData& project)
{
    SSeqTrack::TrackList tracks;
    project.GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3), SSeqTrackBase::eTrackSearchAny);
    int count = 0;
    for (const auto& track : tracks)
    {
        SElementList elements;
        track->GetElements(elements, SElementBase::eElementAll, SElementBase::eSearchAny);
        for (const auto& element : elements)
            count += element->IsPlaceHolder() ? 1 : 0;
    }
    return count;
}

std::string Children(const SSeqTrack& track)
{
    std::string names;
    for (const auto& child : track.GetChildTrackList())
        if (child->IsUsage(SSeqTrackBase::eUsageAudio))
            names += (names.empty() ? "" : "|") + Utf8(child->GetName());
    return names;
}

SSeqTrack* LayerTrack(const SSeqTrack& group, long layer)
{
    for (const auto& child : group.GetChildTrackList())
        if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && track->GetLayerNumber() == layer)
            return track;
    return nullptr;
}

TEST_F(LandingTest, InsertedFilesLandWhereTheRulesSay)
{
    const std::vector<Landing> rows = {
        {"a plain file with no selected track gets a new track named after the file",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             t.Place(*Named(p, u"A"), 0.0);
             c = {&t.m_File, nullptr, nullptr, 3.0, 0.0};
         },
         true, "A|Tone", "Tone", 3.0, 5.0, -1, -1, nullptr},
        {"a plain file inside a clip of the target goes to the first selected free track",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* a = Named(p, u"A");
             t.Place(*a, 0.0);
             a->SetSelected(true);
             Named(p, u"B")->SetSelected(true);
             c = {&t.m_File, a, nullptr, 0.5, 0.0};
         },
         true, "A|B", "B", 0.5, 2.5, -1, -1, nullptr},
        {"with no free selected track the file gets a new track, not an unselected free one",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* a = Named(p, u"A");
             t.Place(*a, 0.0);
             a->SetSelected(true);
             Named(p, u"Unselected");
             c = {&t.m_File, a, nullptr, 0.5, 0.0};
         },
         true, "A|Unselected|Tone", "Tone", 0.5, 2.5, -1, -1, nullptr},
        {"a file at the very start of an element is taken by that track",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* a = Named(p, u"A");
             t.Place(*a, 4.0);
             c = {&t.m_File, a, nullptr, 4.0 + 5e-6, 0.0};
         },
         true, "A", "A", 4.0, 6.0, -1, -1, nullptr},
        {"a selected placeholder on an unlocked track gives its track, range and flags",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             // Shorter than the file: the clip is cut short and marked as ending early.
             Placeholder(*Named(p, u"P"), 10.0, 1.5, 0x4);
             c.time = -1.0; // the playhead
         },
         true, "P", "P", 10.0, 11.5, 0, 0x4 | 0x20, nullptr},
        {"a placeholder longer than a plain file gives its start; the clip keeps the file's length",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             Placeholder(*Named(p, u"P"), 10.0, 4.0, 0x4);
             c.time = -1.0;
         },
         true, "P", "P", 10.0, 12.0, 0, 0x4, nullptr},
        {"a placeholder on a locked track (which locking deselected) is not consumed",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* locked = Named(p, u"L");
             Placeholder(*locked, 10.0, 4.0, 0x4);
             locked->SetLocked(true);
             c.time = -1.0;
         },
         true, "L|Tone", "Tone", 0.0, 2.0, 1, -1, nullptr},
        {"a placeholder under the time on the target is consumed by the target",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* track = Named(p, u"P");
             Placeholder(*track, 10.0, 4.0, 0)->SetSelected(false);
             c = {nullptr, track, nullptr, 11.0, 0.0};
         },
         true, "P", "P", 10.0, 12.0, 0, -1, nullptr},
        {"a placeholder on a locked target is left alone and the file goes elsewhere",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* track = Named(p, u"P");
             Placeholder(*track, 10.0, 4.0, 0)->SetSelected(false);
             track->SetLocked(true);
             c = {nullptr, track, nullptr, 11.0, 0.0};
         },
         true, "P|Tone", "Tone", 11.0, 13.0, 1, -1, nullptr},
        {"a locked target refuses a free time too",
         [](LandingTest&, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* a = Named(p, u"A");
             a->SetLocked(true);
             c = {nullptr, a, nullptr, 1.0, 0.0};
         },
         true, "A|Tone", "Tone", 1.0, 3.0, -1, -1, nullptr},
        {"a layered cue gets a multi-layer track with one track per layer",
         [](LandingTest& t, SProjectData&, SCommandController&, Call& c) { c = {&t.m_Cue, nullptr, nullptr, 0.0, 8.0}; },
         true, "Three Layers", "Three Layers", 0.0, 2.0, -1, -1, "Drums|Bass|Keys"},
        {"a layered cue dropped on a plain audio track gets a new multi-layer track in front of it",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             Named(p, u"A");
             SSeqTrack* b = Named(p, u"B");
             c = {&t.m_Cue, b, b, 0.0, 8.0};
         },
         true, "A|Three Layers|B", "Three Layers", 0.0, 2.0, -1, -1, "Drums|Bass|Keys"},
        {"a layered cue goes on a free multi-layer track of the same cue",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             Named(p, u"A");
             t.AddGroup(p);
             c = {&t.m_Cue, nullptr, nullptr, 0.0, 8.0};
         },
         true, "A|Three Layers", "Three Layers", 0.0, 2.0, -1, -1, "Drums|Bass|Keys"},
        {"a layered cue whose multi-layer track is busy over the range gets another one",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             t.Place(*t.AddGroup(p), 1.0);
             c = {&t.m_Cue, nullptr, nullptr, 0.0, 8.0};
         },
         true, "Three Layers|Three Layers", "Three Layers", 0.0, 2.0, -1, -1, "Drums|Bass|Keys"},
        {"a selected placeholder gives a layered cue its range on a free multi-layer track",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             Placeholder(*Named(p, u"P"), 20.0, 6.0, 0);
             t.AddGroup(p);
             c = {&t.m_Cue, nullptr, nullptr, -1.0, 0.0};
         },
         true, "P|Three Layers", "Three Layers", 20.0, 22.0, 0, -1, nullptr},
        {"a layer file lands on the layer track of its layer",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* bass = LayerTrack(*t.AddGroup(p), 2);
             c = {&t.Layer(2), bass, nullptr, 0.0, 0.0};
         },
         true, "Three Layers", "Bass", 0.0, 2.0, -1, -1, nullptr},
        {"a layer file is refused by another layer's track and by a plain track",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             SSeqTrack* drums = LayerTrack(*t.AddGroup(p), 1);
             c = {&t.Layer(2), drums, nullptr, 0.0, 0.0};
         },
         false, "Three Layers", nullptr, 0.0, 0.0, -1, -1, nullptr},
        {"a layer file without a target is refused",
         [](LandingTest& t, SProjectData& p, SCommandController&, Call& c) {
             Named(p, u"A")->SetSelected(true);
             c = {&t.Layer(2), nullptr, nullptr, 0.0, 0.0};
         },
         false, "A", nullptr, 0.0, 0.0, -1, -1, nullptr},
        {"hit files get hit tracks, the newer above the older",
         [](LandingTest& t, SProjectData& p, SCommandController& command, Call& c) {
             Named(p, u"A");
             SSeqTrack* first = nullptr;
             ASSERT_TRUE(command.InsertSoundFile(t.m_Hit, true, &first, 0.0, 0.0, false, nullptr));
             ASSERT_TRUE(first->IsHitFileTrack());
             c = {&t.m_Hit, nullptr, nullptr, 0.0, 0.0};
         },
         true, "Hit Track 1|Hit Track|A", "Hit Track 1", 0.0, 2.0, -1, -1, nullptr},
    };

    for (const Landing& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDocumentData project;
        SProjectController controller(&project);
        controller.Initialize();
        SCommandController& command = *controller.GetCommandController();
        // A new document's own first track would take the file: the rows bring their own.
        command.DeleteAllAudioTracks();
        Call call;
        call.file = &m_File;
        row.setup(*this, project, command, call);
        // The selection as the project sees it once the set-up's changes are delivered.
        Flush();
        if (call.file == nullptr)
            call.file = &m_File;
        SSeqTrack* track = call.target;
        const bool inserted = command.InsertSoundFile(*call.file, true, &track, STime(call.time), STime(call.length),
                                                      false, call.position);
        ASSERT_EQ(inserted, row.inserted);
        EXPECT_EQ(Rows(project), row.rows);
        if (row.placeholders >= 0)
        {
                EXPECT_EQ(CountPlaceholders(project), row.placeholders);
        }
        if (!row.inserted)
            continue;
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(Utf8(track->GetName()), row.landed);
        const SElementPtr element = track->GetElementAtTime(STime(row.start));
        ASSERT_NE(element, nullptr);
        EXPECT_NEAR(element->GetStart().GetSeconds(), row.start, 1e-5);
        EXPECT_NEAR(element->GetEnd().GetSeconds(), row.end, 1e-5);
        EXPECT_TRUE(element->IsSelected());
        EXPECT_TRUE(track->IsSelected());
        if (row.flags >= 0)
        {
                EXPECT_EQ(static_cast<long>(element->GetElementFlags()), row.flags);
        }
        if (row.children != nullptr)
        {
                EXPECT_EQ(Children(*track), row.children);
        }
        // The playhead goes to the new element's start.
        EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), row.start, 1e-5);
    }
}

TEST_F(LandingTest, TheNextHitTrackNameSkipsTakenNamesWhateverTheirCase)
{
    SDocumentData project;
    SProjectController controller(&project);
    controller.Initialize();
    SCommandController& command = *controller.GetCommandController();
    command.DeleteAllAudioTracks();
    EXPECT_EQ(Utf8(command.GetNextHitTrackName()), "Hit Track");
    Named(project, u"hit track");
    Named(project, u"HIT TRACK 1");
    EXPECT_EQ(Utf8(command.GetNextHitTrackName()), "Hit Track 2");
    for (unsigned long n = 2; n <= SCommandController::kMaxHitTrackNumber; ++n)
        Named(project, (SString(u"Hit Track ") + SString(n)).GetStringRef().c_str());
    EXPECT_EQ(Utf8(command.GetNextHitTrackName()), "Hit Track 1000");
}

TEST_F(LandingTest, FilesInsertedTogetherEachTryTheTargetAfresh)
{
    SDocumentData project;
    SProjectController controller(&project);
    controller.Initialize();
    SCommandController& command = *controller.GetCommandController();
    command.DeleteAllAudioTracks();
    SSeqTrack* a = Named(project, u"A");
    Flush();
    Place(*a, 0.0);
    a->SetSelected(true);
    Flush();
    std::vector<SSoundFile*> files = {&m_File, &m_File, &m_File};
    ASSERT_TRUE(command.InsertSoundFiles(files, true, a, STime(0.5), STime(0.0), false, nullptr));
    // Each finds the target busy at 0.5 s, and the track the one before made busy too.
    EXPECT_EQ(Rows(project), "A|Tone|Tone|Tone");
    std::vector<SSoundFile*> none;
    EXPECT_FALSE(command.InsertSoundFiles(none, true, a, STime(0.0), STime(0.0), false, nullptr));
}
} // namespace
