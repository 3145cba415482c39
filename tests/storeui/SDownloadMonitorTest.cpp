/*
 * Tests the update run as the user meets it: the progress wording, the download window, the
 * question asked on quit, and the form of the update dialog. Progress values are set on the
 * monitor, also from a worker thread, and reach the window's labels when it is shown or when
 * OnPeriodicalAction runs on the test's thread. Monitor and updater are singletons shared by the
 * whole process, so the fixture destroys both after a test. A click sent with triggerClick is only
 * posted as a message, so its effect has to be waited for.
 */
#include "storeui/StoreUiFixture.h"

#include <thread>

#include "storeui/updates/SBackgroundUpdater.h"
#include "storeui/updates/SDownloadDialog.h"
#include "storeui/updates/SDownloadMonitor.h"

namespace
{
class DownloadMonitorTest : public StoreUiTest
{
protected:
    // This body runs before the StoreUiTest destructor, so both singletons go while the fixture
    // they worked with still exists. The next Get then starts without a phase, cancel or pause
    // left over.
    ~DownloadMonitorTest() override
    {
        SDownloadMonitor::Destroy();
        SBackgroundUpdater::Destroy();
    }
};

TEST_F(DownloadMonitorTest, TheProgressLineOfEachPhase)
{
    struct Case
    {
        EInstallPhase phase;
        long current;
        int update, total;
        const char* line;
    };
    // Extraction is one scale over three phases: Extract1 covers 0 to 20, Extract2 20 to 60,
    // Extract3 60 to 100. Extract1 at 49 gives 49 * 20 / 100 = 9.8, cut to 9; Extract2 at 130 is
    // held at 60. Installing counts from update 2, so 3 of 10 is (3 - 2) / (10 - 2) = 12.5
    // percent, shown as 12%. A total of 2 or 0 leaves no range to divide by and shows 0%. The done
    // phase shows the text passed in, an unknown phase an empty line.
    const Case cases[] = {
        {kPhaseIdle, 40, 0, 1, "Idle"},
        {kPhaseStarting, 40, 0, 1, "Starting"},
        {kPhaseDownloading, 37, 0, 1, "Downloading 37%"},
        {kPhaseDownloading, -5, 0, 1, "Downloading 0%"},
        {kPhaseExtract1, 100, 0, 1, "Extracting 20%"},
        {kPhaseExtract1, 49, 0, 1, "Extracting 9%"},
        {kPhaseExtract2, 50, 0, 1, "Extracting 40%"},
        {kPhaseExtract2, 130, 0, 1, "Extracting 60%"},
        {kPhaseExtract3, 0, 0, 1, "Extracting 60%"},
        {kPhaseExtract3, 100, 0, 1, "Extracting 100%"},
        {kPhaseInstalling, 0, 0, 10, "Installing 0%"},
        {kPhaseInstalling, 0, 2, 10, "Installing 0%"},
        {kPhaseInstalling, 0, 3, 10, "Installing 12%"},
        {kPhaseInstalling, 0, 10, 10, "Installing 100%"},
        {kPhaseInstalling, 0, 14, 10, "Installing 100%"},
        {kPhaseInstalling, 0, 3, 2, "Installing 0%"},
        {kPhaseInstalling, 0, 3, 0, "Installing 0%"},
        {kPhaseDone, 0, 0, 1, "Paused"},
        {static_cast<EInstallPhase>(9), 0, 0, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, U(SDownloadMonitor::CalculateProgress(c.phase, c.current, c.update, c.total, S("Paused"))))
            << c.phase << " " << c.current << " " << c.update << "/" << c.total;
}

TEST_F(DownloadMonitorTest, ValuesFromAnotherThreadReachTheWindowOnTheTick)
{
    SKIP_WITHOUT_DISPLAY();
    SDownloadMonitor* monitor = SDownloadMonitor::Get();
    monitor->InitializeValues();
    monitor->SetTotalUpdateValue(10);
    // A total of 0 must not replace the 10; if it did, the line checked below would read
    // "Installing 0%".
    monitor->SetTotalUpdateValue(0);
    std::thread worker([monitor] {
        monitor->SetPackName(S("Drums Vol 2"));
        monitor->SetProgressMessage(S("Downloading Drums Vol 2"));
        monitor->SetPhase(kPhaseInstalling);
        monitor->SetCurrentUpdateValue(3);
        monitor->SetCanCancel(true);
    });
    // Joined before Show, so all five values are in place when the window first fills its labels.
    worker.join();
    ASSERT_TRUE(monitor->Show(nullptr));
    SDownloadDialog::Content* content = monitor->GetDialog()->GetContent();
    ASSERT_NE(nullptr, content);
    EXPECT_EQ("Drums Vol 2", content->packName.getText());
    EXPECT_EQ("Downloading Drums Vol 2", content->task.getText());
    EXPECT_EQ("Installing 12%", content->progress.getText()) << "the total of 10 stayed";
    EXPECT_TRUE(content->cancel.isEnabled());
    EXPECT_FALSE(content->resume.isEnabled());

    // Cancel in the window, as the user clicks it: the task line says so at once, the tick after
    // the run's end shows "Canceled".
    content->cancel.triggerClick();
    // The click arrives as a message and the labels change on the tick, so each round of the wait
    // calls the tick by hand.
    ASSERT_TRUE(WaitFor([&] { monitor->OnPeriodicalAction(); return content->task.getText() == "Canceling updates..."; }));
    EXPECT_FALSE(content->cancel.isEnabled());
    EXPECT_TRUE(content->resume.isEnabled());
    EXPECT_TRUE(monitor->IsCancelled());
    monitor->SetPhase(kPhaseDone);
    monitor->OnPeriodicalAction();
    EXPECT_EQ("Canceled", content->progress.getText());
    Shoot(*content, "storeui_download_monitor.png");

    // A second cancel is not allowed any more and changes nothing.
    monitor->UICancel(true);
    monitor->OnPeriodicalAction();
    EXPECT_EQ("Canceled", content->progress.getText());

    // Closing the window lets it go; the next Show makes it again.
    static_cast<juce::DocumentWindow*>(monitor->GetDialog()->GetWindow())->closeButtonPressed();
    ASSERT_TRUE(WaitFor([&] { return monitor->GetDialog()->GetWindow() == nullptr; }));
    EXPECT_TRUE(monitor->Show(nullptr));
    EXPECT_TRUE(monitor->GetDialog()->IsVisible());
}

TEST_F(DownloadMonitorTest, WithNothingRunningQuitIsNotAskedAndNothingShows)
{
    SBackgroundUpdater* updater = SBackgroundUpdater::Get();
    EXPECT_TRUE(updater->ExitUpdatesBlocking(true));
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_FALSE(SDownloadMonitor::Get()->ShowIfRunning(nullptr));
    EXPECT_FALSE(SDownloadMonitor::Get()->GetDialog()->IsVisible());
    EXPECT_FALSE(updater->BackgroundProcessUpdates(S("/tmp/Pack One.twup"))) << "no worker: the run stays in the foreground";
    EXPECT_FALSE(updater->IsRunning());
    updater->CancelUpdatesAsync();
    EXPECT_FALSE(updater->IsInterruptRequested()) << "nothing runs, so nothing is interrupted";
}
} // namespace

#include "foundation/log/SLogFile.h"
#include "storeui/updates/SUpdateDialog.h"

namespace
{
using UpdateDialogFormTest = StoreUiTest;

TEST_F(UpdateDialogFormTest, TheFormShowsItsRowsAndItsButtonsEndTheModalRunWithOne)
{
    SKIP_WITHOUT_DISPLAY();
    SUpdateDialog form;
    EXPECT_FALSE(form.HasPicture()) << "a form that is only kept reads no picture";
    juce::DocumentWindow window("Update", kBackgroundColor, 0);
    window.setUsingNativeTitleBar(true);
    window.setContentNonOwned(&form, true);
    window.setVisible(true);
    EXPECT_TRUE(form.HasPicture()) << "the program picture shows once the form is on the screen";
    juce::TableListBox& table = form.GetTable();
    EXPECT_EQ(5, table.getNumRows());
    EXPECT_EQ(3, table.getHeader().getNumColumns(true));
    // Row 5 lies past the table's five rows and falls back to 41, the image of row 0.
    EXPECT_EQ((std::vector<int>{41, 42, 43, 44, 38, 41}),
              (std::vector<int>{SUpdateDialogModel::ImageOfRow(0), SUpdateDialogModel::ImageOfRow(1), SUpdateDialogModel::ImageOfRow(2),
                                SUpdateDialogModel::ImageOfRow(3), SUpdateDialogModel::ImageOfRow(4), SUpdateDialogModel::ImageOfRow(5)}));
    table.selectRow(2);
    EXPECT_EQ("Detail text for row 2", form.GetDetails().getText());
    Shoot(form, "storeui_update_dialog_form.png");
    // The window does not own the form, so this only detaches it; the modal runs below can then
    // show the same form again.
    window.clearContentComponent();

    for (juce::TextButton* button : {&form.GetOkButton(), &form.GetCancelButton()})
    {
        int result = -1;
        // The user clicks once the window is fully up (its icon is set 100 ms after it opens).
        juce::Timer::callAfterDelay(200, [button] { button->triggerClick(); });
        // Run blocks until the form closes, so the click had to be scheduled before it and fires
        // inside its message loop. Both buttons end with 1: the result does not tell OK from
        // Cancel.
        result = SModalBox::Run(form, "Update", nullptr, nullptr);
        EXPECT_EQ(1, result) << button->getButtonText();
    }
}
TEST_F(DownloadMonitorTest, AQuitAfterTheUpdatesPausedIsAskedButWaitsForNoWorker)
{
    SBackgroundUpdater* updater = SBackgroundUpdater::Get();
    // Marks the updater as running before the thread exists, so InterruptUpdates finds a run to
    // pause even if the thread has not begun.
    updater->WorkerStarted();
    std::thread worker([updater] {
        updater->WaitForInterruptRequest();
        updater->WorkerStopped();
    });
    // The worker is asked to pause (as the download window's Pause would) and has stopped.
    updater->InterruptUpdates(true);
    // After the join WorkerStopped has surely run; without it IsRunning could still be true below.
    worker.join();
    ASSERT_TRUE(updater->IsPaused());
    ASSERT_FALSE(updater->IsRunning());

    // The quit still asks, as the paused updates go on at the next start; agreed, it quits at
    // once: no worker is left to answer a stop request.
    EXPECT_TRUE(updater->ExitUpdatesBlocking(true));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ(0u, m_Boxes[0].rfind("Updates are being installed.", 0)) << m_Boxes[0];
    EXPECT_FALSE(updater->IsInterruptRequested());
}
} // namespace
