// The update window as the user meets it, under Xvfb: the updater's queue of packages made by
// make_update_package, listed, installed pass after pass with each row's status, a cancel that
// is confirmed or declined, the results shown until the window is closed, and the window's own
// choices (nothing found, a list that could not be read, installing without asking, the
// pending downloads). The user's clicks come from a script on a timer while the run waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/text/SText.h"
#include "store/InstallFixture.h"
#include "store/account/SAccountMgr.h"
#include "store/StoreFixture.h"
#include "storeui/SStoreUIHosts.h"
#include "media/movie/SQuickTime.h"
#include "media/ogg/SOggCodec.h"
#include "storeui/updates/MUpdateDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "support/FakeProgressBox.h"
#include "support/LoopbackServer.h"
#include "support/Screenshot.h"
#include "support/ZipFixture.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SProgressBox.h"
#include "ui/look/SImage.h"

namespace {

// SetUp hands this to MakePackages, which has to succeed before a test body runs.
const char* const kWindowMaker = TW_MAKE_UPDATE_PACKAGE;

/**
    The user at the update window: steps of a condition and an action, each taken once its
    condition holds, polled on a timer while the run waits in the window. A script that is not
    done after 60 s closes the window, so a wrong expectation fails instead of hanging.
*/
class UpdateWindowScript : private juce::Timer
{
public:
    using Step = std::pair<std::function<bool(MUpdateDlg&)>, std::function<void(MUpdateDlg&)>>;

    // Must be built before the call that opens the window, because that call blocks until the
    // window closes. The timer fires only while a message loop turns, so the steps are taken
    // inside that call. The time limit, though, counts from here.
    explicit UpdateWindowScript(std::vector<Step> steps) : m_Steps(std::move(steps))
    {
        m_dEnd = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        startTimer(10);
    }
    // Stops the timer while the steps still exist. The base class's destructor runs only after the
    // members are gone, which would be too late for a callback that still wants them.
    ~UpdateWindowScript() override { stopTimer(); }

    // The number of steps whose action was started. A test compares it with the length of its
    // script to learn that the run did not end before the user had done everything.
    size_t StepsTaken() const { return m_nNext; }

private:
    // Takes at most one step per tick. An action mostly ends in triggerClick, which JUCE delivers
    // later as a message, so the window gets its turn to react before the next condition is looked
    // at.
    void timerCallback() override
    {
        // The window does not exist yet when the script is built, and is gone again before the
        // script is, so a null here is normal and just waits for the next tick.
        MUpdateDlg* window = MUpdateDlg::GetOpen();
        // Nothing behind a box of the window can be pressed while it is open.
        if (window == nullptr || window->IsDone() || window->IsAsking())
            return;
        if (juce::Time::getMillisecondCounterHiRes() > m_dEnd)
        {
            ADD_FAILURE() << "the script stopped at step " << m_nNext;
            window->GetController().GetStopButton().triggerClick();
            // Moves the limit on, so the failure is not added again at every 10 ms tick while the
            // window closes. If the click only cancelled an install and the results now wait for
            // Close, the next limit presses the button once more.
            m_dEnd += 60000.0;
            return;
        }
        // The index moves on before the action runs. If the action itself turns the message loop
        // and this callback comes in again, it sees the next step and does not repeat the current
        // one.
        if (m_nNext < m_Steps.size() && m_Steps[m_nNext].first(*window))
            m_Steps[m_nNext++].second(*window);
    }

    std::vector<Step> m_Steps;
    size_t m_nNext = 0;
    // On the scale of getMillisecondCounterHiRes, in milliseconds.
    double m_dEnd = 0.0;
};

// The window uses one button for several purposes, and its text tells the state: "Cancel" while
// entries install, "Close" once the results are shown. While entries are offered the same button
// means Later. Scripts wait for "Close" to know that a run has ended.
juce::String StopText(MUpdateDlg& window)
{
    return window.GetController().GetStopButton().getButtonText();
}

/** Each row as "name: status text". */
std::vector<std::string> RowTexts(MUpdateDlg& window)
{
    MUpdateDlgController& view = window.GetController();
    std::vector<std::string> rows;
    for (int row = 0; row < view.GetRowCount(); ++row)
        rows.push_back((view.GetRow(row).name + ": " + view.StatusText(view.GetRow(row).status)).toStdString());
    return rows;
}

// Each comparison adds 1 or 0, so with the statuses of three rows being success, installing and
// success, asking for success gives 2.
int RowsWithStatus(MUpdateDlg& window, int status)
{
    int n = 0;
    for (int row = 0; row < window.GetController().GetRowCount(); ++row)
        n += window.GetController().GetRow(row).status == status;
    return n;
}

} // namespace

// Puts answerers in place of the message boxes and notes, so that neither waits for a real user,
// and records what they showed. GoogleTest builds a new fixture for each test, so the records
// start empty there, but a test that loops over cases has to clear them between cases itself.
class UpdateWindowTest : public InstallTest
{
protected:
    UpdateWindowTest()
    {
        // The tests compare English texts, so the English strings have to be open before a window
        // or box is made.
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        // The update window over the recording host, which still decodes, and records what is shown.
        SUpdateHost::Set(std::make_shared<SStoreUIUpdateHost>(m_Host));
        // Called in place of showing a box. It reads m_nAnswer through the fixture at that moment,
        // so a test can set the answer for a case at any time before its box comes up.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return m_nAnswer;
        });
        // A note an update brings is read and closed.
        SCrossPlatformDlg::SetAnswerer([this](juce::Component&) {
            ++m_nNotes;
            // Taken while the note is up, because the updater's progress box at this moment
            // differs from the one during the passes and is replaced again afterwards.
            SProgressBoxBase* box = m_Manager->GetProgressBox();
            // A null box is recorded too: dynamic_cast turns null into null, and CanCancel is
            // called only after the null check.
            m_NoteBoxes.push_back({box, dynamic_cast<SProgressBox*>(box) != nullptr, box != nullptr && box->CanCancel()});
            return 1;
        });
    }
    ~UpdateWindowTest() override
    {
        // Both answerers hold a pointer to this fixture, so they are taken out before it goes.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        // Gives messages already posted 20 ms to be delivered, so that they do not arrive in the
        // middle of the next test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    void SetUp() override
    {
        // Without a display no window can open. Skipping in SetUp keeps the test body from running
        // at all.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(MakePackages(kWindowMaker, Packages()));
    }

    // Queues the packages in the order given. The assertion needs a function returning void and
    // leaves only this helper when it fails: the calling test goes on, with a shorter queue.
    void QueuePackages(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            ASSERT_TRUE(m_Manager->PrepareUpdate(Package(name), false, 0)) << name;
    }

    // Draws the window's content component, not the native window around it.
    static void Shoot(MUpdateDlg& window, const char* name)
    {
        Save(Snapshot(window.GetController()), name);
    }

    ProgramLook m_Look;
    // The text of each message box in the order shown. An empty list means that nothing was asked
    // or reported.
    std::vector<std::string> m_Boxes;
    // Returned for every message box until a test changes it: 1 agrees, 0 declines.
    int m_nAnswer = 1;
    int m_nNotes = 0;
    /** The updater's progress box while each note was shown: which, whether it is the toolkit's
        box without a window, and whether it offers Cancel. */
    struct NoteBox
    {
        // Kept for comparing addresses only. The box may be gone by the time a test looks, so it
        // must not be used through this pointer.
        SProgressBoxBase* box;
        bool toolkitBox;
        bool canCancel;
    };
    std::vector<NoteBox> m_NoteBoxes;
};

// The first step records the offered list and presses install, the second waits for the results,
// records them and closes. The run blocks in between, so the steps only store what they see and
// the expectations follow once it has returned.
TEST_F(UpdateWindowTest, TheQueueIsListedInstalledPassByPassAndItsResultsStayUntilClosed)
{
    m_Manager->storeHost = "127.0.0.1:1"; // the library download's store does not answer: its row fails
    QueuePackages({"Star.TWUP", "Locations.TWUP", "Library.TWDL"});
    std::vector<std::string> listed, finished;
    juce::String foundText, finalTask, welcome, title;
    // These and the flags below start as the opposite of what is expected, so a step that was
    // never taken shows up as a failure and not as a pass.
    bool paused = false, boxIsWindow = false, removeShown = false, installEnabled = false, barShownAtEnd = true;
    bool movieBoxIsWindow = false, oggBoxIsWindow = false, boxIsWindowAtEnd = false;
    MUpdateDlg* windowSeen = nullptr;
    // The boxes the movie layer and the Ogg decoder had before the window.
    FakeProgressBox movieBox, oggBox;
    // Registered before the run, so that the window finds boxes to replace and there is something
    // to check for when it gives them back.
    SQuickTime::RegisterProgressBox(&movieBox);
    SOggCodec::s_pProgBox = &oggBox;
    // The highest number of rows seen installing at one poll.
    int installingSeen = 0;
    UpdateWindowScript script({
        {[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
         [&](MUpdateDlg& w) {
             listed = RowTexts(w);
             foundText = w.GetController().GetTaskText();
             welcome = w.GetController().GetMainText();
             title = w.GetWindow()->getName();
             paused = SBroadcast::Get()->m_bPauseBroadcast;
             boxIsWindow = m_Manager->GetProgressBox() == &w;
             movieBoxIsWindow = SQuickTime::GetProgressBox() == &w;
             oggBoxIsWindow = SOggCodec::s_pProgBox == &w;
             windowSeen = &w;
             removeShown = w.GetController().GetRemoveButton().isVisible();
             installEnabled = w.GetController().GetUpdateNowButton().isEnabled();
             Shoot(w, "storeui_update_window_list.png");
             w.GetController().GetUpdateNowButton().triggerClick();
         }},
        {[&](MUpdateDlg& w) {
             // The condition doubles as a sampler: it is evaluated at each tick until the step is
             // taken, and so watches the rows all through the install. Keeping the maximum catches
             // a moment when two rows were installing together.
             installingSeen = std::max(installingSeen, RowsWithStatus(w, SUpdateInfo::eStatusInstalling));
             return StopText(w) == "Close";
         },
         [&](MUpdateDlg& w) {
             finished = RowTexts(w);
             finalTask = w.GetController().GetTaskText();
             barShownAtEnd = w.GetController().IsBarShown();
             boxIsWindowAtEnd = m_Manager->GetProgressBox() == &w;
             Shoot(w, "storeui_update_window_done.png");
             w.GetController().GetStopButton().triggerClick();
         }},
    });
    // Returns once the user has closed the window. With false as the first argument the entries
    // are offered and wait for the install button; with true they are installed at once.
    EXPECT_FALSE(m_Manager->RunUpdateLoop(false, nullptr)) << "a row failed";
    EXPECT_EQ(2u, script.StepsTaken());

    // Before installing: the three queued packages, ready; the queue's entries can be removed.
    ASSERT_EQ(3u, listed.size());
    for (const std::string& row : listed)
        EXPECT_NE(std::string::npos, row.find(": Ready to install")) << row;
    EXPECT_EQ("Updates found: 3", foundText);
    EXPECT_EQ("Library Updates", title);
    EXPECT_TRUE(welcome.startsWith("These updates are available"));
    EXPECT_TRUE(paused) << "no message is delivered while the window exists";
    EXPECT_TRUE(boxIsWindow) << "the window is the updater's progress box";
    EXPECT_TRUE(removeShown);
    EXPECT_TRUE(installEnabled);

    // After: the packages' own entries joined the rows in the second pass; the download failed.
    EXPECT_GT(finished.size(), listed.size());
    // The search is case sensitive and includes the colon, so "Not installed" is not counted as
    // "Installed". Each row adds 1 or 0 to either count.
    int installed = 0, failed = 0;
    for (const std::string& row : finished)
    {
        installed += row.find(": Installed") != std::string::npos;
        failed += row.find(": Not installed") != std::string::npos;
        EXPECT_EQ(std::string::npos, row.find("Installing now")) << row;
    }
    // Of the three rows listed at first the download fails, which leaves two. A count of 3
    // therefore needs at least one entry that came out of a package and was installed in a later
    // pass.
    EXPECT_GE(installed, 3);
    EXPECT_EQ(1, failed);
    // A 0 would mean that no poll caught a row at work, a 2 that two rows were installing at once.
    EXPECT_EQ(1, installingSeen) << "one row at a time is installing";
    EXPECT_FALSE(barShownAtEnd);
    EXPECT_TRUE(finalTask.startsWith("Installing update")) << finalTask;
    // Guards the next line: back() on an empty vector is undefined.
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_NE(std::string::npos, m_Boxes.back().find("could not")) << m_Boxes.back();

    // The window is gone and has given back what it held.
    EXPECT_EQ(nullptr, MUpdateDlg::GetOpen());
    EXPECT_FALSE(SBroadcast::Get()->m_bPauseBroadcast);
    EXPECT_EQ(nullptr, m_Manager->GetProgressBox());
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
    EXPECT_TRUE(std::filesystem::exists(Queue())) << "the failed download stays queued";
    EXPECT_EQ(1, m_nNotes) << "the note the packages brought is shown after the run";

    // The movie layer and the Ogg decoder reported to the window while it existed, and have
    // their own boxes back.
    EXPECT_TRUE(movieBoxIsWindow);
    EXPECT_TRUE(oggBoxIsWindow);
    EXPECT_EQ(&movieBox, SQuickTime::GetProgressBox());
    EXPECT_EQ(&oggBox, SOggCodec::s_pProgBox);
    // Both boxes are locals of this test, so the static pointers to them are cleared before they
    // go out of scope.
    SQuickTime::RegisterProgressBox(nullptr);
    SOggCodec::s_pProgBox = nullptr;
    // While the note was shown after the passes, the updater reported to a box of its own,
    // without a window and with Cancel.
    ASSERT_EQ(1u, m_NoteBoxes.size());
    EXPECT_NE(static_cast<SProgressBoxBase*>(windowSeen), m_NoteBoxes[0].box);
    EXPECT_TRUE(m_NoteBoxes[0].toolkitBox);
    EXPECT_TRUE(m_NoteBoxes[0].canCancel);
    EXPECT_TRUE(boxIsWindowAtEnd) << "the window is the updater's box again after those steps";
}

// The same queue and clicks run twice and differ only in the answer to the confirmation. Declined,
// the run installs everything and returns true; confirmed, it finishes the entry at hand, leaves
// the rest queued and returns false.
TEST_F(UpdateWindowTest, ACancelIsConfirmedBeforeTheRunStopsAfterItsEntry)
{
    struct Case
    {
        const char* name;
        int answer;     // the confirmation box: 1 stop, 0 go on
        bool stopped;
    };
    for (const Case& test : {Case{"declined", 0, false}, Case{"confirmed", 1, true}})
    {
        SCOPED_TRACE(test.name);
        // Starts each case from an empty queue. Removing a file that is not there is no error.
        std::filesystem::remove(Queue());
        QueuePackages({"Star.TWUP", "Locations.TWUP"});
        m_Boxes.clear();
        // Reset so that the count of a cancelled run does not include notes shown by the case
        // before it.
        m_nNotes = 0;
        m_nAnswer = test.answer;
        int rows = 0, installedRows = 0, installingLeft = 0;
        juce::String stopWhileInstalling;
        UpdateWindowScript script({
            {[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
             [](MUpdateDlg& w) { w.GetController().GetUpdateNowButton().triggerClick(); }},
            {[](MUpdateDlg& w) { return w.GetController().GetRow(0).status >= SUpdateInfo::eStatusInstalling; },
             [&](MUpdateDlg& w) {
                 // Read before the click, because the click changes the state and with it the
                 // text.
                 stopWhileInstalling = StopText(w);
                 w.GetController().GetStopButton().triggerClick();
             }},
            {[](MUpdateDlg& w) { return StopText(w) == "Close"; },
             [&](MUpdateDlg& w) {
                 rows = w.GetController().GetRowCount();
                 installedRows = RowsWithStatus(w, SUpdateInfo::eStatusSuccess);
                 installingLeft = RowsWithStatus(w, SUpdateInfo::eStatusInstalling);
                 if (test.stopped)
                     Shoot(w, "storeui_update_window_cancelled.png");
                 // The same button as before, but its text is now "Close", so this click ends the
                 // window and asks nothing.
                 w.GetController().GetStopButton().triggerClick();
             }},
        });
        const bool result = m_Manager->RunUpdateLoop(false, nullptr);
        EXPECT_EQ(3u, script.StepsTaken());
        EXPECT_EQ("Cancel", stopWhileInstalling);
        // One box for the whole run also shows that neither going on nor the final Close brought
        // up a second question.
        ASSERT_EQ(1u, m_Boxes.size()) << "the cancel is asked once";
        EXPECT_NE(std::string::npos, m_Boxes[0].find("stop installing")) << m_Boxes[0];
        EXPECT_EQ(0, installingLeft) << "the entry being installed finished";
        EXPECT_EQ(!test.stopped, result);
        if (test.stopped)
        {
            EXPECT_EQ(0, m_nNotes) << "a cancelled run shows no notes";
            // The entry that was at work when the user cancelled still counts as installed, so
            // there is at least one, yet fewer than all the rows.
            EXPECT_GE(installedRows, 1);
            EXPECT_LT(installedRows, rows) << "the run stopped before the rest";
            EXPECT_TRUE(std::filesystem::exists(Queue())) << "the rest waits for the next run";
        }
        else
        {
            EXPECT_EQ(rows, installedRows) << "declined, the run went on to the end";
            // The queue's file goes away once everything in it has been installed.
            EXPECT_FALSE(std::filesystem::exists(Queue()));
        }
    }
}

// A quit that comes while the window waits for its user (as a SIGTERM's timer asks it from
// within the window's loop) or while it installs: the window ends as Later, or as a cancel
// already confirmed (no question), and the quit goes on only once the window has gone.
TEST_F(UpdateWindowTest, AQuitEndsTheWindowsWaitAndGoesOnOnceTheWindowHasGone)
{
    struct Case
    {
        const char* name;
        bool installing; // the quit comes during the install, else while the entries are offered
    };
    for (const Case& test : {Case{"waiting", false}, Case{"installing", true}})
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(Queue());
        QueuePackages({"Star.TWUP", "Locations.TWUP"});
        m_Boxes.clear();
        bool quitRan = false;
        // Starts as true, so only a callback that really ran and found no window can turn it
        // false.
        bool windowOpenAtQuit = true;
        // The callback handed to EndAllThen writes to locals of this loop pass, so it has to run
        // before the pass ends. The wait after the run sees to that.
        const auto quit = [&] {
            SModalBox::EndAllThen([&] {
                quitRan = true;
                windowOpenAtQuit = MUpdateDlg::GetOpen() != nullptr;
            });
        };
        std::vector<UpdateWindowScript::Step> steps;
        if (test.installing)
        {
            steps.push_back({[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
                             [](MUpdateDlg& w) { w.GetController().GetUpdateNowButton().triggerClick(); }});
            // The first row may already be past installing when the timer looks, so this accepts
            // that status or any higher one. Waiting for the exact value could miss it.
            steps.push_back({[](MUpdateDlg& w) { return w.GetController().GetRow(0).status >= SUpdateInfo::eStatusInstalling; },
                             [&](MUpdateDlg&) { quit(); }});
        }
        else
            steps.push_back({[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
                             [&](MUpdateDlg&) { quit(); }});
        // The script gets a copy of the steps, so their number can still be compared after the
        // run: two when the quit comes during the install, one when it comes while waiting.
        UpdateWindowScript script(steps);
        const double start = juce::Time::getMillisecondCounterHiRes();
        const bool result = m_Manager->RunUpdateLoop(false, nullptr);
        EXPECT_EQ(steps.size(), script.StepsTaken());
        // The bound lies below the script's own 60 s limit, so a window that had to be closed by
        // the script cannot pass as one that ended by itself.
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 30000.0) << "the window ended by itself";
        EXPECT_FALSE(result);
        EXPECT_EQ(nullptr, MUpdateDlg::GetOpen());
        EXPECT_TRUE(m_Boxes.empty()) << "nothing is asked on the way out: " << ::testing::PrintToString(m_Boxes);
        // The quit goes on by way of the message loop after the window has closed, so the loop is
        // turned here up to 100 times for 10 ms, about a second, and left as soon as the callback
        // has run.
        for (int i = 0; i < 100 && !quitRan; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_TRUE(quitRan);
        EXPECT_FALSE(windowOpenAtQuit) << "the quit went on while the window was open";
        EXPECT_TRUE(std::filesystem::exists(Queue())) << "what was not installed waits for the next run";
    }
}

// Four endings in a row on one manager, so what one part sets, such as the addresses, stays in
// force for the next. The first three have no script: nobody clicks in them, and each returns only
// because the window ends by itself.
TEST_F(UpdateWindowTest, TheWindowsOwnEndingsWithoutAChoice)
{
    // Nothing queued: the window says so and closes.
    EXPECT_FALSE(m_Manager->RunUpdateLoop(false, nullptr));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_NE(std::string::npos, m_Boxes[0].find("No updates are available")) << m_Boxes[0];

    // The server's list cannot be read: the window says so, and the check does not count.
    m_Boxes.clear();
    m_Manager->m_AllowLoopback = true;
    m_Manager->m_Address = "http://127.0.0.1:1/updates.zip";
    EXPECT_FALSE(m_Manager->PerformUpdate(nullptr));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_NE(std::string::npos, m_Boxes[0].find("could not be read")) << m_Boxes[0];
    // Still zero, so a check that could not read its list is not recorded as done.
    EXPECT_EQ(0.0, m_Fixture.m_Prefs->GetLastUpdateTime());

    // Installing without asking: the window installs at once and, nothing failing, closes itself.
    m_Boxes.clear();
    QueuePackages({"Star.TWUP"});
    EXPECT_TRUE(m_Manager->RunUpdateLoop(true, nullptr));
    // A run in which nothing fails has nothing to report, so no box appears at all.
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(nullptr, MUpdateDlg::GetOpen());
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));

    // ... but a failure keeps it open, without the remove button, until the user closes it.
    m_Manager->storeHost = "127.0.0.1:1";
    QueuePackages({"Library.TWDL"});
    // Starts as true, so the expectation below holds only if the step ran and found the button
    // hidden.
    bool removeShown = true;
    UpdateWindowScript script({{[](MUpdateDlg& w) { return StopText(w) == "Close"; },
                                [&](MUpdateDlg& w) {
                                    removeShown = w.GetController().GetRemoveButton().isVisible();
                                    w.GetController().GetStopButton().triggerClick();
                                }}});
    EXPECT_FALSE(m_Manager->RunUpdateLoop(true, nullptr));
    EXPECT_EQ(1u, script.StepsTaken());
    EXPECT_FALSE(removeShown);
}

namespace {

/** An updater with no list to fetch: no store is set up for the installation. */
class NoSourceUpdateMgr : public InstallingUpdateMgr
{
public:
    using InstallingUpdateMgr::InstallingUpdateMgr;
    // An empty address means there is no list to ask for. The check then has to say that updates
    // are off, not that a list could not be read.
    SString GetUpdateListAddress() const override { return SString(); }
};

/** What the update window showed while its box was open. */
struct ShownEnding
{
    std::string header, task, box;
};

} // namespace

// Runs three checks that end without anything to install and compares the box with the window
// behind it: the box's text must also be the window's task line, and the header must fit the
// reason.
TEST_F(UpdateWindowTest, ACheckThatFindsNothingSaysWhyUnderAHeaderThatIsTrue)
{
    std::vector<ShownEnding> shown;
    int caseNumber = 0;
    // Replaces the fixture's answerer, because the window has to be read while its box is still
    // open. It writes to locals of this test, so no box may be shown after the body ends.
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        ShownEnding ending{{}, {}, box.GetMessageText().toStdString()};
        // Without an open window the header and task stay empty, and the comparisons below then
        // fail.
        if (MUpdateDlg* window = MUpdateDlg::GetOpen())
        {
            ending.header = window->GetController().GetMainText().toStdString();
            ending.task = window->GetController().GetTaskText().toStdString();
            const std::string name = "storeui_update_check_" + std::to_string(caseNumber) + ".png";
            Shoot(*window, name.c_str());
            Save(Snapshot(box), ("storeui_update_check_box_" + std::to_string(caseNumber) + ".png").c_str());
        }
        shown.push_back(ending);
        return 1;
    });
    LoopbackServer server;
    const std::string zip = m_Fixture.m_Tree.Path("list.zip");
    // A list that can be read but whose one update is for WIN, so nothing in it applies where this
    // runs. That separates "nothing needed" from "could not be read".
    WriteZip(zip, {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update platform=\"WIN\">"
                                        "<Message lang=\"en\">elsewhere</Message></Update></Updates>\n"}});
    server.Add("/updatesystem5.zip", {200, TempTree::Read(zip)});
    NoSourceUpdateMgr noSource(m_Fixture.m_Prefs.get(), m_Fixture.m_Tree);
    struct Case
    {
        const char* what;
        std::function<bool()> check;
        const char* box;
        const char* header;
    };
    const Case cases[] = {
        {"no store is set up", [&] { return noSource.PerformUpdate(nullptr); },
         "No store is set up for this installation, so there is no list of updates to check: updates are off.",
         "Updates are off for this installation."},
        {"the list cannot be fetched",
         [&] {
             m_Manager->m_AllowLoopback = true;
             m_Manager->m_Address = "http://127.0.0.1:1/updates.zip";
             return m_Manager->PerformUpdate(nullptr);
         },
         "The list of updates could not be read. Please check your connection and try again.",
         "The check for updates did not finish."},
        {"nothing is needed here",
         [&] {
             // Relies on the case before it, which allowed loopback addresses on the same manager,
             // so the order of the cases matters.
             m_Manager->m_Address = server.URL("/updatesystem5.zip");
             return m_Manager->PerformUpdate(nullptr);
         },
         "No updates are available.", "There is nothing to install."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shown.clear();
        EXPECT_FALSE(c.check());
        // Counted up after the check, so the pictures of the three cases are numbered 0 to 2.
        ++caseNumber;
        ASSERT_EQ(1u, shown.size()) << "one box";
        // Position 0 means the box starts with this text; more may follow it. The task line, in
        // contrast, must equal the whole box.
        EXPECT_EQ(0u, shown[0].box.find(c.box)) << shown[0].box;
        EXPECT_EQ(shown[0].box, shown[0].task) << "the window says it too";
        EXPECT_EQ(c.header, shown[0].header);
    }
}

// The hook asks for a second check while the first is still fetching. That call has to return
// without showing anything, and the check it asked for runs after the automatic one, before
// PerformUpdateIfRequired returns.
TEST_F(UpdateWindowTest, ACheckAskedForWhileTheAutomaticCheckFetchesItsListRunsAfterIt)
{
    WatchingUpdateMgr manager(m_Fixture.m_Prefs.get(), m_Fixture.m_Tree);
    LoopbackServer server;
    const std::string zip = m_Fixture.m_Tree.Path("list.zip");
    WriteZip(zip, {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update platform=\"WIN\">"
                                        "<Message lang=\"en\">elsewhere</Message></Update></Updates>\n"}});
    server.Add("/updatesystem5.zip", {200, TempTree::Read(zip)});
    manager.m_Address = server.URL("/updatesystem5.zip");
    manager.m_AllowLoopback = true;
    // Makes the automatic check due, so the call below really fetches.
    m_Fixture.m_Prefs->SetNextUpdateTime(1.0);
    // Tools > Library Update Check... while the automatic check waits for its list.
    size_t boxesDuringFetch = 99;
    manager.duringFetch = [&] {
        manager.PerformUpdate(nullptr);
        boxesDuringFetch = m_Boxes.size();
    };
    EXPECT_TRUE(manager.PerformUpdateIfRequired(nullptr));
    manager.duringFetch = nullptr;
    EXPECT_TRUE(manager.loopTurnedDuringFetch);
    EXPECT_EQ(0u, boxesDuringFetch) << "nothing is shown while the automatic check waits";
    ASSERT_EQ(1u, m_Boxes.size()) << "the user's check ran after the automatic one";
    EXPECT_NE(std::string::npos, m_Boxes[0].find("No updates are available")) << m_Boxes[0];
    // One fetch for the automatic check and one for the user's, so the request made in between was
    // neither lost nor run twice.
    EXPECT_EQ(2, manager.fetches.load());
    EXPECT_EQ(nullptr, MUpdateDlg::GetOpen());
}

// Asks the host directly, without a run of the manager, so what comes back is the user's choice
// and nothing is installed. Each case presses one button and expects the choice and the number of
// confirmations that go with it.
TEST_F(UpdateWindowTest, ThePendingDownloadsAreOnlyOfferedAndRemovalIsConfirmed)
{
    QueuePackages({"Star.TWUP"});
    std::vector<SUpdateInfo> entries;
    ASSERT_TRUE(m_Manager->GetUpdates(entries, true));
    ASSERT_EQ(1u, entries.size());
    struct Case
    {
        const char* name;
        const char* button; // "install", "later" or "remove"
        int answer;         // the removal's confirmation
        SUpdateHost::EChoice choice;
        size_t boxes;
    };
    const std::vector<Case> cases = {{"install", "install", 1, SUpdateHost::eChoiceInstallNow, 0},
                                     {"later", "later", 1, SUpdateHost::eChoiceLater, 0},
                                     {"remove confirmed", "remove", 1, SUpdateHost::eChoiceRemove, 1},
                                     {"remove declined, then later", "remove", 0, SUpdateHost::eChoiceLater, 1}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Boxes.clear();
        m_nAnswer = test.answer;
        // A std::string, so that the comparisons in the step compare the text and not pointers.
        const std::string button = test.button;
        // The second step is taken only when a removal was declined. In the other cases the window
        // has closed by then and the step is left over, which is why the number of steps is not
        // checked here.
        UpdateWindowScript script({
            {[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
             [&](MUpdateDlg& w) {
                 MUpdateDlgController& view = w.GetController();
                 (button == "install" ? view.GetUpdateNowButton() : button == "later" ? view.GetStopButton() : view.GetRemoveButton())
                     .triggerClick();
             }},
            // A declined removal leaves the window waiting: the user then chooses later.
            {[&](MUpdateDlg&) { return !m_Boxes.empty() && test.answer == 0; },
             [](MUpdateDlg& w) { w.GetController().GetStopButton().triggerClick(); }},
        });
        EXPECT_EQ(test.choice, SUpdateHost::Get().AskToInstall(entries, true));
        EXPECT_EQ(test.boxes, m_Boxes.size());
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav"))) << "nothing is installed here";
    }
    entries.clear();
    m_Manager->CleanupUpdates(false);
}

// Starts a run in three ways and reads the window's title and opening text in each. The table says
// whether the entries are offered first, which decides what the script has to wait for.
TEST_F(UpdateWindowTest, EachKindOfRunTitlesItsWindowWithItsOwnTexts)
{
    m_Manager->m_AllowLoopback = true;
    const struct
    {
        const char* name;
        std::function<void()> run;
        const char* title;
        const char* welcome;
        bool asks; // the entries are offered first; else installed at once
    } cases[] = {
        {"an update package opened", [&] { m_Manager->InstallFile(Package("Star.TWUP"), SUpdateMgr::eHandlingNone, nullptr); },
         "Install Update Package", "The package you opened holds these updates", true},
        {"the start-up check of the queue",
         [&] {
             // Queued inside the case, so that the package is not yet waiting when the case before
             // it runs.
             QueuePackages({"Star.TWUP"});
             m_Manager->StartupUpdateCheck(false, nullptr);
         },
         "Pending Updates", "These updates were downloaded earlier", true},
        {"a purchase", [&] { m_Manager->InstallFromURL(U8("http://127.0.0.1:1/Purchase.twdl"), false, nullptr); },
         "Installing Your Purchase", "Your purchase is downloaded from the store", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String title, welcome;
        // Later while the entries are offered; Close once a purchase's failed download ends its run.
        UpdateWindowScript script({{[&c](MUpdateDlg& w) {
                                        return c.asks ? w.GetController().GetUpdateNowButton().isEnabled() : StopText(w) == "Close";
                                    },
                                    [&](MUpdateDlg& w) {
                                        title = w.GetWindow()->getName();
                                        welcome = w.GetController().GetMainText();
                                        // One click serves both kinds of run: the button means
                                        // Later while entries are offered, and Close after a
                                        // failed purchase.
                                        w.GetController().GetStopButton().triggerClick();
                                    }}});
        c.run();
        EXPECT_EQ(1u, script.StepsTaken());
        EXPECT_EQ(c.title, title.toStdString());
        EXPECT_TRUE(welcome.startsWith(c.welcome)) << welcome;
        // An empty title after the run keeps these texts from turning up on the window of the next
        // one.
        EXPECT_TRUE(m_Manager->GetWindowTitle().IsEmpty()) << "the texts go with the run";
        // Clears what the case left behind before the next one starts its own run.
        m_Manager->CleanupUpdates(false);
    }
}

TEST_F(UpdateWindowTest, ThePendingDownloadsShowTheirOwnTextsAndTheRemovalReportsInTheWindow)
{
    // The store hears of the removal; each request notes what the window's progress line shows then.
    FakeStore store;
    // CurrentFakeStore returns a reference, so this assignment sets the shared pointer. The store
    // is a local, and the pointer is cleared again at the end of the test.
    CurrentFakeStore() = &store;
    SPurchaseBrowserBase::SetFactory([] { return std::make_unique<FakeBrowser>(); });
    std::vector<std::string> shownAtRequest;
    // Called for each request the removal makes. Reading the window from here shows whether it is
    // still open, and what it says, at the moment the store is told.
    store.serve = [&](const std::string&, const std::string&) {
        MUpdateDlg* window = MUpdateDlg::GetOpen();
        shownAtRequest.push_back(window == nullptr ? "no window" : window->GetController().GetProgressText().toStdString());
        return FakePage{};
    };
    SAccountMgr::Get()->SaveItemInfo(U8("https://store.test/dl/ab12"), U8("Drums Vol 2"), 5, 0);
    ASSERT_EQ(1u, SAccountMgr::Get()->GetPendingItems().size());
    // A copy, so it stays valid when the removal changes the account's list of pending items.
    const SPurchaseItemInfo item = SAccountMgr::Get()->GetPendingItems()[0];

    juce::String title, welcome;
    std::vector<std::string> rows;
    m_nAnswer = 1; // the removal is confirmed
    UpdateWindowScript script({{[](MUpdateDlg& w) { return w.GetController().GetUpdateNowButton().isEnabled(); },
                                [&](MUpdateDlg& w) {
                                    title = w.GetWindow()->getName();
                                    welcome = w.GetController().GetMainText();
                                    rows = RowTexts(w);
                                    Shoot(w, "storeui_update_window_pending.png");
                                    w.GetController().GetRemoveButton().triggerClick();
                                }}});
    EXPECT_EQ(SUpdateHost::eChoiceRemove, m_Manager->DisplayPendingList({item}, nullptr));
    EXPECT_EQ(1u, script.StepsTaken());
    EXPECT_EQ("Pending Downloads", title.toStdString());
    EXPECT_TRUE(welcome.startsWith("These purchases are waiting to be downloaded")) << welcome;
    ASSERT_EQ(1u, rows.size());
    // Searching backwards from position 0 can match only at the start, so this checks that the row
    // begins with the item's name, whatever status follows.
    EXPECT_EQ(0u, rows[0].rfind("Drums Vol 2: ", 0)) << rows[0];
    // Exactly one request, made while the window was open and showing item 1 of 1. A closed window
    // would have left "no window" here.
    EXPECT_EQ(std::vector<std::string>{"Updating account (1/1)"}, shownAtRequest);
    ASSERT_EQ(1u, store.requests.size());
    EXPECT_EQ("reason=removed", store.requests[0].post);
    EXPECT_EQ(nullptr, MUpdateDlg::GetOpen());
    EXPECT_EQ(nullptr, m_Manager->GetProgressBox()) << "the window gave the manager's box back";

    // The account manager, the browser factory and the store pointer outlive this test, so each is
    // put back for the tests that follow.
    SAccountMgr::Get()->ClearSavedPurchaseInfo();
    SPurchaseBrowserBase::SetFactory(nullptr);
    CurrentFakeStore() = nullptr;
}

// The total alone picks the unit, and both numbers use it. Above 1048576 bytes it is MB: 2000000 /
// 1048576 is 1.91 and 3000000 / 1048576 is 2.86. At exactly 1048576 the line stays in KB and reads
// 1024.00; one byte more gives 1.00 MB, and 0 bytes done then reads 0.00 MB.
TEST(UpdateWindowBytesLine, MegabytesAboveOneMegabyteInAllElseKilobytes)
{
    struct Case
    {
        double done, total;
        const char* line;
    };
    for (const Case& test : {Case{2000000, 3000000, "1.91 MB of 2.86 MB transferred"},
                             Case{512, 1024, "0.50 KB of 1.00 KB transferred"},
                             Case{1048576, 1048576, "1024.00 KB of 1024.00 KB transferred"},
                             Case{0, 1048577, "0.00 MB of 1.00 MB transferred"}})
        EXPECT_EQ(test.line, MUpdateDlg::BytesLine(test.done, test.total).toStdString());
}
