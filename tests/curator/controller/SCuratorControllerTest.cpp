// The Curator controller over the small demo library: what it tells its target at each step
// (a project opened into it, the replay after a change while playing, the jukebox's end
// rule, the messages it handles), the insertion into a document by message 11, and the projects it cannot preview.
#include "curator/CuratorFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/SCommandController.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "foundation/types/SCuratorShowStruct.h"
#include "foundation/types/SResult.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "assembly/blocking/SLayerMix.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/markers/SMarkerInfo.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using curator::CuratorTest;
using curator::RecordingTarget;
using Calls = std::vector<std::string>;

// Reads the raw bytes, with no line-ending translation, so that two readings can be compared
// exactly. A file that cannot be opened gives an empty string.
std::string FileContents(const SFileSpec& file)
{
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a freshly written demo library and two cues from it, one with three layers and
// one with a single layer. Both are records copied out of the catalogue, so they do not follow
// later changes there.
class CuratorControllerTest : public CuratorTest
{
protected:
    void SetUp() override
    {
        // Must come first: it creates the library environment whose common folder the demo library
        // is written into.
        CuratorTest::SetUp();
        ASSERT_TRUE(MakeDemoLibrary());
        m_Layered = Cue(3);
        m_Single = Cue(1);
        // Cue returns a blank record when the demo or the catalogue has no match, so the ID is
        // what shows that a cue was really found. A fatal failure here keeps the test body from
        // running.
        ASSERT_GT(m_Layered.GetCueID(), 0) << "the demo has a three-layer cue";
        ASSERT_GT(m_Single.GetCueID(), 0) << "the demo has a single-layer cue";
    }

    /** A project file holding the cues at the times (each 30 s), or a placeholder when none are given. */
    SFileSpec WriteProject(const char* name, const std::vector<std::pair<SCueInfo*, double>>& cues)
    {
        // Declared before the controller that works on it, so it is destroyed after it.
        SDocumentData document;
        SQVRProjectController controller(&document);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        EXPECT_NE(command, nullptr);
        if (cues.empty())
        {
            // A project with no cues at all is not what an empty list asks for; it stands for a
            // project with one lone placeholder.
            EXPECT_TRUE(command->AddPlaceHolder());
        }
        for (const auto& [cue, at] : cues)
            EXPECT_TRUE(command->InsertCue(*cue, SStretchSettings(), false, nullptr, STime(at), STime(30.0), false,
                                           nullptr, SSoundFileFlags()));
        // Delivers what the edits left waiting in the queue before the document is saved.
        Flush();
        const SFileSpec file = SFileSpec::FromNativePath((m_Library->Root() / name).string());
        // Save answers with an error code, and 0 is success.
        EXPECT_EQ(document.Save(file, false, nullptr, nullptr), 0);
        return file;
    }

    SCueInfo m_Layered;
    SCueInfo m_Single;
};

TEST_F(CuratorControllerTest, TellsItsTargetWhatHappenedStepByStep)
{
    // One recorder serves both controllers in this test. It is declared outside the inner block so
    // that it outlives the controller that opens the project.
    RecordingTarget target;
    Calls calls;
    {
        // A project with one cue opened into the Curator: step 6 of the load.
        const SFileSpec one = WriteOneCueProject("one.seq");
        SCuratorController opened;
        opened.SetNotificationTarget(&target);
        SResult result;
        ASSERT_TRUE(opened.OpenDocument(one, SBitFlags(), nullptr, &result));
        calls = target.Take();
        // Guards the index below, since size() - 2 would wrap round on a shorter list. Just the
        // last two calls are pinned; loading may report other things before them.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ((Calls{calls[calls.size() - 2], calls.back()}), (Calls{"DocumentOpened", "CueChanged"}));
        EXPECT_EQ(opened.GetCueInfo().GetCueID(), m_Layered.GetCueID());
        EXPECT_TRUE(opened.IsCreated());
        EXPECT_TRUE(opened.IsReplayRequested()) << "a host's cue plays again when the jukebox reaches its end";
        EXPECT_TRUE(m_Shown.empty());
    }
    SCuratorController curator;
    curator.SetNotificationTarget(&target);
    // Two possible senders for the playhead message further down: the Curator's private project,
    // whose messages count, and an unrelated one, whose messages must be ignored.
    SProjectController* own = curator.GetProjectController();
    SProjectController other;

    // A cue loaded while playing: the change stops it, and it plays again once delivered.
    ASSERT_TRUE(curator.SetCueInfo(m_Single, STime(20.0)));
    target.Take();
    curator.StartPlaying();
    ASSERT_TRUE(curator.IsPlaying());
    ASSERT_TRUE(curator.SetCueInfo(m_Layered, STime(20.0)));
    // The whole sequence has arrived by the time SetCueInfo returns, with no flush in between.
    EXPECT_EQ(target.Take(), (Calls{"PlayStopped", "TrackChanged", "PlayStarted"}));
    EXPECT_TRUE(curator.IsPlaying());
    // The engine stops by itself (the user stopped it elsewhere): the next tick tells the target.
    curator.GetProjectController()->GetCommandController()->StopPlaying();
    curator.OnPeriodicalAction();
    EXPECT_EQ(target.Take(), (Calls{"PlayStopped"}));
    EXPECT_FALSE(curator.IsPlaying());

    // The jukebox's end rule on the engine's clock: at 98 % of the length or later the cue
    // counts as played to its end; a length change while playing asks for a replay instead.
    curator.SetJukeboxMode(true);
    // With a cue of about 20 s the limit lies at 19.6 s: the rows stop at about 19.4, 19.61 and
    // 19.8 s. The second share is a little over 0.98, which leaves room for rounding. The third is
    // past the limit as well, but the requested replay takes precedence over choosing the next
    // cue.
    struct JukeboxRow
    {
        const char* name;
        double share;
        bool replay;
        Calls expected;
    };
    const std::vector<JukeboxRow> rows = {
        {"stopped at 97 %", 0.97, false, {"PlayStopped"}},
        {"stopped at 98 %", 0.9805, false, {"PlayStopped", "SelectNextCue"}},
        {"stopped at 99 % after a change", 0.99, true, {"PlayStopped", "PlayStarted"}},
    };
    for (const JukeboxRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SCommandController& command = *curator.GetProjectController()->GetCommandController();
        curator.StartPlaying();
        // Setting the length it already has is enough to count as a change while playing.
        if (row.replay)
            curator.SetLength(curator.GetLength());
        command.StopPlaying();
        // Puts the playhead where the engine is to have stopped. This comes after the stop and
        // before the tick, because the tick is what judges the position.
        ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(row.share * curator.GetLength().GetSeconds()), true, false));
        // Throws away the calls made by starting and locating, so that what follows comes from the
        // tick alone.
        target.Take();
        curator.OnPeriodicalAction();
        EXPECT_EQ(target.Take(), row.expected);
        // The replay row leaves the preview playing again, so it is stopped here before the next
        // use.
        curator.StopPlaying();
    }
    curator.SetJukeboxMode(false);

    // The messages, from the private project where they carry a sender.
    STime at(4.0);
    // These four carry no sender and reach the target in the order sent. The playhead message
    // names the private project as its sender and passes the time by address.
    SBroadcast::Get()->BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    SBroadcast::Get()->BroadcastGlobal(kMsgCartChanged, false, nullptr, nullptr);
    SBroadcast::Get()->BroadcastGlobal(kMsgLoginChanged, false, nullptr, nullptr);
    SBroadcast::Get()->BroadcastGlobal(kMsgAppModeChange, false, nullptr, nullptr);
    SBroadcast::Get()->Broadcast(kMsgPlayheadPosChanged, false, own, &at, nullptr);
    EXPECT_EQ(target.Take(),
              (Calls{"FramerateChanged", "CartChanged", "LoginChanged", "AppModeChange", "PlayheadPosChanged"}));

    // Show in Curator: a cue, then a range.
    SCuratorShowStruct show;
    // The kind decides what the receiver does with the struct. It is passed by address from the
    // stack, which works because the message is delivered during the call.
    show.m_lKind = SCuratorShowStruct::kShowCue;
    show.m_lCueId = m_Single.GetCueID();
    SBroadcast::Get()->Broadcast(kMsgShowInCurator, false, nullptr, &show, nullptr);
    calls = target.Take();
    ASSERT_FALSE(calls.empty());
    // Loading the cue may bring notifications of its own, so it is the last one that is checked.
    EXPECT_EQ(calls.back(), "SelectCueQueryLikeCue");
    EXPECT_EQ(curator.GetCueInfo().GetCueID(), m_Single.GetCueID());
    show.m_lKind = SCuratorShowStruct::kStartAndLength;
    show.m_Start = STime(12.0);
    show.m_Length = STime(25.0);
    SBroadcast::Get()->Broadcast(kMsgShowInCurator, false, nullptr, &show, nullptr);
    calls = target.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "StartAndLengthChanged");

    // The target is told of this as a track change; there is no separate notification for it.
    curator.NotifyPluginAvailability();
    EXPECT_EQ(target.Take(), (Calls{"TrackChanged"}));

    // Another project's playhead is none of the Curator's business.
    SBroadcast::Get()->Broadcast(kMsgPlayheadPosChanged, false, &other, &at, nullptr);
    // The same message with the same time was passed on above when the private project sent it, so
    // the sender alone makes the difference.
    EXPECT_EQ(target.Take(), Calls{});
}

/** A target that loads the next cue it is asked for at once, as the search panel selects it. */
class NextCueTarget : public RecordingTarget
{
public:
    // Must be set before the first SelectNextCue, which uses it without a check. It cannot be a
    // constructor argument of a target that is made before its curator.
    SCuratorController* curator = nullptr;
    SCueInfo next;
    void SelectNextCue() override
    {
        // Recorded before the cue is loaded, so SelectNextCue stands ahead of the calls that the
        // load causes.
        RecordingTarget::SelectNextCue();
        // Calls back into the curator while it is still inside its own notification, so the
        // curator has to allow a cue change at that point. The requested length is the target's
        // own, 30 s unless changed.
        curator->SetCueInfo(next, length);
    }
};

TEST_F(CuratorControllerTest, ACueChangeAndTheJukeboxsNextCuePlayAsSoonAsDeliveredWithoutWaitingForAClock)
{
    // No message loop runs here: nothing but the calls below may start the preview.
    SCuratorController curator;
    // Declared after the curator and so destroyed before it, which is why the curator is made to
    // forget it at the end.
    NextCueTarget target;
    target.curator = &curator;
    curator.SetNotificationTarget(&target);
    // The transport of the private project. It is checked next to the curator's own state, because
    // the curator could believe it is playing while the transport stands still.
    SCommandController& command = *curator.GetProjectController()->GetCommandController();
    ASSERT_TRUE(curator.SetCueInfo(m_Single, STime(20.0)));
    target.Take();

    // A cue change while playing: the private project plays the new cue from its start.
    curator.StartPlaying();
    ASSERT_TRUE(command.IsPlaying());
    ASSERT_TRUE(curator.SetCueInfo(m_Layered, STime(20.0)));
    EXPECT_EQ(target.Take(), (Calls{"PlayStopped", "TrackChanged", "PlayStarted"}));
    EXPECT_TRUE(curator.IsPlaying());
    EXPECT_TRUE(command.IsPlaying()) << "the transport plays the new cue";
    // The device is held still by the fixture, so the play time stays where playback began and can
    // be compared with 0.
    EXPECT_NEAR(curator.GetPlayTime().GetSeconds(), 0.0, 0.1) << "from its start";

    // The jukebox: the end of the cue selects the next one, which plays as soon as it is in.
    curator.SetJukeboxMode(true);
    target.next = m_Single;
    command.StopPlaying();
    ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(0.99 * curator.GetLength().GetSeconds()), true, false));
    target.Take();
    // A single tick runs the whole chain: it sees the stop at 99 % of the length, asks for the
    // next cue, the target loads it from inside that call, and the new cue starts.
    curator.OnPeriodicalAction();
    Calls calls = target.Take();
    // The engine's periodic work also announces where the playhead was put.
    calls.erase(std::remove(calls.begin(), calls.end(), "PlayheadPosChanged"), calls.end());
    EXPECT_EQ(calls, (Calls{"PlayStopped", "SelectNextCue", "TrackChanged", "PlayStarted"}));
    EXPECT_EQ(curator.GetCueInfo().GetCueID(), m_Single.GetCueID());
    EXPECT_TRUE(curator.IsPlaying());
    EXPECT_TRUE(command.IsPlaying()) << "the next cue plays";
    // The request to resume must be used up by the replay; left set, it would ask for playback
    // again at a later change.
    EXPECT_FALSE(curator.IsResumeAfterChange());
    curator.SetJukeboxMode(false);
    curator.StopPlaying();
    // The target is destroyed before the curator, so the pointer is taken back while both still
    // exist.
    curator.SetNotificationTarget(nullptr);
}

TEST_F(CuratorControllerTest, InsertingSendsOneMessageElevenAndTheDocumentGetsTheSameTrack)
{
    SCuratorController curator;
    ASSERT_TRUE(curator.SetCueInfo(m_Layered, STime(30.0)));
    // Still belongs to the curator. It is read again after the insertion as the model for the new
    // track, so the curator must stay alive until the end of the test.
    SSeqTrack* preview = curator.GetMainSmartElemTrack();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(curator.GetSmartElement(), nullptr);

    // The main window's side of message 11: the track goes into the front document.
    SDocumentData document;
    SQVRProjectController controller(&document);
    controller.Initialize();
    auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    ASSERT_NE(command, nullptr);
    RecordingListener window;
    // Plays the receiver's part in the message's contract: the first parameter is the track, the
    // second a pointer to the insertion time. Other messages are just recorded.
    window.m_Reaction = [command](const SBroadcastMessage& m) {
        if (m.m_Message == kMsgInsertTrack)
            command->InsertTrack(static_cast<SSeqTrack*>(m.m_pParam1), nullptr, false,
                                 *static_cast<const STime*>(m.m_pParam2), false, false, nullptr, true);
        return true;
    };
    // Delivers the messages left over from setting up the document and then forgets them, so the
    // count below starts from nothing.
    Flush();
    window.m_Seen.clear();
    // Lists the tracks that hang directly under the root. Layer tracks are children of a main
    // track and would otherwise be counted as extra insertions. The pointers are borrowed from the
    // document.
    const auto mainTracks = [&document] {
        SSeqTrack::TrackList tracks;
        document.GetTracks(tracks,
                           static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                           SSeqTrackBase::eTrackSearchAny);
        std::vector<SSeqTrack*> main;
        for (const auto& track : tracks)
            if (track->GetParentTrack() == document.GetRootTrack())
                main.push_back(dynamic_cast<SSeqTrack*>(track.get()));
        return main;
    };
    const std::vector<SSeqTrack*> before = mainTracks();

    curator.InsertIntoTimeline(STime(5.0));
    // Delivers whatever the insertion has queued before the messages are counted and the tracks
    // compared.
    Flush();
    int elevens = 0;
    for (const SBroadcastMessage& m : window.m_Seen)
        elevens += m.m_Message == kMsgInsertTrack;
    EXPECT_EQ(elevens, 1);

    // The document may already have tracks of its own, so the new one is found by leaving out the
    // pointers noted before the insertion.
    std::vector<SSeqTrack*> main;
    for (SSeqTrack* track : mainTracks())
        if (std::find(before.begin(), before.end(), track) == before.end())
            main.push_back(track);
    ASSERT_EQ(main.size(), 1u) << "exactly one new track";
    EXPECT_EQ(mainTracks().size(), before.size() + 1) << "and no other";
    SSeqTrack& placed = *main.front();
    // The usage must match apart from the preview bit, which marks the Curator's own track and may
    // not reach the document.
    EXPECT_EQ(placed.GetUsage(), preview->GetUsage() & ~SSeqTrackBase::eUsagePreview);
    ASSERT_EQ(placed.GetElementList().size(), preview->GetElementList().size());
    ASSERT_EQ(placed.GetElementList().size(), 1u);
    const SElementPtr& mine = placed.GetElementList().front();
    const SElementPtr& theirs = preview->GetElementList().front();
    EXPECT_EQ(mine->GetType(), theirs->GetType());
    // The inserted element starts at the time asked for and not at the preview's start, while its
    // length and source file are the preview's.
    EXPECT_NEAR(mine->GetStart().GetSeconds(), 5.0, 1e-5);
    EXPECT_NEAR(mine->GetLength().GetSeconds(), theirs->GetLength().GetSeconds(), 1e-5);
    EXPECT_EQ(mine->GetSourceFile(), theirs->GetSourceFile());
    // The element must still be a smart one in the document, showing the same version as the
    // preview. A null result would mean that it had been placed as some other kind of element.
    auto* smart = dynamic_cast<SSeqElementSmart*>(mine.get());
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->GetVersionIndex(), curator.GetSmartElement()->GetVersionIndex());
    EXPECT_EQ(placed.GetNumChildTracks(SSeqTrackBase::eUsageAudio, false),
              preview->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false))
        << "the layer tracks";
}

TEST_F(CuratorControllerTest, AProjectItCannotPreviewAnswersWithItsCodeAndStaysUntouchedOnDisk)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<SCueInfo*, double>> cues;
        bool answer;
        long code;
        size_t boxes;
    };
    // The first and last rows both have an empty cue list, and the expected answer tells them
    // apart: true writes a one-cue project, false a lone placeholder. The refusals differ too: the
    // placeholder brings up a message box, while several cues are refused with a code alone.
    const std::vector<Row> rows = {
        {"one cue", {}, true, 0, 0},
        {"several cues", {{&m_Layered, 0.0}, {&m_Single, 40.0}}, false, SCuratorController::kResultComplexProject, 0},
        {"a lone placeholder", {}, false, SCuratorController::kResultNoSourceFile, 1},
    };
    // Shared by the rows on purpose of their order: the first leaves a cue in the private project,
    // and the refusal in the second must have removed it, as IsCreated is then expected to be
    // false.
    SCuratorController curator;
    RecordingTarget target;
    curator.SetNotificationTarget(&target);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string name = std::string(row.name) + ".seq";
        const SFileSpec file = row.answer ? WriteOneCueProject(name.c_str()) : WriteProject(name.c_str(), row.cues);
        const std::string before = FileContents(file);
        m_Shown.clear();
        SResult result;
        EXPECT_EQ(curator.OpenDocument(file, SBitFlags(), nullptr, &result), row.answer);
        EXPECT_EQ(result.m_lErrorCode, row.code);
        // Fatal, because front() below needs at least one box.
        ASSERT_EQ(m_Shown.size(), row.boxes);
        if (row.boxes > 0)
        {
            EXPECT_NE(m_Shown.front().find("could not be opened as a project"), std::string::npos) << m_Shown.front();
        }
        EXPECT_EQ(FileContents(file), before) << "the file on disk";
        EXPECT_EQ(curator.IsCreated(), row.answer) << "the private project holds the cue only when it opened";
        // A refused project must release the broadcast queue just as an opened one does, or
        // messages queued later would stay undelivered.
        EXPECT_TRUE(SBroadcast::Get()->m_bPauseBroadcast == false) << "the queue is released";
    }
}

TEST_F(CuratorControllerTest, ACueWhoseFilesAreMissingLoadsNothingAndLeavesOtherProjectsAlone)
{
    SDocumentData document;
    SQVRProjectController controller(&document);
    controller.Initialize();
    Flush();
    // Exports the document as XML and keeps it as one string, so the later comparison covers
    // everything that would be saved. A failed export gives an empty string, which the assertion
    // after it catches.
    const std::string documentBefore = [&document] {
        SXMLDatabase xml;
        SDataBlock block;
        if (document.PrepareProjectForSave(xml) != 0 || !xml.ExportXMLString(block))
            return std::string();
        return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
    }();
    ASSERT_FALSE(documentBefore.empty());

    SCuratorController curator;
    RecordingTarget target;
    curator.SetNotificationTarget(&target);
    // Shows that the cue could be loaded up to this point, so the refusal below comes from
    // removing the file.
    ASSERT_TRUE(m_Single.IsOnline());
    ASSERT_TRUE(m_Single.GetPath().Exists());
    std::filesystem::remove(m_Single.GetPath().GetNativePath());
    // The test's own copy of the record still says online, so the curator has to find out from the
    // disk that the file is gone.
    EXPECT_FALSE(curator.SetCueInfo(m_Single, STime(30.0)));
    Flush();
    EXPECT_FALSE(curator.IsCreated());
    EXPECT_EQ(curator.GetMainSmartElemTrack(), nullptr);
    // Taken once and kept, because taking empties the recorder and the full list is compared again
    // at the end.
    const Calls calls = target.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "TrackChanged"), 0) << "no element was built";
    // Nothing to drag or insert.
    EXPECT_EQ(curator.GetDragDropContainer(nullptr), nullptr);
    // Starts listening just before the insertion, so it is this call that is checked for sending a
    // track.
    RecordingListener window;
    curator.InsertIntoTimeline(STime(0.0));
    Flush();
    for (const SBroadcastMessage& m : window.m_Seen)
        EXPECT_NE(m.m_Message, kMsgInsertTrack);
    SXMLDatabase xml;
    SDataBlock block;
    // Exported a second time into a new database and block, so nothing of the first export can
    // make the two equal.
    ASSERT_EQ(document.PrepareProjectForSave(xml), 0);
    ASSERT_TRUE(xml.ExportXMLString(block));
    EXPECT_EQ(std::string(static_cast<const char*>(block.GetPtr()), block.GetSize()), documentBefore)
        << "the document is untouched";
    // The library learnt that the cue is offline; the controller read it again and reloaded it
    // (nothing to load), and the search panel re-queries.
    EXPECT_EQ(calls, (Calls{"DatabaseChanged(1)"}));
    // The curator now holds a record read again from the library, unlike the test's copy.
    EXPECT_FALSE(curator.GetCueInfo().IsOnline());
}

TEST_F(CuratorControllerTest, TheDragCarriesTheMainTrackAndTheCue)
{
    SCuratorController curator;
    ASSERT_TRUE(curator.SetCueInfo(m_Layered, STime(30.0)));
    // Never shown; it serves as an address that the payload has to hand back as its source.
    juce::Component window;
    SDragDropContainer::Ptr payload = curator.GetDragDropContainer(&window);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetKind(), SDragDropContainer::kKindTrack);
    // The payload holds the curator's own track and not a copy, as comparing the pointers shows. A
    // drag therefore refers to the preview as it stands in the private project.
    EXPECT_EQ(payload->GetTrack(), curator.GetMainSmartElemTrack());
    EXPECT_TRUE(payload->GetFlag());
    EXPECT_EQ(payload->GetCueId(), m_Layered.GetCueID());
    EXPECT_EQ(payload->GetSourceWindow(), &window);
}
} // namespace

namespace
{
using curator::CuratorTest;

// Works on the markers of a fresh private project and loads no cue, so the plain fixture without a
// demo library is enough.
TEST_F(CuratorTest, TheMarkersForHostsPairAPlaceholderWithItsEndMarker)
{
    SCuratorController curator;
    SSeqTrackEdit* markers = curator.GetProjectData()->GetMasterMarkerTrack();
    ASSERT_NE(markers, nullptr);
    struct Mark
    {
        const char* name;
        double at;
        SElementMarker::eMarkerType type;
        SElementMarker::eMarkerSubType subType;
    };
    // Pairing looks first for the same name with " end" in small letters, and that closing marker
    // is then left out of the list. A closing marker found in another way stays listed: "Out" ends
    // "Lonely", 26 - 20 = 6 s, and still has its own entry. "Hit" lies between these two but is no
    // closing marker, so it does not end "Lonely".
    const Mark marks[] = {
        {"Scene", 2.0, SElementMarker::eMarkerMusicIn, SElementMarker::eMarkerPlaceholder},
        {"Scene end", 7.0, SElementMarker::eMarkerMusicOut, SElementMarker::eMarkerPlaceholder},
        {"Chase", 10.0, SElementMarker::eMarkerMusicIn, SElementMarker::eMarkerPlaceholder},
        {"Chase END", 14.5, SElementMarker::eMarkerMusicOut, SElementMarker::eMarkerPlaceholder},
        {"Lonely", 20.0, SElementMarker::eMarkerMusicIn, SElementMarker::eMarkerChapter},
        {"Hit", 21.0, SElementMarker::eMarkerPlain, SElementMarker::eMarkerOrdinary},
        {"Out", 26.0, SElementMarker::eMarkerMusicOut, SElementMarker::eMarkerChapter},
        {"Open", 30.0, SElementMarker::eMarkerMusicIn, SElementMarker::eMarkerOrdinary},
    };
    for (const Mark& mark : marks)
    {
        auto marker = std::make_shared<SElementMarker>();
        marker->SetName(FromUtf8(mark.name));
        marker->SetMarkerType(mark.type);
        marker->SetMarkerSubType(mark.subType);
        markers->AddElement(marker, mark.at);
    }
    std::vector<SMarkerInfo> out;
    // Name, start and duration are put into one string per marker, so a single comparison checks
    // the pairing, the values and the order.
    curator.GetMarkerInfo(out);
    std::vector<std::string> listed;
    for (const SMarkerInfo& info : out)
        listed.push_back(Utf8(info.GetName()) + "@" + juce::String(info.GetStart().GetSeconds(), 1).toStdString() +
                         "+" + juce::String(info.GetDuration().GetSeconds(), 1).toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "Scene@2.0+5.0",      // closed by "Scene end", which is not listed
                          "Chase@10.0+4.5",     // the suffix in capitals closes it ...
                          "Chase END@14.5+0.0", // ... but is listed itself
                          "Lonely@20.0+6.0",    // no " end" of its name: the first later closing of its kind
                          "Hit@21.0+0.0",
                          "Out@26.0+0.0",
                          "Open@30.0+0.0", // nothing closes it
                      }));
}
} // namespace

namespace
{
TEST_F(CuratorControllerTest, ThePreviewTakesItsLengthVariationMoodMixLoopingAndVolume)
{
    SCuratorController curator;
    ASSERT_TRUE(curator.SetCueInfo(m_Layered, STime(30.0)));
    // Kept for its address alone, to tell whether the element is built anew.
    SElementBase* before = curator.GetElement().get();
    EXPECT_TRUE(curator.SetCueInfo(m_Layered, STime(45.0))) << "the same cue again";
    EXPECT_EQ(curator.GetElement().get(), before) << "is not built again";
    // The 45 s passed with the same cue are ignored along with the rebuild. Changing the length of
    // a loaded cue is the task of SetLength.
    EXPECT_NEAR(curator.GetLength().GetSeconds(), 30.0, 1e-3);

    EXPECT_TRUE(curator.IsLengthChangeable(STime(45.0)));
    // The length it already has does not count as a change.
    EXPECT_FALSE(curator.IsLengthChangeable(STime(30.0)));
    curator.SetLength(STime(45.0));
    EXPECT_NEAR(curator.GetLength().GetSeconds(), 45.0, 1e-3);
    EXPECT_TRUE(curator.IsExportEnabled());
    EXPECT_TRUE(curator.IsPlayable());

    SSeqElementSmart* smart = curator.GetSmartElement();
    ASSERT_NE(smart, nullptr);
    // Variations are counted from 0, so number 1 needs at least two versions.
    ASSERT_GT(smart->GetNumOfVersions(), 1);
    EXPECT_TRUE(curator.SetVariation(1));
    // The element is fetched again after the change, so the check does not depend on the earlier
    // pointer still being the current one.
    EXPECT_EQ(curator.GetSmartElement()->GetVersionIndex(), 1);

    // Moods: a preset by number, then a custom mix.
    SMixParam* point = curator.GetMixParam();
    ASSERT_NE(point, nullptr);
    std::vector<SLayerMix> mixes;
    // More than one mix is needed for preset number 1 to exist. The mix point is also fetched anew
    // after each change below.
    ASSERT_GT(point->GetMixes(mixes), 1) << "the demo cue has preset mixes";
    curator.SetMixInfo(1);
    ASSERT_NE(curator.GetMixParam(), nullptr);
    EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), 1);
    EXPECT_FALSE(curator.GetMixParam()->IsCustom());
    SLayerMix custom;
    // Fills all layers first, since it would overwrite the single value set on the next line.
    custom.SetAll(0.5f);
    custom.SetLayerValue(0, 0.25f);
    curator.SetCustomMixInfo(custom);
    EXPECT_TRUE(curator.GetMixParam()->IsCustom());
    EXPECT_FLOAT_EQ(curator.GetMixParam()->GetMix().GetLayerValue(0), 0.25f);

    // Looping: the element's loopable flag follows.
    curator.SetLooping(true);
    EXPECT_NE(curator.GetSmartElement()->GetElementFlags() & SCommandController::kLoopableFlag, 0u);
    curator.SetLooping(false);
    EXPECT_EQ(curator.GetSmartElement()->GetElementFlags() & SCommandController::kLoopableFlag, 0u);

    // Volume: the slider's square-root scale, snapping to unity near it.
    curator.SetVolume(0.99f);
    // Compared exactly: squared, 0.99 would give 0.9801, so a plain 1.0 shows the snap.
    EXPECT_EQ(curator.GetProjectData()->GetSoundTrackVolume(), 1.0f);
    curator.SetVolume(0.5f);
    // The stored volume is the square of the slider, 0.5 × 0.5 = 0.25, and reading it back takes
    // the root again.
    EXPECT_FLOAT_EQ(curator.GetProjectData()->GetSoundTrackVolume(), 0.25f);
    EXPECT_FLOAT_EQ(curator.GetVolume(), 0.5f);

    // The playhead by fraction, clamped.
    curator.LocatePlayPos(0.5f);
    // Fractions are of the length set above: half of 45 s is 22.5 s. Beyond either end the
    // playhead stops at 45 s or at 0.
    EXPECT_NEAR(curator.GetPlayTime().GetSeconds(), 22.5, 1e-3);
    curator.LocatePlayPos(2.0f);
    EXPECT_NEAR(curator.GetPlayTime().GetSeconds(), 45.0, 1e-3);
    curator.LocatePlayPos(-1.0f);
    EXPECT_NEAR(curator.GetPlayTime().GetSeconds(), 0.0, 1e-3);
}
} // namespace

namespace
{
TEST_F(CuratorControllerTest, TheMixCanBeAdjustedOnlyWhileTheCueOffersMoods)
{
    SCuratorController curator;
    EXPECT_FALSE(curator.IsAdjustMixEnabled()) << "no cue";
    // Each step loads a cue (or none) and says whether its mix can be adjusted then.
    const struct
    {
        const char* step;
        const SCueInfo* cue;
        bool adjustable;
    } steps[] = {
        {"the three-layer cue", &m_Layered, true},
        {"no cue", nullptr, false},
        // It can be exported, but its mix point offers no mood to choose.
        {"the single-layer cue", &m_Single, false},
        {"the three-layer cue again", &m_Layered, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        // A blank record stands for no cue. The result is not checked, since that step has nothing
        // to load.
        curator.SetCueInfo(s.cue != nullptr ? *s.cue : SCueInfo(), STime(30.0));
        EXPECT_EQ(curator.IsAdjustMixEnabled(), s.adjustable);
        if (s.cue == &m_Single)
        {
            EXPECT_TRUE(curator.IsExportEnabled());
        }
        // Without an adjustable mix there may be no mix point to ask, as in the step without a
        // cue.
        if (!s.adjustable)
            continue;
        // Offered, it has moods to choose among.
        ASSERT_NE(curator.GetMixParam(), nullptr);
        std::vector<SLayerMix> moods;
        EXPECT_GT(curator.GetMixParam()->GetMixes(moods), 0);
    }
}
} // namespace
