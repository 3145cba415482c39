// A foreground run told to a window: the list it read, the question, each entry before and
// after it installs, the user's cancel asked before each entry (the one installing finishes),
// and the end of the run before the queue's clean-up; "remove" deletes the queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/InstallFixture.h"
#include "store/update/SUpdatePassRunner.h"

namespace {

const char* const kViewMaker = TW_MAKE_UPDATE_PACKAGE;

/** Records what the run tells it and answers as told: the choice, and a cancel after so many entries. */
class RecordingPassView : public SUpdatePassView
{
public:
    // A failed read is still reported, with the number of entries and the word "failed".
    void ListRead(const std::vector<SUpdateInfo>& entries, bool read) override
    {
        events.push_back("read " + std::to_string(entries.size()) + (read ? "" : " failed"));
    }
    SUpdateHost::EChoice AskToInstall(const std::vector<SUpdateInfo>&) override
    {
        events.push_back("ask");
        return choice;
    }
    void PassLoaded(const std::vector<SUpdateInfo>& entries) override { events.push_back("pass " + std::to_string(entries.size())); }
    void WillInstall(const SUpdateInfo&, long index, long count) override
    {
        events.push_back("will " + std::to_string(index) + "/" + std::to_string(count));
    }
    // The status is read after the entry has run, so the event shows its outcome. The count goes
    // up here, before the next cancel check looks at it.
    void DidInstall(const SUpdateInfo& entry, long) override
    {
        ++installed;
        events.push_back(std::string("did ") + Str(SUpdateInfo::UpdateStatusToString(entry.GetUpdateStatus())));
    }
    // A negative cancelAfter never cancels. With 1, the check before the first entry sees 0
    // installed and lets it run, and the check before the second sees 1 and stops.
    bool IsCancelRequested() override
    {
        ++cancelChecks;
        return cancelAfter >= 0 && installed >= cancelAfter;
    }
    // Looks at the disk at the moment of the call, which is how a test can tell that the clean-up
    // comes later. The queue path must be set before the run.
    void RunEnded(bool failure, bool cancelled) override
    {
        events.push_back(std::string("end") + (failure ? " failure" : "") + (cancelled ? " cancelled" : ""));
        queueAtEnd = std::filesystem::exists(queue);
    }

    SUpdateHost::EChoice choice = SUpdateHost::eChoiceInstallNow;
    int cancelAfter = -1;
    int installed = 0;
    int cancelChecks = 0;
    std::vector<std::string> events;
    std::string queue;
    bool queueAtEnd = false;
};

// Makes one string of the events, so a single comparison covers their order and number: "read 1"
// and "ask" become "read 1, ask".
std::string Joined(const std::vector<std::string>& events)
{
    std::string all;
    for (const std::string& event : events)
        all += (all.empty() ? "" : ", ") + event;
    return all;
}

} // namespace

class UpdatePassViewTest : public InstallTest
{
protected:
    // A fatal failure here keeps the test body from running without its packages.
    void SetUp() override { ASSERT_TRUE(MakePackages(kViewMaker, Packages())); }

    /** Queues the packages, as dropping them into the update-packs folder does. */
    void QueuePackages(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            ASSERT_TRUE(m_Manager->PrepareUpdate(Package(name), false, 0)) << name;
    }

    bool RunQueue(RecordingPassView& view)
    {
        // RunEnded checks this path during the run, so it is set first.
        view.queue = Queue();
        SUpdatePassRunner runner(*m_Manager);
        runner.SetView(&view);
        const bool result = runner.Run(nullptr);
        // Copied out because the runner ends with this function, while the tests look at its
        // cancel flag and choice afterwards.
        m_bCancelled = runner.GetCancelled();
        m_Choice = runner.GetChoice();
        return result;
    }

    bool m_bCancelled = false;
    SUpdateHost::EChoice m_Choice = SUpdateHost::eChoiceNone;
};

TEST_F(UpdatePassViewTest, TheWindowFollowsEachEntryAndHearsTheEndBeforeTheQueueIsCleanedUp)
{
    // Two packages: each installs in the first pass, the entries they bring in the second.
    QueuePackages({"Star.TWUP", "Locations.TWUP"});
    RecordingPassView view;
    EXPECT_TRUE(RunQueue(view));
    const std::string events = Joined(view.events);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. It
    // stops after the second "pass " and leaves open how many entries the packages bring in.
    EXPECT_EQ(0u, events.rfind("read 2, ask, pass 2, will 1/2, did Success, will 2/2, did Success, pass ", 0)) << events;
    EXPECT_NE(std::string::npos, events.find("end")) << events;
    EXPECT_EQ("end", view.events.back()) << "nothing failed, nothing was cancelled";
    // Equal totals over all passes also show that no further check follows the last entry.
    EXPECT_EQ(view.installed, view.cancelChecks) << "one cancel check before each entry";
    EXPECT_TRUE(view.queueAtEnd) << "the window hears the end before the queue is cleaned up";
    EXPECT_FALSE(std::filesystem::exists(Queue())) << "a finished queue is deleted after the window closed";
    // This file comes from an entry that the Star package brought in, so it shows that the second
    // pass installed too.
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
    EXPECT_TRUE(m_Host->asked.empty()) << "the window asks, not the host";
    EXPECT_TRUE(m_Host->statuses.empty());
}

TEST_F(UpdatePassViewTest, ACancelStopsBeforeTheNextEntryAndKeepsTheRestQueued)
{
    QueuePackages({"Star.TWUP", "Locations.TWUP"});
    RecordingPassView view;
    view.cancelAfter = 1;
    EXPECT_FALSE(RunQueue(view)) << "a cancelled run is not a completed one";
    EXPECT_TRUE(m_bCancelled);
    // There is no "will 2/2", so the cancel is asked before the window is told of the next entry.
    // No second pass starts either.
    EXPECT_EQ("read 2, ask, pass 2, will 1/2, did Success, end cancelled", Joined(view.events));
    EXPECT_EQ(1, view.installed);
    // What the second package holds was not touched, and it waits in the queue for the next run.
    EXPECT_TRUE(std::filesystem::exists(Queue()));
    // A new view has no cancel set and counts from 0, so this run can finish what the first one
    // left.
    RecordingPassView next;
    EXPECT_TRUE(RunQueue(next)) << Joined(next.events);
    EXPECT_FALSE(std::filesystem::exists(Queue()));
}

TEST_F(UpdatePassViewTest, AFailedEntryIsToldAtTheEndAndTheHostShowsNothing)
{
    m_Manager->storeHost = "127.0.0.1:1"; // the library download's store does not answer
    QueuePackages({"Star.TWUP", "Library.TWDL"});
    RecordingPassView view;
    // Run returns false for a cancel as well as for a failure; the cancel flag tells the two
    // apart.
    EXPECT_FALSE(RunQueue(view));
    EXPECT_FALSE(m_bCancelled);
    EXPECT_EQ("end failure", view.events.back()) << Joined(view.events);
    EXPECT_TRUE(m_Manager->GetFailureSeen());
    EXPECT_TRUE(m_Host->messages.empty()) << "the window shows the failure, not a second box";
    EXPECT_TRUE(std::filesystem::exists(Queue())) << "the failed entry stays for the next run";
}

TEST_F(UpdatePassViewTest, TheChoiceDecidesWhatHappensToTheQueue)
{
    struct Case
    {
        SUpdateHost::EChoice choice;
        bool queueKept;
    };
    // Both choices end the run before anything installs, and differ only in whether the queue file
    // stays.
    for (const Case& test : {Case{SUpdateHost::eChoiceLater, true}, Case{SUpdateHost::eChoiceRemove, false}})
    {
        SCOPED_TRACE(test.choice);
        QueuePackages({"Star.TWUP"});
        RecordingPassView view;
        view.choice = test.choice;
        EXPECT_FALSE(RunQueue(view));
        EXPECT_EQ(test.choice, m_Choice);
        EXPECT_EQ("read 1, ask", Joined(view.events)) << "nothing installs and the run has no end to show";
        EXPECT_EQ(test.queueKept, std::filesystem::exists(Queue()));
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
        // After "later" the queue is still there and would carry over into the next row. After
        // "remove" it is already gone, and removing a path that does not exist does no harm.
        std::filesystem::remove(Queue());
    }
}

TEST_F(UpdatePassViewTest, WithoutAQueueNothingIsAsked)
{
    RecordingPassView view;
    EXPECT_FALSE(RunQueue(view));
    // The view hears of the failed read, but gets neither the question nor an end.
    EXPECT_EQ("read 0 failed", Joined(view.events)) << "there is no queue file to read";
}
