/*
 * Drives the application controller by calling its timer action by hand, so that no test waits for
 * a real timer. The fixture makes the controller with a recording store; the store, the fake
 * projects and the message listener write into the one log `calls`, and most tests compare that
 * log with the expected sequence. Queued broadcasts reach it when a tick runs or when a test
 * delivers them itself. No AppShell is built here, so the fixture must destroy the controller
 * itself, before the store the controller points to.
 */
#include "app/shell/ShellFixture.h"

#include <cstdlib>

#include "app/shell/controller/SQVRApplicationController.h"
#include "library/manager/SLibraryMgr.h"
#include "project/export/SExportSettings.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace qvr_application_controller_test
{
using namespace shell;

namespace
{
/** A project whose calls write into the log, named by a letter. */
struct FakeProject : SShellProjectCalls
{
    FakeProject(CallLog& calls, std::string name) : calls(calls), name(std::move(name)) {}
    CallLog& calls;
    std::string name;
    // Its address is the project's identity: messages carry a pointer to it, and MessageRecorder
    // turns that pointer back into the name.
    SMessageId id;
    // Starts at -1, which none of the expected modes uses, so an unset mode cannot pass for the
    // inactive mode 0.
    int mode = -1;

    SMessageId* GetMessageId() override { return &id; }
    void SetPlaybackMode(int m) override
    {
        mode = m;
        calls.push_back(name + ".mode=" + std::to_string(m));
    }
    // The two fixed values make message 21 predictable: the time is 12.5 and the length for it is
    // 12.5 + 30 = 42.5. Since they differ, swapped values would show, and so would a length asked
    // for another time.
    STime GetTime() override { return 12.5; }
    STime GetRecommendedElementLength(const STime& time) override { return time.GetSeconds() + 30.0; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }
};

/** Writes the messages 3 and 21 it receives, with their sender's name and their values. */
class MessageRecorder final : public SMessageListener
{
public:
    MessageRecorder(CallLog& calls, std::vector<FakeProject*> projects) : m_Calls(calls), m_Projects(std::move(projects)) {}
    // The values are read for message 21 alone, where both pointers lead to an STime.
    // std::to_string writes six decimals, hence "12.500000" in the expected logs. Other messages
    // are accepted without an entry.
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        if (msg == kMsgDocumentSwitchCurrent)
            m_Calls.push_back("3(" + Name(id) + ")");
        else if (msg == kMsgCuratorStartAndLength)
            m_Calls.push_back("21(" + Name(id) + "," + std::to_string(static_cast<const STime*>(p1)->GetSeconds()) +
                              "," + std::to_string(static_cast<const STime*>(p2)->GetSeconds()) + ")");
        else if (msg == kMsgCDMounted || msg == kMsgCDDismounted)
        {
            // The entry is written before the nested call, so the log keeps the order in which
            // deliveries began, and a second delivery of the same message would appear as a second
            // entry.
            m_Calls.push_back("deliver(" + std::to_string(msg) + ")");
            if (msg == kMsgCDMounted && nested)
                nested();
        }
        return true;
    }
    // Called during the delivery of the CD-mounted message; while it is empty the recorder just
    // logs.
    std::function<void()> nested;

private:
    // Tells a message without a sender ("null") from one whose sender is not among the given
    // projects ("?"), so a wrong id does not look like a missing one.
    std::string Name(SMessageId* id) const
    {
        for (FakeProject* project : m_Projects)
            if (&project->id == id)
                return project->name;
        return id == nullptr ? "null" : "?";
    }
    CallLog& m_Calls;
    // Not owned: the projects have to live as long as the recorder may receive messages.
    std::vector<FakeProject*> m_Projects;
};

class SQVRApplicationControllerTest : public ShellTest
{
protected:
    // The log belongs to the base class and exists by now; the store exists before the body runs,
    // so the controller gets a pointer to a finished object.
    SQVRApplicationControllerTest() : store(calls) { controller = SQVRApplicationController::Initialize(&store); }
    // The controller is destroyed here and not left to the base destructor: `store` is a member of
    // this class and is gone by the time the base destructor runs. The tick observer goes too,
    // since a test's lambda may capture this fixture.
    ~SQVRApplicationControllerTest() override
    {
        SQVRApplicationController::SetTickObserver(nullptr);
        SApplicationController::Destroy();
        SLibraryMgr::Destroy();
        SSoundFileMgr::Destroy();
    }
    RecordingStore store;
    SQVRApplicationController* controller = nullptr;
};
} // namespace

TEST_F(SQVRApplicationControllerTest, TheDelayedActionsRunOnceOnTheSeventhTickAfterStartUp)
{
    struct Case
    {
        int before;
        int after;
        int runs;
    };
    // Ticks before the end of start-up do not count.
    const Case cases[] = {{0, 6, 0}, {0, 7, 1}, {4, 6, 0}, {4, 7, 1}, {12, 3, 0}, {0, 30, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.before) + " ticks before, " + std::to_string(c.after) + " after");
        // A fresh controller for each row, since the tick count and the pending mark belong to the
        // controller.
        controller = SQVRApplicationController::Initialize(&store);
        calls.clear();
        for (int i = 0; i < c.before; ++i)
            controller->OnPeriodicalTimerAction();
        EXPECT_EQ(controller->GetTickCounter(), 0u);
        controller->SetStarted(true);
        for (int i = 0; i < c.after; ++i)
        {
            controller->OnPeriodicalTimerAction();
            // Index 5 is the sixth tick after start-up, the last one at which the log must still
            // be empty.
            if (i == 5)
            {
                EXPECT_TRUE(calls.empty()) << "not before the seventh tick";
            }
        }
        const CallLog once = {"StartupUpdateCheck", "PerformUpdateIfRequired", "StartupStoreConnect"};
        EXPECT_EQ(calls, c.runs == 1 ? once : CallLog{});
        // The pending mark falls exactly in the rows where the actions ran.
        EXPECT_EQ(controller->IsDelayedStartupPending(), c.runs == 0);
    }
}

TEST_F(SQVRApplicationControllerTest, ATickInsideADialogOfTheDelayedActionsDoesNotStartThemAgain)
{
    struct ModalStore : RecordingStore
    {
        using RecordingStore::RecordingStore;
        SQVRApplicationController* controller = nullptr;
        // Ten nested ticks are more than the seven that start the actions. They arrive between the
        // second and the third step, so a controller that marked the start as done only after the
        // last step would begin again from here.
        void PerformUpdateIfRequired() override
        {
            RecordingStore::PerformUpdateIfRequired();
            // The update dialog's modal loop lets ticks fire.
            for (int i = 0; i < 10; ++i)
                controller->OnPeriodicalTimerAction();
        }
    } modalStore(calls);
    controller = SQVRApplicationController::Initialize(&modalStore);
    // Has to be set before the first tick, because the nested ticks go through this pointer.
    modalStore.controller = controller;
    controller->SetStarted(true);
    for (int i = 0; i < 20; ++i)
        controller->OnPeriodicalTimerAction();
    EXPECT_EQ((CallLog{"StartupUpdateCheck", "PerformUpdateIfRequired", "StartupStoreConnect"}), calls);
}

TEST_F(SQVRApplicationControllerTest, AQuitDuringADelayedActionLeavesOutTheStepsNotYetBegun)
{
    // The quit ends the message loop of its process for good: each case runs in a child of its own,
    // which exits with the number of the steps that ran.
    struct QuittingStore : RecordingStore
    {
        using RecordingStore::RecordingStore;
        std::string quitIn;
        // Stops the message loop in the step the case names. The step has logged itself before
        // this call, so it is counted among those that ran.
        void Quit(const char* step)
        {
            if (quitIn == step)
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
        void StartupUpdateCheck() override
        {
            RecordingStore::StartupUpdateCheck();
            Quit("StartupUpdateCheck");
        }
        void PerformUpdateIfRequired() override
        {
            RecordingStore::PerformUpdateIfRequired();
            Quit("PerformUpdateIfRequired");
        }
    };
    // The expected exit code is the number of steps up to and including the quitting one: 1 for
    // the first and 2 for the second. A third step that still ran would give 3.
    struct Case
    {
        const char* quitIn;
        int steps;
    };
    const Case cases[] = {{"StartupUpdateCheck", 1}, {"PerformUpdateIfRequired", 2}};
    // In this style the child starts the test program afresh and runs the test up to the
    // statement, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quitIn);
        const auto run = [this, &c] {
            QuittingStore quitting(calls);
            quitting.quitIn = c.quitIn;
            controller = SQVRApplicationController::Initialize(&quitting);
            controller->SetStarted(true);
            for (int i = 0; i < 7; ++i)
                controller->OnPeriodicalTimerAction();
            // Leaves the process at once, without destructors or exit handlers, so no teardown
            // runs after the loop was stopped and the code is the plain count of the log entries.
            // The parent's log stays untouched, so the next case also starts from an empty one.
            std::_Exit(static_cast<int>(calls.size()));
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(c.steps), "");
    }
}

TEST_F(SQVRApplicationControllerTest, OneTickRunsItsStepsInOrderAndANestedTickDeliversNothingTwice)
{
    // The observer receives the name of each step, which makes steps visible that leave no other
    // trace in the log.
    SQVRApplicationController::SetTickObserver([this](const char* step) { calls.push_back(step); });
    controller->OnPeriodicalTimerAction();
    EXPECT_EQ((CallLog{"broadcasts", "sound files", "library", "downloads", "main window", "log"}), calls)
        << "without an active project the sound engine's step is skipped";

    MessageRecorder recorder(calls, {});
    // The handler of the first queued message runs a modal loop in which the timer ticks.
    recorder.nested = [this] { controller->OnPeriodicalTimerAction(); };
    Broadcaster().BroadcastGlobal(kMsgCDMounted, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgCDDismounted, nullptr, nullptr);
    // Taken away again so that the step names do not mix with the deliveries compared below.
    SQVRApplicationController::SetTickObserver(nullptr);
    calls.clear();
    controller->OnPeriodicalTimerAction();
    // The second tick would deliver again whatever the first one had wrongly left in the queue.
    controller->OnPeriodicalTimerAction();
    // Message 14 must be out of the queue before its handler runs; otherwise the nested tick would
    // deliver it once more and call the handler again. Message 15 may come from the nested or the
    // outer tick, but just once.
    EXPECT_EQ((CallLog{"deliver(14)", "deliver(15)"}), calls);
}

TEST_F(SQVRApplicationControllerTest, TheActiveProjectChangesModesAndAnnouncesItself)
{
    FakeProject a(calls, "A");
    FakeProject b(calls, "B");
    MessageRecorder recorder(calls, {&a, &b});
    // Empties the queue by hand in place of a tick, so that the store and the other steps of a
    // tick add nothing to the log.
    auto deliver = [this] { Broadcaster().BroadcastAllWaiting(); };

    controller->SetActiveProject(&a);
    deliver();
    EXPECT_EQ((CallLog{"A.mode=2", "21(null,12.500000,42.500000)", "3(A)"}), calls)
        << "21 goes at once, 3 is queued";
    EXPECT_EQ(Broadcaster().GetCurrentId(), &a.id);

    calls.clear();
    controller->SetActiveProject(&a);
    deliver();
    EXPECT_TRUE(calls.empty()) << "the active project again changes nothing";

    controller->SetActiveProject(&b);
    deliver();
    // The old project is set to mode 0 before the new one gets mode 2, so the two are not active
    // at the same time.
    EXPECT_EQ((CallLog{"A.mode=0", "B.mode=2", "21(null,12.500000,42.500000)", "3(B)"}), calls);

    calls.clear();
    // Starts as true, so the false checked below can only come from a call made by the controller.
    bool told = true;
    controller->GetCurator()->AttachController([&told](bool active) { told = active; });
    controller->SetActiveProject(nullptr);
    deliver();
    EXPECT_EQ((CallLog{"B.mode=0", "3(null)"}), calls) << "no message 21 without a project";
    EXPECT_EQ(Broadcaster().GetCurrentId(), nullptr);
    EXPECT_FALSE(told) << "the Curator controller learns that no project is active";
}

TEST_F(SQVRApplicationControllerTest, TogglesSettingsAndTracksForTheEditCommands)
{
    // GetHideWaveformsState moves together with GetShowWave and not against it: after the first
    // toggle both equal !shown, after the second both equal shown again.
    const bool shown = controller->GetHideWaveformsState();
    controller->HideWaveForms();
    EXPECT_NE(controller->GetHideWaveformsState(), shown);
    EXPECT_EQ(SUserPrefs::Get()->GetShowWave(), !shown);
    controller->HideWaveForms();
    EXPECT_EQ(controller->GetHideWaveformsState(), shown);
    EXPECT_EQ(SUserPrefs::Get()->GetShowWave(), shown);

    const bool snap = controller->GetAutoSnap();
    controller->OnAutoSnap();
    EXPECT_EQ(SUserPrefs::Get()->GetAutoSnap(), !snap);
    const bool scroll = controller->GetAutoScroll();
    controller->OnAutoScroll();
    EXPECT_EQ(SUserPrefs::Get()->GetAutoScroll(), !scroll);

    SExportSettings* settings = controller->GetExportSettings();
    EXPECT_NE(settings, nullptr);
    // A second call gives the same object, so changes made to the settings last from one call to
    // the next.
    EXPECT_EQ(controller->GetExportSettings(), settings);

    // Elements without a multi-layer file, or none at all, make a plain audio track.
    const std::vector<std::vector<std::shared_ptr<SElementBase>>> lists = {{}, {nullptr}};
    for (const auto& elements : lists)
    {
        const std::unique_ptr<SSeqTrack> track = controller->CreateTrackForSameCueElements(elements);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->GetUsage(), SSeqTrackBase::eUsageAudio);
        EXPECT_EQ(track->GetSourceFile(), nullptr);
    }

    // The clipboard track takes its usage from the given track: a group gives a group. With null
    // it becomes an audio track, and that call also replaces the group track prepared before.
    SSeqTrack layered(SSeqTrackBase::eUsageGroup);
    controller->PrepareElementClipboard(&layered);
    ASSERT_NE(controller->GetClipboardTrack(), nullptr);
    EXPECT_EQ(controller->GetClipboardTrack()->GetUsage(), SSeqTrackBase::eUsageGroup);
    controller->PrepareElementClipboard(nullptr);
    EXPECT_EQ(controller->GetClipboardTrack()->GetUsage(), SSeqTrackBase::eUsageAudio);
    EXPECT_TRUE(controller->ClearClipboard());
    EXPECT_EQ(controller->GetClipboardTrack(), nullptr);
}

// The clipboard's element refers to a sound file that it does not keep open, so closing the file
// has to reach the clipboard before the file's memory goes.
TEST_F(SQVRApplicationControllerTest, ASoundFileClosedWhileTheClipboardHoldsItsElementEmptiesTheClipboard)
{
    // A file of the bin whose only user is an element cut to the clipboard: the bin may close
    // it (no project uses it), and the clipboard must not keep an element of a file that is gone.
    // The controller made afresh listens to the broadcaster this test starts with.
    SApplicationController::Destroy();
    controller = SQVRApplicationController::Initialize(&store);
    const std::string path = m_Tree.Path("cut.wav");
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, 48000.0, 2, 48000, SineSignal(48000.0, 440.0)));
    const SFileSpec spec = SFileSpec::FromNativePath(path, false);
    SSoundFileMgr::Get()->ImportSpec(spec, false);
    SSoundFile* file = SSoundFileMgr::Get()->GetSoundFile(spec);
    ASSERT_NE(file, nullptr);
    {
        // Lives in a scope of its own, so that the test's shared_ptr is gone before the file is
        // closed and does not keep the element alive beside the clipboard.
        std::shared_ptr<SElementBase> element = SSeqElementFile::Make(STime(1.0), file);
        ASSERT_NE(element, nullptr);
        controller->PrepareElementClipboard(nullptr);
        controller->AddClipboardElement(element, STime(0.0));
    }
    ASSERT_NE(controller->GetClipboardTrack(), nullptr);
    ASSERT_EQ(controller->GetClipboardTrack()->GetNumElements(), 1u);

    ASSERT_TRUE(SSoundFileMgr::Get()->CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, false, false));
    // Delivers what is still queued, so that a clipboard which learns of the closing through a
    // message has received it before the checks.
    SBroadcast::Get()->BroadcastAllWaiting();
    // The file is looked up by its path specification, because `file` may point to a deleted
    // object by now and must not be used any more.
    EXPECT_EQ(SSoundFileMgr::Get()->GetSoundFile(spec), nullptr) << "the bin closed the file";
    // Under the address sanitizer, an element left behind reads the freed file when it goes.
    const SSeqTrack* clipboard = controller->GetClipboardTrack();
    // Both results are accepted, a clipboard without a track and a track without elements; what
    // counts is that no element of the closed file remains.
    EXPECT_TRUE(clipboard == nullptr || clipboard->GetNumElements() == 0);
    EXPECT_TRUE(controller->ClearClipboard());
}

} // namespace qvr_application_controller_test
