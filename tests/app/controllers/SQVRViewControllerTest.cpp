// The view controller of a timeline document against recording panes: which project messages
// reach which pane in which order, the playhead shown, scrubbing and the drag ghost against
// the sound controller's state, the zoom steps, the deselect-all widening, the drops' targets
// and the header and scroll requests.
#include "app/controllers/ControllerFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/ViewPaneFakes.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/STrackChange.h"
#include "sequence/tracks/SViewExtras.h"

namespace
{
// The using declarations make the two helpers public, so that QVRViewControllerDocument, which
// does not derive from the fixture, can call them.
class ViewControllerTest : public ControllerTest
{
public:
    using ControllerTest::AddTrack;
    using ControllerTest::Place;
};

/** A timeline document with two named tracks, a clip on the first, its controllers and fake panes. */
struct QVRViewControllerDocument
{
    explicit QVRViewControllerDocument(ViewControllerTest& test) : controller(&project)
    {
        a = ViewControllerTest::AddTrack(project);
        a->SetName(SString(u"A"));
        b = ViewControllerTest::AddTrack(project);
        b->SetName(SString(u"B"));
        // The clip starts at 0 on track A; track B stays empty.
        clip = test.Place(*a, 0.0);
        // The changes made by the setup go out before the controller is initialized, so that they
        // are not still waiting when a test attaches its panes and starts to read their log.
        SBroadcast::Get()->BroadcastAllWaiting();
        controller.Initialize();
        view = controller.GetViewController();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    // The project is declared before the controller, which takes its address in the constructor.
    // Members are destroyed in reverse order, so the controller also goes first; swapping the two
    // lines would break both.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRViewController* view = nullptr;
    SQVRCommandController* command = nullptr;
    std::shared_ptr<SSeqTrack> a;
    std::shared_ptr<SSeqTrack> b;
    std::shared_ptr<Piece> clip;
};

// Broadcast parameters are pointers, so a plain number such as the undo status 1 has to travel as
// one. The step through uintptr_t matches the width of a pointer where unsigned long is narrower,
// as on 64-bit Windows.
void* Param(unsigned long value)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

/** The calls of a log as a sorted list: what reached the panes, whatever the order of the calls. */
std::vector<std::string> Reached(const std::string& log)
{
    // "b|a" becomes the list a, b. Duplicates are kept, so a pane called twice does not compare
    // equal to a pane called once.
    std::vector<std::string> calls;
    if (!log.empty())
    {
        juce::StringArray parts;
        parts.addTokens(juce::String(log), "|", "");
        for (const juce::String& part : parts)
            calls.push_back(part.toStdString());
    }
    std::sort(calls.begin(), calls.end());
    return calls;
}

// Most rows come in pairs: the same message from the document's own controller and from a second
// one, where the second must leave the log empty. The exceptions are show wave, wave data and
// frame rate, which arrive with a foreign sender or none and still reach the panes.
TEST_F(ViewControllerTest, ProjectMessagesReachThePanesOfTheirOwnProjectOnly)
{
    QVRViewControllerDocument doc(*this);
    SDocumentData otherProject;
    SQVRProjectController other(&otherProject);
    other.Initialize();
    panes::Set fakes(*doc.view);
    // Fixes the preference whose value the show wave row expects to see, as the 0 in
    // lanes.SetShowWave(0).
    SUserPrefs::Get()->SetShowWave(false);
    SSoundFile* const file = &m_File;
    SSeqTrack* const track = doc.a.get();
    // Three cases of the playhead: 2.5 is passed on as it is, -0.5 is raised to 0, and -0.000001
    // counts as equal to 0 and so goes through unchanged, printed as -1e-06.
    const STime late(2.5);
    const STime early(-0.5);
    const STime barely(-0.000001);

    // Messages 5 and 6 carry their change record's own flags: those rows call the handler.
    SMessageId* const own = &doc.controller;
    SMessageId* const foreign = &other;
    // The message, sender and parameter are captured by value, but the parameter is only a
    // pointer. The times it points to are locals of the test and outlive the rows, which run
    // further down.
    const auto send = [](eBroadcastMessage message, SMessageId* sender, void* p1) {
        return [=] { SBroadcast::Get()->Broadcast(message, false, sender, p1, nullptr); };
    };
    SQVRViewController& view = *doc.view;
    // The view is captured by reference and the flags are made anew at each call, so no row can
    // hand changed flags to the next.
    const auto trackChanged = [&view](SProjectController* sender, SSeqTrackBase* changed) {
        return [&view, sender, changed] {
            SBitFlags flags(STrackChange::kElementSelection);
            view.OnTrackChanged(sender, changed, flags);
        };
    };
    const auto documentChanged = [&view](SProjectController* sender) {
        return [&view, sender] { view.OnDocumentChanged(sender, SBitFlags(STrackChange::kLoading)); };
    };
    struct Row
    {
        const char* name;
        std::function<void()> message;
        std::string calls;
    };
    // Built with the same helper for the expected text of all three panes, so that the rows do not
    // depend on the flag's numeric value.
    const std::string selection = panes::Hex(SBitFlags(STrackChange::kElementSelection));
    const std::vector<Row> rows = {
        {"opened", send(kMsgDocumentOpened, own, nullptr), "ruler.Initialize|lanes.Initialize|header.Initialize"},
        {"another document opened", send(kMsgDocumentOpened, foreign, nullptr), ""},
        {"document changed", documentChanged(&doc.controller),
         "header.OnDocumentChanged(" + panes::Hex(SBitFlags(STrackChange::kLoading)) + ")|lanes.AdjustTimelineStartEnd"},
        {"another document changed", documentChanged(&other), ""},
        {"track changed", trackChanged(&doc.controller, track),
         "header.TrackChanged(A," + selection + ")|ruler.TrackChanged(A," + selection + ")|lanes.TrackChanged(A," +
             selection + ")"},
        {"no track", trackChanged(&doc.controller, nullptr), ""},
        {"another document's track", trackChanged(&other, track), ""},
        {"playhead", send(kMsgPlayheadPosChanged, own, const_cast<STime*>(&late)),
         "lanes.PlayheadPosChange(2.5)|ruler.PlayheadPosChange(2.5)|header.PlayheadPosChange(2.5)"},
        {"playhead before 0", send(kMsgPlayheadPosChanged, own, const_cast<STime*>(&early)),
         "lanes.PlayheadPosChange(0)|ruler.PlayheadPosChange(0)|header.PlayheadPosChange(0)"},
        {"playhead within the tolerance of 0", send(kMsgPlayheadPosChanged, own, const_cast<STime*>(&barely)),
         "lanes.PlayheadPosChange(-1e-06)|ruler.PlayheadPosChange(-1e-06)|header.PlayheadPosChange(-1e-06)"},
        {"playhead without a time", send(kMsgPlayheadPosChanged, own, nullptr),
         "lanes.PlayheadPosChange(0)|ruler.PlayheadPosChange(0)|header.PlayheadPosChange(0)"},
        {"another document's playhead", send(kMsgPlayheadPosChanged, foreign, const_cast<STime*>(&late)), ""},
        {"reference video", send(kMsgRefVideoChanged, own, nullptr), "ruler.OnRefVideoChanged"},
        {"another document's video", send(kMsgRefVideoChanged, foreign, nullptr), ""},
        {"undo begins", send(kMsgUndoRedoStatus, own, Param(1)), "header.RemoveAll"},
        {"undo ends", send(kMsgUndoRedoStatus, own, Param(0)), ""},
        {"another document's undo", send(kMsgUndoRedoStatus, foreign, Param(1)), ""},
        {"show wave, from any document", send(kMsgShowWaveData, foreign, nullptr), "lanes.SetShowWave(0)|lanes.Invalidate"},
        {"wave data loaded", send(kMsgWaveDataLoaded, nullptr, file), "lanes.WaveDataLoaded"},
        {"wave data of no file", send(kMsgWaveDataLoaded, nullptr, nullptr), ""},
        {"frame rate", send(kMsgFramerateChanged, nullptr, nullptr), "corner.Invalidate|ruler.Invalidate|lanes.Invalidate"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Throws away whatever was logged before this row, so the next Take holds only the calls
        // of the row's own message.
        fakes.Take();
        row.message();
        // Both sides are sorted, so the order in which a row lists its panes does not matter. No
        // Flush comes in between: the calls have to be made before the message's Broadcast or
        // handler returns.
        EXPECT_EQ(Reached(fakes.Take()), Reached(row.calls));
    }

    // A real change of the track reaches the three panes through the broadcaster.
    doc.a->SetName(SString(u"Renamed"));
    Flush();
    // A real rename brings its own change flags, so the log is searched only for the start of each
    // pane's call, with the new name.
    const std::string renamed = fakes.Take();
    for (const char* pane : {"header", "ruler", "lanes"})
        EXPECT_NE(renamed.find(std::string(pane) + ".TrackChanged(Renamed"), std::string::npos) << pane << ": " << renamed;

    // The owner passes playback's position action on; a stop action shows nothing.
    doc.controller.OnSequencePlaybackAction(&doc.controller, kSequencePlaybackUpdatePosition, &early);
    // The position given is -0.5, so the playback path must raise it to 0 just as the broadcast
    // path does.
    EXPECT_EQ(Reached(fakes.Take()),
              Reached("lanes.PlayheadPosChange(0)|ruler.PlayheadPosChange(0)|header.PlayheadPosChange(0)"));
    doc.controller.OnSequencePlaybackAction(&doc.controller, kSequencePlaybackStop, nullptr);
    EXPECT_EQ(fakes.Take(), "");
}

TEST_F(ViewControllerTest, UndoAndRedoEmptyTheHeaderColumnBeforeTheRestore)
{
    QVRViewControllerDocument doc(*this);
    panes::Set fakes(*doc.view);
    // The rows must be gone by the time the restore's changes arrive.
    doc.a->SetSelected(true);
    // RenameTrack is given no track and works on the selected one, so the selection is made and
    // delivered first.
    Flush();
    ASSERT_TRUE(doc.command->RenameTrack(SString(u"Renamed")));
    // Discards the calls caused by the selection and the rename; what follows in the log belongs
    // to the undo alone.
    fakes.Take();
    ASSERT_TRUE(doc.command->Undo());
    const std::string undo = fakes.Take();
    // rfind with position 0 can match only at the very start, so this checks that RemoveAll is the
    // first call of all. A plain find would also accept it after the track changes.
    ASSERT_EQ(undo.rfind("header.RemoveAll", 0), 0u) << undo;
    EXPECT_NE(undo.find("TrackChanged"), std::string::npos) << "the restore's changes follow: " << undo;
    EXPECT_EQ(Utf8(doc.a->GetName()), "A");
    ASSERT_TRUE(doc.command->Redo());
    EXPECT_EQ(fakes.Take().rfind("header.RemoveAll", 0), 0u);
}

// The steps go to the next multiple of ten, but stop at the fitting zoom if that comes first. With
// a fit of 47, zooming in from 42 gives 47 and then 50; zooming out from 50 gives 47, then 40,
// then 30. The results stay within 0 and 100, and a step at either limit returns the limit.
TEST_F(ViewControllerTest, ZoomStepsStopOnceAtTheZoomThatFitsTheProject)
{
    QVRViewControllerDocument doc(*this);
    panes::Set fakes(*doc.view);
    // A left edge other than 0 makes the project's end differ from its length, so that the range
    // check further down can tell the two apart.
    doc.project.SetLeftEdgeOffset(STime(3600.0));
    Flush();
    // What the fake lanes answer when asked for the zoom that fits a range. It lies between two
    // tens, so the extra stop shows up in the steps.
    fakes.lanes.fitZoom = 47;
    struct Step
    {
        bool in;
        unsigned long from;
        unsigned long to;
    };
    const std::vector<Step> steps = {
        {true, 42, 47}, {true, 47, 50}, {false, 50, 47}, {false, 47, 40}, {false, 40, 30},
        {true, 95, 100}, {true, 100, 100}, {false, 0, 0}, {false, 5, 0}, {true, 0, 10},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.in ? doc.view->GetZoomInVal(s.from) : doc.view->GetZoomOutVal(s.from), s.to)
            << (s.in ? "in from " : "out from ") << s.from;
    // The fit is asked for the project's whole length from its left edge.
    fakes.Take();
    doc.view->GetZoomInVal(42);
    // The end is the left edge plus the length. Passing the length alone would ask for a range
    // that ends long before its start at 3600.
    const std::string end = panes::Seconds(STime(3600.0) + doc.project.GetProjectLength());
    EXPECT_EQ(fakes.Take(), "lanes.CalcZoomForRange(3600," + end + ")");

    // The zoom lives in the root track's view settings.
    EXPECT_EQ(doc.view->GetProjectZoom(), SViewExtras::kDefaultZoom);
    // Until this call the zoom reads as the default, so the change to 20 is shown to come from the
    // setter.
    doc.view->SetProjectZoom(20);
    EXPECT_EQ(doc.view->GetProjectZoom(), 20u);
}

TEST_F(ViewControllerTest, AProjectWithoutViewSettingsHasZoom75AndKeepsIt)
{
    // A plain SProjectData is used here in place of the SDocumentData of the other tests. Its zoom
    // has nowhere to be stored, so the getter falls back to 75 and the setter must return without
    // effect.
    SProjectData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    SQVRViewController* view = controller.GetViewController();
    EXPECT_EQ(view->GetProjectZoom(), 75u);
    view->SetProjectZoom(20);
    EXPECT_EQ(view->GetProjectZoom(), 75u);
}

/** A document on a device whose gate stays shut: playback runs and never advances. */
class ScrubTest : public ViewControllerTest
{
protected:
    // The base SetUp runs first and the held device is put in place after it, before a test
    // creates its controllers. Since the time does not advance during playback, the tests can
    // compare the playhead with the scrubbed time to within a millisecond even after a resume.
    void SetUp() override
    {
        ViewControllerTest::SetUp();
        CVirtualDeviceConfig device = VirtualDevice("Held Device");
        device.realTime = false;
        device.gate = [] { return false; };
        CVirtualAudioIODeviceType::setDevices({device});
    }
};

TEST_F(ScrubTest, AScrubPausesPlaybackUntilTheFinalMoveAndResumesFromThere)
{
    // One call of SetPlayheadPos and whether playback should be running after it.
    struct Move
    {
        double time;
        bool final;
        bool playing; ///< afterwards
    };
    struct Row
    {
        const char* name;
        bool playing;
        std::vector<Move> moves;
    };
    // In the first row the move to 0.2 pauses playback, 0.4 leaves it paused and the final 0.6
    // starts it again. The second row shows that a final move does not start what was not playing.
    // The third has no earlier move to pause anything and must still end playing. The fourth
    // repeats the scrub, so the remembered state has to be taken afresh after each resume.
    const std::vector<Row> rows = {
        {"while playing", true, {{0.2, false, false}, {0.4, false, false}, {0.6, true, true}}},
        {"while stopped", false, {{0.2, false, false}, {0.4, false, false}, {0.6, true, false}}},
        {"one final move while playing", true, {{0.6, true, true}}},
        {"twice over while playing", true, {{0.2, false, false}, {0.3, true, true}, {0.5, false, false}, {0.6, true, true}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRViewControllerDocument doc(*this);
        SSoundController& sound = *doc.controller.GetSoundController();
        ASSERT_NE(sound.GetSoundEngine(), nullptr);
        // The starting time differs from every target in the rows, so a move that does nothing
        // would be noticed.
        sound.SetTime(STime(0.1), true);
        if (row.playing)
        {
            ASSERT_TRUE(sound.Play(false));
        }
        for (const Move& move : row.moves)
        {
            doc.view->SetPlayheadPos(STime(move.time), move.final);
            EXPECT_EQ(sound.IsPlaying(), move.playing) << "after the move to " << move.time;
            EXPECT_NEAR(doc.view->GetPlayheadPos().GetSeconds(), move.time, 1e-3);
        }
        // Playback may still be running after a final move; it is stopped before the row's
        // document goes away.
        sound.Stop();
    }
}

// The first drag step asks the ruler for a ghost and marks the drag; later steps only move the
// playhead. The reset erases the ghost and clears the mark, so a second reset has nothing left to
// do.
TEST_F(ScrubTest, ADragKeepsOneGhostOfThePlayheadAndNoneWhilePlaying)
{
    QVRViewControllerDocument doc(*this);
    panes::Set fakes(*doc.view);
    SSoundController& sound = *doc.controller.GetSoundController();
    sound.SetTime(STime(0.1), true);
    doc.view->SetPlayheadPosElemDrag(STime(0.3));
    doc.view->SetPlayheadPosElemDrag(STime(0.5));
    EXPECT_EQ(fakes.Take(), "ruler.SetCurrAsPlayheadGhostPos");
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 0.5, 1e-3);
    doc.view->ResetPlayheadElemDrag();
    doc.view->ResetPlayheadElemDrag();
    EXPECT_EQ(fakes.Take(), "ruler.ErasePlayheadGhost");

    // A drag from outside is marked by the lanes: the playhead follows without a ghost.
    doc.view->SetElementDrag(true);
    doc.view->SetPlayheadPosElemDrag(STime(0.7));
    EXPECT_EQ(fakes.Take(), "");
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 0.7, 1e-3);
    doc.view->ResetPlayheadElemDrag();
    // The log is emptied without a check: this test does not settle what the reset tells the ruler
    // after a drag that had no ghost.
    fakes.Take();

    ASSERT_TRUE(sound.Play(false));
    // During playback the step must leave three things alone: the ruler's ghost, the playhead,
    // which stays at 0.7, and the drag mark, checked below.
    doc.view->SetPlayheadPosElemDrag(STime(0.2));
    EXPECT_EQ(fakes.Take(), "");
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 0.7, 1e-3) << "the playhead stays while playing";
    EXPECT_FALSE(doc.view->IsElementDrag());
    sound.Stop();
}

TEST_F(ViewControllerTest, EachDeselectAllTakesItsKindAndWithAllEveryKind)
{
    using Op = void (SQVRViewController::*)(bool);
    struct Row
    {
        const char* name;
        // A pointer to the view's method. All four have the same signature, so one loop can run
        // them with and without the widening flag.
        Op op;
        bool all;
        // Whether the clip, the marker and the volume point should still be selected after the
        // call.
        bool elementLeft, markerLeft, pointLeft;
    };
    // Without the flag a method clears its own kind and leaves the others. The document has no mix
    // selected, so for mixes the plain call must leave all three alone, while the widened call
    // must clear all three.
    const std::vector<Row> rows = {
        {"elements", &SQVRViewController::DeselectAllElements, false, false, true, true},
        {"elements and all", &SQVRViewController::DeselectAllElements, true, false, false, false},
        {"markers", &SQVRViewController::DeselectAllMarkers, false, true, false, true},
        {"markers and all", &SQVRViewController::DeselectAllMarkers, true, false, false, false},
        {"volume points", &SQVRViewController::DeselectAllVolumePoints, false, true, true, false},
        {"volume points and all", &SQVRViewController::DeselectAllVolumePoints, true, false, false, false},
        {"mixes", &SQVRViewController::DeselectAllMixes, false, true, true, true},
        {"mixes and all", &SQVRViewController::DeselectAllMixes, true, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRViewControllerDocument doc(*this);
        auto marker = std::make_shared<SElementMarker>();
        doc.project.GetMasterMarkerTrack()->AddElement(marker, STime(1.0));
        ASSERT_TRUE(doc.a->GetVolumeTrack()->AddParam(STime(0.5), 0.5f, true));
        const SParamPtr point = doc.a->GetVolumeTrack()->GetParam(0UL);
        ASSERT_NE(point, nullptr);
        // The three are selected on the objects themselves, since a selection made through a
        // command could take the place of another and spoil the starting state.
        doc.clip->SetSelected(true);
        marker->SetSelected(true);
        point->SetSelected(true);
        Flush();
        (doc.view->*row.op)(row.all);
        Flush();
        EXPECT_EQ(doc.clip->IsSelected(), row.elementLeft);
        EXPECT_EQ(marker->IsSelected(), row.markerLeft);
        EXPECT_EQ(point->IsSelected(), row.pointLeft);
    }
}

TEST_F(ViewControllerTest, VolumePointEditsAreTheCommandsUndoSteps)
{
    QVRViewControllerDocument doc(*this);
    SParamTrack* volume = doc.a->GetVolumeTrack();
    doc.clip->SetSelected(true);
    Flush();
    // The steps are counted from here, so the check at the end depends only on the two edits made
    // in between.
    const long steps = doc.controller.GetUndoController().GetUndoCount();

    ASSERT_TRUE(doc.view->AddVolumePoint(volume, STime(2.0), 0.5f));
    Flush();
    // The new point is looked up by its time, as AddVolumePoint returns only whether it succeeded.
    const SParamPtr point = volume->GetParam(STime(2.0), SParamTrackBase::eParamAt, true);
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->IsSelected());
    EXPECT_FALSE(doc.clip->IsSelected()) << "a new point takes the selection";
    ASSERT_TRUE(doc.view->SetVolumePoint(point, STime(3.0), 0.25f));
    Flush();
    // The pointer taken before the move is read again, so the edit must change the existing point
    // and not put a new one in its place.
    EXPECT_NEAR(point->GetStart(false).GetSeconds(), 3.0, 1e-5);
    // One step for adding the point and one for moving it.
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), steps + 2);

    doc.view->SelectVolumePoint(point, false);
    EXPECT_FALSE(point->IsSelected());
    doc.view->SelectVolumePoint(point, true);
    EXPECT_TRUE(point->IsSelected());
}

TEST_F(ViewControllerTest, DropsPassOnlySequenceTracksAndNeverSearchTheProject)
{
    QVRViewControllerDocument doc(*this);
    doc.command->DeleteAllAudioTracks();
    auto target = ViewControllerTest::AddTrack(doc.project);
    target->SetName(SString(u"Target"));
    // A selected track that the landing rules would search for must not be taken.
    auto elsewhere = ViewControllerTest::AddTrack(doc.project);
    elsewhere->SetName(SString(u"Elsewhere"));
    elsewhere->SetSelected(true);
    Flush();
    // The first child of the root track serves as the wrong target. The assertion below makes sure
    // that it really is no SSeqTrack; otherwise the drop would test nothing.
    const std::shared_ptr<SSeqTrackBase> markers = doc.project.GetRootTrack()->GetChildTrackList().front();
    ASSERT_EQ(dynamic_cast<SSeqTrack*>(markers.get()), nullptr) << "the master's first child is no sequence track";

    // The marker track is no target: the position track takes the file.
    ASSERT_TRUE(doc.view->InsertSoundFileIntoTrack(&m_File, markers, STime(4.0), STime(-1.0), target));
    Flush();
    ASSERT_EQ(target->GetNumElements(), 1u);
    EXPECT_NEAR(target->GetElementList().front()->GetStart().GetSeconds(), 4.0, 1e-5);
    EXPECT_EQ(elsewhere->GetNumElements(), 0u);
    // A drop without a file or cue is refused even though the track under it would be a valid
    // target.
    EXPECT_FALSE(doc.view->InsertSoundFileIntoTrack(nullptr, target, STime(4.0), STime(-1.0), target));
    EXPECT_FALSE(doc.view->InsertCueIntoTrack(nullptr, target, STime(4.0), STime(-1.0), target));

    // The lanes find the lane under a point.
    panes::Set fakes(*doc.view);
    // Drops given by a point are passed on with their coordinates unchanged; the view controller
    // does not work out the track itself.
    doc.view->InsertHitFile(SString(u"Set"), SString(u"Boom"), SPoint(12, 34));
    doc.view->InsertSoundFile(&m_File, SPoint(5, 6));
    EXPECT_EQ(fakes.Take(), "lanes.InsertHitFile(Set,Boom,12,34)|lanes.InsertSoundFile(5,6)");
}

TEST_F(ViewControllerTest, HeaderRequestsScrollingAndTheOffsetGoToTheirPanes)
{
    QVRViewControllerDocument doc(*this);
    panes::Set fakes(*doc.view);
    // The height type is static and so shared with other tests. It is saved here and put back once
    // the height checks are done. Those checks use EXPECT, which carries on after a failure, so
    // the restore is still reached.
    const std::uint32_t height = SViewExtras::m_eHeightType;

    // The command controller decides the direction from the header's state.
    struct Row
    {
        long expandState, sizeState;
        const char* calls;
    };
    // The two commands treat the middle state differently. From state 1 the sub tracks are
    // collapsed, while the tracks are still made larger; only state 2 turns the size command
    // round. State 0 expands and enlarges.
    const std::vector<Row> rows = {
        {0, 0, "header.ExpandSubTracks(1)|header.SizeTrack(1)"},
        {1, 1, "header.ExpandSubTracks(0)|header.SizeTrack(1)"},
        {2, 2, "header.ExpandSubTracks(0)|header.SizeTrack(0)"},
    };
    for (const Row& row : rows)
    {
        fakes.header.expandState = row.expandState;
        fakes.header.sizeState = row.sizeState;
        EXPECT_EQ(doc.command->GetSubTracksExpandState(), row.expandState);
        EXPECT_EQ(doc.command->GetTrackSizeState(), row.sizeState);
        doc.command->ExpandSubTracks();
        doc.command->SizeTrack();
        // Compared as written, without sorting: the expand call must come before the size call, in
        // the order the commands were given.
        EXPECT_EQ(fakes.Take(), row.calls) << row.expandState;
    }

    doc.command->SetTrackHeight(kTimelineItemHeightLarge);
    EXPECT_EQ(fakes.Take(), "header.AdjustTrackHeight");
    EXPECT_EQ(SViewExtras::m_eHeightType, 2u);
    EXPECT_EQ(doc.command->GetTrackHeight(), kTimelineItemHeightLarge);
    EXPECT_EQ(SUserPrefs::Get()->GetTrackHeightType(), 2);
    SViewExtras::m_eHeightType = height;

    // Scrolling: a time becomes the scale's x; the selection is found after the waiting changes.
    doc.view->BringPtIntoView(STime(2.5));
    // The fake scale draws 100 units to the second, so 2.5 s becomes an x of 250.
    EXPECT_EQ(fakes.Take(), "lanes.BringPtIntoView(250,-1)");
    fakes.Take();
    doc.clip->SetSelected(true);
    doc.clip->SetStart(STime(1.5));
    // No Flush comes before this call on purpose of the check: the selection and the new start are
    // still waiting, and the view controller has to deliver them itself before it looks for the
    // selection.
    doc.view->BringSelectionIntoView();
    const std::string calls = fakes.Take();
    const std::string bring = "lanes.BringSelectionIntoView(1.5)";
    // Guards the subtraction in the next line. The sizes are unsigned, so a log shorter than the
    // expected call would wrap round and make substr throw.
    ASSERT_GE(calls.size(), bring.size());
    EXPECT_EQ(calls.substr(calls.size() - bring.size()), bring);
    EXPECT_NE(calls.find("lanes.TrackChanged(A"), std::string::npos) << "the edit reached the lanes first: " << calls;

    // Markers: the ruler says where one is drawn.
    fakes.ruler.markerAt = 3.0;
    EXPECT_FALSE(doc.view->CanAddMarker(STime(3.0)));
    EXPECT_TRUE(doc.view->CanAddMarker(STime(4.0)));

    // The offset is the lanes' range start; what they accept is answered.
    fakes.lanes.offset = STime(10.0);
    EXPECT_NEAR(doc.view->GetProjectOffset().GetSeconds(), 10.0, 1e-9);
    // The fake lanes accept nothing before 0. Asked for -5, they settle on 0, and the view
    // controller must return that value and not the one requested.
    fakes.lanes.accept = [](const STime& t) { return t < STime(0.0) ? STime(0.0) : t; };
    EXPECT_NEAR(doc.view->SetProjectOffset(STime(-5.0)).GetSeconds(), 0.0, 1e-9);
}

TEST_F(ViewControllerTest, TheSelectedMarkersNameIsTheLastSelectedOnesName)
{
    QVRViewControllerDocument doc(*this);
    SSeqTrackEdit* markers = doc.project.GetMasterMarkerTrack();
    ASSERT_NE(markers, nullptr);
    std::vector<std::shared_ptr<SElementMarker>> made;
    for (const char16_t* name : {u"Intro", u"Verse", u"Outro"})
    {
        auto marker = std::make_shared<SElementMarker>();
        marker->SetName(SString(name));
        // The list grows after each marker is added, so the three land at 1, 2 and 3 s.
        markers->AddElement(marker, STime(static_cast<double>(made.size() + 1)));
        made.push_back(marker);
    }
    SString name;
    Flush();
    // With nothing selected the call reports false, and a marker may be added; both answers change
    // once markers are selected.
    EXPECT_FALSE(doc.view->GetSelectedMarkerName(name));
    EXPECT_TRUE(doc.view->CanAddMarker());
    made[0]->SetSelected(true);
    made[1]->SetSelected(true);
    Flush();
    ASSERT_TRUE(doc.view->GetSelectedMarkerName(name));
    // Intro and Verse are selected, and Verse is the later one both in time and in the order of
    // selection. Outro comes after it but is not selected, so it must not be the one named.
    EXPECT_EQ(Utf8(name), "Verse");
    EXPECT_FALSE(doc.view->CanAddMarker());
    EXPECT_TRUE(doc.view->CanRemoveMarker());
    EXPECT_FALSE(doc.view->CanRenameMarker()) << "two are selected";
}
} // namespace
