/*
 * Runs the report dialog with a scripted user and checks what it shows, stores and produces, then
 * has a real browser draw the finished cue sheet. Answer installs a callback that receives the
 * dialog's content while ShowReport is running, records its state, types a text and clicks a
 * button. It has to be installed before ShowReport is called, and the recorded values are examined
 * afterwards. The browser test uses FixedReport instead, so no dialog takes part in it.
 */
#include "project/report/ReportFixture.h"
#include "project/report/SReportController.h"
#include "support/ExternalTool.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/look/SImage.h"

namespace report
{
namespace
{
bool ReportControllerHasDisplay()
{
    // JUCE gives a null primary display when the desktop has none, as on a headless machine.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

class SReportControllerTest : public ReportTest
{
protected:
    void TearDown() override
    {
        // The answerer captures the test object and is removed first. The message loop then runs
        // for 20 ms so that messages already posted are handled while the fixture's objects still
        // exist; the base class takes those down last.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        SImage::Destroy();
        ReportTest::TearDown();
    }

    /** Answers the dialog: types the text, photographs it and clicks the button. */
    void Answer(const juce::String& text, bool report)
    {
        // Text and choice are captured by value because the callback runs after Answer has
        // returned.
        SCrossPlatformDlg::SetAnswerer([this, text, report](juce::Component& content) {
            auto* dialog = dynamic_cast<SReportController*>(&content);
            EXPECT_NE(dialog, nullptr);
            if (dialog == nullptr)
                return 0;
            // The shown text has to be read before setText replaces it. The picture is taken after
            // the typing but before the click, while the dialog is still open.
            m_Shown = Utf8(dialog->AdditionalInfo());
            // Without a surrounding dialog window the bounds and title stay empty, so the test
            // compares them only when there is a display.
            if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
            {
                m_Window = window->getLocalBounds();
                m_Title = window->getName().toStdString();
            }
            dialog->GetEditor().setText(text);
            m_Picture = Snapshot(content);
            dialog->buttonClicked(report ? &dialog->GetReportButton() : &dialog->GetCancelButton());
            return -1;
        });
    }

    std::string m_Shown;
    std::string m_Title;
    juce::Rectangle<int> m_Window;
    juce::Image m_Picture;
};

TEST_F(SReportControllerTest, ReportKeepsTheInformationAndMakesTheCueSheet)
{
    ProgramLook look;
    BuildCueSheetProject();
    m_Project->SetAdditionalInfo1(SString(u"Episode 4"));
    Answer("Episode 4\nBroadcast 2027", true);
    SReportController controller;
    ASSERT_TRUE(controller.ShowReport(m_Project.get(), SString(u"Harbour Trailer")));
    EXPECT_EQ(m_Shown, "Episode 4") << "the dialog shows the project's information";
    EXPECT_EQ(Utf8(m_Project->GetAdditionalInfo1()), "Episode 4\nBroadcast 2027");
    EXPECT_TRUE(fs::exists(Documents() / "report.htm")) << "the dialog always gives the cue-sheet HTML";
    // Only the second typed line is searched for, so the check does not depend on how the sheet
    // writes the line break.
    EXPECT_NE(Read(Documents() / "report.htm").find("Broadcast 2027"), std::string::npos);
    ASSERT_EQ(m_Opened.size(), 1u);

    Save(m_Picture, "project-cue-sheet-report.png");
    // The size is asserted because the regions below are fixed positions in a picture of 500 by
    // 265.
    ASSERT_EQ(m_Picture.getWidth(), 500);
    ASSERT_EQ(m_Picture.getHeight(), 265);
    if (ReportControllerHasDisplay())
    {
        EXPECT_EQ(m_Window, juce::Rectangle<int>(0, 0, 500, 265));
        EXPECT_EQ(m_Title, "Cue Sheet Report");
    }
    // Regions are x, y, width and height. Each button covers 100 x 25 = 2500 pixels, of which more
    // than 1000 must be drawn. The last strip, from 253 to 265, lies below the buttons, which end
    // at 250, and must stay empty.
    EXPECT_GT(Drawn(m_Picture, {20, 15, 460, 20}), 100);     // the label
    EXPECT_GT(Drawn(m_Picture, {20, 50, 460, 160}), 20000);  // the editor's field
    EXPECT_GT(Drawn(m_Picture, {265, 225, 100, 25}), 1000);  // Cancel
    EXPECT_GT(Drawn(m_Picture, {380, 225, 100, 25}), 1000);  // Report
    EXPECT_EQ(Drawn(m_Picture, {0, 253, 500, 12}), 0);
}

TEST_F(SReportControllerTest, CancelChangesNothingAndWritesNothing)
{
    BuildCueSheetProject();
    m_Project->SetAdditionalInfo1(SString(u"Episode 4"));
    Answer("typed, then cancelled", false);
    SReportController controller;
    EXPECT_FALSE(controller.ShowReport(m_Project.get(), SString(u"Harbour Trailer")));
    EXPECT_EQ(Utf8(m_Project->GetAdditionalInfo1()), "Episode 4");
    EXPECT_FALSE(fs::exists(Documents() / "report.xml"));
    EXPECT_FALSE(fs::exists(Documents() / "report.htm"));
    EXPECT_TRUE(m_Opened.empty());
    // A null project is refused with false.
    EXPECT_FALSE(controller.ShowReport(nullptr, SString()));
}

// The cue sheet in a real browser: Chromium renders it headless to a picture, which must show a page.
TEST_F(SReportControllerTest, TheCueSheetRendersInABrowser)
{
    const char* browser = HaveTool("chromium") ? "chromium" : HaveTool("chromium-browser") ? "chromium-browser" : nullptr;
    if (browser == nullptr)
        GTEST_SKIP() << "chromium is not installed (tools/setup.sh installs it): the browser check is skipped";
    BuildCueSheetProject();
    m_Project->SetAdditionalInfo1(SString(u"Broadcast: Channel 4, 2027"));
    FixedReport report(SReportControllerBase::kReportCueSheet);
    ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour Trailer")));

    const fs::path page = Documents() / "report.htm";
    const fs::path shot = fs::current_path() / "screenshots" / "project-cue-sheet-chromium.png";
    fs::create_directories(shot.parent_path());
    // An older picture is removed so that the existence check below can only be met by this run.
    fs::remove(shot);
    // A profile inside the test's own tree keeps the browser away from the user's settings.
    const fs::path profile = m_Environment->Root() / "chromium-profile";
    juce::ChildProcess process;
    ASSERT_TRUE(process.start(juce::StringArray{browser, "--headless", "--no-sandbox", "--disable-gpu",
                                                "--no-first-run", "--hide-scrollbars", "--window-size=1000,700",
                                                "--user-data-dir=" + juce::String(profile.string()),
                                                "--screenshot=" + juce::String(shot.string()),
                                                "file://" + juce::String(page.string())},
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Draining the output before the wait keeps the browser from blocking on a full pipe, and the
    // text explains a failed assertion.
    const juce::String output = process.readAllProcessOutput();
    ASSERT_TRUE(process.waitForProcessToFinish(120000)) << output;
    ASSERT_TRUE(fs::exists(shot)) << output;

    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(shot.string()));
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 1000);
    int ink = 0;
    int header = 0;
    // Every second pixel in both directions is sampled, so one hit stands for about four pixels:
    // 2000 header hits mean some 8000 pixels, or eight full rows at a width of 1000.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            ink += c.getBrightness() < 0.5f ? 1 : 0;
            header += (c.getRed() == 0x33 && c.getGreen() == 0x33 && c.getBlue() == 0x55) ? 1 : 0;
        }
    EXPECT_GT(ink, 2000) << "the page shows text";
    EXPECT_GT(header, 2000) << "the table's header row is drawn";
}
} // namespace
} // namespace report
