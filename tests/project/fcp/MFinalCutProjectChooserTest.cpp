// The chooser of the Final Cut Pro project that receives the music: the open projects by name,
// the exclusive pair of choices, a project file through the file panel, OK and Cancel.
#include <gtest/gtest.h>

#include <functional>

#include "project/ProjectFixture.h"
#include "project/fcp/MFinalCutProjectChooser.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
class MFinalCutProjectChooserTest : public ProjectFixture
{
protected:
    // The answerers are static and would outlive the test, while some of them hold references to
    // its local variables. They are cleared before the base class tears down the rest.
    void TearDown() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SFileChooser::SetAnswerer(nullptr);
        ProjectFixture::TearDown();
    }

    /** Answers the chooser with the steps; the result is what they end it with. */
    static void Answer(std::function<int(MFinalCutProjectChooser&)> steps)
    {
        // The steps are captured by value because the answerer runs later, when show() is called
        // and this function has returned. Another kind of dialog fails the check and is answered
        // with 0, like a cancel.
        SCrossPlatformDlg::SetAnswerer([steps](juce::Component& content) {
            auto* chooser = dynamic_cast<MFinalCutProjectChooser*>(&content);
            EXPECT_NE(chooser, nullptr);
            return chooser != nullptr ? steps(*chooser) : 0;
        });
    }
};
} // namespace

TEST_F(MFinalCutProjectChooserTest, OpenProjectsAreOfferedByNameAndTheChosenOneIsTheTarget)
{
    MFinalCutProjectChooser chooser;
    chooser.setProjectFiles({SString(u"/work/Spots/Car Spot.fcp"), SString(u"/work/Spots/Trailer v2.fcp")});
    chooser.setSelectedFileIndex(0);
    std::vector<std::string> offered;
    Answer([&](MFinalCutProjectChooser& shown) {
        juce::ComboBox& popUp = shown.GetProjectPopUp();
        for (int i = 0; i < popUp.getNumItems(); ++i)
            offered.push_back(popUp.getItemText(i).toStdString());
        EXPECT_TRUE(shown.GetUseOpenProjectButton().getToggleState());
        EXPECT_FALSE(shown.GetSelectProjectFileButton().getToggleState());
        EXPECT_TRUE(popUp.isEnabled());
        EXPECT_EQ(shown.targetProject().GetJuceString(), "/work/Spots/Car Spot.fcp") << "the selected one at first";
        // The synchronous notification lets the chooser take in the new choice before the snapshot
        // and the OK click.
        popUp.setSelectedItemIndex(1, juce::sendNotificationSync);
        Save(Snapshot(shown), "fcp_project_chooser.png");
        shown.GetOkButton().triggerClick();
        return 1;
    });
    // The 1 returned by the steps makes show() true; the chosen project can still be read once the
    // dialog has closed.
    EXPECT_TRUE(chooser.show());
    // The names drop the folder and the ".fcp" extension, while the target remains the full path.
    EXPECT_EQ(offered, (std::vector<std::string>{"Car Spot", "Trailer v2"}));
    EXPECT_EQ(chooser.targetProject().GetJuceString(), "/work/Spots/Trailer v2.fcp");
    EXPECT_EQ(chooser.selectedFileIndex(), 1);
}

TEST_F(MFinalCutProjectChooserTest, WithoutOpenProjectsOnlyAFileCanBeChosenAndCancelChoosesNothing)
{
    const std::string file = m_Tree.Write("Show.fcp");
    std::vector<std::string> panels;
    // Stands in for the file panel: it records title and patterns in one string and always picks
    // the project file written above.
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        panels.push_back(request.title.toStdString() + " " + request.patterns.toStdString());
        return juce::Array<juce::File>{juce::File(file)};
    });

    // No project files are set, which is what disables the first choice and the pop-up and
    // preselects the file choice.
    MFinalCutProjectChooser chooser;
    Answer([&](MFinalCutProjectChooser& shown) {
        EXPECT_FALSE(shown.GetUseOpenProjectButton().isEnabled());
        EXPECT_FALSE(shown.GetProjectPopUp().isEnabled());
        EXPECT_TRUE(shown.GetSelectProjectFileButton().getToggleState());
        shown.chooseProjectFile();
        EXPECT_EQ(shown.GetFileNameField().getText().toStdString(), file);
        return 1;
    });
    EXPECT_TRUE(chooser.show());
    EXPECT_EQ(chooser.targetProject().GetJuceString().toStdString(), file);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NE(panels[0].find("Please select a Final Cut Pro project file."), std::string::npos);
    EXPECT_NE(panels[0].find("*.fcp"), std::string::npos);

    // Replaces the earlier answerer. The same chooser is shown again, and the 0 makes show() false
    // even though a file was chosen before.
    Answer([](MFinalCutProjectChooser& shown) {
        shown.GetCancelButton().triggerClick();
        return 0;
    });
    EXPECT_FALSE(chooser.show());
}

TEST_F(MFinalCutProjectChooserTest, TheTwoChoicesStayExclusive)
{
    MFinalCutProjectChooser chooser;
    juce::ToggleButton& useOpen = chooser.GetUseOpenProjectButton();
    juce::ToggleButton& selectFile = chooser.GetSelectProjectFileButton();
    struct Step
    {
        bool clickUseOpen; // else the select-file button
        bool useOpenAfter;
        bool selectFileAfter;
    };
    useOpen.setToggleState(true, juce::dontSendNotification);
    selectFile.setToggleState(false, juce::dontSendNotification);
    // From "use open" on, clicking "select file" swaps the two, and clicking "use open" swaps them
    // back. The last two steps click the button that is already on: it goes off and the other
    // comes on, so the pair is never both off.
    const Step steps[] = {{false, false, true}, {true, true, false}, {true, false, true}, {false, true, false}};
    for (const Step& step : steps)
    {
        juce::ToggleButton& clicked = step.clickUseOpen ? useOpen : selectFile;
        // A real click flips the toggle before its listener hears of it. The test does the same by
        // hand, without a notification, so that buttonClicked runs exactly once for each step.
        clicked.setToggleState(!clicked.getToggleState(), juce::dontSendNotification);
        chooser.buttonClicked(&clicked);
        EXPECT_EQ(useOpen.getToggleState(), step.useOpenAfter);
        EXPECT_EQ(selectFile.getToggleState(), step.selectFileAfter);
    }
}
