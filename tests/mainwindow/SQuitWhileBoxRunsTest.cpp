// A quit that comes while a box runs, as a SIGTERM's does (the signal handler's timer asks the
// application to quit from within whatever loop runs then): the box ends as if its user had
// closed it, and the quit goes on once the box and the code that opened it have returned,
// asking about changed documents as a quit always does.

#include "mainwindow/MasterWindowFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
class QuitWhileBoxRunsTest : public MasterWindowTest
{
protected:
    void TearDown() override
    {
        SMessageDialog::SetAnswerer(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        MasterWindowTest::TearDown();
    }

    /**
        The quit a SIGTERM asks for, from within the loop that runs. Where it quits at once, the
        program's message loop would end, and the box's loop with it: here the quit is only
        written down, so the boxes still running end as that would end them.
    */
    void QuitAsSignalled()
    {
        m_Shell->SystemRequestedQuit();
        if (m_Quits.empty())
            return;
        for (int i = 0; i < 8; ++i)
            if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(0);
    }

    /** How a case opens its message box, and what the user answers the quit's own box. */
    struct BoxCase
    {
        bool changed;    // a changed document closed (Save changes?); else a project that does not open
        int quitsAnswer; // the answer to the quit's "Save changes?"
        bool quits;
    };

    /**
        Opens the case's message box through the program's own path with the quit coming while it
        is open: the box answers as cancelled; the quit then asks about a changed document again,
        and its answer decides.
    */
    void QuitWhileMessageBoxRuns(const BoxCase& c)
    {
        SMasterWindow& window = Start();
        AnswerBoxes();
        std::vector<std::string> asked;
        bool leftOpen = false;
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            asked.push_back(box.GetMessageText().toStdString());
            if (asked.size() > 1)
                return c.quitsAnswer;
            QuitAsSignalled(); // the box may be gone now
            leftOpen = juce::Component::getCurrentlyModalComponent() != nullptr;
            // A box the quit left open is closed, so that it does not wait for ever.
            return 0;
        });
        SJuceTimelineView* document = nullptr;
        std::string title;
        if (c.changed)
        {
            SCueInfo cue;
            ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
            document = window.AddDocumentView(nullptr);
            ASSERT_NE(document, nullptr);
            title = document->GetTitle().toStdString();
            ASSERT_TRUE(document->InsertCue(&cue, SRangeTime(0.0, 8.0)));
            Flush();
            ASSERT_TRUE(document->IsModified());
            // The close's box was cancelled by the quit: the document stays, changed.
            EXPECT_FALSE(window.CloseCurrentDocument(false));
            EXPECT_EQ(window.GetNumDocuments(), 1);
            EXPECT_TRUE(document->IsModified());
        }
        else
        {
            const std::filesystem::path broken = m_Environment->Root() / "broken.seq";
            std::ofstream(broken) << "not a project";
            EXPECT_EQ(window.OpenDocumentView(SFileSpec::FromNativePath(broken.string())), nullptr);
            EXPECT_EQ(window.GetNumDocuments(), 0);
        }
        EXPECT_FALSE(leftOpen) << "the quit ended the box";
        // Nothing quit while the box ran; the quit comes after it.
        EXPECT_TRUE(m_Quits.empty());
        EXPECT_FALSE(window.IsShutDown());
        const size_t boxes = c.changed ? 2 : 1;
        ASSERT_TRUE(PumpUntil([&] { return asked.size() >= boxes && (!c.quits || !m_Quits.empty()); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        ASSERT_EQ(asked.size(), boxes) << ::testing::PrintToString(asked);
        if (c.changed)
        {
            const std::string question = "Save changes to " + title + "?";
            EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
        }
        EXPECT_EQ(window.IsShutDown(), c.quits);
        EXPECT_EQ(m_Quits, c.quits ? std::vector<int>{0} : std::vector<int>{});
        if (!c.quits)
        {
            // The document the user kept by cancelling the quit is still there, still changed.
            ASSERT_EQ(window.GetNumDocuments(), 1);
            EXPECT_EQ(window.GetDocument(0), document);
            EXPECT_TRUE(document->IsModified());
        }
    }
};

TEST_F(QuitWhileBoxRunsTest, AQuitWhileAnErrorBoxRunsEndsTheBoxAndThenQuits)
{
    QuitWhileMessageBoxRuns({false, -1, true});
}

TEST_F(QuitWhileBoxRunsTest, AQuitWhileSaveChangesRunsAsksAgainAndDontSaveQuits)
{
    QuitWhileMessageBoxRuns({true, SMessageDialog::kAnswerNo, true});
}

TEST_F(QuitWhileBoxRunsTest, AQuitWhileSaveChangesRunsAsksAgainAndCancelKeepsTheDocument)
{
    QuitWhileMessageBoxRuns({true, SMessageDialog::kAnswerCancel, false});
}

// A dialog of a document's (Project Settings) with the quit coming while it is open: the dialog
// closes as its close button would, changing nothing, and the quit closes the unchanged
// document and quits once the dialog's caller has returned.
TEST_F(QuitWhileBoxRunsTest, AQuitWhileADialogRunsClosesTheDialogAndThenQuits)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SJuceTimelineView* document = window.AddDocumentView(nullptr);
    ASSERT_NE(document, nullptr);
    Flush();
    const double offset = document->GetDocument().GetLeftEdgeOffset().GetSeconds();
    int asked = 0;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        if (dynamic_cast<SJuceProjectSettingsDlg*>(&content) == nullptr)
            return 0;
        ++asked;
        // A changed offset typed, not confirmed.
        static_cast<SJuceProjectSettingsDlg&>(content).GetTimeEdit().setText("00:00:09:00", false);
        QuitAsSignalled();
        return -1;
    });
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kProjectSettings, false));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_Quits.empty());
    ASSERT_EQ(window.GetNumDocuments(), 1);
    EXPECT_NEAR(document->GetDocument().GetLeftEdgeOffset().GetSeconds(), offset, 1e-6);
    EXPECT_FALSE(document->IsModified());
    ASSERT_TRUE(PumpUntil([&] { return !m_Quits.empty(); }));
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    EXPECT_EQ(window.GetNumDocuments(), 0);
    EXPECT_TRUE(window.IsShutDown());
}

// A job of a document's under a progress box, as its export is, reads the document at each
// step: the quit that comes meanwhile cancels the job as the box's Cancel does, and closes the
// document only after the job has ended.
TEST_F(QuitWhileBoxRunsTest, AQuitWhileAProgressBoxRunsCancelsTheJobAndQuitsAfterIt)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SJuceTimelineView* document = window.AddDocumentView(nullptr);
    ASSERT_NE(document, nullptr);
    Flush();
    SProgressBox progress(nullptr, true);
    progress.SetTitle(SString(u"Export"));
    progress.Begin();
    ASSERT_TRUE(progress.GetBox().IsOpen());
    juce::MessageManager::callAsync([this] { QuitAsSignalled(); });
    int steps = 0;
    for (; steps < 20000 && !progress.IsCancelled(); ++steps)
    {
        progress.SetCurrentValue(steps % 100);
        // The job's use of its document.
        EXPECT_FALSE(document->IsModified());
    }
    progress.Finish();
    EXPECT_TRUE(progress.IsCancelled()) << "the quit cancelled the job after " << steps << " steps";
    EXPECT_TRUE(m_Quits.empty());
    EXPECT_EQ(window.GetNumDocuments(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !m_Quits.empty(); }));
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    EXPECT_TRUE(window.IsShutDown());
}
} // namespace
