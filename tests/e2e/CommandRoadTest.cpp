// The command road on the demo library: a timeline document's cues are placed by its command
// controller, then cut, pasted, duplicated, ripple-deleted and crossfaded, each edit one step
// that undoes to the file saved before it and redoes to the file saved after it; and the
// window road's message 10 places a cue on a new document's track, as one step its Edit menu
// undoes.
#include "e2e/RoadFixture.h"
#include "e2e/WindowRoadFixture.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/start/AppShell.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "app/shell/start/SShellStep.h"
#include "assembly/sound/SStretchSettings.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/records/SCueInfo.h"
#include "sequence/markers/SElementMarker.h"
#include "app/controllers/SSoundController.h"
#include "platform/bus/MemoryNotificationChannel.h"
#include "mainwindow/window/SMasterWindow.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/SJuceTimelineView.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"

namespace
{
using road::Contents;

/** The application's clipboard without the rest of the shell. */
class ClipboardOnly : public SApplicationController
{
public:
    // Puts this object in the base's static instance pointer, so code that reaches the application
    // through that pointer finds this stand-alone one. In the tests it is declared ahead of the
    // documents and therefore outlives them.
    ClipboardOnly() { s_pInstance = this; }
    void OnPeriodicalTimerAction() override {}
    // Neither call makes a document: a test that uses this class builds its own and, where it
    // matters, hands it to SetActiveProject itself.
    SShellProjectCalls* GetNewProject(SProjectData*) override { return nullptr; }
    SShellProjectCalls* OpenProject(const SFileSpec&) override { return nullptr; }
};

/** The Virtual device for the document's sound controller, and the engine gone afterwards. */
struct VirtualDevices
{
    // The variable is set before the device manager and the engine are torn down, so whatever is
    // built after this constructor finds the Virtual type already in the environment.
    VirtualDevices()
    {
        environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
    }
    // A destructor's body runs before its members are destroyed, so the manager and the engine
    // close while the variable is still set. The device list is reset last, once both are gone.
    ~VirtualDevices()
    {
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }
    ScopedEnvironment environment;
};

/** The demo's first cue of the kind. */
bool DemoCue(bool layered, SCueInfo& cue)
{
    // "Layered" means exactly three layers here, which the track count in the first test relies
    // on; a cue with two or four layers matches neither kind. The first match decides: if its
    // lookup in the library fails, that failure is returned and no later cue is tried.
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& demo : library.cues)
            if (demo.type == "Music" && (layered ? demo.layers.size() == 3 : !demo.IsMultiLayer()))
                return SLibraryMgr::Get()->GetCueFromID(demo.id, cue);
    return false;
}

class CommandRoad : public road::RoadTest
{
protected:
    // The XML framework starts after the base fixture is up and, in TearDown, ends after the base
    // fixture is down, so the base's own teardown can still use it.
    void SetUp() override
    {
        road::RoadTest::SetUp();
        SXMLDatabase::InitializeXMLFramework();
    }
    // The preferences go first, while the base fixture's environment is still standing.
    void TearDown() override
    {
        SUserPrefs::Delete();
        road::RoadTest::TearDown();
        SXMLDatabase::TerminateXMLFramework();
    }
};

// Five edits run as a chain on one document: each starts from the state the redo of the one before
// it left behind. The order of the table is therefore part of the test, and an edit moved or
// removed changes the expected starts of those after it.
TEST_F(CommandRoad, PlacedCuesAreCutPastedDuplicatedRippleDeletedAndCrossfadedEachUndoneAndRedone)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SCueInfo layered;
    SCueInfo single;
    ASSERT_TRUE(DemoCue(true, layered));
    ASSERT_TRUE(DemoCue(false, single));
    VirtualDevices devices;
    ClipboardOnly application;
    {
        // The inner block destroys the controller and then the document while the devices and the
        // application object, declared outside it, still exist.
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto& command = *dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        // Clears the audio tracks the document may start with, because the lookups below insist on
        // finding exactly one group and exactly one audio track.
        command.DeleteAllAudioTracks();
        Flush();

        // The layered cue from 2 s to 14 s, the single-layer cue from 10 s to 18 s.
        ASSERT_TRUE(command.InsertCue(layered, SStretchSettings(), true, nullptr, STime(2.0), STime(12.0), false,
                                      nullptr, SSoundFileFlags()));
        // This cue overlaps the layered one from 10 s to 14 s, but the two lie on different
        // tracks, so neither insertion disturbs the other.
        ASSERT_TRUE(command.InsertCue(single, SStretchSettings(), true, nullptr, STime(10.0), STime(8.0), false, nullptr,
                                      SSoundFileFlags()));
        Flush();
        // One step for each insertion, and none counted for the clearing of the tracks before
        // them.
        ASSERT_EQ(controller.GetUndoController().GetUndoCount(), 2);
        // Undo and redo put copies in the tree: the tracks are looked up afresh each time.
        auto group = [&project]() -> SSeqTrack* {
            // Gives null unless there is exactly one group track, so an edit that added a second
            // group would fail the test rather than have it look at the wrong track.
            SSeqTrack::TrackList groups;
            project.GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
            return groups.size() == 1 ? dynamic_cast<SSeqTrack*>(groups.front().get()) : nullptr;
        };
        // Asks the root track with the last flag false, so that the layer tracks inside the group
        // are not counted; with those three included the size would not be one and the result
        // would be null.
        auto track = [&project]() -> SSeqTrack* {
            SSeqTrack::TrackList audio;
            project.GetRootTrack()->GetChildTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
            return audio.size() == 1 ? dynamic_cast<SSeqTrack*>(audio.front().get()) : nullptr;
        };
        ASSERT_NE(group(), nullptr);
        ASSERT_NE(track(), nullptr);
        // Three, because DemoCue picks a layered cue with exactly three layers.
        EXPECT_EQ(group()->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL);

        // Writes the start of each element on the single-layer cue's track, rounded to the nearest
        // second and parted by spaces: starts of 11.9999 and 20.0 give "12 20", and an empty track
        // gives an empty string. The rounding keeps tiny errors in the times from failing the
        // comparison.
        auto starts = [&track] {
            std::string text;
            for (const SElementPtr& element : track()->GetElementList())
                text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(element->GetStart().GetSeconds() + 0.5));
            return text;
        };
        // Clears the old selection before marking the new one, so an edit acts on the given
        // elements alone. The elements are looked up by the caller before the clearing; an empty
        // list just clears.
        auto select = [&](const std::vector<SElementPtr>& elements) {
            command.SelectAll(false);
            for (const SElementPtr& element : elements)
                element->SetSelected(true);
            Flush();
        };
        int saves = 0;
        // Each call writes a new numbered file and returns its contents. The counter runs on
        // across the edits: the cut uses road-1 to road-4 for before, after, undone and redone,
        // and the paste starts at road-5.
        auto save = [&] {
            const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / ("road-" + std::to_string(++saves) + ".seq")).string());
            EXPECT_EQ(project.Save(file, false, nullptr, nullptr), 0);
            return Contents(file);
        };

        struct Edit
        {
            const char* name;
            std::function<void()> prepare; ///< the selection and the playhead
            std::function<bool()> run;
            const char* undoName;
            const char* startsAfter; ///< of the single-layer cue's track
        };
        // The starts follow from one another. The cut empties the track; the paste puts the 8 s
        // cue at 12 s; the duplicate lands at its end, 12 + 8 = 20 s; the ripple delete takes the
        // one at 12 s away and the one at 20 s moves up to 12 s; the crossfade leaves that start
        // alone.
        const std::vector<Edit> edits = {
            {"cut", [&] { select({track()->GetElementAtTime(STime(10.0))}); }, [&] { return command.Cut(); }, "UNDO_CUT",
             ""},
            {"paste at 12 s",
             [&] {
                 // No element is selected, only the track, which makes it the target of the paste;
                 // the playhead gives the start at 12 s.
                 select({});
                 track()->SetSelected(true);
                 Flush();
                 ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(12.0), true, false));
             },
             [&] { return command.Paste(); }, "UNDO_PASTE", "12"},
            {"duplicate", [&] { select({track()->GetElementAtTime(STime(12.0))}); },
             [&] { return command.Duplicate(); }, "UNDO_DUPLICATE_BLOCKS", "12 20"},
            {"ripple delete", [&] { select({track()->GetElementAtTime(STime(12.0))}); },
             [&] { return command.RippleDelete(); }, "UNDO_RIPPLE_DELETE", "12"},
            {"crossfade",
             [&] {
                 // The layered cue ends at 14 s and the pasted one starts at 12 s, so they overlap
                 // by 14 - 12 = 2 s, which is the fade length checked at the end. The cue's
                 // original place at 10 s would have given 4 s.
                 select({group()->GetElementAtTime(STime(2.0)), track()->GetElementAtTime(STime(12.0))});
                 ASSERT_TRUE(command.IsEnabledCrossfade());
             },
             [&] { return command.Crossfade(); }, "UNDO_CROSSFADE", "12"},
        };
        for (const Edit& edit : edits)
        {
            SCOPED_TRACE(edit.name);
            // The preparation comes before the first save and the step count, so a moved playhead
            // or a changed selection belongs to the state that undo must bring back and is not
            // mistaken for part of the edit.
            edit.prepare();
            const std::string before = save();
            const long steps = controller.GetUndoController().GetUndoCount();
            ASSERT_TRUE(edit.run());
            Flush();
            EXPECT_EQ(starts(), edit.startsAfter);
            const std::string after = save();
            // Guards the comparisons below: if the edit left the file unchanged, undo and redo
            // would match without doing anything.
            EXPECT_NE(after, before);
            EXPECT_GT(controller.GetUndoController().GetUndoCount(), steps);
            SString text;
            ASSERT_TRUE(controller.GetUndoController().CanUndo(&text));
            // The table holds the key of the name; GetUndoName turns it into the text the user
            // sees, and the undo controller is expected to put "Undo " in front of it.
            EXPECT_EQ(Utf8(text), "Undo " + Utf8(command.GetUndoName(edit.undoName)));

            // A single undo has to restore the earlier file completely. This, rather than the step
            // count, which only has to grow, shows that the edit is one step.
            ASSERT_TRUE(controller.UndoCommand());
            Flush();
            EXPECT_EQ(save(), before) << "undone to the file saved before";
            ASSERT_TRUE(controller.RedoCommand());
            Flush();
            EXPECT_EQ(save(), after) << "redone to the file saved after";
        }
        // The crossfade joined the layered cue's end and the other cue's start over their 2 s.
        EXPECT_NEAR(group()->GetElementAtTime(STime(2.0))->GetRightFadeLength().GetSeconds(), 2.0, 1e-5);
        EXPECT_NEAR(track()->GetElementAtTime(STime(12.0))->GetLeftFadeLength().GetSeconds(), 2.0, 1e-5);
    }
    // Delivers what the destroyed document and controller may have left in the queue, while the
    // devices and the application object are still there.
    Flush();
}

TEST_F(CommandRoad, ACuePastedWhileOneOfItsLayerTracksIsSelectedLandsOnItsOwnTrackAndReadsBackTheSame)
{
    // Copied from its multi-layer track and pasted while its first layer track is selected, an
    // assembled cue goes onto the multi-layer track at the playhead, never onto the layer track
    // (whose file has no blocking to arrange it): the saved project reads back to the same file.
    ASSERT_TRUE(MakeDemoLibrary());
    SCueInfo layered;
    ASSERT_TRUE(DemoCue(true, layered));
    VirtualDevices devices;
    ClipboardOnly application;
    {
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto& command = *dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command.DeleteAllAudioTracks();
        Flush();
        ASSERT_TRUE(command.InsertCue(layered, SStretchSettings(), true, nullptr, STime(2.0), STime(30.0), false,
                                      nullptr, SSoundFileFlags()));
        Flush();
        SSeqTrack::TrackList groups;
        project.GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        ASSERT_EQ(groups.size(), 1u);
        auto* group = dynamic_cast<SSeqTrack*>(groups.front().get());
        ASSERT_NE(group, nullptr);
        // Clears the selection first, so that the copy takes the group's element and nothing else
        // that was selected along the way.
        command.SelectAll(false);
        group->GetElementAtTime(STime(3.0))->SetSelected(true);
        Flush();
        command.Copy(false);
        // Clears it again after the copy: the layer track must be the only thing selected when the
        // paste looks for its target.
        command.SelectAll(false);
        SSeqTrack* layer = nullptr;
        // Keeps the first layer track it meets; the test for a null layer stops later ones from
        // replacing it.
        for (const auto& child : group->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); layer == nullptr && track != nullptr && track->IsLayerTrack())
                layer = track;
        ASSERT_NE(layer, nullptr);
        layer->SetSelected(true);
        Flush();
        // The original runs from 2 s to 2 + 30 = 32 s, so at 55 s the paste cannot touch it, and
        // the element found at 56 s below can only be the pasted one.
        ASSERT_TRUE(command.PlayheadLocateAbsolute(STime(55.0), true, false));
        ASSERT_TRUE(command.IsEnabledPaste());
        ASSERT_TRUE(command.Paste());
        Flush();

        // Looks through all the layer tracks, not just the selected one, since the paste must not
        // have put the assembled cue on any of them.
        for (const auto& child : group->GetChildTrackList())
        {
            const auto* track = dynamic_cast<const SSeqTrack*>(child.get());
            if (track == nullptr || !track->IsLayerTrack())
                continue;
            for (const SElementPtr& element : track->GetElementList())
                EXPECT_NE(element->GetType(), SElementBase::eElementSmart) << "an assembled cue on " << Utf8(track->GetName());
        }
        const SElementPtr pasted = group->GetElementAtTime(STime(56.0));
        ASSERT_NE(pasted, nullptr) << "the paste is on the cue's own track";
        EXPECT_EQ(pasted->GetType(), SElementBase::eElementSmart);
        EXPECT_EQ(pasted->GetSourceFile(), group->GetSourceFile());
        EXPECT_NEAR(pasted->GetStart().GetSeconds(), 55.0, 1e-5);

        const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "pasted.seq").string());
        ASSERT_EQ(project.Save(file, false, nullptr, nullptr), 0);
        const std::string saved = Contents(file);
        EXPECT_EQ(saved.find("no variations"), std::string::npos);
        // Read from a copy (the document holds its file) and saved again: the same file.
        const SFileSpec copy = SFileSpec::FromNativePath((m_Environment->Root() / "pasted-copy.seq").string());
        // The stream is a temporary that is destroyed at the end of this statement, so the copy is
        // written out and closed before it is opened below. Binary mode keeps the bytes as they
        // were saved.
        std::ofstream(copy.GetNativePath(), std::ios::binary) << saved;
        SProjectData reopened;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        ASSERT_EQ(reopened.Open(copy, SBitFlags(0), type, nullptr, nullptr), 0);
        Flush();
        const SFileSpec again = SFileSpec::FromNativePath((m_Environment->Root() / "pasted-again.seq").string());
        ASSERT_EQ(reopened.Save(again, false, nullptr, nullptr), 0);
        // Comparing the whole file catches anything that reading drops or alters, not just the
        // pasted cue.
        EXPECT_EQ(Contents(again), saved);
        reopened.Destroy();
    }
    Flush();
}
} // namespace

namespace
{
class RelayRoad : public road::RoadTest
{
protected:
    // The shell goes first, while the test's environment still stands. The rest are process-wide
    // settings that would otherwise carry over into the next test.
    void TearDown() override
    {
        m_Shell.reset();
        SetShellStepObserver(nullptr);
        SChanges::s_bDestructionInProgress = false;
        SMessageDialog::SetRunMode(SRunModeInfo());
        road::RoadTest::TearDown();
    }

    // Declared before the shell, so it is destroyed after it.
    std::shared_ptr<platform::MemoryNotificationBus> m_Bus = platform::MemoryNotificationBus::Create();
    std::unique_ptr<AppShell> m_Shell;
};

TEST_F(RelayRoad, AnInsertedCueMessageLandsOnANewDocumentsTrackAsOneStep)
{
    SString error;
    ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Environment->Common().string(), true),
                                                    eDemoSet::kSmall, error))
        << Utf8(error);
    VirtualDevices devices;
    SMasterWindow* window = nullptr;
    std::vector<int> quits;
    AppShell::Parts parts;
    parts.channel = m_Bus->Launch({}).channel;
    parts.quit = [&quits](int value) { quits.push_back(value); };
    // The window is handed over to the shell, which owns it from then on; the test keeps a plain
    // pointer that is valid only as long as the shell keeps the window.
    parts.makeMainWindow = [&]() -> std::unique_ptr<SMainWindowBase> {
        SUserPrefs::Get()->SetShowTimelineWithNewDoc(false);
        auto made = std::make_unique<SMasterWindow>(SMasterWindow::Options{[&quits] { quits.push_back(0); }, {}, {}});
        window = made.get();
        return made;
    };
    // Set before the shell is built, so the start runs silently; it is put back before the quit,
    // where a question is wanted.
    SRunModeInfo runMode;
    runMode.m_bSilent = true;
    SAppInfo::Get()->SetRunModeInfo(runMode);
    m_Shell = std::make_unique<AppShell>(std::move(parts));
    m_Shell->Initialise({});
    ASSERT_TRUE(m_Shell->IsStartupCompleted());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetNumDocuments(), 0);
    EXPECT_EQ(SApplicationController::Get()->GetActiveCommandController(), nullptr);
    // The cue's record is read and relayed at once, while the library's start-up scan may
    // still be recording where the cues' files lie: it lands all the same.
    SCueInfo cue;
    ASSERT_TRUE(DemoCue(true, cue));
    // A range holds start and end, not start and length: 3 s to 15 s gives the element length of
    // 12 s checked below.
    const SRangeTime range(3.0, 15.0);
    // The results are checked straight after this call without pumping the queue, so the message
    // is handled before Broadcast returns and the pointers to local objects are good for long
    // enough. The cast is there because the message carries untyped pointers to non-const data.
    SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &cue, const_cast<SRangeTime*>(&range));

    // No project was active: a new document took the cue.
    ASSERT_EQ(window->GetNumDocuments(), 1);
    SJuceTimelineView* document = window->GetDocument(0);
    ASSERT_EQ(SApplicationController::Get()->GetActiveProject(), document);
    EXPECT_EQ(SApplicationController::Get()->GetActiveCommandController(), document->GetCommandController());
    // Undo and redo put copies in the tree: the track is looked up afresh each time.
    auto group = [document]() -> SSeqTrack* {
        SSeqTrack::TrackList groups;
        document->GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        return groups.size() == 1 ? dynamic_cast<SSeqTrack*>(groups.front().get()) : nullptr;
    };
    ASSERT_NE(group(), nullptr);
    const SElementPtr element = group()->GetElementAtTime(STime(3.0));
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(element->GetStart().GetSeconds(), 3.0, 1e-5);
    EXPECT_NEAR(element->GetLength().GetSeconds(), 12.0, 1e-3);
    // Making the new document adds no step of its own: only the insertion can be undone.
    EXPECT_EQ(document->GetController().GetUndoController().GetUndoCount(), 1);

    // A second message goes to the same, active document; Edit > Undo takes it back.
    const SRangeTime later(20.0, 26.0);
    SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &cue, const_cast<SRangeTime*>(&later));
    EXPECT_EQ(window->GetNumDocuments(), 1);
    EXPECT_EQ(document->GetController().GetUndoController().GetUndoCount(), 2);
    ASSERT_TRUE(document->CanUndo());
    // With the last argument false the command runs at once instead of being posted, so its effect
    // can be checked on the next line. The probe at 21 s lies inside the second cue, 20 s to 26 s,
    // and the one at 3 s shows that the first cue survived.
    window->GetCommandManager().invokeDirectly(STimelineCommandTable::kUndo, false);
    EXPECT_EQ(group()->GetElementAtTime(STime(21.0)), nullptr);
    EXPECT_NE(group()->GetElementAtTime(STime(3.0)), nullptr);
    ASSERT_TRUE(document->CanRedo());
    window->GetCommandManager().invokeDirectly(STimelineCommandTable::kRedo, false);
    EXPECT_NE(group()->GetElementAtTime(STime(21.0)), nullptr);
    // The focus may arrive later through the message queue, so it is waited for rather than
    // checked once.
    ASSERT_TRUE(PumpUntil([&] { return window->GetFocusedPlayer() == document; }));

    // Quitting asks whether to save the changed document; No lets it go unsaved.
    SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
    SMessageDialog::SetRunMode(SRunModeInfo());
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerNo); });
    m_Shell->SystemRequestedQuit();
    // The documents are closed by the quit request itself; the window is still there to be asked
    // until the shell terminates.
    EXPECT_EQ(window->GetNumDocuments(), 0);
    m_Shell->ApplicationWillTerminate();
}
} // namespace

namespace
{
/** Writes the messages 3 and 21 it hears: their sender's document and their values. */
class SwitchRecorder final : public SMessageListener
{
public:
    // Holds plain pointers to the documents, which must outlive the recorder; the test declares it
    // after them.
    explicit SwitchRecorder(std::vector<std::pair<SJuceTimelineView*, std::string>> names) : m_Names(std::move(names)) {}
    // Returns true for each message, recorded or not. Times are cut to whole seconds, so 12.9 is
    // written as 12, and a message 21 that lacks either value is left out.
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        if (msg == kMsgDocumentSwitchCurrent)
            heard.push_back("3(" + Name(id) + ")");
        else if (msg == kMsgCuratorStartAndLength && p1 != nullptr && p2 != nullptr)
            heard.push_back("21(" + std::to_string(static_cast<int>(static_cast<const STime*>(p1)->GetSeconds())) + "," +
                            std::to_string(static_cast<int>(static_cast<const STime*>(p2)->GetSeconds())) + ")");
        return true;
    }
    std::vector<std::string> heard;

private:
    // Finds the sender by the address of its message id. A null id, sent when no document is
    // active, gives "null", and an id of a document not on the list gives "?".
    std::string Name(SMessageId* id) const
    {
        for (const auto& [document, name] : m_Names)
            if (document->GetMessageId() == id)
                return name;
        return id == nullptr ? "null" : "?";
    }
    std::vector<std::pair<SJuceTimelineView*, std::string>> m_Names;
};

using ActiveDocumentRoad = CommandRoad;

TEST_F(ActiveDocumentRoad, TheActiveDocumentsControllersAnswerForItAndTheOneItReplacedFallsSilent)
{
    VirtualDevices devices;
    ClipboardOnly application;
    SJuceTimelineView a;
    SJuceTimelineView b;
    // B's Music Out marker 12 s after its playhead at 5 s is the length Curator is told.
    auto marker = std::make_shared<SElementMarker>();
    marker->SetMarkerType(SElementMarker::eMarkerMusicOut);
    // The marker's time is absolute: 17 s less the playhead's 5 s gives the 12 s expected in the
    // message.
    b.GetDocument().GetMasterMarkerTrack()->AddElement(marker, 17.0);
    ASSERT_TRUE(b.GetCommandController()->PlayheadLocateAbsolute(STime(5.0), true, false));
    Flush();
    // Made after the flush, so messages from setting up the two documents are not recorded.
    SwitchRecorder recorder({{&a, "A"}, {&b, "B"}});

    application.SetActiveProject(&a);
    EXPECT_EQ(application.GetActiveCommandController(), a.GetCommandController());
    EXPECT_EQ(a.GetPlaybackMode(), SShellProjectCalls::kPlaybackActive);
    application.SetActiveProject(&b);
    EXPECT_EQ(application.GetActiveCommandController(), b.GetCommandController());
    // Nothing tells A directly to stop; making B active has to silence it.
    EXPECT_EQ(a.GetController().GetSoundController()->GetPlaybackMode(), SSoundController::kPlaybackInactive);
    EXPECT_EQ(b.GetController().GetSoundController()->GetPlaybackMode(), SSoundController::kPlaybackActive);
    // Naming B again must add nothing: the expected list holds one entry of each kind for B.
    application.SetActiveProject(&b);
    application.SetActiveProject(nullptr);
    EXPECT_EQ(application.GetActiveCommandController(), nullptr);
    EXPECT_EQ(b.GetPlaybackMode(), SShellProjectCalls::kPlaybackInactive);
    // Message 21 is delivered at once, message 3 from the queue.
    Flush();
    // The list is in order of arrival, not of sending. Both 21s come first, A with 0 and 30,
    // having been given no marker or playhead here, and B with 5 and 12. The three 3s follow from
    // the flush in the order of the switches, and the switch to no document sends no 21.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"21(0,30)", "21(5,12)", "3(A)", "3(B)", "3(null)"}));
}
} // namespace
