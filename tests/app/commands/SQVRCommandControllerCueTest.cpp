// Library cues through the sound-file registry on the small demo library: a timeline
// document's cue insertion is one undo step that undoes to the same file, a cue the registry
// refuses leaves no trace, the Curator's clean insertion places the cue alone at 0, and a cue's
// preview track auditions it at the playhead without becoming part of the project.
#include "app/commands/CommandFixture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "assembly/sound/SStretchSettings.h"
#include "demo_library/SDemoLibrary.h"
#include "support/SharedDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/kelo/KELO_New.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SParticle.h"
#include "sequence/elements/SParticleKeys.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
struct Document
{
    Document() : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
};

/** The file without the whole of its element between open and close tags (or the empty form). */
std::string Without(std::string xml, const std::string& element)
{
    const size_t open = xml.find("<" + element);
    if (open == std::string::npos)
        return xml;
    const std::string close = "</" + element + ">";
    size_t end = xml.find(close, open);
    end = end == std::string::npos ? xml.find("/>", open) + 2 : end + close.size();
    return xml.erase(open, end - open);
}

/**
    The track tree of a saved file: the file list is the bin's (an opened cue stays there after
    its element is undone) and the default-track counter is the step's saved value after a redo.
*/
std::string Tree(const std::string& xml)
{
    std::string tree = Without(xml, "FileList");
    const size_t counter = tree.find(" LastDefaultTrackNum=");
    if (counter != std::string::npos)
        tree.erase(counter, tree.find('"', tree.find('"', counter) + 1) + 1 - counter);
    return tree;
}

class LibraryCueTest : public CommandTest
{
protected:
    SSeqElementSmart* InsertUnderTimingControl(Document& document);
    /** That cue selected, with the playhead (and t) 1 s into its second slot; null without two slots. */
    SSeqElementSmart* SelectedUnderTimingControl(Document& document, SElementPtr& element, STime& t);

    void SetUp() override
    {
        CommandTest::SetUp();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        SString error;
        ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Library.Common().string(), true),
                                                        eDemoSet::kSmall, error))
            << Utf8(error);
        ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
        const std::atomic<bool> run{true};
        ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
        for (const SDemoLibraryInfo& library : GetDemoLibraries())
            for (const SDemoCue& cue : library.cues)
            {
                if (cue.layers.size() == 3 && m_Layered.GetCueID() < 1)
                {
                    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(cue.id, m_Layered));
                }
                if (!cue.IsMultiLayer() && cue.type == "Music" && m_Single.GetCueID() < 1)
                {
                    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(cue.id, m_Single));
                }
            }
        ASSERT_GE(m_Layered.GetCueID(), 1) << "the demo has a three-layer cue";
        ASSERT_GE(m_Single.GetCueID(), 1) << "the demo has a single-layer music cue";
    }
    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        SLibraryMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        CommandTest::TearDown();
    }

    static SSeqTrack::TrackList Tracks(SProjectData& project, SSeqTrackBase::eTrackUsage usage)
    {
        SSeqTrack::TrackList tracks;
        project.GetTracks(tracks, usage, SSeqTrackBase::eTrackSearchAny);
        return tracks;
    }

    fixture::LibraryEnvironment m_Library;
    SCueInfo m_Layered;
    SCueInfo m_Single;
    std::vector<std::string> m_Shown;
};

TEST_F(LibraryCueTest, ACueIsOneStepOnTheTrackTheRulesGiveAndUndoesToTheSameFile)
{
    struct Row
    {
        const char* name;
        bool layered;
        double time;
        double length;     ///< asked for; 0: the recommended length
        double landed;     ///< the element's start
        double landedLength;
        const char* track; ///< "group": a new multi-layer track with three layers; "audio": an audio track
    };
    const std::vector<Row> rows = {
        {"a layered cue at 2 s for 12 s", true, 2.0, 12.0, 2.0, 12.0, "group"},
        {"a single-layer cue at the playhead for its Quick Fit length", false, -1.0, 0.0, 0.0, 30.0, "audio"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Document document;
        document.command->DeleteAllAudioTracks();
        Flush();
        const std::string before = Xml(document.project);
        SCueInfo& cue = row.layered ? m_Layered : m_Single;
        ASSERT_TRUE(document.command->InsertCue(cue, SStretchSettings(), true, nullptr, STime(row.time),
                                                STime(row.length), false, nullptr, SSoundFileFlags()));
        Flush();
        const std::string after = Xml(document.project);
        const SSeqTrack::TrackList tracks =
            Tracks(document.project, row.layered ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio);
        ASSERT_EQ(tracks.size(), 1U) << "one multi-layer track, or one audio track";
        auto* track = dynamic_cast<SSeqTrack*>(tracks.front().get());
        ASSERT_NE(track, nullptr);
        if (row.layered)
        {
            EXPECT_EQ(track->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL);
        }
        const SElementPtr element = track->GetElementAtTime(STime(row.landed));
        ASSERT_NE(element, nullptr);
        EXPECT_NEAR(element->GetStart().GetSeconds(), row.landed, 1e-5);
        EXPECT_NEAR(element->GetLength().GetSeconds(), row.landedLength, 1e-3);
        EXPECT_TRUE(element->IsSelected());
        ASSERT_NE(element->GetSourceFile(), nullptr);
        EXPECT_TRUE(element->GetSourceFile()->HasUsageFlag(SSoundFileFlags::eProjectFile))
            << "the document's own usage came with the opening";
        EXPECT_EQ(Utf8(track->GetName()), Utf8(element->GetSourceFile()->GetDisplayName()));

        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 1) << "one step, the file's placing in it";
        ASSERT_TRUE(document.controller.UndoCommand());
        EXPECT_EQ(Without(Xml(document.project), "FileList"), Without(before, "FileList"));
        ASSERT_TRUE(document.controller.RedoCommand());
        EXPECT_EQ(Tree(Xml(document.project)), Tree(after));
    }
}

TEST_F(LibraryCueTest, ACueTheRegistryRefusesLeavesNoTraceAndNoStep)
{
    Document document;
    SSeqTrack* selected = Named(document.project, u"Selected");
    Placeholder(*selected, 4.0, 6.0, 0x4);
    Flush();
    const std::string before = Xml(document.project);
    // A cue the catalogue does not hold: the registry refuses to open it.
    SCueInfo unknown = m_Single;
    unknown.SetCueID(m_Single.GetCueID() + 100000);
    EXPECT_FALSE(document.command->InsertCue(unknown, SStretchSettings(), true, nullptr, STime(-1.0), STime(0.0),
                                             false, nullptr, SSoundFileFlags()));
    Flush();
    EXPECT_EQ(Xml(document.project), before) << "the selected placeholder is still there";
    EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 0);
}

TEST_F(LibraryCueTest, TheCleanInsertionPlacesTheCueAloneAtZeroAndRefusesEmptyRequests)
{
    // The Curator's private project: the base commands, no undo.
    struct Row
    {
        const char* name;
        bool withCue;
        long idOffset; ///< added to the cue's id; below 1 when the id is made 0
        double length;
        bool inserted;
    };
    const std::vector<Row> rows = {
        {"a cue for 20 s", true, 0, 20.0, true},
        {"no cue", false, 0, 20.0, false},
        {"a cue without a catalogue id", true, -1, 20.0, false},
        {"a zero length", true, 0, 0.0, false},
        {"a negative length", true, 0, -3.0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SProjectData project;
        SProjectController controller(&project);
        controller.Initialize();
        SCommandController& command = *controller.GetCommandController();
        Place(*Named(project, u"Old"), 0.0);
        Flush();
        SCueInfo cue = m_Single;
        if (row.idOffset < 0)
            cue.SetCueID(0);
        const bool inserted = command.CleanInsertCue(row.withCue ? &cue : nullptr, SStretchSettings(),
                                                     STime(row.length), true, SSoundFileFlags());
        EXPECT_EQ(inserted, row.inserted);
        EXPECT_TRUE(SBroadcast::Get()->GetQueuedMessages().empty()) << "the queue was delivered";
        const SSeqTrack::TrackList tracks =
            Tracks(project, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio));
        // The old tracks go in every case.
        ASSERT_EQ(tracks.size(), row.inserted ? 1U : 0U);
        if (!row.inserted)
            continue;
        auto* track = dynamic_cast<SSeqTrack*>(tracks.front().get());
        ASSERT_EQ(track->GetElementList().size(), 1U);
        EXPECT_NEAR(track->GetElementList().front()->GetStart().GetSeconds(), 0.0, 1e-5);
        EXPECT_NEAR(track->GetElementList().front()->GetLength().GetSeconds(), row.length, 1e-3);
    }
}

TEST_F(LibraryCueTest, ACuesPreviewTrackAuditionsItAtThePlayheadAndIsNeverSaved)
{
    Document document;
    SQVRCommandController& command = *document.command;
    Flush();
    const std::string before = Xml(document.project);
    ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(5.0), true, false));

    EXPECT_FALSE(command.InsertCueForPreview(nullptr, SStretchSettings(), STime(10.0), true, SSoundFileFlags()));
    EXPECT_FALSE(command.InsertCueForPreview(&m_Single, SStretchSettings(), STime(0.0), true, SSoundFileFlags()));
    EXPECT_FALSE(command.InsertCueForPreview(&m_Single, SStretchSettings(), STime(-1.0), true, SSoundFileFlags()));
    for (SCueInfo* cue : {&m_Single, &m_Layered})
    {
        SCOPED_TRACE(cue == &m_Single ? "single layer" : "three layers");
        ASSERT_TRUE(command.InsertCueForPreview(cue, SStretchSettings(), STime(10.0), true, SSoundFileFlags()));
        Flush();
        SSeqTrack::TrackList previews;
        document.project.GetRootTrack()->GetChildTracks(previews, SSeqTrackBase::eUsagePreview,
                                                        SSeqTrackBase::eTrackSearchAny, false);
        ASSERT_EQ(previews.size(), 1U) << "one preview at a time";
        auto* preview = dynamic_cast<SSeqTrack*>(previews.front().get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->IsUsage(SSeqTrackBase::eUsageGroup), cue == &m_Layered);
        const SElementPtr element = preview->GetElementAtTime(STime(5.0));
        ASSERT_NE(element, nullptr);
        EXPECT_NEAR(element->GetStart().GetSeconds(), 5.0, 1e-5);
        EXPECT_NEAR(element->GetLength().GetSeconds(), 10.0, 1e-3);
        EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 5.0, 1e-5);
        EXPECT_EQ(Xml(document.project), before);
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 0) << "no undo step";
    }
    command.DeletePreviewTrack();
    Flush();
    SSeqTrack::TrackList previews;
    document.project.GetRootTrack()->GetChildTracks(previews, SSeqTrackBase::eUsagePreview,
                                                    SSeqTrackBase::eTrackSearchAny, false);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(Xml(document.project), before);
}
} // namespace

namespace
{
TEST_F(LibraryCueTest, AnAssembledCuesMixesAreSetWholeOrPointByPoint)
{
    Document document;
    SQVRCommandController& command = *document.command;
    command.DeleteAllAudioTracks();
    ASSERT_TRUE(command.InsertCue(m_Layered, SStretchSettings(), true, nullptr, STime(0.0), STime(20.0), false, nullptr,
                                  SSoundFileFlags()));
    ASSERT_TRUE(command.InsertCue(m_Single, SStretchSettings(), true, nullptr, STime(0.0), STime(10.0), false, nullptr,
                                  SSoundFileFlags()));
    Flush();
    const SSeqTrack::TrackList groups = Tracks(document.project, SSeqTrackBase::eUsageGroup);
    ASSERT_EQ(groups.size(), 1U);
    auto* cue = dynamic_cast<SSeqElementSmart*>(dynamic_cast<SSeqTrack&>(*groups.front()).GetElementAtTime(STime(1.0)).get());
    ASSERT_NE(cue, nullptr);
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_NE(mixes, nullptr);
    ASSERT_TRUE(mixes->AddParam(8.0, 1UL, true));
    Flush();
    ASSERT_EQ(mixes->GetNumParams(), 2UL);

    // The whole mix track: one point of the preset, once; the warning comes with it.
    m_Shown.clear();
    EXPECT_TRUE(command.SetEntireElementMix(*cue, 2, true));
    EXPECT_EQ(mixes->GetNumParams(), 1UL);
    EXPECT_EQ(m_Shown.size(), 1U) << "the warning";
    EXPECT_FALSE(command.SetEntireElementMix(*cue, 2, false)) << "nothing left to change";
    SSeqTrack::TrackList audio;
    document.project.GetRootTrack()->GetChildTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny,
                                                    false);
    ASSERT_FALSE(audio.empty());
    const SElementPtr plain = dynamic_cast<SSeqTrack&>(*audio.back()).GetElementAtTime(STime(1.0));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(command.SetEntireElementMix(*plain, 1, false)) << "only an element of a group track";

    // One point: a preset number, then a mix of its own for every layer, marked custom.
    auto point = std::dynamic_pointer_cast<SMixParam>(mixes->GetParam(0UL));
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(command.SetMixLayer(*point, 1UL));
    EXPECT_EQ(point->GetMixNumber(), 1);
    EXPECT_FALSE(command.SetMixLayer(*point, 1UL)) << "the same preset changes nothing";
    SLayerMix custom = point->GetMix();
    custom.SetLayerValue(0, 0.25f);
    EXPECT_TRUE(command.SetMixLayer(*point, 3UL, custom, true)) << "a custom mix does not take number 3";
    EXPECT_TRUE(point->IsCustom());
    EXPECT_EQ(point->GetMixNumber(), 1) << "a custom mix keeps its number";
    EXPECT_EQ(Utf8(point->GetName()).back(), '*');
    SMixParam loose;
    EXPECT_FALSE(command.SetMixLayer(loose, 1UL)) << "a point on no track";
    EXPECT_FALSE(command.SetMixLayer(loose, 0UL, custom, false));
}
/** The first assembled cue under the time on any group or audio track of the project. */
SSeqElementSmart* AssembledCueAt(SProjectData& project, double t)
{
    SSeqTrack::TrackList tracks;
    project.GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3), SSeqTrackBase::eTrackSearchAny);
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
        if (auto* edit = dynamic_cast<SSeqTrackEdit*>(track.get()))
            if (auto* cue = dynamic_cast<SSeqElementSmart*>(edit->GetElementAtTime(STime(t)).get()))
                return cue;
    return nullptr;
}

/** The single cue inserted alone at 0 for 30 s, assembled and put under timing control. */
SSeqElementSmart* LibraryCueTest::InsertUnderTimingControl(Document& document)
{
    SQVRCommandController& command = *document.command;
    command.DeleteAllAudioTracks();
    EXPECT_TRUE(command.InsertCue(m_Single, SStretchSettings(), true, nullptr, STime(0.0), STime(30.0), false, nullptr,
                                  SSoundFileFlags()));
    Flush();
    SSeqElementSmart* cue = AssembledCueAt(document.project, 1.0);
    if (cue == nullptr)
    {
        ADD_FAILURE() << "no assembled cue at 1 s";
        return nullptr;
    }
    cue->SetTimingControlEnabled(true);
    Flush();
    if (cue->GetArrangement() == nullptr)
    {
        ADD_FAILURE() << "the cue has no arrangement";
        return nullptr;
    }
    return cue;
}

SSeqElementSmart* LibraryCueTest::SelectedUnderTimingControl(Document& document, SElementPtr& element, STime& t)
{
    SSeqElementSmart* cue = InsertUnderTimingControl(document);
    if (cue == nullptr || cue->GetArrangement()->GetNumSourceClips() < 2)
    {
        ADD_FAILURE() << "no cue of two slots or more";
        return nullptr;
    }
    element = cue->GetTrack()->GetElementAtTime(STime(1.0));
    document.command->SelectElement(element, true);
    t = cue->GetStart() + cue->GetArrangement()->GetSlot(1)->slotRange.GetStart() + STime(1.0);
    if (!document.command->PlayheadLocateAbsolute(t, true, false))
    {
        ADD_FAILURE() << "the playhead did not move";
        return nullptr;
    }
    return cue;
}

/** The two razors of the lanes and the menu: at the playhead, and of one element at a time. */
struct QVRCommandControllerCueRazor
{
    const char* command;
    std::function<bool(SQVRCommandController&, const SElementPtr&, const STime&)> cut;
};

std::vector<QVRCommandControllerCueRazor> QVRCommandControllerCueRazors()
{
    return {
        {"RazorAtPlayhead",
         [](SQVRCommandController& command, const SElementPtr&, const STime&) { return command.RazorAtPlayhead(); }},
        {"RazorElementAtTime", [](SQVRCommandController& command, const SElementPtr& element,
                                  const STime& t) { return command.RazorElementAtTime(element, t); }},
    };
}

TEST_F(LibraryCueTest, ARazorInsideAnAssembledCueUnderTimingControlIsAStepTheEditMenuNames)
{
    // Under timing control the razor splits the slot inside the cue instead of cutting the
    // element in two: that is an edit of the document all the same, and Undo must name it.
    for (const QVRCommandControllerCueRazor& razor : QVRCommandControllerCueRazors())
    {
        SCOPED_TRACE(razor.command);
        Document document;
        SQVRCommandController& command = *document.command;
        SElementPtr element;
        STime t;
        SSeqElementSmart* cue = SelectedUnderTimingControl(document, element, t);
        ASSERT_NE(cue, nullptr);
        const long slots = cue->GetArrangement()->GetNumSourceClips();
        ASSERT_TRUE(command.IsEnabledRazorAtPlayhead());
        SString before;
        ASSERT_TRUE(command.IsEnabledUndo(&before));
        const long steps = document.controller.GetUndoController().GetUndoCount();

        EXPECT_TRUE(razor.cut(command, element, t));
        Flush();
        EXPECT_EQ(cue->GetArrangement()->GetNumSourceClips(), slots + 1) << "the slot is split";
        SString menu;
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), "Undo " + Utf8(command.GetUndoName("UNDO_RAZOR")));
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps + 1);

        // Undo takes the split back, and the insertion is on top again.
        ASSERT_TRUE(command.Undo());
        Flush();
        SSeqElementSmart* back = AssembledCueAt(document.project, 1.0);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetArrangement(), nullptr);
        EXPECT_EQ(back->GetArrangement()->GetNumSourceClips(), slots);
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), Utf8(before));
    }
}
/** The two clicks on a slot: plain, and with the command key (which toggles the section lock too). */
struct QVRCommandControllerCueClick
{
    const char* click;
    std::uint32_t keys;
};

std::vector<QVRCommandControllerCueClick> QVRCommandControllerCueClicks()
{
    return {{"plain", 0}, {"with the command key", SParticleKeys::kKeyCommand}};
}

TEST_F(LibraryCueTest, ASecondRazorAtTheSameTimeInsideAnAssembledCueSplitsNothingAndStoresNoStep)
{
    // Under timing control the cue can be cut at any time, but a second cut where the first
    // split its slot splits nothing: it answers false and leaves no empty "Razor" on the Edit
    // menu, so one Undo takes the first cut back.
    for (const QVRCommandControllerCueRazor& razor : QVRCommandControllerCueRazors())
    {
        SCOPED_TRACE(razor.command);
        Document document;
        SQVRCommandController& command = *document.command;
        SElementPtr element;
        STime t;
        SSeqElementSmart* cue = SelectedUnderTimingControl(document, element, t);
        ASSERT_NE(cue, nullptr);
        const long slots = cue->GetArrangement()->GetNumSourceClips();
        SString before;
        ASSERT_TRUE(command.IsEnabledUndo(&before));
        const long steps = document.controller.GetUndoController().GetUndoCount();
        ASSERT_TRUE(razor.cut(command, element, t));
        Flush();
        ASSERT_EQ(cue->GetArrangement()->GetNumSourceClips(), slots + 1);
        const std::string split = Xml(document.project);

        EXPECT_FALSE(razor.cut(command, element, t)) << "the second cut splits nothing";
        Flush();
        EXPECT_EQ(cue->GetArrangement()->GetNumSourceClips(), slots + 1);
        EXPECT_EQ(Xml(document.project), split);
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps + 1);
        SString menu;
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), "Undo " + Utf8(command.GetUndoName("UNDO_RAZOR")));

        ASSERT_TRUE(command.Undo());
        Flush();
        SSeqElementSmart* back = AssembledCueAt(document.project, 1.0);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetArrangement(), nullptr);
        EXPECT_EQ(back->GetArrangement()->GetNumSourceClips(), slots) << "one Undo takes the split back";
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), Utf8(before));
    }
}

TEST_F(LibraryCueTest, AClickOnASlotThatOnlyMarksASectionLeavesASavedDocumentSaved)
{
    // Section marks and the section lock are not written to the project file: a click that
    // changes only those is a step to undo, but saving would keep nothing of it, so the user is
    // not asked to save it, after the click, its undo or its redo.
    for (const QVRCommandControllerCueClick& click : QVRCommandControllerCueClicks())
    {
        SCOPED_TRACE(click.click);
        Document document;
        SQVRCommandController& command = *document.command;
        SSeqElementSmart* cue = InsertUnderTimingControl(document);
        ASSERT_NE(cue, nullptr);
        ASSERT_GE(cue->GetArrangement()->GetNumSourceClips(), 2);
        ASSERT_FALSE(cue->IsCustomVariation());
        document.controller.MarkSaved();
        ASSERT_FALSE(document.controller.IsModified());
        const std::string saved = Xml(document.project);
        const long steps = document.controller.GetUndoController().GetUndoCount();

        const SElementPtr element = cue->GetTrack()->GetElementAtTime(STime(1.0));
        const STime t = cue->GetArrangement()->GetSlot(1)->slotRange.GetStart() + STime(1.0);
        command.ClickParticle(element, SParticle(t, SParticle::eParticleSlot), SBitFlags(click.keys));
        Flush();
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps + 1) << "the click is a step";
        EXPECT_EQ(Xml(document.project), saved) << "the file holds nothing of the click";
        EXPECT_FALSE(document.controller.IsModified());
        ASSERT_TRUE(command.Undo());
        Flush();
        EXPECT_FALSE(document.controller.IsModified()) << "after the undo";
        ASSERT_TRUE(command.Redo());
        Flush();
        EXPECT_FALSE(document.controller.IsModified()) << "after the redo";

        // A real edit after it still counts, and undoing that edit comes back to the saved state.
        cue = AssembledCueAt(document.project, 1.0);
        ASSERT_NE(cue, nullptr);
        ASSERT_TRUE(command.ElementExtendRight(cue->GetTrack()->GetElementAtTime(STime(1.0)), STime(-2.0)));
        Flush();
        EXPECT_TRUE(document.controller.IsModified());
        ASSERT_TRUE(command.Undo());
        Flush();
        EXPECT_FALSE(document.controller.IsModified());
    }
}

TEST_F(LibraryCueTest, AClickOnASlotOfAnAssembledCueUnderTimingControlIsAStepTheEditMenuNames)
{
    // A click on a slot toggles its section mark (and, with the command key, the section lock):
    // the cue answers no change, for it plays the same, but the document changed and Undo must
    // name the click and take it back.
    for (const QVRCommandControllerCueClick& click : QVRCommandControllerCueClicks())
    {
        SCOPED_TRACE(click.click);
        Document document;
        SQVRCommandController& command = *document.command;
        SSeqElementSmart* cue = InsertUnderTimingControl(document);
        ASSERT_NE(cue, nullptr);
        ASSERT_GE(cue->GetArrangement()->GetNumSourceClips(), 2);
        const bool marked = cue->GetArrangement()->GetSlot(1)->sectionMark;
        const bool locked = cue->IsSectionLocked();
        SString before;
        ASSERT_TRUE(command.IsEnabledUndo(&before));
        const long steps = document.controller.GetUndoController().GetUndoCount();

        const SElementPtr element = cue->GetTrack()->GetElementAtTime(STime(1.0));
        const STime t = cue->GetArrangement()->GetSlot(1)->slotRange.GetStart() + STime(1.0);
        command.ClickParticle(element, SParticle(t, SParticle::eParticleSlot), SBitFlags(click.keys));
        Flush();
        EXPECT_NE(cue->GetArrangement()->GetSlot(1)->sectionMark, marked) << "the mark is toggled";
        EXPECT_EQ(cue->IsSectionLocked(), click.keys != 0 ? !locked : locked);
        SString menu;
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), "Undo " + Utf8(command.GetUndoName("CYCLE_SECTION")));
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps + 1);

        ASSERT_TRUE(command.Undo());
        Flush();
        SSeqElementSmart* back = AssembledCueAt(document.project, 1.0);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetArrangement(), nullptr);
        EXPECT_EQ(back->GetArrangement()->GetSlot(1)->sectionMark, marked);
        EXPECT_EQ(back->IsSectionLocked(), locked);
        EXPECT_TRUE(command.IsEnabledUndo(&menu));
        EXPECT_EQ(Utf8(menu), Utf8(before));
    }
}
} // namespace
